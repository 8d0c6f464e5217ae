#include "uci/search_controller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/output.h"
#include "core/processor_clock.h"

namespace {

constexpr const char* TABLE_NAME = "DefaultHashTable";
static_assert(MAX_THREADS <= MAX_SEARCH_THREADS, "every thread the option allows can search");
// The answer to a search of a refused position.
constexpr const char* REFUSED_ANSWER = "bestmove (none)";

// Share of the remaining time by its band; a band holds lower <= remaining < upper.
struct TimeBand {
    long lower;
    long upper;
    long divisor;
};
constexpr TimeBand TIME_BANDS[] = {
    {180000, 900000, 27}, {60000, 180000, 25}, {10000, 30000, 23},
    {5000, 10000, 21},    {1000, 5000, 19},    {0, 1000, 17},
};
// Remaining times that no band covers (30 s up to 60 s, 900 s and more).
constexpr long UNCOVERED_DIVISOR = 30;

// The GUI needs time of its own to pass the move on; a budget always leaves the larger of these
// two unspent.
constexpr long MIN_SAFETY_MARGIN_MS = 50;
constexpr long SAFETY_MARGIN_FRACTION = 20;
constexpr long MIN_BUDGET_MS = 1;

long bandDivisor(long remaining) {
    for (const TimeBand& band : TIME_BANDS) {
        if (band.lower <= remaining && remaining < band.upper) return band.divisor;
    }
    return UNCOVERED_DIVISOR;
}

[[noreturn]] void exitOnAllocationFailure(const std::string& failure) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::exit(1);
}

}  // namespace

long clockCapMs(long remaining) {
    const long margin = std::max(MIN_SAFETY_MARGIN_MS, remaining / SAFETY_MARGIN_FRACTION);
    return remaining <= margin ? MIN_BUDGET_MS : remaining - margin;
}

long clockBudgetMs(long remaining, long increment, int movesToGo) {
    const long cap = clockCapMs(remaining);
    if (cap == MIN_BUDGET_MS) return MIN_BUDGET_MS;
    const long share = movesToGo > 0 ? remaining / movesToGo : remaining / bandDivisor(remaining);
    // Compared before adding, so that no increment, however large, can overflow the sum.
    const long bonus = std::max(increment, 0L);
    const long budget = bonus >= cap - share ? cap : share + bonus;
    return std::max(budget, MIN_BUDGET_MS);
}

SearchController& SearchController::instance() {
    static SearchController* const controller = new SearchController();
    return *controller;
}

SearchController::SearchController() {
    std::string failure;
    table = TranspositionTable::create(hashSizeMb, TABLE_NAME, failure);
    if (!table) exitOnAllocationFailure(failure);
    seedNewGame();
    worker = std::thread(&SearchController::workerLoop, this);
}

// ---- Requests and the worker ----

long SearchController::allocateTime(const SearchLimits& limits) const {
    if (limits.mode == MOVE_TIME) return std::max(limits.moveTime, MIN_BUDGET_MS);
    const bool whiteToMove = board.sideToMove == WHITE;
    return clockBudgetMs(whiteToMove ? limits.whiteTime : limits.blackTime,
                         whiteToMove ? limits.whiteIncrement : limits.blackIncrement,
                         limits.movesToGo);
}

long SearchController::allocateWallTime(const SearchLimits& limits) const {
    if (limits.mode == MOVE_TIME) return std::max(limits.moveTime, MIN_BUDGET_MS);
    return clockCapMs(board.sideToMove == WHITE ? limits.whiteTime : limits.blackTime);
}

SearchController::SearchRequest SearchController::makeRequest() {
    if (!boardShared) boardShared = std::make_shared<const Board>(board);
    SearchRequest request;
    request.board = boardShared;
    request.refused = positionRefused;
    request.limits = goLimits;
    request.threads = threads;
    request.limits.multiPv = std::clamp(multiPv, 1, MAX_MULTI_PV);
    request.limits.playingElo = playingElo(limitStrength, uciElo, skillLevel);
    if (goLimits.mode == DEPTH) {
        request.limits.depth = std::clamp(goLimits.depth, 1, MAX_SEARCH_DEPTH);
    }
    if (goLimits.timed()) {
        request.limits.timeBudgetMs = allocateTime(goLimits);
        request.limits.wallBudgetMs = allocateWallTime(goLimits);
    }
    return request;
}

void SearchController::startSearch(const SearchLimits& limits) {
    goLimits = limits;
    goLimits.arrivalWallMicros = wallTimeMicros();
    queueRequest(makeRequest());
    requestQueued.notify_one();
}

