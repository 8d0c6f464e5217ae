#include "uci/search_controller.h"

#include <limits>

#include "board/perft.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/processor_clock.h"

namespace {

// The answer to a search of a refused position.
constexpr const char* REFUSED_ANSWER = "bestmove (none)";

}  // namespace

SearchController& SearchController::instance() {
    static SearchController* const controller = new SearchController();
    return *controller;
}

SearchController::SearchController() {
    seedNewGame();
    if (platform::threadsAvailable()) worker = std::thread(&SearchController::workerLoop, this);
}

// ---- Requests and the worker ----

// A request carries its own view of the position and its limits, so nothing that arrives after its
// go ("position", "ucinewgame", another "go") can change it. One long-lived worker runs the queue,
// so a go is never lost and no finished thread is left behind; a "stop" applies to every search
// asked for before it, also to one still waiting.
SearchController::SearchRequest SearchController::makeRequest() {
    SearchRequest request;
    request.board = game.shared();
    request.refused = game.refused();
    request.limits = goLimits;
    request.threads = threads;
    request.limits.settings = searchSettings;
    return request;
}

void SearchController::startSearch(const SearchLimits& limits) {
    // Like a go behind "ucinewgame", which clears the table, a go right after the start or a new
    // Hash waits until the table is mapped, so that the search's clock does not pay for that.
    waitForTable();
    goLimits = limits;
    goLimits.arrivalWallMicros = wallTimeMicros();
    queueRequest(makeRequest());
    if (worker.joinable()) {
        requestQueued.notify_one();
    } else {
        runWaitingSearches();
    }
}

// The queue's memory is bounded however many go lines a host sends without waiting for answers:
// requests for one position share one copy of it, a go identical to the last waiting request
// joins it as one more ticket of that run, and at most MAX_WAITING_REQUESTS different requests
// wait; a go beyond that first stops every search asked for before it.
void SearchController::queueRequest(SearchRequest request) {
    std::unique_lock<std::mutex> lock(queueMutex);
    // A go after a SyzygyPath line may not join a run asked for before it: the tables differ.
    if (!queue.empty() && queue.back().asksLike(request) &&
        !tablebases.deferredAfter(queue.back().lastTicket)) {
        queue.back().lastTicket = ++ticketsIssued;
        return;
    }
    if (queue.size() >= MAX_WAITING_REQUESTS) {
        // A host with this many searches waiting is not waiting for their answers. Stopped, they
        // end at once, so waiting for room cannot hang.
        stopEverySearchAskedFor();
        requestTaken.wait(lock, [this]() { return queue.size() < MAX_WAITING_REQUESTS; });
    }
    request.firstTicket = request.lastTicket = ++ticketsIssued;
    queue.push_back(std::move(request));
}

void SearchController::stopEverySearchAskedFor() {
    if (!searching && queue.empty()) return;
    stoppedUpToTicket = ticketsIssued;
    stopRequested = true;
}

void SearchController::requestStop() {
    std::lock_guard<std::mutex> lock(queueMutex);
    stopEverySearchAskedFor();
}

void SearchController::signalPonderHit() {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (!searching && queue.empty()) return;
    // Waiting searches learn of it when they start (beginTicket).
    ponderHitUpToTicket = ticketsIssued;
    if (!searching) return;
    if (runningContinuesOnPonderhit) {
        ponderHit = true;
    } else {
        stopRequested = true;
    }
}

void SearchController::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(queueMutex);
    becameIdle.wait(lock, [this]() { return !searching && queue.empty(); });
}

void SearchController::stopAndWait() {
    requestStop();
    waitUntilIdle();
}

void SearchController::shutdown() {
    requestStop();
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        shuttingDown = true;
    }
    requestQueued.notify_one();
    if (worker.joinable()) worker.join();
}

void SearchController::workerLoop() {
    SearchRequest run;
    while (takeNextRun(run)) {
        runTickets(run);
        finishRun();
    }
    // No helper thread outlives the worker.
    threadPool.resize(1);
}

// Without a worker thread the command loop runs the search it has just asked for, and returns to
// reading lines when it has answered; during the search it reads only through the main search's
// input poll (see Uci::serveDuringSearch), which asks for no other search.
void SearchController::runWaitingSearches() {
    SearchRequest run;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (!takeFront(run)) return;
        }
        runTickets(run);
        finishRun();
    }
}

bool SearchController::takeNextRun(SearchRequest& run) {
    std::unique_lock<std::mutex> lock(queueMutex);
    requestQueued.wait(lock, [this]() { return !queue.empty() || shuttingDown; });
    // Searches asked for before "quit" still run (stopped at once) so that each gets its bestmove.
    return takeFront(run);
}

bool SearchController::takeFront(SearchRequest& run) {
    if (queue.empty()) return false;
    run = std::move(queue.front());
    queue.pop_front();
    searching = true;
    requestTaken.notify_one();
    return true;
}

