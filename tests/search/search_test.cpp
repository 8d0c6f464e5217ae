// Whole searches: mates at their distance, positions without moves, draws, the final report, stop
// handling and reproducibility; and the draw and ply-limit exits of the three node searches.
#include <algorithm>
#include <cctype>
#include <thread>

#include "search_test_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int DETERMINISM_DEPTH = 7;
#else
constexpr int DETERMINISM_DEPTH = 10;
#endif
// How long a search that holds its answer is watched for not answering.
constexpr int HOLD_CHECK_MS = 50;

std::string bestMoveLine(const std::string& output) {
    const std::vector<std::string> lines = linesOf(output);
    return lines.empty() ? "" : lines.back();
}

// The score texts of the reports ("mate 2", "cp 15 lowerbound", ...), in order.
std::vector<std::string> scoreTexts(const std::string& output) {
    std::vector<std::string> texts;
    for (const std::string& line : linesOf(output)) {
        const std::size_t start = line.find(" score ");
        const std::size_t end = line.find(" time ");
        if (start != std::string::npos && end > start) {
            texts.push_back(line.substr(start + 7, end - start - 7));
        }
    }
    return texts;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::string moveInBestMoveLine(const std::string& line) {
    const std::vector<std::string> words = wordsOf(line);
    return words.size() >= 2 && words[0] == "bestmove" ? words[1] : "";
}

bool isCount(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// Whether line has the words of shape, where "#" stands for any count.
bool hasShape(const std::string& line, const std::vector<std::string>& shape) {
    const std::vector<std::string> words = wordsOf(line);
    if (words.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == "#" ? !isCount(words[i]) : words[i] != shape[i]) return false;
    }
    return true;
}

using SearchResults = SearchFixture;

TEST_F(SearchResults, MatesAreReportedAtTheirDistanceFromBothSides) {
    struct Case {
        const char* fen;
        int depth;
        int mateIn;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 4, 1},  // back-rank mate
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 6, 2},        // two rooks, king on the edge
        {"8/7k/8/8/8/8/R7/1R4K1 w - - 0 1", 9, 3},        // two rooks, one rank to go
    };
    for (const Case& c : cases) {
        restart();
        const std::string output = searchToDepth(c.fen, c.depth);
        const std::string mate = "mate " + std::to_string(c.mateIn);
        const std::vector<std::string> scores = scoreTexts(output);
        ASSERT_FALSE(scores.empty()) << c.fen;
        EXPECT_EQ(scores.back(), mate) << c.fen;
        // Once found, the mate keeps its distance in every later exact report.
        bool found = false;
        for (const std::string& score : scores) {
            if (score.find("bound") != std::string::npos) continue;
            if (found) {
                EXPECT_EQ(score, mate) << c.fen;
            }
            found = found || score == mate;
        }

        // The reply position: the side to move is mated one move sooner, or already.
        Board board = boardFromFen(c.fen);
        const std::string move = moveInBestMoveLine(bestMoveLine(output));
        ASSERT_EQ(board.playLegalMoves(move), 1) << c.fen << " " << move;
        restart();
        const std::string reply = searchToDepth(board, c.depth);
        if (c.mateIn == 1) {
            EXPECT_EQ(bestMoveLine(reply), "bestmove (none)") << c.fen << " " << move;
        } else {
            ASSERT_FALSE(scoreTexts(reply).empty());
            EXPECT_EQ(scoreTexts(reply).back(), "mate -" + std::to_string(c.mateIn - 1))
                << c.fen << " " << move;
        }
    }
}

TEST_F(SearchResults, NoLegalRootMoveAnswersNone) {
    for (const char* fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",     // checkmate
                            "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {  // stalemate
        restart();
        const std::string output = searchToDepth(fen, 5);
        EXPECT_EQ(output, "bestmove (none)\n") << fen;
        EXPECT_EQ(search->getScore(), 0) << fen;
    }
}

