// The endgame tables as a GUI meets them: the lines that answer SyzygyPath, odd and damaged
// folders that leave the engine playing without the refused tables, a path set during a search,
// which is loaded only once the searches asked for before it have answered, paths sent again or
// changed after probes, and many threads probing fresh tables.
#include "tablebase/tablebase.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

using SyzygyPath = SyzygyTablesTest;
using TablebasePlay = SyzygyTablesTest;

// The answer to "setoption name SyzygyPath value <path>", read up to its "Found" line. Right after
// a search has answered, the worker may still be ending it, and then the tables load only after
// that, so the lines may come after a "readyok" asked for at once.
std::vector<std::string> setPath(Engine& engine, const std::string& path) {
    engine.send("setoption name SyzygyPath value " + path);
    return engine.readUntilPrefix("info string Found ");
}

// An engine with the tables loaded, searching on one thread, so that a search to a node count
// plays the same move in every build.
class EngineWithTables : public Engine {
public:
    EngineWithTables() {
        send("setoption name Threads value 1");
        send("setoption name SyzygyPath value " + engineFileName(syzygyTablesFolder()));
        readUntilPrefix("info string Found ");
    }
};

// After its input ends the engine ends well, having written nothing on standard error.
void expectEndsSilently(Engine& engine) {
    EXPECT_EQ(engine.waitForExit(), 0);
    EXPECT_EQ(engine.errorOutput(), "");
}

// The engine's move in the position is one of its legal moves; the lines of its search.
std::vector<std::string> expectLegalAnswer(Engine& engine, const std::string& fen,
                                           const std::string& go) {
    engine.send("position fen " + fen);
    const std::vector<std::string> lines = engine.search(go);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return lines;
    Board board;
    board.loadFen(fen);
    Move move;
    EXPECT_TRUE(board.findLegalMove(bestMoveOf(lines.back()), move)) << lines.back();
    return lines;
}

TEST_F(SyzygyPath, OddFoldersAreNamedAndThePlayGoesOnWithoutThem) {
    Engine engine;
    TemporaryFolder empty;
    copyTable("KRvK.rtbw", empty.path, "notes.txt", TableDamage::NONE);
    EXPECT_TRUE(anyLineHas(setPath(engine, "/no/such/folder"), "no folder /no/such/folder"));
    EXPECT_TRUE(anyLineHas(setPath(engine, empty.path + "/notes.txt"), "is not a folder"));
    EXPECT_TRUE(anyLineHas(setPath(engine, empty.path), "no tables in " + empty.path));
    expectLegalAnswer(engine, KBN_FEN, "go depth 8");
    EXPECT_EQ(engine.waitForExit(), 0);
}

// Each refused table is named; the sound one beside them is loaded and the engine plays on, also in
// the refused tables' endings; and "<empty>" or an empty value after loaded tables leaves none,
// with a count of 0. Which damage is refused for which reason is the file checker's unit test.
TEST_F(SyzygyPath, DamagedTablesAreRefusedOneByOne) {
    Engine engine;
    TemporaryFolder folder;
    copyTable("KRvK.rtbw", folder.path, "KRvK.rtbw", TableDamage::CUT_TO_A_TABLE_LENGTH);
    copyTable("KQvK.rtbw", folder.path, "KQvK.rtbw", TableDamage::ZERO_BYTES);
    copyTable("KBNvK.rtbw", folder.path, "KBNvK.rtbw", TableDamage::NONE);
    copyTable("KBNvK.rtbz", folder.path, "KBNvK.rtbz", TableDamage::NONE);
    const std::vector<std::string> lines = setPath(engine, folder.path);
    for (const char* name : {"KRvK.rtbw", "KQvK.rtbw"}) {
        EXPECT_TRUE(anyLineHas(lines, "info string Refused table " + folder.path + "/" + name))
            << name;
    }
    EXPECT_TRUE(anyLineHas(lines, "info string Found 1 tablebases"));
    for (const char* fen :
         {KBN_FEN, "8/8/8/8/8/2k5/8/KR6 w - - 0 1", "8/8/8/8/8/2k5/8/KQ6 w - - 0 1"}) {
        expectLegalAnswer(engine, fen, "go depth 8");
    }
    const std::vector<std::string> cleared{"info string Found 0 tablebases"};
    EXPECT_EQ(setPath(engine, "<empty>"), cleared);
    EXPECT_EQ(setPath(engine, enginePathList({"/no/such/folder", folder.path})).size(), 4u);
    EXPECT_EQ(setPath(engine, "<empty>"), cleared);
    // An empty value unloads the tables too: the reports no longer count hits.
    setPath(engine, folder.path);
    engine.send("setoption name SyzygyPath value");
    EXPECT_EQ(engine.readUntilPrefix("info string Found "), cleared);
    EXPECT_FALSE(anyLineHas(expectLegalAnswer(engine, KBN_FEN, "go depth 8"), " tbhits "));
    EXPECT_EQ(engine.waitForExit(), 0);
}

