#include "search/simple_pv_search.h"

#include "core/processor_clock.h"

namespace {

// The clock is read, and the node count published, once per 1024 nodes: about a millisecond
// where nodes are slowest.
constexpr std::uint64_t CLOCK_POLL_MASK = 1023;

}  // namespace

SimplePVSearch::SimplePVSearch() {
    for (auto& slots : killerMoves) slots[0] = slots[1] = NO_MOVE;
    for (std::uint64_t& count : rootNodeCounts) count = 0;
    for (auto& row : historyTable) {
        for (std::int32_t& entry : row) entry = 0;
    }
}

void SimplePVSearch::attach(TranspositionTable* hashTable, const std::atomic<bool>* stopFlag,
                            const std::atomic<bool>* ponderHitFlag) {
    table = hashTable;
    stopRequested = stopFlag;
    ponderHit = ponderHitFlag;
}

std::int64_t SimplePVSearch::cpuTimeMicros() {
    return threadProcessorTimeMicros();
}

long SimplePVSearch::cpuTimeMs() {
    return threadProcessorTimeMs();
}

// The clocks of a timed search, or the node count of "go nodes" over all threads; nothing while
// the search ponders.
bool SimplePVSearch::limitReached() const {
    if (pondering()) return false;
    if (limits.mode == NODES) return reportedNodes() >= limits.nodes;
    return limits.timed() && (cpuTimeMicros() >= deadline || wallTimeMicros() >= wallDeadline);
}

bool SimplePVSearch::mustStop() {
    const bool poll = (nodes & CLOCK_POLL_MASK) == 0;
    if (poll) publishNodeCount();
    if (!stopped) stopped = (poll && limitReached()) || stopFlagSet();
    return stopped;
}

void SimplePVSearch::updatePv(PvLine& parentLine, const Move& move, const PvLine& childLine) {
    parentLine.moves[0] = move;
    const int copied = childLine.length < MAX_PLY ? childLine.length : MAX_PLY;
    for (int i = 0; i < copied; ++i) parentLine.moves[i + 1] = childLine.moves[i];
    parentLine.length = copied + 1;
}
