#include "bench/bench_searches.h"

#include <string>

#include "core/output.h"
#include "core/processor_clock.h"
#include "search/search_limits.h"

namespace {

constexpr int BENCH_SEARCH_DEPTH = 12;
constexpr long BENCH_TABLE_MB = 16;
constexpr double MICROS_PER_SECOND = 1e6;

// Each position on one thread from a fresh table and a fresh search worker, so that every count is
// reproducible alone.
bool benchSearch(const char* fen, int index, BenchTally& tally) {
    const std::unique_ptr<TranspositionTable> table = freshBenchTable(BENCH_TABLE_MB);
    if (!table) return false;
    const std::atomic<bool> stop{false};
    const std::unique_ptr<SearchWorker> search = quietSearch(*table, stop);
    Board board;
    board.loadFen(fen);
    const std::int64_t start = processorTimeMicros();
    search->search(board, SearchLimits::toDepth(BENCH_SEARCH_DEPTH));
    const double seconds = processorSecondsSince(start);
    const std::uint64_t nodes = search->nodeCount();
    tally.add(nodes, seconds);
    writeLine("Position " + std::to_string(index) + ": nodes " + std::to_string(nodes) + " nps " +
              std::to_string(ratePerSecond(nodes, seconds)));
    return true;
}

}  // namespace

double processorSecondsSince(std::int64_t startMicros) {
    return static_cast<double>(processorTimeMicros() - startMicros) / MICROS_PER_SECOND;
}

std::uint64_t ratePerSecond(std::uint64_t count, double seconds) {
    return seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(count) / seconds) : count;
}

std::unique_ptr<TranspositionTable> freshBenchTable(long sizeMb) {
    std::string failure;
    std::unique_ptr<TranspositionTable> table = TranspositionTable::create(sizeMb, failure);
    if (!table) {
        writeLine(failure);
        return table;
    }
    // A new table's pages are the kernel's until first written; writing them all here keeps the
    // kernel's work of handing them out, and its share of the table's memory, out of the timed
    // search that follows, as in a game, where the table is the one the earlier moves filled.
    table->clear();
    return table;
}

std::unique_ptr<SearchWorker> quietSearch(TranspositionTable& table,
                                          const std::atomic<bool>& stop) {
    auto search = std::make_unique<SearchWorker>();
    search->attach(&table, &stop);
    search->silence();
    return search;
}

bool runBenchSearches(BenchTally& tally) {
    int index = 1;
    for (const char* fen : BENCH_POSITIONS) {
        if (!benchSearch(fen, index++, tally)) return false;
    }
    return true;
}
