#include "search/thread_pool.h"

#include <algorithm>
#include <system_error>

#include "tablebase/tablebase.h"

ThreadPool::ThreadPool() : main(std::make_unique<SearchWorker>()) {}

// The helpers and their workers are made when the thread count changes, never per search; between
// searches they are parked on a condition variable. Whatever comes after a search (the next one, a
// change of threads, anything that touches the table) first waits until every helper is parked, so
// no helper of one search ever sees the next one's position or counts.
ThreadPool::~ThreadPool() {
    endHelpers();
}

void ThreadPool::resize(int threadCount) {
    const int wanted = std::clamp(threadCount, 1, MAX_SEARCH_THREADS);
    if (wanted == size()) return;
    endHelpers();
    for (int number = 1; number < wanted; ++number) {
        helperWorkers.push_back(std::make_unique<SearchWorker>(number));
    }
    for (int index = 0; index + 1 < wanted; ++index) {
        try {
            helperThreads.emplace_back(&ThreadPool::helperLoop, this, helperWorkers[index].get(),
                                       searchNumber);
        } catch (const std::system_error&) {
            // The system gives no more threads: search with the helpers it gave.
            helperWorkers.resize(helperThreads.size());
            return;
        }
    }
}

void ThreadPool::endHelpers() {
    // A helper that has not yet woken for the last search still owes it its park.
    askHelpersToStop();
    waitForHelpers();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    searchStarted.notify_all();
    for (std::thread& thread : helperThreads) thread.join();
    helperThreads.clear();
    helperWorkers.clear();
    ending = false;
}

void ThreadPool::search(const Board& board, const SearchLimits& limits, TranspositionTable* table,
                        const std::atomic<bool>* stopRequested,
                        const std::atomic<bool>* ponderHit) {
    main->attach(table, stopRequested, ponderHit);
    // Waking helpers for a search that is over before it starts (a host that floods the engine
    // with go lines and stops them) would cost two thread wake-ups per answer for nothing. A
    // weakened search runs alone: helpers would fill the table from deeper than it may look, and
    // its strength would then depend on the thread count.
    const bool stoppedAlready = stopRequested != nullptr && stopRequested->load();
    const bool withHelpers = !helperWorkers.empty() && !stoppedAlready && !limits.weakened();
    main->setHelpers(withHelpers ? this : nullptr);
    // The tables rank the root here, before any helper starts: their root probe may run on one
    // thread only, and every thread searches the root moves it keeps.
    const tablebase::RootRanking ranking =
        tablebase::rankRoot(board, limits.settings.tablebase, limits.searchMoves);
    if (withHelpers) startHelpers(board, limits, ranking, table);
    main->search(board, limits, ranking);
    // The main search has asked them already, unless it found nothing to search.
    askHelpersToStop();
}

void ThreadPool::startHelpers(const Board& board, const SearchLimits& limits,
                              const tablebase::RootRanking& ranking, TranspositionTable* table) {
    {
        std::unique_lock<std::mutex> lock(mutex);
        helperParked.wait(lock, [this]() { return helpersSearching == 0; });
        position = board;
        helperStop.store(false, std::memory_order_relaxed);
        // Helpers never read the clock or count nodes for a limit: they search until the main
        // search stops them, or up to the depth it is held to, one root line each.
        helperLimits = limits;
        helperRanking = ranking;
        if (helperLimits.endsByPolledLimit()) helperLimits.mode = INFINITE;
        helperLimits.settings.multiPv = 1;  // helpers report nothing; one line fills the table best
        for (const std::unique_ptr<SearchWorker>& helper : helperWorkers) {
            helper->attach(table, &helperStop);
            // The main search counts the helpers' published nodes from its first node on, before
            // a woken helper has started counting anew: the last search's count must not be there.
            helper->clearNodeCount();
        }
        helpersSearching = static_cast<int>(helperWorkers.size());
        ++searchNumber;
    }
    searchStarted.notify_all();
}

void ThreadPool::askHelpersToStop() {
    helperStop.store(true, std::memory_order_relaxed);
}

void ThreadPool::waitForHelpers() {
    std::unique_lock<std::mutex> lock(mutex);
    helperParked.wait(lock, [this]() { return helpersSearching == 0; });
}

std::uint64_t ThreadPool::totalNodes() {
    waitForHelpers();
    return main->nodeCount() + helperNodes();
}

std::uint64_t ThreadPool::helperNodes() const {
    std::uint64_t total = 0;
    for (const std::unique_ptr<SearchWorker>& helper : helperWorkers) {
        total += helper->publishedNodeCount();
    }
    return total;
}

std::uint64_t ThreadPool::helperTablebaseHits() const {
    std::uint64_t total = 0;
    for (const std::unique_ptr<SearchWorker>& helper : helperWorkers) {
        total += helper->publishedTablebaseHits();
    }
    return total;
}

// searchesSeen is the number of the last search before the helper was made: it joins the next.
void ThreadPool::helperLoop(SearchWorker* helper, std::uint64_t searchesSeen) {
    // Lane 0 belongs to the main search's thread.
    TranspositionTable::countStoresInLane(helper->threadNumber());
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            searchStarted.wait(lock, [&]() { return ending || searchNumber != searchesSeen; });
            if (ending) return;
            searchesSeen = searchNumber;
        }
        helper->search(position, helperLimits, helperRanking);
        {
            std::lock_guard<std::mutex> lock(mutex);
            --helpersSearching;
        }
        helperParked.notify_all();
    }
}