// A folder as a Windows user names it, with a drive letter (the host's files are on drive Z: to
// the Windows program under Wine) and blanks: the whole value is the path.
TEST_F(SyzygyPath, AFolderWithBlanksInItsNameIsLoaded) {
    Engine engine;
    TemporaryFolder folder("galvorin test tables ");
    copyTable("KBNvK.rtbw", folder.path, "KBNvK.rtbw", TableDamage::NONE);
    copyTable("KBNvK.rtbz", folder.path, "KBNvK.rtbz", TableDamage::NONE);
    const std::vector<std::string> lines = setPath(engine, engineFileName(folder.path));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "info string Found 1 tablebases (up to 4 pieces)");
    EXPECT_TRUE(anyLineHas(expectLegalAnswer(engine, KBN_FEN, "go depth 8"), " tbhits "));
    EXPECT_EQ(engine.waitForExit(), 0);
}

TEST_F(SyzygyPath, SetDuringASearchIsLoadedAfterItsAnswer) {
    Engine engine;
    engine.send("position fen " + std::string(KBN_FEN));
    engine.send("go infinite");
    engine.send("setoption name SyzygyPath value " + engineFileName(syzygyTablesFolder()));
    engine.send("stop");
    const std::vector<std::string> lines = engine.readUntilPrefix("info string Found ");
    const auto answer = std::find_if(lines.begin(), lines.end(), isBestMoveLine);
    ASSERT_NE(answer, lines.end());
    EXPECT_EQ(lines.back(), "info string Found 40 tablebases (up to 5 pieces)");
    EXPECT_EQ(engine.waitForExit(), 0);
}

// The tables are freed at the end of the program (the library's release reports every table it
// unmaps on standard error, and the sanitizer builds report what is not freed): it ends silently.
TEST_F(SyzygyPath, LoadedTablesEndWithTheProgramSilently) {
    EngineWithTables engine;
    expectLegalAnswer(engine, KBN_FEN, "go depth 8");
    expectEndsSilently(engine);
}

// Hosts send every option again before each game: the same path keeps the loaded tables and
// answers as before, and another one replaces them, also one with empty folders at its ends (the
// library counts a folder more than it keeps for those, and reads past its copy of the list).
// None of it may write on standard error, where the library reports every table it unmaps even
// when unmapping worked.
TEST_F(SyzygyPath, PathsSentAgainOrChangedAfterProbesLoadSilently) {
    EngineWithTables engine;
    const std::string folder = syzygyTablesFolder();
    const std::string found = "info string Found 40 tablebases (up to 5 pieces)";
    for (const std::string& path :
         {enginePathList({folder}), enginePathList({folder + "/."}), enginePathList({folder, ""}),
          enginePathList({"", folder + "/.", ""}), enginePathList({"", "", folder}),
          enginePathList({folder})}) {
        EXPECT_TRUE(anyLineHas(expectLegalAnswer(engine, KBN_FEN, "go depth 5"), " tbhits "));
        EXPECT_EQ(setPath(engine, path), std::vector<std::string>{found}) << path;
    }
    expectEndsSilently(engine);
}

