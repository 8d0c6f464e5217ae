#include <gtest/gtest.h>

#include <string>

#include "uci/uci.h"

namespace {

struct WordCase {
    std::string line;
    UciCommand expected;
    std::string storedLine;
};

TEST(UciCommandWords, AreMatchedExactlyOnTheFirstWordAfterCollapsingBlanks) {
    const WordCase cases[] = {
        {"uci", UCI, "uci"},
        {"uci   ", UCI, "uci "},
        {"  uci", UNKNOWN, " uci"},
        {"UCI", UNKNOWN, "UCI"},
        {"uci\r", UNKNOWN, "uci\r"},
        {"ucinewgame", UCINEWGAME, "ucinewgame"},
        {"ucinew", UNKNOWN, "ucinew"},
        {"", UNKNOWN, ""},
        {"none", NONE, "none"},
        {"quit now   please", QUIT, "quit now please"},
        {"isready", ISREADY, "isready"},
        {"position  startpos", POSITION, "position startpos"},
        {"setoption name Hash value 1", SETOPTION, "setoption name Hash value 1"},
        {"go", GO, "go"},
        {"go\tdepth 3", UNKNOWN, "go\tdepth 3"},
        {"stop", STOP, "stop"},
        {"perft 3", PERFT, "perft 3"},
        {"ponderhit", PONDERHIT, "ponderhit"},
        {"test", TEST, "test"},
        {"unknow", UNKNOWN, "unknow"},
    };
    Uci& uci = Uci::instance();
    for (const WordCase& c : cases) {
        EXPECT_EQ(uci.parseCommand(c.line), c.expected) << "line \"" << c.line << "\"";
        EXPECT_EQ(uci.getCurrentLine(), c.storedLine) << "line \"" << c.line << "\"";
    }
}

}  // namespace
