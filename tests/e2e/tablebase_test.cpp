// The endgame tables as a GUI meets them: the lines that answer SyzygyPath, odd and damaged
// folders that leave the engine playing without the refused tables, and a path set during a
// search, which is loaded only once the search has answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "e2e_support.h"
#include "support/syzygy_tables.h"

namespace {

constexpr const char* KBN_FEN = "8/8/8/8/8/k7/8/K1N1B3 w - - 0 1";

bool anyLineHas(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

// The answer to "setoption name SyzygyPath value <path>", read up to its "Found" line. Right after
// a search has answered, the worker may still be ending it, and then the tables load only after
// that, so the lines may come after a "readyok" asked for at once.
std::vector<std::string> setPath(Engine& engine, const std::string& path) {
    engine.send("setoption name SyzygyPath value " + path);
    return engine.readUntilPrefix("info string Found ");
}

// The engine's move in the position is one of its legal moves.
void expectLegalAnswer(Engine& engine, const std::string& fen, const std::string& go) {
    engine.send("position fen " + fen);
    const std::vector<std::string> lines = engine.search(go);
    ASSERT_FALSE(lines.empty());
    Board board;
    board.loadFen(fen);
    Move move;
    EXPECT_TRUE(board.findLegalMove(bestMoveOf(lines.back()), move)) << lines.back();
}

TEST(SyzygyPath, OddFoldersAreNamedAndThePlayGoesOnWithoutThem) {
    Engine engine;
    TemporaryFolder empty;
    copyTable("KRvK.rtbw", empty.path, "notes.txt", TableDamage::NONE);
    EXPECT_TRUE(anyLineHas(setPath(engine, "/no/such/folder"), "no folder /no/such/folder"));
    EXPECT_TRUE(anyLineHas(setPath(engine, empty.path + "/notes.txt"), "is not a folder"));
    EXPECT_TRUE(anyLineHas(setPath(engine, empty.path), "no tables in " + empty.path));
    expectLegalAnswer(engine, KBN_FEN, "go depth 8");
    EXPECT_EQ(engine.waitForExit(), 0);
}

// Each refused table is named; the sound one beside them is loaded and the engine plays on; and
// "<empty>" or an empty value after loaded tables leaves none, silently.
TEST(SyzygyPath, DamagedTablesAreRefusedOneByOne) {
    Engine engine;
    TemporaryFolder folder;
    copyTable("KRvK.rtbw", folder.path, "KRvK.rtbw", TableDamage::CUT_TO_A_TABLE_LENGTH);
    copyTable("KQvK.rtbw", folder.path, "KQvK.rtbw", TableDamage::ZERO_BYTES);
    copyTable("KQvKR.rtbw", folder.path, "KQvKR.rtbw", TableDamage::CUT_ANYWHERE);
    copyTable("KBNvK.rtbw", folder.path, "KBNvK.rtbw", TableDamage::NONE);
    copyTable("KBNvK.rtbz", folder.path, "KBNvK.rtbz", TableDamage::NONE);
    const std::vector<std::string> lines = setPath(engine, folder.path);
    for (const char* name : {"KRvK.rtbw", "KQvK.rtbw", "KQvKR.rtbw"}) {
        EXPECT_TRUE(anyLineHas(lines, "info string Refused table " + folder.path + "/" + name))
            << name;
    }
    EXPECT_TRUE(anyLineHas(lines, "info string Found 1 tablebases"));
    for (const char* fen :
         {KBN_FEN, "8/8/8/8/8/2k5/8/KR6 w - - 0 1", "8/8/8/3k4/8/1r6/8/KQ6 w - - 0 1"}) {
        expectLegalAnswer(engine, fen, "go depth 8");
    }
    engine.send("setoption name SyzygyPath value <empty>");
    EXPECT_EQ(setPath(engine, "/no/such/folder:" + folder.path).size(), 5u);
    engine.send("setoption name SyzygyPath value <empty>");
    EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{});
    engine.send("setoption name SyzygyPath value");
    expectLegalAnswer(engine, KBN_FEN, "go depth 8");
    EXPECT_EQ(engine.waitForExit(), 0);
}

TEST(SyzygyPath, SetDuringASearchIsLoadedAfterItsAnswer) {
    Engine engine;
    engine.send("position fen " + std::string(KBN_FEN));
    engine.send("go infinite");
    engine.send("setoption name SyzygyPath value " + syzygyTablesFolder());
    engine.send("stop");
    const std::vector<std::string> lines = engine.readUntilPrefix("info string Found ");
    const auto answer = std::find_if(lines.begin(), lines.end(), isBestMoveLine);
    ASSERT_NE(answer, lines.end());
    EXPECT_EQ(lines.back(), "info string Found 40 tablebases (up to 5 pieces)");
    EXPECT_EQ(engine.waitForExit(), 0);
}

}  // namespace
