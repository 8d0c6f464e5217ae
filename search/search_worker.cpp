#include "search/search_worker.h"

#include <cassert>

#include "search/move_facts.h"

SearchWorker::SearchWorker(int threadNumber)
    : helperNumber(threadNumber),
      manager(threadNumber == 0 ? std::make_unique<SearchManager>() : nullptr) {
    resetPerSearchState();
}

void SearchWorker::attach(TranspositionTable* hashTable, const std::atomic<bool>* stopFlag,
                          const std::atomic<bool>* ponderHitFlag) {
    table = hashTable;
    stopRequested = stopFlag;
    ponderHit = ponderHitFlag;
}

// The clocks of a timed search, and the node count over all threads of a search that counts
// nodes; nothing while the search ponders.
bool SearchWorker::limitReached() const {
    if (pondering()) return false;
    if (limits.countsNodes() && reportedNodes() >= limits.nodes) return true;
    return limits.timed() && timeManager.outOfTime();
}

namespace {
SearchWorker::InputPoll inputPoll = nullptr;
}

void SearchWorker::setInputPoll(InputPoll poll) {
    inputPoll = poll;
}

void SearchWorker::letInputIn() const {
    if (inputPoll != nullptr && isMainSearch()) inputPoll();
}

// Every CLOCK_POLL_MASK + 1 nodes: the node count is published, the main search lets the command
// loop read where it has no thread of its own, and the clocks are read.
bool SearchWorker::pollClock() {
    publishNodeCount();
    letInputIn();
    if (!stopped) stopped = limitReached() || stopFlagSet();
    return stopped;
}

// How many plies shallower a move is searched first: none for a move that is not reducible, for
// the first two quiet moves of a node and below the rule's depth; one ply, and with deep
// reductions more for late quiet moves of deep nodes that have never refuted anything here.
int SearchWorker::lateMoveReduction(const Board& board, const Move& move,
                                    const search_facts::MoveFacts& facts, int depth, int quiets,
                                    const search_facts::ReductionRule& rule) const {
    if (!facts.reducible || quiets <= 2 || depth < rule.minDepth) return 0;
    if (!rule.deepReductions || quiets <= 3 || depth <= 7) return 1;
    if (ordering.history(search_facts::arrivingPiece(board, move), move.to) != 0) return 1;
    return depth / 8 + 1;
}

std::optional<int> SearchWorker::tablebaseCutoff(const Board& board, Key key, int alpha, int beta,
                                                 int depth, int ply) {
    TablebaseOutcome outcome;
    if (!tablebase::probeOutcome(board, outcome)) return std::nullopt;
    ++tablebaseHits;
    const tablebase::SearchScore found =
        tablebase::searchScoreOf(outcome, ply, limits.settings.tablebase.useRule50);
    const bool settles = found.bound == BOUND_EXACT ||
                         (found.bound == BOUND_LOWER && found.score >= beta) ||
                         (found.bound == BOUND_UPPER && found.score <= alpha);
    if (!settles) return std::nullopt;
    table->store(key, found.score, depth, ply, found.bound, NO_MOVE);
    return found.score;
}

// The move the table holds for the position, none on a miss.
Move SearchWorker::storedMove(Key key, int ply) const {
    HashEntry entry;
    return table->probe(key, ply, entry) ? search_facts::hashMoveOf(entry) : NO_MOVE;
}

void SearchWorker::noteScore(NodeBest& best, int score, const Move& move, PvLine& pv,
                             const PvLine& line) {
    if (score <= best.score) return;
    best.score = score;
    if (score <= best.alpha) return;
    best.alpha = score;
    updatePv(pv, move, line);
    best.move = move;
}

void SearchWorker::updatePv(PvLine& parentLine, const Move& move, const PvLine& childLine) {
    parentLine.moves[0] = move;
    const int copied = childLine.length < MAX_PLY ? childLine.length : MAX_PLY;
    for (int i = 0; i < copied; ++i) parentLine.moves[i + 1] = childLine.moves[i];
    parentLine.length = copied + 1;
}

// The result of a node that searched its moves with the window startAlpha ... beta and did not
// fail high: exact, with the move that raised alpha, when best rose above startAlpha; otherwise an
// upper bound, which keeps the move the slot holds. A move raises alpha only above startAlpha, so
// an upper bound never comes with one.
void SearchWorker::storeResult(Key key, int best, int startAlpha, int depth, int ply,
                               const Move& bestMove) {
    const bool exact = best > startAlpha;
    assert(exact || !hasMove(bestMove));
    table->store(key, best, depth, ply, exact ? BOUND_EXACT : BOUND_UPPER, bestMove);
}