// Many threads reaching the tables for the first time at once, each time the tables are set up
// afresh: the library must set each table up once and let the others wait, or threads read a
// table half set up (a crash), or set it up twice (the first set-up's memory lost).
TEST_F(SyzygyPath, ManyThreadsProbingFreshTablesEndCleanly) {
    Engine engine;
    engine.send("setoption name Threads value 7");
    engine.send("setoption name MultiPV value 2");
    const std::string folder = syzygyTablesFolder();
    for (const std::string& path : {folder, folder + "/.", folder}) {
        setPath(engine, path);
        const std::vector<std::string> lines =
            expectLegalAnswer(engine, "8/8/1kR5/5p2/8/7r/8/5K2 b - - 4 11", "go nodes 17775");
        EXPECT_TRUE(anyLineHas(lines, " tbhits ")) << path;
    }
    expectEndsSilently(engine);
}

// A load on the worker thread, after the running search answers, while the command thread counts
// perft: the two share nothing.
TEST_F(SyzygyPath, LoadAfterASearchWhilePerftCountsSharesNothing) {
    Engine engine;
    // The handshake first, as a GUI makes it: the new table is mapped by then, so the search
    // starts with its go and ends within the perft lines.
    engine.syncWithReady();
    engine.send("position startpos");
    engine.send("go movetime 300");
    engine.send("setoption name SyzygyPath value " + syzygyTablesFolder());
    // The perft lines spread over the end of the search and the load after it.
    ::usleep(250000);
    for (int i = 0; i < 40; ++i) {
        engine.send("perft 2");
        ::usleep(3000);
    }
    const std::vector<std::string> lines = engine.syncWithReady();
    EXPECT_EQ(countBestMoves(lines), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "info Finished perft: 400"), 40);
    expectEndsSilently(engine);
}

// A search asked for before a SyzygyPath line searches with the tables there were when it was
// asked for, as it keeps every other option of its go; one asked for after the line with the new
// ones. The first search of each pair runs while the other lines arrive.
TEST_F(SyzygyPath, SearchesAskedForBeforeTheLineKeepTheTablesTheyWereAskedWith) {
    Engine engine;
    const std::string folder = syzygyTablesFolder();
    struct Case {
        const char* before;
        std::string after;
        bool hitsAskedBefore;
    };
    const Case cases[] = {{"<empty>", folder, false}, {folder.c_str(), "<empty>", true}};
    for (const Case& c : cases) {
        engine.send(std::string("setoption name SyzygyPath value ") + c.before);
        engine.syncWithReady();
        engine.send("position startpos");
        engine.send("go movetime 300");
        engine.send("go depth 2");
        engine.send("setoption name SyzygyPath value " + c.after);
        engine.send("go depth 2");
        std::vector<std::vector<std::string>> searches(3);
        for (std::vector<std::string>& lines : searches) lines = engine.readUntil(isBestMoveLine);
        EXPECT_EQ(anyLineHas(searches[1], " tbhits "), c.hitsAskedBefore) << c.after;
        EXPECT_EQ(anyLineHas(searches[2], " tbhits "), !c.hitsAskedBefore) << c.after;
    }
    EXPECT_EQ(engine.waitForExit(), 0);
}

// ---- Play checked against the tables ----

// Enough for either engine to play these endings well, and quick under the sanitizers too.
constexpr const char* ENGINE_GO = "go nodes 200000";
constexpr const char* OPPONENT_GO = "go nodes 100000";
// A game from a 4- or 5-piece ending that is neither over nor drawn by then is out of hand.
constexpr int MAX_PLIES = 200;

// Debian's stockfish without tables: a strong opponent that must find its moves by searching.
class Opponent {
public:
    Opponent() : process(stockfishOptions()) {
        process.send("uci");
        process.readUntilPrefix("uciok");
    }
    std::string move(const std::string& position) {
        process.send(position);
        process.send(OPPONENT_GO);
        return bestMoveOf(process.readUntil(isBestMoveLine).back());
    }

private:
    EngineProcess process;
};

enum class Keeps { WIN, DRAW };

// The side to move's outcome by the tables, as the test itself reads them.
TablebaseOutcome verdict(const Board& board) {
    TablebaseOutcome outcome = TablebaseOutcome::DRAW;
    EXPECT_TRUE(tablebase::probeOutcome(board, outcome)) << "the tables hold no such position";
    return outcome;
}

struct GameEnd {
    bool checkmate = false;
    bool drawn = false;  // by stalemate, the fifty-move rule or the material
    int plies = 0;
};

