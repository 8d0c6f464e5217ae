// The benchmark: fixed-depth searches of a fixed set of positions from a fresh table, with the
// total node count as the signature of the search's behaviour ("Bench: N"), and the leaf rate of
// perft. The searches themselves are part of the engine library (bench_searches.h), since the
// engine program's "bench" argument runs the same ones. A change that is meant to leave the search
// alone must leave the signature alone, in the 32-bit build as in the 64-bit one; the rates are for
// comparing speed on one machine.
//
// "galvorin_bench [search | perft | clock]" runs only the searches (with the signature), only the
// perft trees, or only the clock searches with little time, which print the wall time each took to
// answer beside its budget; without an argument it runs all three. The first two parts end with
// one summary line of their total count, processor seconds and rate, the figures two builds are
// compared by (tools/compare_speed.sh runs two benchmark programs alternately and prints the
// median ratios).
//
// "galvorin_bench --threads N [--movetime MS]" measures the parallel search instead: the same
// positions, each searched for MS milliseconds of wall-clock time (default 1000) from a fresh
// table, with 1, 2, 4, ... up to N threads, and the node rate of each thread count beside the
// rate of one thread.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_searches.h"
#include "board/board.h"
#include "board/perft.h"
#include "core/output.h"
#include "core/processor_clock.h"
#include "core/startup.h"
#include "search/search_worker.h"
#include "search/thread_pool.h"
#include "search/time_manager.h"
#include "search/transposition_table.h"

namespace {

constexpr long PARALLEL_TABLE_MB = 64;
constexpr long DEFAULT_PARALLEL_MOVE_TIME_MS = 1000;

// Clock searches that once answered far behind their budget: a position whose capture searches
// explode, and a fresh search with almost no time left. Each runs on a fresh table of the engine's
// default size, as the first search of a new engine process would.
struct ClockPosition {
    const char* fen;
    long clockMs;  // the side to move's remaining time, as in "go wtime T btime T"
};

constexpr const char* EXPLODING_FEN =
    "5B2/2N1P1Nq/5B2/2k3qR/3r3Q/1Bqb1r1R/q1Qn1q2/2bN1QNK b - - 0 0";
constexpr const char* KIWIPETE_FEN =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

constexpr ClockPosition CLOCK_POSITIONS[] = {
    {EXPLODING_FEN, 100},
    {EXPLODING_FEN, 10},
    {KIWIPETE_FEN, 10},
    {KIWIPETE_FEN, 1000},
};

struct PerftPosition {
    const char* fen;
    int depth;
};

constexpr PerftPosition PERFT_POSITIONS[] = {
    {START_FEN, 5},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6},
};

// Wall-clock time, for the parallel search, whose threads' processor times add up.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The summary line of a part: its total count, processor seconds and rate.
void printTally(const BenchTally& tally, const char* part, const char* counted, const char* rate) {
    writeLine(std::string(part) + ": " + counted + " " + std::to_string(tally.count) + " seconds " +
              std::to_string(tally.seconds) + " " + rate + " " + std::to_string(tally.rate()));
}

bool benchSearches() {
    BenchTally tally;
    if (!runBenchSearches(tally)) return false;
    printTally(tally, "Search", "nodes", "nodes per second");
    writeLine("Bench: " + std::to_string(tally.count));
    return true;
}

// Wall and processor time from the start of a clock search to its answer, beside the budget the
// engine gives that clock.
bool benchClockSearch(const ClockPosition& position) {
    const std::unique_ptr<TranspositionTable> table = freshBenchTable(DEFAULT_HASH_MB);
    if (!table) return false;
    const std::atomic<bool> stop{false};
    const std::unique_ptr<SearchWorker> search = quietSearch(*table, stop);
    const SearchLimits limits = SearchLimits::onClock(position.clockMs);
    Board board;
    board.loadFen(position.fen);
    const auto start = std::chrono::steady_clock::now();
    search->search(board, limits);
    const double wallMs = 1000.0 * secondsSince(start);
    writeLine("Clock search of " + std::string(position.fen) + " with " +
              std::to_string(position.clockMs) + " ms on the clock: budget " +
              std::to_string(clockBudgetMs(position.clockMs, 0, 0)) + " ms, answered after " +
              std::to_string(wallMs) + " ms (processor " + std::to_string(search->timeSpentMs()) +
              " ms), nodes " + std::to_string(search->nodeCount()));
    return true;
}

bool benchClockSearches() {
    for (const ClockPosition& position : CLOCK_POSITIONS) {
        if (!benchClockSearch(position)) return false;
    }
    return true;
}