TEST_F(SearchResults, DrawnPositionsScoreZeroButAMateEndsTheGameFirst) {
    struct Case {
        const char* fen;
        const char* score;
    };
    const Case cases[] = {
        {"4k3/8/8/3n4/8/8/2B5/4K3 w - - 0 1", "cp 0"},  // bishop against knight
        // Every move completes the fifty moves, and none mates.
        {"7k/8/8/8/8/8/8/1Q5K w - - 99 80", "cp 0"},
        {"7k/8/8/8/8/8/8/1Q5K w - - 100 80", "cp 0"},
        // A mate ends the game even when its move completes the fifty moves, or comes after them.
        {"6k1/5ppp/8/8/8/8/8/3R2K1 w - - 98 80", "mate 1"},
        {"6k1/5ppp/8/8/8/8/8/3R2K1 w - - 99 80", "mate 1"},
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 100 80", "mate 1"},
    };
    for (const Case& c : cases) {
        restart();
        const std::string output = searchToDepth(c.fen, 5);
        const std::vector<std::string> scores = scoreTexts(output);
        ASSERT_FALSE(scores.empty()) << c.fen;
        EXPECT_EQ(scores.back(), c.score) << c.fen;
        if (c.score == std::string("mate 1")) {
            // The move played is the mate.
            Board board = boardFromFen(c.fen);
            ASSERT_EQ(board.playLegalMoves(moveInBestMoveLine(bestMoveLine(output))), 1) << c.fen;
            EXPECT_TRUE(board.isCheckmate()) << c.fen << "\n" << output;
        }
    }
}

TEST_F(SearchResults, FinalReportHasThreeLinesThenTheMoveWithItsReply) {
    const std::vector<std::string> lines = linesOf(searchToDepth(START_FEN, 4));
    ASSERT_GE(lines.size(), 4u);
    const std::size_t n = lines.size();
    EXPECT_TRUE(hasShape(lines[n - 4], {"info", "depth", "4", "seldepth", "#"})) << lines[n - 4];
    const std::vector<std::string> words = wordsOf(lines[n - 3]);
    ASSERT_GE(words.size(), 15u) << lines[n - 3];
    EXPECT_TRUE(hasShape(lines[n - 3].substr(0, lines[n - 3].find(" pv ") + 3),
                         {"info", "depth", "4", "score", "cp", words[5], "time", "#", "nodes", "#",
                          "nps", "#", "pv"}))
        << lines[n - 3];
    EXPECT_TRUE(
        hasShape(lines[n - 2], {"info", "nodes", "#", "time", "#", "nps", "#", "hashfull", "#"}))
        << lines[n - 2];
    // The move played is the first of the reported line, the ponder move its second.
    EXPECT_EQ(lines[n - 1], "bestmove " + words[13] + " ponder " + words[14]);
}

TEST_F(SearchResults, EveryReportedLineIsPlayable) {
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "2r3k1/pp3ppp/2n1p3/3p4/3P4/2P1PN2/P4PPP/2R3K1 w - - 0 20",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
        restart();
        const std::string output = searchToDepth(fen, DETERMINISM_DEPTH - 1);
        for (const std::string& line : linesOf(output)) {
            const std::size_t pv = line.find(" pv ");
            if (pv == std::string::npos) continue;
            const std::string moves = line.substr(pv + 4);
            Board board = boardFromFen(fen);
            EXPECT_EQ(board.playLegalMoves(moves), static_cast<int>(wordsOf(moves).size()))
                << fen << ": " << line;
        }
    }
}

TEST_F(SearchResults, StopBeforeTheSearchStillAnswersWithTheFirstIteration) {
    stop = true;
    const std::vector<std::string> lines = linesOf(searchToDepth(START_FEN, 6));
    ASSERT_GE(lines.size(), 4u);
    const std::size_t n = lines.size();
    // The interrupted second iteration is not reported as the result; the move played is a legal
    // one, the first of the reported line.
    EXPECT_EQ(lines[n - 3].rfind("info depth 1 score ", 0), 0u) << lines[n - 3];
    const std::string move = moveInBestMoveLine(lines[n - 1]);
    EXPECT_EQ(Board().playLegalMoves(move), 1) << lines[n - 1];
    EXPECT_NE(lines[n - 3].find(" pv " + move), std::string::npos) << lines[n - 3];
}

// A search this small publishes its node count first when its iterations are over (it reads the
// clock, and publishes, every CLOCK_POLL_NODES nodes): from then on it holds its answer, and an
// answer that was not held would come within a moment.
TEST_F(SearchResults, HeldSearchAnswersOnlyAfterTheStopRequest) {
    SearchLimits limits = SearchLimits::toDepth(2);
    limits.ponder = true;
    std::atomic<bool> finished{false};
    testing::internal::CaptureStdout();
    std::thread worker([&] {
        search->search(Board(), limits);
        finished = true;
    });
    while (search->publishedNodeCount() == 0 && !finished) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(HOLD_CHECK_MS));
    const bool finishedBeforeStop = finished;
    stop = true;
    worker.join();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(finishedBeforeStop);
    EXPECT_LT(search->nodeCount(), SearchTestAccess::CLOCK_POLL_NODES);
    EXPECT_EQ(moveInBestMoveLine(bestMoveLine(output)).size(), 4u) << output;
}

