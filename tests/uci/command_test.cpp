/*
 * Feeds raw input lines to the shared Uci object and checks both the command it recognises and the
 * line it keeps. The execute method is not called, so quit or go is only classified.
 */
#include <gtest/gtest.h>

#include <string>

#include "uci/uci.h"

namespace {

struct WordCase {
    std::string line;
    UciCommand expected;
    std::string storedLine;
};

// Runs of blanks and tabs shrink to one blank and a single closing carriage return is dropped, so
// "go \t depth\t\t3\r" is kept as "go depth 3", while "uci\r\r" keeps one return and matches
// nothing. A leading blank is shrunk but stays, which leaves " uci" UNKNOWN.
TEST(UciCommandWords, AreMatchedExactlyOnTheFirstWordAfterTidyingTheBlanks) {
    const WordCase cases[] = {
        {"uci", UCI, "uci"},
        {"uci   ", UCI, "uci "},
        {"  uci", UNKNOWN, " uci"},
        {"UCI", UNKNOWN, "UCI"},
        {"uci\r", UCI, "uci"},
        {"uci\r\r", UNKNOWN, "uci\r"},
        {"uci\t", UCI, "uci "},
        {"\tuci", UNKNOWN, " uci"},
        {"ucinewgame", UCINEWGAME, "ucinewgame"},
        {"ucinew", UNKNOWN, "ucinew"},
        {"", UNKNOWN, ""},
        {"none", NONE, "none"},
        {"quit now   please", QUIT, "quit now please"},
        {"isready", ISREADY, "isready"},
        {"position  startpos", POSITION, "position startpos"},
        {"setoption name Hash value 1", SETOPTION, "setoption name Hash value 1"},
        {"go", GO, "go"},
        {"go\tdepth 3", GO, "go depth 3"},
        {"go \t depth\t\t3\r", GO, "go depth 3"},
        {"stop\r", STOP, "stop"},
        {"quit\r", QUIT, "quit"},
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
