// "go" and "position" as seen through the pipes: which rule of a go line decides the kind of
// search, read from the depth of the last report before bestmove.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "search/search_limits.h"
#include "support/printed_rate.h"
#include "uci/string_util.h"

namespace {

// White mates at once (Ra8). Every iteration scores the same, so a search that watches the clock
// ends after its ninth iteration whatever time it has, and one that does not deepens to the
// deepest iteration, 80, in a few milliseconds.
const std::string MATE_IN_ONE = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
constexpr int TIMED_SEARCH_DEPTH = 9;
constexpr int DEEPEST_ITERATION = MAX_SEARCH_DEPTH;
// Bound on a search that should end within seconds, generous for the sanitizer builds.
constexpr int SEARCH_WAIT_MS = 30000;

bool isIterationReport(const std::string& line, int depth) {
    return startsWith(line, "info depth " + std::to_string(depth) + " score ");
}

struct DepthCase {
    std::string position;
    std::string go;
    int depth;
};

TEST(GoRules, TheFirstMatchingRuleDecidesHowDeepTheSearchGoes) {
    const DepthCase cases[] = {
        {"position startpos", "go", 1},
        {"position startpos", "go depth 3", 3},
        {"position startpos", "go depth 6 movetime 100", 6},
        {"position startpos", "go searchmoves e2e4 d2d4", FIXED_MODE_DEPTH},
        {"position startpos", "go movestogo 30", FIXED_MODE_DEPTH},
        {"position startpos", "go depth 0", 1},
        {"position startpos", "go depth", 1},
        {MATE_IN_ONE, "go depth 500", DEEPEST_ITERATION},
        // A move-time search keeps no clock rules: a proven mate runs it to the deepest iteration.
        {MATE_IN_ONE, "go movetime 60000", DEEPEST_ITERATION},
        {MATE_IN_ONE, "go wtime 60000 btime 60000", TIMED_SEARCH_DEPTH},
        // A clock line obeys the depth it gives as well; a line with both clocks at 0 and no
        // increment keeps none, and one with an increment is a clock that gives every move it.
        {MATE_IN_ONE, "go depth 4 wtime 60000", 4},
        {MATE_IN_ONE, "go wtime 60000 btime 60000 depth 6", 6},
        {"position startpos", "go depth 8 wtime 0 btime 0 movestogo 1", 8},
        {MATE_IN_ONE, "go wtime 0 btime 0 winc 2000 binc 2000 movestogo 1", TIMED_SEARCH_DEPTH},
        {MATE_IN_ONE, "go depth 6 wtime 0 btime 0 winc 2000 binc 2000 movestogo 1", 6},
    };
    Engine engine;
    for (const DepthCase& c : cases) {
        engine.send(c.position);
        const std::vector<std::string> lines = engine.search(c.go);
        ASSERT_EQ(countBestMoves(lines), 1) << c.go;
        EXPECT_EQ(lastReportedDepth(lines), c.depth) << c.go;
    }
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

TEST(GoRules, ClockSearchesAreNotHeldToTheDepthOfTheSearchBefore) {
    const char* previous[] = {"go depth 2", "go movestogo 9", "go searchmoves a1a8"};
    Engine engine;
    engine.send(MATE_IN_ONE);
    for (const char* first : previous) {
        engine.search(first);
        EXPECT_EQ(lastReportedDepth(engine.search("go movetime 60000")), DEEPEST_ITERATION)
            << "after " << first;
        engine.search(first);
        EXPECT_EQ(lastReportedDepth(engine.search("go wtime 9000 btime 9000")), TIMED_SEARCH_DEPTH)
            << "after " << first;
    }
}

// An infinite search reaches the deepest iteration and still keeps its answer until "stop".
TEST(GoRules, InfiniteAndPonderSearchesAnswerOnlyWhenStopped) {
    const char* lines[] = {"go infinite", "go ponder", "go ponder movetime 500",
                           "go infinite depth 3", "go ponder depth 3"};
    Engine engine;
    engine.send(MATE_IN_ONE);
    for (const char* go : lines) {
        engine.send(go);
        const std::vector<std::string> before = engine.readUntil(
            [](const std::string& line) { return isIterationReport(line, DEEPEST_ITERATION); });
        ASSERT_FALSE(before.empty()) << go;
        ASSERT_TRUE(isIterationReport(before.back(), DEEPEST_ITERATION)) << go;
        EXPECT_EQ(countBestMoves(before), 0) << go;
        EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0) << go;
        engine.send("stop");
        const std::vector<std::string> after = engine.readUntil(isBestMoveLine);
        EXPECT_EQ(countBestMoves(after), 1) << go;
        EXPECT_EQ(bestMoveOf(after.back()), "a1a8") << go;
    }
}

// Pondering runs on the opponent's time, so the clock rules of the line wait for ponderhit: a
// ponder search of a move-time line deepens like an infinite one. ponderhit then makes it the
// move-time search of its line, which here has nothing left to do and answers without a stop.
TEST(GoRules, PonderAfterAMoveTimeIgnoresTheClockUntilPonderhit) {
    Engine engine;
    engine.send(MATE_IN_ONE);
    engine.send("go movetime 60000 ponder");
    const std::vector<std::string> before = engine.readUntil(
        [](const std::string& line) { return isIterationReport(line, DEEPEST_ITERATION); },
        SEARCH_WAIT_MS);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(isIterationReport(before.back(), DEEPEST_ITERATION)) << before.back();
    EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0);
    engine.send("ponderhit");
    const std::vector<std::string> after = engine.readUntil(isBestMoveLine, SEARCH_WAIT_MS);
    EXPECT_EQ(countBestMoves(after), 1);
    EXPECT_EQ(lastReportedDepth(after), DEEPEST_ITERATION);
}