TEST_F(SearchResults, RepeatedSearchFromAFreshTableIsIdentical) {
    const std::string first = bestMoveLine(searchToDepth(START_FEN, DETERMINISM_DEPTH));
    const std::uint64_t firstNodes = search->nodeCount();
    restart();
    const std::string second = bestMoveLine(searchToDepth(START_FEN, DETERMINISM_DEPTH));
    EXPECT_EQ(search->nodeCount(), firstNodes);
    EXPECT_EQ(second, first);
}

// On the clock, a search whose result is settled ends by itself in a small part of an hour's
// budget and plays a legal move: here the only legal move, and a dead draw.
TEST_F(SearchResults, TimedSearchOfASettledPositionEndsByItself) {
    const long budgetMs = clockBudgetMs(LONG_CLOCK_MS, 0, 0);
    for (const char* fen :
         {"7k/8/8/8/8/pp4q1/1P6/7K w - - 0 1", "4k3/8/8/3n4/8/8/2B5/4K3 w - - 0 1"}) {
        restart();
        Board board = boardFromFen(fen);
        const std::string move = moveInBestMoveLine(
            bestMoveLine(searchWith(board, SearchLimits::onClock(LONG_CLOCK_MS))));
        EXPECT_LT(search->timeSpentMs(), budgetMs / 60) << fen;
        EXPECT_EQ(board.playLegalMoves(move), 1) << fen << ": " << move;
    }
}

TEST_F(SearchResults, SpentBudgetStillAnswersWithALegalMove) {
    Board board;
    const std::string move = moveInBestMoveLine(bestMoveLine(searchWith(board, SearchLimits())));
    EXPECT_EQ(board.playLegalMoves(move), 1) << move;
}

// Positions in which the side to move is a queen down or more, and so can never score near 0.
constexpr const char* QUEEN_DOWN_FENS[] = {
    "rnb1kbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R4RK1 w - - 0 10",
};
// A position whose capture search explodes: a dozen queens and rooks hang on both sides.
constexpr const char* EXPLODING_FEN =
    "5B2/2N1P1Nq/5B2/2k3qR/3r3Q/1Bqb1r1R/q1Qn1q2/2bN1QNK b - - 0 0";
constexpr const char* KIWIPETE_FEN =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* PAWN_AND_ROOK_ENDING_FEN = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
constexpr std::uint64_t CLOCK_POLL_NODES = SearchTestAccess::CLOCK_POLL_NODES;
constexpr std::uint64_t STOP_AFTER_NODES = 200000;

// Every reported score of a side a queen down is below this.
constexpr int QUEEN_DOWN_BOUND = -500;

bool everyScoreBelow(const std::string& output, int bound) {
    for (const std::string& text : scoreTexts(output)) {
        if (text.rfind("cp ", 0) == 0 && std::stoi(text.substr(3)) >= bound) return false;
    }
    return true;
}

TEST_F(SearchResults, StopDuringAnIterationReportsNothingOfIt) {
    for (const char* fen : QUEEN_DOWN_FENS) {
        restart();
        // The stop comes once the search has counted enough nodes to be several iterations deep,
        // in the middle of one.
        std::atomic<bool> searched{false};
        std::thread stopper([this, &searched] {
            while (!searched && search->publishedNodeCount() < STOP_AFTER_NODES)
                std::this_thread::yield();
            stop = true;
        });
        const std::string output = searchWith(boardFromFen(fen), SearchLimits::toDepth(60));
        searched = true;
        stopper.join();
        // A stopped child returns 0; that must never reach a report as if it were a score.
        EXPECT_TRUE(everyScoreBelow(output, QUEEN_DOWN_BOUND)) << fen << "\n" << output;
        const std::vector<std::string> lines = linesOf(output);
        ASSERT_GE(lines.size(), 4u) << fen;
        // The final report is that of the deepest iteration that ran to its end; the stopped one
        // after it printed nothing once the stop was seen, so no iteration two deeper appears.
        const std::vector<std::string> final = wordsOf(lines[lines.size() - 3]);
        ASSERT_GE(final.size(), 3u) << fen;
        const int finalDepth = std::stoi(final[2]);
        for (const std::string& line : lines) {
            if (line.rfind("info depth ", 0) != 0) continue;
            EXPECT_LE(std::stoi(wordsOf(line)[2]), finalDepth + 1) << fen << ": " << line;
        }
    }
}