// The game is drawn whatever is played: the fifty-move rule, or too little material to mate. A
// repetition is left to the ply limit, since the tables' verdicts already say whether a move threw
// anything away.
bool drawnByRule(const Board& board) {
    return board.halfMoveClock >= 100 || board.isInsufficientMaterial();
}

// Plays the ending out with the engine, which has the tables, on the side to move against
// stockfish: after each of the engine's moves the tables must still give the opponent the loss
// (Keeps::WIN) or no win (Keeps::DRAW).
GameEnd playOut(const std::string& fen, Keeps keeps) {
    tablebase::load(syzygyTablesFolder());
    EngineWithTables engine;
    Opponent opponent;
    Board board;
    board.loadFen(fen);
    const int engineSide = board.sideToMove;
    std::string moves;
    GameEnd end;
    for (; end.plies < MAX_PLIES; ++end.plies) {
        if (board.countLegalMoves() == 0) {
            end.checkmate = board.inCheck(board.sideToMove);
            end.drawn = !end.checkmate;
            break;
        }
        if (drawnByRule(board)) {
            end.drawn = true;
            break;
        }
        const std::string position =
            "position fen " + fen + (moves.empty() ? "" : " moves " + moves);
        std::string move;
        if (board.sideToMove == engineSide) {
            engine.send(position);
            move = bestMoveOf(engine.search(ENGINE_GO).back());
        } else {
            move = opponent.move(position);
        }
        if (board.playLegalMoves(move) != 1) {
            ADD_FAILURE() << "illegal move " << move << " after \"" << moves << "\"";
            break;
        }
        moves += (moves.empty() ? "" : " ") + move;
        if (board.sideToMove == engineSide || bitCount(board.occupancy()) < 3) continue;
        const TablebaseOutcome after = verdict(board);
        if (keeps == Keeps::WIN) {
            EXPECT_EQ(after, TablebaseOutcome::LOSS)
                << move << " gives the win away after \"" << moves << "\"";
        } else {
            EXPECT_TRUE(after != TablebaseOutcome::WIN && after != TablebaseOutcome::CURSED_WIN)
                << move << " loses the draw after \"" << moves << "\"";
        }
        if (::testing::Test::HasFailure()) break;
    }
    tablebase::load(NO_TABLEBASE_PATH);
    return end;
}

TEST_F(TablebasePlay, WinsAreMatedWithinTheFiftyMoveRule) {
    ASSERT_EQ(access(STOCKFISH.c_str(), X_OK), 0) << STOCKFISH << " is missing";
    // Bishop and knight against a king in the corner the bishop cannot cover; queen against rook.
    for (const char* fen : {"k7/8/8/8/8/8/8/2BNK3 w - - 0 1", "7K/3r4/1k6/8/8/8/8/2Q5 w - - 0 1"}) {
        const GameEnd end = playOut(fen, Keeps::WIN);
        EXPECT_TRUE(end.checkmate) << fen << ": no mate after " << end.plies << " plies";
    }
}

TEST_F(TablebasePlay, DrawsAreHeldAgainstAStrongOpponent) {
    ASSERT_EQ(access(STOCKFISH.c_str(), X_OK), 0) << STOCKFISH << " is missing";
    // The engine has the bishop against the rook, then the rook against rook and bishop.
    for (const char* fen :
         {"4k3/8/8/3b4/8/8/8/R3K3 b - - 0 1", "8/8/4k3/8/8/2r5/8/R1B1K3 b - - 0 1"}) {
        const GameEnd end = playOut(fen, Keeps::DRAW);
        EXPECT_FALSE(end.checkmate) << fen;
    }
}

// The score and move of a search of the position.
struct Answer {
    std::string move;
    std::string scoreLine;
};

Answer searchOf(Engine& engine, const std::string& fen) {
    engine.send("position fen " + fen);
    const std::vector<std::string> lines = engine.search(ENGINE_GO);
    Answer answer{bestMoveOf(lines.back()), ""};
    for (const std::string& line : lines) {
        if (line.find(" score ") != std::string::npos) answer.scoreLine = line;
    }
    return answer;
}