// ponderhit means the opponent played the expected move: the search goes on as the clock search
// of its line instead of answering with what it has (one iteration, right after the go).
TEST(GoRules, PonderhitContinuesAsTheSearchOfTheGoLine) {
    const char* lines[] = {"go ponder wtime 60000 btime 60000 winc 1000 binc 1000",
                           "go movetime 3000 ponder", "go depth 6 ponder"};
    Engine engine;
    for (const char* go : lines) {
        engine.send("position startpos");
        engine.send(go);
        engine.send("ponderhit");
        const std::vector<std::string> after = engine.readUntil(isBestMoveLine, SEARCH_WAIT_MS);
        ASSERT_EQ(countBestMoves(after), 1) << go;
        EXPECT_GE(lastReportedDepth(after), 6) << go;
    }
    // A line with no limit of its own has nothing to go on with: ponderhit answers at once.
    engine.send("go ponder");
    engine.send("ponderhit");
    EXPECT_EQ(countBestMoves(engine.readUntil(isBestMoveLine, SEARCH_WAIT_MS)), 1);
}

TEST(GoRules, PonderWithAClockWaitsForPonderhit) {
    Engine engine;
    engine.send(MATE_IN_ONE);
    engine.send("go ponder wtime 60000 btime 60000");
    engine.readUntil(
        [](const std::string& line) { return isIterationReport(line, TIMED_SEARCH_DEPTH); });
    EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0);
    engine.send("ponderhit");
    EXPECT_EQ(countBestMoves(engine.readUntil(isBestMoveLine)), 1);
}