// With the budget spent before the search starts, the first reading of the clock ends the search:
// in the root ordering's capture searches, in the first iterations or anywhere else.
TEST_F(SearchResults, SpentBudgetEndsTheSearchAtTheFirstClockReading) {
    for (const char* fen : {EXPLODING_FEN, KIWIPETE_FEN, QUEEN_DOWN_FENS[1]}) {
        restart();
        Board board = boardFromFen(fen);
        const std::string output = searchWith(board, SearchLimits());
        EXPECT_LT(search->nodeCount(), 2 * CLOCK_POLL_NODES) << fen;
        const std::string move = moveInBestMoveLine(bestMoveLine(output));
        EXPECT_EQ(board.playLegalMoves(move), 1) << fen << ": " << move;
    }
}

// The table warmed by a search must make the same search again cheaper, not dearer: in rook and
// queen endings a quiet table move once sent the capture search through every quiet move.
TEST_F(SearchResults, SecondSearchOfAPositionCostsAboutAsMuchAsTheFirst) {
    const char* endings[] = {
        "1R6/7k/8/8/8/2K5/8/7r b - - 0 1",
        "8/8/4k3/8/2R5/8/3K4/5r2 w - - 0 1",
        "8/6k1/8/8/3q4/8/5K2/4Q3 w - - 0 1",
        PAWN_AND_ROOK_ENDING_FEN,
    };
    constexpr int DEPTH = 5;
    for (const char* fen : endings) {
        restart();
        search->silence();
        searchToDepth(fen, DEPTH);
        const std::uint64_t first = search->nodeCount();
        table->newSearch();
        searchToDepth(fen, DEPTH);
        EXPECT_LE(search->nodeCount(), 2 * first) << fen;
    }
}

// The table's own account of a real search, kept with the full key of every slot beside it: a hit
// whose full key is another position's is a false hit. With index and check bits independent, the
// 32 check bits leave about 4 x 2^-32 per probe at every size, so this search meets none; taking
// both from the same bits left 8 check bits at 1 GB and 18 at 1 MB.
TEST_F(SearchResults, TableHasNoFalseHitsAtTheSmallestAndAtALargeSize) {
#ifndef GALVORIN_PROBE_AUDIT
    GTEST_SKIP() << "the probe audit is compiled only into builds configured with it";
#else
    constexpr int AUDIT_DEPTH = 14;
    constexpr std::uint64_t MIN_PROBES = 500000;
    for (long sizeMb : {1L, 1024L}) {
        std::string failure;
        auto audited = TranspositionTable::create(sizeMb, failure);
        ASSERT_TRUE(audited) << failure;
        audited->enableAudit();
        search->attach(audited.get(), &stop);
        search->silence();
        searchToDepth(PAWN_AND_ROOK_ENDING_FEN, AUDIT_DEPTH);
        const TranspositionTable::ProbeAudit& audit = audited->audit();
        EXPECT_GE(audit.probes, MIN_PROBES) << sizeMb << " MB";
        EXPECT_GT(audit.hits, audit.probes / 10) << sizeMb << " MB";
        EXPECT_LE(audit.falseHits, 1u) << sizeMb << " MB, " << audit.probes << " probes";
    }
#endif
}

