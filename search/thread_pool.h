// The thread pool of one search ("lazy SMP"): the calling thread runs the main search, which alone
// reports, decides when to stop and answers; helper threads run the same iterative deepening on
// their own copies of the board with their own ordering tables and share only the transposition
// table, which their results fill ahead of the main search.
//
// The helpers and their search workers are made when the thread count changes, never per
// search; between searches they are parked on a condition variable. Every helper searches until
// the main search asks it to stop just before its final report. The main search answers at once,
// without waiting for them: a helper that waits for a core on a busy host may take a time slice or
// two to see the request, and that time belongs to the GUI's clock. Whatever comes next (the next
// search, a change of threads, anything that touches the table) first waits until every helper is
// parked, so no helper of one search ever sees the next one's position or counts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/board.h"
#include "search/search_worker.h"
#include "search/transposition_table.h"

class ThreadPool {
public:
    ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    // Ends and joins the helpers.
    ~ThreadPool();

    // Between searches only: the main search plus threadCount - 1 helpers, held to
    // 1 ... MAX_SEARCH_THREADS. Nothing happens when the count is unchanged.
    void resize(int threadCount);
    int size() const { return static_cast<int>(helperSearches.size()) + 1; }

    // The search that reports.
    SearchWorker& mainSearch() { return *main; }

    // One search of board within limits in the calling thread, with the helpers searching beside
    // it. The main search stops when its limits or stopRequested say so and asks the helpers to
    // stop itself;
    // ponderHit ends its pondering. A search asked to stop before it starts wakes no helper.
    // Returns once the main search has answered; the helpers may still be on their way to park,
    // so the caller waits for them (waitForHelpers) before it touches the table again.
    void search(const Board& board, const SearchLimits& limits, TranspositionTable* table,
                const std::atomic<bool>* stopRequested,
                const std::atomic<bool>* ponderHit = nullptr);

    // Asks every helper to stop, without waiting. Called by the main search before its final
    // report.
    void askHelpersToStop();
    // Blocks until every helper is parked; returns at once when they are.
    void waitForHelpers();
    // The helpers' published node counts for the running search: exact once they are parked.
    std::uint64_t helperNodes() const;
    // The same for their tablebase hits.
    std::uint64_t helperTablebaseHits() const;
    // Nodes of the last search over all threads, once every helper has parked.
    std::uint64_t totalNodes();

private:
    void startHelpers(const Board& board, const SearchLimits& limits, TranspositionTable* table);
    void helperLoop(SearchWorker* helper, std::uint64_t searchesSeen);
    void endHelpers();

    std::unique_ptr<SearchWorker> main;
    std::vector<std::unique_ptr<SearchWorker>> helperSearches;
    std::vector<std::thread> helperThreads;

    // Guards everything below except helperStop; the helpers read position and helperLimits only
    // while searching, and they change only while the helpers are parked.
    std::mutex mutex;
    std::condition_variable searchStarted;
    std::condition_variable helperParked;
    Board position;
    SearchLimits helperLimits;
    std::uint64_t searchNumber = 0;
    int helpersSearching = 0;
    bool ending = false;
    std::atomic<bool> helperStop{false};
};