void SearchController::queueRequest(SearchRequest request) {
    std::unique_lock<std::mutex> lock(queueMutex);
    if (!queue.empty() && queue.back().asksLike(request)) {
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
    searchThreads.resize(1);
}

bool SearchController::takeNextRun(SearchRequest& run) {
    std::unique_lock<std::mutex> lock(queueMutex);
    requestQueued.wait(lock, [this]() { return !queue.empty() || shuttingDown; });
    // Searches asked for before "quit" still run (stopped at once) so that each gets its bestmove.
    if (queue.empty()) return false;
    run = std::move(queue.front());
    queue.pop_front();
    searching = true;
    requestTaken.notify_one();
    return true;
}

// The tickets of a run share position and limits, so the first one stopped before it starts
// gives the answer of every later one stopped before it starts.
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
            stoppedAnswer = run.refused ? REFUSED_ANSWER : searchThreads.mainSearch().lastAnswer();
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
    table->newSearch();
    // Helpers are made or ended only when the count has changed since the last search.
    searchThreads.resize(request.threads);
    searchThreads.mainSearch().limits = request.limits;
    searchThreads.search(*request.board, table.get(), &stopRequested, &ponderHit);
}

void SearchController::finishRun() {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        searching = false;
        stopRequested = false;
        ponderHit = false;
        if (!queue.empty()) return;
    }
    becameIdle.notify_all();
}

// ---- Game, position and perft ----

void SearchController::newGame() {
    stopAndWait();
    std::lock_guard<std::mutex> lock(searchMutex);
    setStartPosition();
    table->clear();
    goLimits = SearchLimits();
    seedNewGame();
}

// Each game gets a choice sequence of its own, so that a person who replays the same moves does
// not meet the same game again.
void SearchController::seedNewGame() {
    searchThreads.mainSearch().seedChoice(static_cast<std::uint64_t>(wallTimeMicros()));
}

void SearchController::acceptPosition(const Board& candidate) {
    board = candidate;
    boardShared.reset();
    positionRefused = false;
}

void SearchController::refusePosition() {
    positionRefused = true;
    writeLine("info string invalid position refused");
}

// A GUI that sends an illegal move has lost track of the game; saying where helps its user.
void SearchController::playGuiMoves(Board& candidate, const std::string& moves) {
    const int played = candidate.playLegalMoves(moves);
    std::istringstream words(moves);
    std::string word;
    for (int i = 0; i <= played; ++i) {
        if (!(words >> word)) return;  // every move was played
    }
    writeLine("info string illegal move " + word + " ignored with the rest");
}

void SearchController::setFen(const std::string& fen, const std::string& moves) {
    Board candidate;
    candidate.loadFen(fen);
    if (!candidate.isPlayable()) {
        refusePosition();
        return;
    }
    playGuiMoves(candidate, moves);
    acceptPosition(candidate);
}

void SearchController::playMovesFromStart(const std::string& moves) {
    Board candidate;
    playGuiMoves(candidate, moves);
    acceptPosition(candidate);
}

void SearchController::setStartPosition() {
    board.setStartPosition();
    boardShared.reset();
    positionRefused = false;
}

bool SearchController::findLegalMove(const std::string& text, Move& move) {
    return !positionRefused && board.findLegalMove(text, move);
}

void SearchController::runPerft(int depth) {
    if (positionRefused) {
        refusePosition();
        return;
    }
    writeLine("info Executing perft...");
    // The counter's move picker keeps state of its own; a separate object leaves the search's
    // tables untouched, and the heap keeps the command thread's stack small.
    auto counter = std::make_unique<SimplePVSearch>();
    Board copy = board;
    const std::int64_t count = counter->perft(copy, depth, 1);
    writeLine("info Finished perft: " + std::to_string(count));
}

// ---- The table ----

void SearchController::resizeTable(long requestedMb) {
    stopAndWait();
    std::lock_guard<std::mutex> lock(searchMutex);
    const long wanted = std::clamp<long>(requestedMb, MIN_HASH_MB, MAX_HASH_MB);
    // The old table goes first, so that its memory is there for the new one.
    table.reset();
    std::string failure;
    for (long size = wanted;; size /= 2) {
        table = TranspositionTable::create(size, TABLE_NAME, failure);
        if (table) {
            hashSizeMb = size;
            if (size != wanted) {
                writeLine("info string " + failure + "; Hash is " + std::to_string(size) + " MB");
            }
            return;
        }
        if (size <= MIN_HASH_MB) exitOnAllocationFailure(failure);
    }
}

void SearchController::clearTable() {
    stopAndWait();
    std::lock_guard<std::mutex> lock(searchMutex);
    table->clear();
}

void SearchController::releaseTable() {
    std::lock_guard<std::mutex> lock(searchMutex);
    table.reset();
}
