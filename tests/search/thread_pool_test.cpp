// The threads of one search: with one thread it is exactly the search alone; with more, every
// search ends with one answer from the main search, whose reports count the nodes of all threads
// of this search and no other, and the helpers park again, whatever ends the search.
#include "search/thread_pool.h"

#include <algorithm>
#include <sstream>
#include <thread>

#include "search_test_support.h"
#include "support/clocked_report.h"

namespace {

constexpr const char* MIDDLE_GAME =
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 8";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int POOL_DEPTH = 6;
#else
constexpr int POOL_DEPTH = 9;
#endif

class ThreadPoolTest : public SearchFixture {
protected:
    std::string searchWithThreads(int count, const SearchLimits& limits, const std::string& fen) {
        // The last search's helpers may still be parking; the table is theirs until they have.
        pool.waitForHelpers();
        pool.resize(count);
        table->newSearch();
        testing::internal::CaptureStdout();
        pool.search(boardFromFen(fen), limits, table.get(), &stop);
        return testing::internal::GetCapturedStdout();
    }

    ThreadPool pool;
};

int countLinesStartingWith(const std::string& output, const std::string& prefix) {
    int count = 0;
    for (const std::string& line : linesOf(output)) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// The count of the last "info nodes N ..." line.
std::uint64_t lastReportedNodes(const std::string& output) {
    std::uint64_t nodes = 0;
    for (const std::string& line : linesOf(output)) {
        if (line.rfind("info nodes ", 0) == 0) nodes = std::stoull(line.substr(11));
    }
    return nodes;
}

std::string lastLineWith(const std::string& output, const std::string& part) {
    std::string last;
    for (const std::string& line : linesOf(output)) {
        if (line.find(part) != std::string::npos) last = line;
    }
    return last;
}

// The bestmove line that plays the line an info line reports: its first move, its second to
// ponder on.
std::string answerOfLine(const std::string& infoLine) {
    std::istringstream pv(infoLine.substr(infoLine.find(" pv ") + 4));
    std::string move;
    std::string reply;
    pv >> move >> reply;
    return "bestmove " + move + (reply.empty() ? "" : " ponder " + reply);
}

TEST_F(ThreadPoolTest, OneThreadIsExactlyTheSearchAlone) {
    const std::string alone = searchToDepth(MIDDLE_GAME, POOL_DEPTH);
    const std::uint64_t aloneNodes = search->nodeCount();
    restart();
    const std::string pooled = searchWithThreads(1, SearchLimits::toDepth(POOL_DEPTH), MIDDLE_GAME);
    EXPECT_EQ(pool.size(), 1);
    EXPECT_EQ(pool.totalNodes(), aloneNodes);
    // The reports differ only in their times and in the lines the clock decides; the nodes, lines
    // and answer are the same.
    auto withoutTimes = [](const std::string& output) {
        std::string kept;
        for (const std::string& line : linesOf(output)) {
            if (isClockedReport(line)) continue;
            const std::size_t time = line.find(" time ");
            kept += (time == std::string::npos ? line : line.substr(0, time)) + "\n";
        }
        return kept;
    };
    EXPECT_EQ(withoutTimes(pooled), withoutTimes(alone));
}

TEST_F(ThreadPoolTest, ReportsCountTheNodesOfEveryThreadAndOneAnswerComes) {
    for (const int count : {2, 4, 8}) {
        const std::string output =
            searchWithThreads(count, SearchLimits::toDepth(POOL_DEPTH), MIDDLE_GAME);
        EXPECT_EQ(pool.size(), count);
        EXPECT_EQ(countLinesStartingWith(output, "bestmove "), 1) << count;
        EXPECT_EQ(linesOf(output).back().rfind("bestmove ", 0), 0u) << count;
        // The answer waits for the helpers to park, so the final report counts all their nodes.
        EXPECT_EQ(lastReportedNodes(output), pool.totalNodes()) << count;
        EXPECT_GT(pool.totalNodes(), pool.mainWorker().nodeCount()) << count;
        // It answers with the line it reports last.
        EXPECT_EQ(linesOf(output).back(), answerOfLine(lastLineWith(output, " pv "))) << count;
    }
}

// Up, down and back to one: each search uses the threads it was given and answers once.
TEST_F(ThreadPoolTest, ResizingBetweenSearchesMakesOrEndsHelpers) {
    for (const int count : {3, 8, 2, 1, 5, 0, 99}) {
        const std::string output = searchWithThreads(count, SearchLimits::toDepth(4), START_FEN);
        EXPECT_EQ(pool.size(), std::clamp(count, 1, MAX_SEARCH_THREADS));
        EXPECT_EQ(countLinesStartingWith(output, "bestmove "), 1) << count;
    }
}

// An infinite search ends only through the stop flag, which the main search passes on to its
// helpers; a lost stop would hang here.
TEST_F(ThreadPoolTest, StopEndsAnInfiniteSearchOfEveryThread) {
    SearchLimits infinite;
    infinite.mode = INFINITE;
    for (const int count : {1, 4}) {
        stop = false;
        // Made first, so that the stopper reads the counts of these threads while they search.
        pool.resize(count);
        std::thread stopper([this, count]() {
            // The stop comes once the search is under way: once its helpers, or the main search
            // alone, have published nodes.
            while ((count > 1 ? pool.helperNodes() : pool.mainWorker().publishedNodeCount()) == 0)
                std::this_thread::yield();
            stop = true;
        });
        const std::string output = searchWithThreads(count, infinite, MIDDLE_GAME);
        stopper.join();
        EXPECT_EQ(countLinesStartingWith(output, "bestmove "), 1) << count;
        EXPECT_LE(lastReportedNodes(output), pool.totalNodes()) << count;
    }
}

// The helpers' counts of one search must not reach the reports (or the node limit) of the next:
// a woken helper starts counting anew only once it runs, while the main search reads the helpers'
// counts from its first iteration on.
TEST_F(ThreadPoolTest, ReportsCountNoNodeOfTheSearchBefore) {
    constexpr int THREADS = 8;
    for (int round = 0; round < 3; ++round) {
        searchWithThreads(THREADS, SearchLimits::toDepth(POOL_DEPTH), MIDDLE_GAME);
        ASSERT_GT(pool.totalNodes(), 10000u);
        // Eight threads to depth 1 of the start position visit a few hundred nodes.
        const std::string output = searchWithThreads(THREADS, SearchLimits::toDepth(1), START_FEN);
        for (const std::string& line : linesOf(output)) {
            const std::size_t at = line.find(" nodes ");
            if (at == std::string::npos) continue;
            EXPECT_LT(std::stoull(line.substr(at + 7)), 5000u) << line;
        }
    }
}

// A position without moves ends the main search at once; its helpers still end and park.
TEST_F(ThreadPoolTest, AMatedRootEndsEveryThread) {
    const std::string output =
        searchWithThreads(4, SearchLimits::toDepth(POOL_DEPTH),
                          "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_EQ(linesOf(output).back(), "bestmove (none)");
}

}  // namespace
