// The benchmark: fixed-depth searches of a fixed set of positions from a fresh table, with the
// total node count as the signature of the search's behaviour ("Bench: N"), and the leaf rate of
// perft. A change that is meant to leave the search alone must leave the signature alone, in the
// 32-bit build as in the 64-bit one; the rates are for comparing speed on one machine.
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

#include "board/board.h"
#include "core/output.h"
#include "core/processor_clock.h"
#include "core/startup.h"
#include "search/simple_pv_search.h"
#include "search/thread_pool.h"
#include "search/transposition_table.h"
#include "uci/search_controller.h"
#include "uci/uci_option.h"

namespace {

constexpr int SEARCH_DEPTH = 12;
constexpr long TABLE_MB = 16;
constexpr long PARALLEL_TABLE_MB = 64;
constexpr long DEFAULT_PARALLEL_MOVE_TIME_MS = 1000;

constexpr const char* SEARCH_POSITIONS[] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp3ppp/4pn2/2pp4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 0 5",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 8",
    "2r3k1/pp3ppp/2n1p3/3p4/3P4/2P1PN2/P4PPP/2R3K1 w - - 0 20",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "8/5pk1/6p1/8/3Q4/6P1/5P1K/1q6 w - - 0 1",
};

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

constexpr double MICROS_PER_SECOND = 1e6;

// Wall-clock time, for the parallel search, whose threads' processor times add up.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time, for the one-thread parts: on a shared machine it leaves out the time the
// benchmark waits for a core.
double processorSecondsSince(std::int64_t startMicros) {
    return static_cast<double>(processorTimeMicros() - startMicros) / MICROS_PER_SECOND;
}

std::uint64_t perSecond(std::uint64_t count, double seconds) {
    return seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(count) / seconds) : count;
}

// A part's count and time summed over its positions.
struct Tally {
    std::uint64_t count = 0;
    double seconds = 0;

    void add(std::uint64_t more, double moreSeconds) {
        count += more;
        seconds += moreSeconds;
    }
    void print(const char* part, const char* counted, const char* rate) const {
        writeLine(std::string(part) + ": " + counted + " " + std::to_string(count) + " seconds " +
                  std::to_string(seconds) + " " + rate + " " +
                  std::to_string(perSecond(count, seconds)));
    }
};

// An empty table, or null after saying why there is none.
std::unique_ptr<TranspositionTable> freshTable(long sizeMb) {
    std::string failure;
    std::unique_ptr<TranspositionTable> table = TranspositionTable::create(sizeMb, failure);
    if (!table) writeLine(failure);
    return table;
}

// A search object of its own that prints nothing, on the given table.
std::unique_ptr<SimplePVSearch> quietSearch(TranspositionTable& table,
                                            const std::atomic<bool>& stop) {
    auto search = std::make_unique<SimplePVSearch>();
    search->attach(&table, &stop);
    search->outputEnabled = false;
    return search;
}

// One search from a fresh table and a fresh search object, so each count is reproducible alone.
bool benchSearch(const char* fen, int index, Tally& tally) {
    const std::unique_ptr<TranspositionTable> table = freshTable(TABLE_MB);
    if (!table) return false;
    const std::atomic<bool> stop{false};
    const std::unique_ptr<SimplePVSearch> search = quietSearch(*table, stop);
    search->limits = SearchLimits::toDepth(SEARCH_DEPTH);
    Board board;
    board.loadFen(fen);
    const std::int64_t start = processorTimeMicros();
    search->search(board);
    const double seconds = processorSecondsSince(start);
    const std::uint64_t nodes = search->nodes;
    tally.add(nodes, seconds);
    writeLine("Position " + std::to_string(index) + ": nodes " + std::to_string(nodes) + " nps " +
              std::to_string(perSecond(nodes, seconds)));
    return true;
}