void benchPerft(const PerftPosition& position, BenchTally& tally) {
    Board board;
    board.loadFen(position.fen);
    const std::int64_t start = processorTimeMicros();
    const auto leaves = static_cast<std::uint64_t>(perft(board, position.depth));
    const double seconds = processorSecondsSince(start);
    tally.add(leaves, seconds);
    writeLine("Perft depth " + std::to_string(position.depth) + " of " + position.fen +
              ": leaves " + std::to_string(leaves) + " leaves per second " +
              std::to_string(ratePerSecond(leaves, seconds)));
}

void benchPerfts() {
    BenchTally tally;
    for (const PerftPosition& position : PERFT_POSITIONS) benchPerft(position, tally);
    printTally(tally, "Perft", "leaves", "leaves per second");
}

// Nodes of one search of fen by every thread, stopped after moveTimeMs of wall-clock time.
bool parallelSearch(ThreadPool& pool, const char* fen, long moveTimeMs, std::uint64_t& nodes,
                    double& seconds) {
    const std::unique_ptr<TranspositionTable> table = freshBenchTable(PARALLEL_TABLE_MB);
    if (!table) return false;
    std::atomic<bool> stop{false};
    pool.mainWorker().silence();
    SearchLimits limits;
    limits.mode = INFINITE;
    Board board;
    board.loadFen(fen);
    table->newSearch();
    const auto start = std::chrono::steady_clock::now();
    std::thread timer([&stop, moveTimeMs]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(moveTimeMs));
        stop.store(true, std::memory_order_relaxed);
    });
    pool.search(board, limits, table.get(), &stop);
    timer.join();
    seconds = secondsSince(start);
    nodes = pool.totalNodes();
    return true;
}

// 1, 2, 4, ... below maxThreads, then maxThreads itself.
std::vector<int> threadCounts(int maxThreads) {
    std::vector<int> counts;
    for (int count = 1; count < maxThreads; count *= 2) counts.push_back(count);
    counts.push_back(maxThreads);
    return counts;
}

int parallelBench(int maxThreads, long moveTimeMs) {
    ThreadPool pool;
    double singleRate = 0;
    for (const int count : threadCounts(std::clamp(maxThreads, 1, MAX_SEARCH_THREADS))) {
        pool.resize(count);
        std::uint64_t totalNodes = 0;
        double totalSeconds = 0;
        for (const char* fen : BENCH_POSITIONS) {
            std::uint64_t nodes = 0;
            double seconds = 0;
            if (!parallelSearch(pool, fen, moveTimeMs, nodes, seconds)) return 1;
            totalNodes += nodes;
            totalSeconds += seconds;
        }
        const std::uint64_t rate = ratePerSecond(totalNodes, totalSeconds);
        if (count == 1) singleRate = static_cast<double>(rate);
        const double speedUp = singleRate > 0 ? static_cast<double>(rate) / singleRate : 0;
        writeLine("Threads " + std::to_string(count) + ": nodes " + std::to_string(totalNodes) +
                  " nps " + std::to_string(rate) + " speed-up " + std::to_string(speedUp));
    }
    return 0;
}

// The one-thread parts named by the first argument ("search", "perft", "clock"; all without one).
int signatureBench(int argc, char** argv) {
    const char* part = argc > 1 ? argv[1] : "all";
    const bool all = std::strcmp(part, "all") == 0;
    const bool searches = all || std::strcmp(part, "search") == 0;
    const bool perfts = all || std::strcmp(part, "perft") == 0;
    const bool clocks = all || std::strcmp(part, "clock") == 0;
    if (argc > 2 || (!searches && !perfts && !clocks)) {
        writeLine("usage: galvorin_bench [search | perft | clock] | --threads N [--movetime MS]");
        return 2;
    }
    if (searches && !benchSearches()) return 1;
    if (perfts) benchPerfts();
    if (clocks && !benchClockSearches()) return 1;
    return 0;
}

// The value after the argument name, or fallback when the name is not among the arguments.
long argumentValue(int argc, char** argv, const std::string& name, long fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (name == argv[i]) return std::strtol(argv[i + 1], nullptr, 10);
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    initFoundationTables();
    const long threads = argumentValue(argc, argv, "--threads", 0);
    if (threads <= 0) return signatureBench(argc, argv);
    const long moveTimeMs = argumentValue(argc, argv, "--movetime", DEFAULT_PARALLEL_MOVE_TIME_MS);
    return parallelBench(static_cast<int>(threads), moveTimeMs > 0 ? moveTimeMs : 1);
}