// A fresh engine for each search, as a GUI starts one: the first search of a process must keep
// the clock as well as any later one. The positions are a capture search that explodes and a
// middlegame full of captures. The bound only catches a search that ignores its clock; the exact
// times are the benchmark's.
TEST(GoRules, ClockAndMoveTimeSearchesAnswerSoonAfterTheirBudget) {
    struct TimedCase {
        const char* fen;
        const char* go;
        long budgetMs;
    };
    const char* exploding = "5B2/2N1P1Nq/5B2/2k3qR/3r3Q/1Bqb1r1R/q1Qn1q2/2bN1QNK b - - 0 0";
    const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const TimedCase cases[] = {
        {exploding, "go wtime 100 btime 100", 5},   {exploding, "go wtime 10 btime 10", 1},
        {exploding, "go movetime 50", 50},          {kiwipete, "go wtime 10 btime 10", 1},
        {kiwipete, "go wtime 1000 btime 1000", 52}, {kiwipete, "go movetime 50", 50},
    };
    // Wide enough for a loaded two-core host running sanitizer builds; a search that ignored its
    // budget would run for tens of seconds on the exploding position.
    constexpr long GENEROUS_MS = 3000;
    for (const TimedCase& c : cases) {
        Engine engine;
        engine.send(std::string("position fen ") + c.fen);
        engine.syncWithReady();
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> lines = engine.search(c.go);
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        ASSERT_EQ(countBestMoves(lines), 1) << c.fen << " " << c.go;
        EXPECT_TRUE(isWholeBestMoveLine(lines.back())) << lines.back();
        EXPECT_LT(elapsed, c.budgetMs + GENEROUS_MS) << c.fen << " " << c.go;
    }
}

// The first moves of every reported line and the bestmove of a search.
std::vector<std::string> firstMovesOf(const std::vector<std::string>& lines) {
    std::vector<std::string> moves;
    for (const std::string& line : lines) {
        if (isBestMoveLine(line)) moves.push_back(bestMoveOf(line));
        const std::size_t at = line.find(" pv ");
        if (at != std::string::npos)
            moves.push_back(line.substr(at + 4, line.find(' ', at + 4) - at - 4));
    }
    return moves;
}

struct SearchMovesCase {
    std::string go;
    std::vector<std::string> allowed;  // empty: any move
    int depth;                         // of the last report; 0: whatever the clock allows
};

// "searchmoves" restricts the root to the legal moves listed after it, whatever search the rest
// of the line asks for; the first token that is no legal move ends the list.
TEST(SearchMoves, RestrictTheRootForEverySearchTheLineAsksFor) {
    const SearchMovesCase cases[] = {
        {"go searchmoves a2a3", {"a2a3"}, FIXED_MODE_DEPTH},
        {"go searchmoves a2a3 depth 4", {"a2a3"}, 4},
        {"go depth 3 searchmoves h2h4 g2g4", {"h2h4", "g2g4"}, 3},
        {"go searchmoves h2h3 g2g3 movetime 300", {"h2h3", "g2g3"}, 0},
        {"go searchmoves b1a3 wtime 2000 btime 2000", {"b1a3"}, 0},
        // e2e5 ends the list and, as the first word behind it, leaves no rule but searchmoves'.
        {"go searchmoves g1h3 e2e5 d2d4 depth 2", {"g1h3"}, FIXED_MODE_DEPTH},
        {"go searchmoves e2e5 xyz", {}, FIXED_MODE_DEPTH},  // nothing legal: every move
    };
    Engine engine;
    engine.send("position startpos");
    for (const SearchMovesCase& c : cases) {
        const std::vector<std::string> lines = engine.search(c.go);
        ASSERT_EQ(countBestMoves(lines), 1) << c.go;
        if (c.depth > 0) {
            EXPECT_EQ(lastReportedDepth(lines), c.depth) << c.go;
        }
        if (c.allowed.empty()) continue;
        for (const std::string& move : firstMovesOf(lines)) {
            EXPECT_TRUE(std::find(c.allowed.begin(), c.allowed.end(), move) != c.allowed.end())
                << c.go << ": " << move;
        }
    }
    engine.send("go searchmoves b1a3 infinite");
    EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0);
    engine.send("stop");
    const std::vector<std::string> stopped = engine.readUntil(isBestMoveLine, SEARCH_WAIT_MS);
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(bestMoveOf(stopped.back()), "b1a3");
}

struct NodesCase {
    std::string go;
    long long nodes;
    std::string onlyMove;  // empty: any move
};