bool benchSearches() {
    Tally tally;
    int index = 1;
    for (const char* fen : SEARCH_POSITIONS) {
        if (!benchSearch(fen, index++, tally)) return false;
    }
    tally.print("Search", "nodes", "nodes per second");
    writeLine("Bench: " + std::to_string(tally.count));
    return true;
}

// Wall and processor time from the start of a clock search to its answer, beside the budget the
// engine gives that clock.
bool benchClockSearch(const ClockPosition& position) {
    const std::unique_ptr<TranspositionTable> table = freshTable(DEFAULT_HASH_MB);
    if (!table) return false;
    const std::atomic<bool> stop{false};
    const std::unique_ptr<SimplePVSearch> search = quietSearch(*table, stop);
    search->limits.timeBudgetMs = clockBudgetMs(position.clockMs, 0, 0);
    Board board;
    board.loadFen(position.fen);
    const auto start = std::chrono::steady_clock::now();
    search->search(board);
    const double wallMs = 1000.0 * secondsSince(start);
    writeLine("Clock search of " + std::string(position.fen) + " with " +
              std::to_string(position.clockMs) + " ms on the clock: budget " +
              std::to_string(search->limits.timeBudgetMs) + " ms, answered after " +
              std::to_string(wallMs) + " ms (processor " + std::to_string(search->searchTimeMs) +
              " ms), nodes " + std::to_string(search->nodes));
    return true;
}

bool benchClockSearches() {
    for (const ClockPosition& position : CLOCK_POSITIONS) {
        if (!benchClockSearch(position)) return false;
    }
    return true;
}

void benchPerft(const PerftPosition& position, Tally& tally) {
    auto search = std::make_unique<SimplePVSearch>();
    search->outputEnabled = false;
    Board board;
    board.loadFen(position.fen);
    const std::int64_t start = processorTimeMicros();
    const auto leaves = static_cast<std::uint64_t>(search->perft(board, position.depth, 1));
    const double seconds = processorSecondsSince(start);
    tally.add(leaves, seconds);
    writeLine("Perft depth " + std::to_string(position.depth) + " of " + position.fen +
              ": leaves " + std::to_string(leaves) + " leaves per second " +
              std::to_string(perSecond(leaves, seconds)));
}

void benchPerfts() {
    Tally tally;
    for (const PerftPosition& position : PERFT_POSITIONS) benchPerft(position, tally);
    tally.print("Perft", "leaves", "leaves per second");
}

// Nodes of one search of fen by every thread, stopped after moveTimeMs of wall-clock time.
bool parallelSearch(SearchThreads& threads, const char* fen, long moveTimeMs, std::uint64_t& nodes,
                    double& seconds) {
    const std::unique_ptr<TranspositionTable> table = freshTable(PARALLEL_TABLE_MB);
    if (!table) return false;
    std::atomic<bool> stop{false};
    SimplePVSearch& main = threads.mainSearch();
    main.outputEnabled = false;
    main.limits = SearchLimits();
    main.limits.mode = INFINITE;
    Board board;
    board.loadFen(fen);
    table->newSearch();
    const auto start = std::chrono::steady_clock::now();
    std::thread timer([&stop, moveTimeMs]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(moveTimeMs));
        stop.store(true, std::memory_order_relaxed);
    });
    threads.search(board, table.get(), &stop);
    timer.join();
    seconds = secondsSince(start);
    nodes = threads.totalNodes();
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
    SearchThreads threads;
    double singleRate = 0;
    for (const int count : threadCounts(std::clamp(maxThreads, 1, MAX_SEARCH_THREADS))) {
        threads.resize(count);
        std::uint64_t totalNodes = 0;
        double totalSeconds = 0;
        for (const char* fen : SEARCH_POSITIONS) {
            std::uint64_t nodes = 0;
            double seconds = 0;
            if (!parallelSearch(threads, fen, moveTimeMs, nodes, seconds)) return 1;
            totalNodes += nodes;
            totalSeconds += seconds;
        }
        const std::uint64_t rate = perSecond(totalNodes, totalSeconds);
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