// The tickets of a run share position and limits, so the first one stopped before it starts
// gives the answer of every later one stopped before it starts: a flood of go lines is answered as
// fast as the lines can be written.
void SearchController::runTickets(const SearchRequest& run) {
    std::string stoppedAnswer;
    for (std::uint64_t ticket = run.firstTicket; ticket <= run.lastTicket; ++ticket) {
        const bool stoppedBeforeStart = beginTicket(ticket, run.limits);
        if (stoppedBeforeStart && !stoppedAnswer.empty()) {
            writeLine(stoppedAnswer);
            continue;
        }
        runSearch(run);
        if (stoppedBeforeStart)
            stoppedAnswer = run.refused ? REFUSED_ANSWER : threadPool.mainWorker().lastAnswer();
    }
}

// Whether the ticket was stopped before its search could start.
bool SearchController::beginTicket(std::uint64_t ticket, const SearchLimits& limits) {
    std::lock_guard<std::mutex> lock(queueMutex);
    runningContinuesOnPonderhit = limits.continuesOnPonderhit();
    ponderHit = ticket <= ponderHitUpToTicket;
    stopRequested = ticket <= stoppedUpToTicket || (ponderHit && !runningContinuesOnPonderhit);
    return stopRequested;
}

void SearchController::runSearch(const SearchRequest& request) {
    std::lock_guard<std::mutex> lock(searchMutex);
    if (request.refused) {
        writeLine(REFUSED_ANSWER);
        return;
    }
    table.get()->newSearch();
    // Helpers are made or ended only when the count has changed since the last search.
    threadPool.resize(request.threads);
    threadPool.search(*request.board, request.limits, table.get(), &stopRequested, &ponderHit);
    // The answer is out; the helpers park before anything else may use the table.
    threadPool.waitForHelpers();
}

// The SyzygyPath lines due before the next waiting search (all of them when none waits) are loaded
// before the worker may take it, the last of them alone since it replaces the others; the test
// for another and the end of the run are one step, so that none is left waiting.
void SearchController::finishRun() {
    for (;;) {
        std::string pathList;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            const std::uint64_t nextTicket = queue.empty()
                                                 ? std::numeric_limits<std::uint64_t>::max()
                                                 : queue.front().firstTicket;
            if (!tablebases.takeDeferredBefore(nextTicket, pathList)) {
                searching = false;
                stopRequested = false;
                ponderHit = false;
                if (!queue.empty()) return;
                break;
            }
        }
        std::lock_guard<std::mutex> lock(searchMutex);
        TablebaseLoader::load(pathList);
    }
    becameIdle.notify_all();
}

// ---- Game, position and perft ----

void SearchController::newGame() {
    stopAndWait();
    std::lock_guard<std::mutex> lock(searchMutex);
    game.setStartPosition();
    table.clear();
    goLimits = SearchLimits();
    seedNewGame();
}

// Each game gets a choice sequence of its own, so that a person who replays the same moves does
// not meet the same game again.
void SearchController::seedNewGame() {
    threadPool.mainWorker().seedChoice(static_cast<std::uint64_t>(wallTimeMicros()));
}

void SearchController::runPerft(int depth) {
    if (game.refused()) {
        GamePosition::sayRefused();
        return;
    }
    writeLine("info Executing perft...");
    Board copy = game.board();
    const long startMs = threadProcessorTimeMs();
    const std::int64_t count = perft(copy, depth);
    // A count of no moves at all (depth 0 or less) has nothing to report but its total.
    if (depth > 0) {
        writeLine("Node count: " + std::to_string(count));
        writeLine("Time: " + std::to_string(threadProcessorTimeMs() - startMs));
    }
    writeLine("info Finished perft: " + std::to_string(count));
}

// ---- The endgame tables ----

void SearchController::setTablebasePath(const std::string& pathList) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (searching || !queue.empty()) {
            tablebases.defer(pathList, ticketsIssued);
            return;
        }
    }
    // Only this thread asks for searches, so none can start before the tables are in.
    std::lock_guard<std::mutex> lock(searchMutex);
    TablebaseLoader::load(pathList);
}

void SearchController::releaseTablebases() {
    std::lock_guard<std::mutex> lock(searchMutex);
    TablebaseLoader::release();
}

// ---- The table ----

void SearchController::resizeTable(long requestedMb) {
    stopAndWait();
    std::lock_guard<std::mutex> lock(searchMutex);
    table.resize(requestedMb);
}

void SearchController::clearTable() {
    stopAndWait();
    std::lock_guard<std::mutex> lock(searchMutex);
    table.clear();
}

void SearchController::releaseTable() {
    std::lock_guard<std::mutex> lock(searchMutex);
    table.release();
}