// "go nodes N" ends the search at the first look at the node count past N, which comes once per
// 1024 nodes, and answers from the last completed iteration; it combines with searchmoves and
// with a clock.
TEST(GoNodes, EndsTheSearchSoonAfterThatManyNodes) {
    constexpr long long POLL_SLACK = 4096;
    const NodesCase cases[] = {
        {"go nodes 20000", 20000, ""},
        {"go nodes 150000", 150000, ""},
        {"go searchmoves a2a3 nodes 30000", 30000, "a2a3"},
        {"go wtime 60000 btime 60000 nodes 20000", 20000, ""},
    };
    Engine engine;
    engine.send("setoption name Threads value 1");
    engine.send("position startpos");
    for (const NodesCase& c : cases) {
        const std::vector<std::string> lines = engine.search(c.go);
        ASSERT_GE(lines.size(), 2u) << c.go;
        const long long searched = fieldOf(lines[lines.size() - 2], "nodes");
        EXPECT_GE(searched, c.nodes) << c.go;
        EXPECT_LE(searched, c.nodes + POLL_SLACK) << c.go;
        if (!c.onlyMove.empty()) {
            EXPECT_EQ(bestMoveOf(lines.back()), c.onlyMove) << c.go;
        }
    }
}

// White mates in two: Nf6+ gxf6, Bxf7.
const std::string MATE_IN_TWO =
    "position fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";

// The score text of the last report of a search.
std::string finalScoreOf(const std::vector<std::string>& lines) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const std::size_t at = line->find(" score ");
        if (at != std::string::npos) return line->substr(at + 7, line->find(" time") - at - 7);
    }
    return std::string();
}

// "go mate N" searches until it has proven a mate in N moves or less, or has searched depth
// 2N + 1; it combines with searchmoves.
TEST(GoMate, EndsWhenTheMateIsFoundOrAtDepthTwiceItsMovesAndOne) {
    Engine engine;
    engine.send("setoption name Threads value 1");
    engine.send(MATE_IN_TWO);
    const std::vector<std::string> mated = engine.search("go mate 2");
    EXPECT_EQ(finalScoreOf(mated), "mate 2");
    EXPECT_LT(lastReportedDepth(mated), 5);
    EXPECT_EQ(bestMoveOf(mated.back()), "d5f6");
    // On the clock as well.
    const std::vector<std::string> matedOnClock =
        engine.search("go wtime 60000 btime 60000 mate 2");
    EXPECT_EQ(finalScoreOf(matedOnClock), "mate 2");
    EXPECT_LT(lastReportedDepth(matedOnClock), 5);
    // After taking on f7 the search proves no mate in three: depth 2 * 3 + 1 is its end.
    engine.send("ucinewgame");
    engine.send(MATE_IN_TWO);
    const std::vector<std::string> unproven = engine.search("go searchmoves e5f7 mate 3");
    EXPECT_EQ(lastReportedDepth(unproven), 7);
    EXPECT_EQ(finalScoreOf(unproven).find("mate"), std::string::npos) << finalScoreOf(unproven);
    // Mate in one is mate in two or less.
    engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1");
    const std::vector<std::string> sooner = engine.search("go mate 2");
    EXPECT_EQ(finalScoreOf(sooner), "mate 1");
    EXPECT_LT(lastReportedDepth(sooner), 5);
}

// One "info ... multipv i score ... pv ..." line, read back.
struct RankedLine {
    int depth;
    int rank;
    std::string score;
    std::string firstMove;
};

std::vector<RankedLine> rankedLinesOf(const std::vector<std::string>& lines) {
    std::vector<RankedLine> ranked;
    for (const std::string& line : lines) {
        if (fieldOf(line, "multipv") < 0) continue;
        const std::size_t pv = line.find(" pv ");
        const std::size_t score = line.find(" score ");
        EXPECT_NE(pv, std::string::npos) << line;
        EXPECT_NE(score, std::string::npos) << line;
        if (pv == std::string::npos || score == std::string::npos) continue;
        const std::string moves = line.substr(pv + 4);
        ranked.push_back({static_cast<int>(fieldOf(line, "depth")),
                          static_cast<int>(fieldOf(line, "multipv")),
                          line.substr(score + 7, line.find(" time") - score - 7),
                          moves.substr(0, moves.find(' '))});
    }
    return ranked;
}