// In each position one quiet move alone wins (the tables say so: fathom lists it as the only
// winning move); the engine finds it.
TEST_F(TablebasePlay, TheOnlyWinningMoveIsPlayedWhenItIsQuiet) {
    EngineWithTables engine;
    tablebase::load(syzygyTablesFolder());
    for (const char* fen :
         {"8/8/r7/8/1k4PR/8/2K5/8 w - - 0 1", "1k6/r7/4R3/8/8/8/4P1K1/8 w - - 0 1"}) {
        Board board;
        board.loadFen(fen);
        const Answer answer = searchOf(engine, fen);
        ASSERT_EQ(board.playLegalMoves(answer.move), 1) << fen << ": [" << answer.move << "]";
        EXPECT_EQ(verdict(board), TablebaseOutcome::LOSS) << fen << ": " << answer.move;
        EXPECT_NE(answer.scoreLine.find(" score cp 19699 "), std::string::npos) << answer.scoreLine;
    }
    tablebase::load(NO_TABLEBASE_PATH);
}

// With UCI_ShowWDL the chances of a root the tables ranked are the tables' outcome, a draw among
// them, which scores as a level position does; a cursed win counts as a draw under the rule.
TEST_F(TablebasePlay, TheChancesOfARankedRootAreTheTablesOutcome) {
    struct Case {
        const char* fen;
        bool fiftyMoveRule;
        const char* chances;
    };
    const Case cases[] = {
        {"8/8/r7/8/1k4PR/8/2K5/8 w - - 0 1", true, " wdl 1000 0 0 "},
        {"4k3/8/8/3b4/8/8/8/R3K3 b - - 0 1", true, " wdl 0 1000 0 "},
        {"k7/8/8/8/8/8/8/2BNK3 w - - 60 80", true, " wdl 0 1000 0 "},
        {"k7/8/8/8/8/8/8/2BNK3 w - - 60 80", false, " wdl 1000 0 0 "},
    };
    EngineWithTables engine;
    engine.send("setoption name UCI_ShowWDL value true");
    for (const Case& c : cases) {
        engine.send(std::string("setoption name Syzygy50MoveRule value ") +
                    (c.fiftyMoveRule ? "true" : "false"));
        const Answer answer = searchOf(engine, c.fen);
        EXPECT_NE(answer.scoreLine.find(c.chances), std::string::npos)
            << c.fen << ": " << answer.scoreLine;
    }
}

// With 60 plies on the fifty-move counter, a win 54 plies from its next capture or pawn move comes
// too late: the tables call it a draw under Syzygy50MoveRule and a win without it.
TEST_F(TablebasePlay, ACursedWinIsADrawUnderTheFiftyMoveRuleAndAWinWithoutIt) {
    EngineWithTables engine;
    const std::string fen = "k7/8/8/8/8/8/8/2BNK3 w - - 60 80";
    EXPECT_NE(searchOf(engine, fen).scoreLine.find(" score cp 0 "), std::string::npos);
    engine.send("setoption name Syzygy50MoveRule value false");
    EXPECT_NE(searchOf(engine, fen).scoreLine.find(" score cp 19699 "), std::string::npos);
}

// The tables assume no castling rights: a position with one is never probed, at the root or in
// the search, so every line reports no hits and no tablebase score; in Chess960 as well, where a
// position without rights is probed like any other.
TEST_F(TablebasePlay, APositionWithCastlingRightsIsNotProbed) {
    EngineWithTables engine;
    for (const bool chess960 : {false, true}) {
        engine.send(std::string("setoption name UCI_Chess960 value ") +
                    (chess960 ? "true" : "false"));
        engine.send(std::string("position fen 4k3/8/8/8/8/8/8/R3K3 w ") + (chess960 ? "A" : "Q") +
                    " - 0 1");
        int checked = 0;
        for (const std::string& line : engine.search(ENGINE_GO)) {
            if (line.find(" nodes ") == std::string::npos) continue;
            EXPECT_NE(line.find(" tbhits 0"), std::string::npos) << line;
            EXPECT_EQ(line.find(" score cp 19699"), std::string::npos) << line;
            ++checked;
        }
        EXPECT_GT(checked, 0) << "the position was refused";
    }
    EXPECT_NE(searchOf(engine, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1").scoreLine.find(" score cp 19699 "),
              std::string::npos);
}

}  // namespace
