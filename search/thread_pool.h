// The threads of a search ("lazy SMP"): the calling thread runs the main search, which alone
// reports, stops and answers; helper threads search the same position beside it and share only the
// transposition table, which their results fill ahead of it.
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
    // 1 ... MAX_SEARCH_THREADS.
    void resize(int threadCount);
    int size() const { return static_cast<int>(helperWorkers.size()) + 1; }

    // The worker of the main search, the one that reports and answers.
    SearchWorker& mainWorker() { return *main; }

    // One search of board within limits in the calling thread, with the helpers beside it;
    // ponderHit ends its pondering. Returns once the main search has answered, when helpers may
    // still be on their way to park: the caller waits for them before it touches the table again.
    void search(const Board& board, const SearchLimits& limits, TranspositionTable* table,
                const std::atomic<bool>* stopRequested,
                const std::atomic<bool>* ponderHit = nullptr);

    // Asks every helper to stop, without waiting.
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
    void startHelpers(const Board& board, const SearchLimits& limits,
                      const tablebase::RootRanking& ranking, TranspositionTable* table);
    void helperLoop(SearchWorker* helper, std::uint64_t searchesSeen);
    void endHelpers();

    std::unique_ptr<SearchWorker> main;
    std::vector<std::unique_ptr<SearchWorker>> helperWorkers;
    std::vector<std::thread> helperThreads;

    // Guards everything below except helperStop; the helpers read position, helperLimits and
    // helperRanking only while searching, and they change only while the helpers are parked.
    std::mutex mutex;
    std::condition_variable searchStarted;
    std::condition_variable helperParked;
    Board position;
    SearchLimits helperLimits;
    tablebase::RootRanking helperRanking;
    std::uint64_t searchNumber = 0;
    int helpersSearching = 0;
    bool ending = false;
    std::atomic<bool> helperStop{false};
};