// A score text as a number that orders like the score: mates beyond every centipawn score.
long scoreValue(const std::string& score) {
    constexpr long MATE_ORDER = 1000000;
    const long number = toLong(score.substr(score.find(' ') + 1));
    if (startsWith(score, "cp ")) return number;
    return number > 0 ? MATE_ORDER - number : -MATE_ORDER - number;
}

// The lines of the deepest iteration that reported all of them, in the order they came.
std::vector<RankedLine> lastFullIteration(const std::vector<RankedLine>& ranked, int lines) {
    for (std::size_t end = ranked.size(); end >= static_cast<std::size_t>(lines); --end) {
        const std::vector<RankedLine> tail(ranked.begin() + (end - lines), ranked.begin() + end);
        if (tail.front().rank == 1 && tail.back().rank == lines) return tail;
    }
    return {};
}

struct MultiPvCase {
    std::string position;
    std::string go;
    int option;
    int lines;  // as many as the position has moves to search, at most the option
};

// With MultiPV k every iteration reports its k best root lines, ranked 1 ... k by score, each
// with a first move of its own; the bestmove is the first move of line 1.
TEST(MultiPv, ReportsTheBestLinesInRankOrder) {
    const MultiPvCase cases[] = {
        {"position startpos", "go depth 8", 3, 3},
        {"position startpos", "go movetime 500", 4, 4},
        {"position startpos", "go searchmoves e2e4 d2d4 depth 6", 3, 2},
        {"position fen 7k/8/8/8/8/8/6PP/7K w - - 0 1", "go depth 6", 64, 5},
    };
    Engine engine;
    engine.send("setoption name Threads value 1");
    for (const MultiPvCase& c : cases) {
        engine.send("setoption name MultiPV value " + std::to_string(c.option));
        engine.send(c.position);
        const std::vector<std::string> lines = engine.search(c.go);
        ASSERT_EQ(countBestMoves(lines), 1) << c.go;
        const std::vector<RankedLine> last = lastFullIteration(rankedLinesOf(lines), c.lines);
        ASSERT_EQ(last.size(), static_cast<std::size_t>(c.lines)) << c.go;
        std::vector<std::string> firstMoves;
        for (int i = 0; i < c.lines; ++i) {
            EXPECT_EQ(last[i].rank, i + 1) << c.go;
            EXPECT_EQ(last[i].depth, last[0].depth) << c.go;
            if (i > 0) {
                EXPECT_LE(scoreValue(last[i].score), scoreValue(last[i - 1].score)) << c.go;
            }
            EXPECT_EQ(std::count(firstMoves.begin(), firstMoves.end(), last[i].firstMove), 0)
                << c.go << ": " << last[i].firstMove;
            firstMoves.push_back(last[i].firstMove);
        }
        EXPECT_EQ(bestMoveOf(lines.back()), last[0].firstMove) << c.go;
    }
    // One line is the single-line report of today, without the multipv field.
    engine.send("setoption name MultiPV value 1");
    engine.send("position startpos");
    EXPECT_TRUE(rankedLinesOf(engine.search("go depth 6")).empty());
}

struct PerftCase {
    std::string position;
    std::string command;
    long long leaves;
};

