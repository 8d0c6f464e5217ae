// The bridge between the protocol and the search: every "go" becomes a request that carries its
// own view of the position and its limits, and one long-lived worker thread runs them in order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "board/board.h"
#include "search/search_worker.h"
#include "search/strength.h"
#include "search/thread_pool.h"
#include "search/transposition_table.h"
#include "uci/game_position.h"
#include "uci/table_keeper.h"
#include "uci/tablebase_loader.h"
#include "uci/uci_option.h"

class SearchController {
public:
    static SearchController& instance();

    // "go": queues a search of the current position with these limits, which become the last go
    // line's, and returns at once; without a worker thread, once the search has answered. A new
    // table still being mapped is waited for first, and the go counts as arrived after it.
    void startSearch(const SearchLimits& limits);
    // The limits of the last "go" since the start or "ucinewgame"; a go line changes only the
    // fields its rule reads and keeps the others.
    const SearchLimits& lastGoLimits() const { return goLimits; }
    // "stop", "quit": every search asked for so far ends as soon as it can and prints its
    // bestmove. Does nothing when no search is running or waiting.
    void requestStop();
    // "ponderhit": every ponder search asked for so far whose line sets a limit of its own goes on
    // as that search, its budget counted from its go; every other search asked for so far ends
    // as on "stop".
    void signalPonderHit();
    // Blocks until no search is running or waiting.
    void waitUntilIdle();
    // "quit" and end of input: stops every search, waits for the last bestmove and ends the
    // worker, so that the table and the options can be released after it.
    void shutdown();

    // "ucinewgame": a search still running belongs to the game that has ended, so it is stopped
    // (it prints its bestmove) rather than waited for; then position, table and go limits reset,
    // and the random choice of a weakened search is seeded afresh.
    void newGame();

    // "position" and UCI_Chess960: the position the next "go" searches.
    GamePosition& position() { return game; }

    // "perft": counts to depth on a copy of the board, in the calling thread; it shares nothing
    // with a running search.
    void runPerft(int depth);

    // "setoption name Hash" (see TableKeeper::resize) and "Clear Hash". Any search is stopped and
    // waited for first.
    void resizeTable(long requestedMb);
    void clearTable();
    // Called once at shutdown, after shutdown().
    void releaseTable();
    // "isready": returns once a new table is mapped whole (see TableKeeper).
    void waitForTable() { table.waitUntilMapped(); }

    const TranspositionTable* currentTable() const { return table.get(); }

    // The options that shape the searches asked for from now on, each within its option's range,
    // as the option rows write them; a search already asked for keeps what it was asked with.
    SearchSettings& settings() { return searchSettings; }
    void setThreads(int count) { threads = count; }
    int threadCount() const { return threads; }

    // "setoption name SyzygyPath": the tables are loaded between searches, never while one runs:
    // at once when no search is running or waiting, otherwise as soon as every search asked for
    // before the line has answered. Those searches use the tables they were asked with, as with
    // every other option; every search asked for after the line uses the new ones.
    void setTablebasePath(const std::string& pathList);
    // Called once at shutdown, after shutdown().
    void releaseTablebases();

    // Different requests that may wait behind the running search.
    static constexpr std::size_t MAX_WAITING_REQUESTS = 64;

private:
    // A run of go lines asked for alike, one after another: the same position (one shared copy)
    // and the same limits. Each ticket of the run is one go and gets one bestmove.
    struct SearchRequest {
        std::shared_ptr<const Board> board;
        bool refused = false;
        SearchLimits limits;
        int threads = 1;
        std::uint64_t firstTicket = 0;
        std::uint64_t lastTicket = 0;

        bool asksLike(const SearchRequest& other) const {
            return board == other.board && refused == other.refused && limits == other.limits &&
                   threads == other.threads;
        }
    };

    SearchController();
    SearchRequest makeRequest();
    void queueRequest(SearchRequest request);
    void stopEverySearchAskedFor();
    void seedNewGame();

    void workerLoop();
    void runWaitingSearches();
    bool takeNextRun(SearchRequest& run);
    // Under queueMutex: moves the first waiting request into run; false when none waits.
    bool takeFront(SearchRequest& run);
    void runTickets(const SearchRequest& run);
    bool beginTicket(std::uint64_t ticket, const SearchLimits& limits);
    void runSearch(const SearchRequest& request);
    void finishRun();
    void stopAndWait();

    TableKeeper table{HASH_RANGE.defaultValue};
    ThreadPool threadPool;
    GamePosition game;
    SearchLimits goLimits;
    // The options' values, from their defaults.
    int threads = threadsRange().defaultValue;
    SearchSettings searchSettings;
    std::atomic<bool> searching{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> ponderHit{false};

    // The command loop calls everything here except the worker's own functions. searchMutex guards
    // the table and the search object and is held by the worker for the whole of each search; the
    // command loop takes it only after it has stopped and waited for every search, so it never
    // blocks behind a search that would not end by itself.
    std::mutex searchMutex;

    // Guards the queue, the waiting SyzygyPath and the two flags' transitions.
    std::mutex queueMutex;
    std::condition_variable requestQueued;
    std::condition_variable requestTaken;
    std::condition_variable becameIdle;
    std::deque<SearchRequest> queue;
    std::uint64_t ticketsIssued = 0;
    std::uint64_t stoppedUpToTicket = 0;
    std::uint64_t ponderHitUpToTicket = 0;
    // The SyzygyPath lines that came while searches ran or waited.
    TablebaseLoader tablebases;
    // Whether the running search goes on after "ponderhit".
    bool runningContinuesOnPonderhit = false;
    bool shuttingDown = false;
    std::thread worker;
};