TEST_F(SearchResults, DepthBeyondThePlyCapacityIsBounded) {
    // Mate in one: every iteration is cheap, so all of them run; the depth loop must stop at
    // the ply capacity instead of overrunning its per-iteration arrays, and still find the mate.
    const std::vector<std::string> lines =
        linesOf(searchToDepth("7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 5000));
    ASSERT_GE(lines.size(), 4u);
    const std::vector<std::string> final = wordsOf(lines[lines.size() - 3]);
    ASSERT_GE(final.size(), 6u) << lines[lines.size() - 3];
    EXPECT_LE(std::stoi(final[2]), MAX_PLY) << lines[lines.size() - 3];
    EXPECT_EQ(final[4] + " " + final[5], "mate 1") << lines[lines.size() - 3];
    EXPECT_EQ(lines.back(), "bestmove b1b8");
}

using NodeSearches = SearchFixture;

TEST_F(NodeSearches, DrawsEndEveryNodeBeforeAnyMove) {
    Board repeated;
    repeated.setMovesFromStart("g1f3 g8f6 f3g1 f6g8");
    const Board draws[] = {repeated, boardFromFen("4k3/8/8/3n4/8/8/2B5/4K3 w - - 0 1"),
                           boardFromFen("7k/8/8/8/8/8/8/Q6K w - - 100 80")};
    for (const Board& draw : draws) {
        Board board = draw;
        PvLine line;
        line.clear();
        const NodeInfo node{false, moveOf("e2e4")};
        const std::uint64_t before = search->nodeCount();
        EXPECT_EQ(SearchTestAccess::pvSearch(*search, board, node, -500, 500, 6, 2, line), 0);
        EXPECT_EQ(SearchTestAccess::zwSearch(*search, board, node, 300, 6, 2, line, true), 0);
        EXPECT_EQ(SearchTestAccess::quiescence(*search, board, node, -500, 500, 0, 2, line, false),
                  0);
        EXPECT_EQ(search->nodeCount() - before, 3u);  // each counted itself and searched nothing
    }
}

TEST_F(NodeSearches, PlyLimitReturnsTheStaticEvaluation) {
    Board board =
        boardFromFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    PvLine line;
    line.clear();
    const NodeInfo node{false, moveOf("g1f3")};
    const int ply = MAX_SEARCH_PLY + 1;
    const Evaluator evaluator;
    EXPECT_EQ(SearchTestAccess::pvSearch(*search, board, node, -300, 300, 5, ply, line),
              evaluator.evaluate(board, -300, 300));
    EXPECT_EQ(SearchTestAccess::zwSearch(*search, board, node, 40, 5, ply, line, true),
              evaluator.evaluate(board, 39, 40));
    EXPECT_EQ(SearchTestAccess::quiescence(*search, board, node, -300, 300, 0, ply, line, true),
              evaluator.evaluate(board, -300, 300));
}

TEST_F(NodeSearches, NullMoveBoundCutsOnlyWhereTheNullMoveIsAllowed) {
    Board board =
        boardFromFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    table->store(board.getKey(), 700, 10, 1, BOUND_LOWER | FROM_NULL_MOVE, NO_MOVE);
    PvLine line;
    line.clear();
    const NodeInfo node{false, moveOf("g8f6")};
    const std::uint64_t before = search->nodeCount();
    EXPECT_EQ(SearchTestAccess::zwSearch(*search, board, node, 100, 4, 1, line, true), 700);
    EXPECT_EQ(search->nodeCount() - before, 1u);
    EXPECT_LT(SearchTestAccess::zwSearch(*search, board, node, 100, 4, 1, line, false), 700);
    EXPECT_GT(search->nodeCount() - before, 2u);
}

TEST_F(NodeSearches, MateFromTheTableKeepsItsDistanceToTheMate) {
    // White mates in two moves. A bound found at ply 2 and read back at ply 4 describes the same
    // mate, two plies further from the root.
    Board board = boardFromFen("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
    PvLine line;
    line.clear();
    const NodeInfo node{false, moveOf("h7h8")};
    const int beta = 19901;  // above every pruning bound: only real moves can fail high
    const int found = SearchTestAccess::zwSearch(*search, board, node, beta, 5, 2, line, true);
    ASSERT_GE(found, beta);
    const std::uint64_t before = search->nodeCount();
    EXPECT_EQ(SearchTestAccess::zwSearch(*search, board, node, beta, 5, 4, line, true), found - 2);
    EXPECT_EQ(search->nodeCount() - before, 1u);  // answered by the table
}

TEST(StopPoll, ClockCountsOnlyForTimedSearches) {
    struct Case {
        SearchMode mode;
        bool stopFlag;
        bool expected;
    };
    const Case cases[] = {{CLOCK, false, true},  {MOVE_TIME, false, true},
                          {DEPTH, false, false}, {INFINITE, false, false},
                          {DEPTH, true, true},   {INFINITE, true, true}};
    for (const Case& c : cases) {
        auto search = std::make_unique<SearchWorker>();
        std::atomic<bool> stop{c.stopFlag};
        search->attach(nullptr, &stop);
        SearchLimits spent;
        spent.mode = c.mode;
        // No time left and no move time: the smallest budget, whose deadline is past.
        EXPECT_EQ(SearchTestAccess::stopsAtClockReading(*search, spent), c.expected)
            << c.mode << c.stopFlag;
    }
}

}  // namespace