TEST(Position, SetsTheBoardThatPerftCounts) {
    const std::string KIWIPETE =
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const PerftCase cases[] = {
        {"position startpos", "perft 1", 20},
        {"position startpos moves e2e4 e7e5", "perft 2", 835},
        {"position startpos moves", "perft 2", 400},
        {"position startpos moves ", "perft 2", 400},
        {KIWIPETE + " moves e1g1 h3g2", "perft 1", 48},
        {KIWIPETE, "perft 1", 48},
        {"position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "perft 1", 20},
        // GUI moves are checked: the list is played up to its first illegal move.
        {"position startpos moves e2e4 e2e4 d7d5", "perft 1", 20},
        {"position startpos moves e2e5", "perft 1", 20},
        {"position startpos moves e2e4 e7e5 e1e2 e8e7", "perft 1", 23},
        {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1", "perft 2", 862},
    };
    Engine engine;
    for (const PerftCase& c : cases) {
        engine.send("position startpos moves a2a3");  // something else first
        engine.send(c.position);
        engine.send(c.command);
        const std::vector<std::string> lines = engine.readUntilPrefix("info Finished perft: ");
        ASSERT_FALSE(lines.empty()) << c.position;
        EXPECT_EQ(lines.back(), "info Finished perft: " + std::to_string(c.leaves)) << c.position;
    }
}

TEST(Position, TheFirstIllegalMoveIsNamed) {
    struct IllegalCase {
        const char* line;
        const char* reply;
    };
    const IllegalCase cases[] = {
        {"position startpos moves e2e4 e2e4 d7d5",
         "info string illegal move e2e4 ignored with the rest"},
        {"position startpos moves e2e5", "info string illegal move e2e5 ignored with the rest"},
        {"position startpos moves e2e4 xyz", "info string illegal move xyz ignored with the rest"},
        {"position fen 4k3/8/8/8/8/8/4R3/4K3 b - - 0 1 moves e8e7",
         "info string illegal move e8e7 ignored with the rest"},
    };
    Engine engine;
    for (const IllegalCase& c : cases) {
        engine.send(c.line);
        EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{c.reply}) << c.line;
    }
}

TEST(Position, AnUnrecognisedPositionLineChangesNothing) {
    Engine engine;
    engine.send("position startpos moves e2e4 e7e5");
    engine.send("position fen");
    engine.send("position sideways");
    engine.send("perft 2");
    EXPECT_EQ(engine.readUntilPrefix("info Finished perft: ").back(), "info Finished perft: 835");
}

// Refused: the next search answers at once without a move, perft counts nothing, and the next
// acceptable position makes the engine whole again.
TEST(Position, APositionTheSearchCannotWorkOnIsRefused) {
    const char* refused[] = {
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
        "position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1",
        "position fen 4k3/8/8/8/8/8/8/8 b - - 0 1",
        "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",  // the side not to move is in check
        "position fen rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // 33 pieces
        "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1 moves e1d1",
    };
    const std::vector<std::string> refusal = {"info string invalid position refused"};
    Engine engine;
    for (const char* line : refused) {
        engine.send(line);
        EXPECT_EQ(engine.syncWithReady(), refusal) << line;
        EXPECT_EQ(engine.search("go depth 3"), std::vector<std::string>{"bestmove (none)"}) << line;
        EXPECT_EQ(engine.search("go infinite"), std::vector<std::string>{"bestmove (none)"})
            << line;
        engine.send("perft 2");
        EXPECT_EQ(engine.syncWithReady(), refusal) << line;

        engine.send("position fen 4k3/8/8/8/8/8/4R3/4K3 b - - 0 1");
        engine.send("perft 1");
        EXPECT_EQ(engine.readUntilPrefix("info Finished perft: ").back(), "info Finished perft: 4")
            << "after " << line;
    }
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

struct PerftLinesCase {
    std::string command;
    std::vector<std::string> lines;  // "Time: " lines are compared by their label only
};

TEST(Perft, PrintsTheDriverLinesAroundTheCount) {
    const PerftLinesCase cases[] = {
        {"perft 3",
         {"info Executing perft...", "Node count: 8902", "Time: ", "info Finished perft: 8902"}},
        {"perft 4",
         {"info Executing perft...", "Node count: 197281",
          "Time: ", "info Finished perft: 197281"}},
        {"perft", {"info Executing perft...", "info Finished perft: 1"}},
        {"perft 0", {"info Executing perft...", "info Finished perft: 1"}},
        {"perft -3", {"info Executing perft...", "info Finished perft: 1"}},
        {"perft   1",
         {"info Executing perft...", "Node count: 20", "Time: ", "info Finished perft: 20"}},
    };
    Engine engine;
    for (const PerftLinesCase& c : cases) {
        engine.send(c.command);
        std::vector<std::string> lines = engine.syncWithReady();
        for (std::string& line : lines) {
            if (startsWith(line, "Time: ")) line = "Time: ";
        }
        EXPECT_EQ(lines, c.lines) << c.command;
    }
}

// The self-test prints, for each of its four positions, the side to move, the kept and the
// recomputed key (which must agree) and the move counter.
TEST(SelfTest, ReportsEqualKeysForItsFourPositions) {
    if (SANITIZED_BUILD) GTEST_SKIP() << "a million rounds per position: release builds only";
    Engine engine;
    engine.send("test");
    const std::vector<std::string> lines = engine.syncWithReady(600000);
    std::vector<std::string> sides, keysKept, keysComputed, counters;
    for (const std::string& line : lines) {
        if (startsWith(line, "sideToMove:  ")) sides.push_back(line.substr(13));
        if (startsWith(line, "Key inc:     ")) keysKept.push_back(line.substr(13));
        if (startsWith(line, "Key gen:     ")) keysComputed.push_back(line.substr(13));
        if (startsWith(line, "MoveCounter: ")) counters.push_back(line.substr(13));
    }
    EXPECT_EQ(sides, (std::vector<std::string>{"1", "0", "1", "1"}));
    EXPECT_EQ(counters, (std::vector<std::string>{"18", "1", "10", "1"}));
    ASSERT_EQ(keysKept.size(), 4u);
    EXPECT_EQ(keysKept, keysComputed);
    EXPECT_NE(keysKept[0], keysKept[1]);
}

// nps is nodes per second of the time the line reports, below a second as above it: of the
// microseconds within the millisecond it reports, and so also when it reports 0 ms, or 0 when
// no time at all had passed.
TEST(InfoLines, ReportNodesPerSecondOfTheirOwnTime) {
    Engine engine;
    const std::vector<std::string> lines = engine.search("go movetime 1500");
    int checked = 0;
    for (const std::string& line : lines) {
        const long long nps = fieldOf(line, "nps");
        if (nps < 0) continue;
        const long long nodes = fieldOf(line, "nodes");
        const long long time = fieldOf(line, "time");
        ASSERT_GE(nodes, 0) << line;
        ASSERT_GE(time, 0) << line;
        EXPECT_TRUE(rateFitsPrintedTime(nodes, time, nps)) << line;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

struct HeldSearch {
    long long msAfterResume;  // from the end of the hold to the answer, on the wall clock
    long long reportedTime;   // the time of the last report
};

// A search that runs while the engine is held still for longer than its budget. A held process
// spends no processor time, but the host's clock, which is wall time, runs on.
HeldSearch searchHeldFor(const std::string& go, int holdMs) {
    Engine engine;
    engine.send("setoption name Threads value 1");
    engine.send("position startpos");
    engine.send(go);
    // The first report shows that the go has been read and its search runs. Without it there is
    // nothing to hold, and how the engine ended says why.
    const std::vector<std::string> started =
        engine.readUntilPrefix("info depth 1 ", SEARCH_WAIT_MS);
    if (started.empty() || !startsWith(started.back(), "info depth 1 ")) {
        ADD_FAILURE() << go << ": no search report; exit status " << engine.waitForExit()
                      << ", standard error: " << engine.errorOutput();
        return {0, -1};
    }
    kill(engine.processId(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    const auto resumed = std::chrono::steady_clock::now();
    kill(engine.processId(), SIGCONT);
    const std::vector<std::string> lines = engine.readUntil(isBestMoveLine, SEARCH_WAIT_MS);
    const auto answered = std::chrono::steady_clock::now();
    EXPECT_EQ(countBestMoves(lines), 1) << go;
    return {std::chrono::duration_cast<std::chrono::milliseconds>(answered - resumed).count(),
            lines.size() >= 2 ? fieldOf(lines[lines.size() - 2], "time") : -1};
}

// A clock or move-time search spends its budget on the wall clock too, the clock the GUI charges:
// once its budget has passed since its go it answers, however little processor time it has had.
// Its reports give the time on the same clock.
TEST(WallClock, EndsTimedSearchesWhoseBudgetHasPassedOnTheWallClock) {
    struct HoldCase {
        std::string go;
        int holdMs;
    };
    // Each budget is nearly three seconds of processor time; each hold outlasts it on the wall.
    const HoldCase cases[] = {
        {"go movetime 2900", 3200},
        {"go wtime 3000 btime 3000 movestogo 1", 3200},
        {"go wtime 75000 btime 75000", 3200},  // a budget of 3000 ms, far below the clock's cap
    };
    for (const HoldCase& c : cases) {
        const HeldSearch held = searchHeldFor(c.go, c.holdMs);
        // Well under the processor budget; the margin covers a loaded host.
        EXPECT_LT(held.msAfterResume, 1500) << c.go;
        EXPECT_GE(held.reportedTime, c.holdMs) << c.go;
    }
}

// "go movetime" asks for a search of exactly that long: no rule of the clock ends it sooner, also
// after a clock search or with several lines.
TEST(WallClock, MoveTimeSearchesForTheWholeTime) {
    constexpr long long MOVE_TIME_MS = 1000;
    struct Case {
        std::vector<std::string> setup;
        std::string go;
    };
    const Case searches[] = {
        {{"position startpos"}, "go wtime 10000 btime 10000"},
        {{"position startpos moves e2e4"}, "go movetime 1000"},
        {{"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
          "setoption name MultiPV value 3"},
         "go movetime 1000"},
    };
    Engine engine;
    engine.send("setoption name Threads value 1");
    for (const Case& search : searches) {
        for (const std::string& line : search.setup) engine.send(line);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(countBestMoves(engine.search(search.go)), 1) << search.go;
        const long long spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
        if (startsWith(search.go, "go movetime")) {
            EXPECT_GE(spent, MOVE_TIME_MS - 50) << search.setup.back();
        }
    }
}

// A search that has run for a second says which root move it is on, so that a user watching a
// long search sees it move; a fixed-depth search that ends sooner prints none.
TEST(InfoLines, NameTheRootMoveOnceASearchHasRunForASecond) {
    Engine engine;
    engine.send("setoption name Threads value 1");
    EXPECT_EQ(countBestMoves(engine.search("go depth 4")), 1);
    engine.send("go infinite");
    const std::vector<std::string> before =
        engine.readUntilPrefix("info currmove ", SEARCH_WAIT_MS);
    ASSERT_FALSE(before.empty());
    engine.send("stop");
    const std::vector<std::string> after = engine.readUntil(isBestMoveLine, SEARCH_WAIT_MS);
    ASSERT_GE(after.size(), 2u);
    // The search was stopped right after its first such line: it had run for a second, not for
    // the half minute the test would wait. The upper bound leaves room for a loaded host, where
    // the search's first second and the stop's way to it take several (4 s seen at a load of 30
    // on 15 cores).
    const long long spent = fieldOf(after[after.size() - 2], "time");
    EXPECT_GE(spent, 1000);
    EXPECT_LT(spent, 10000);
    std::vector<std::string> lines = before;
    lines.insert(lines.end(), after.begin(), after.end());
    int named = 0;
    for (const std::string& line : lines) {
        if (!startsWith(line, "info currmove ")) continue;
        const std::string move = substringAfter(line, "info currmove ");
        EXPECT_TRUE(isMoveText(move.substr(0, move.find(' ')))) << line;
        const long long number = fieldOf(line, "currmovenumber");
        EXPECT_GE(number, 1) << line;
        EXPECT_LE(number, 20) << line;
        ++named;
    }
    EXPECT_GT(named, 0);
}

}  // namespace
