// The search entry, the depth loop with its aspiration windows and time rules, the root move
// loop, and when the search reports (search/search_report.h writes the text).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/output.h"
#include "search/move_facts.h"
#include "search/search_report.h"
#include "search/search_worker.h"
#include "search/strength.h"
#include "search/thread_pool.h"

using namespace search_facts;
using search_report::isMateScore;
using search_report::mateMoves;

namespace {

// The lines of a report, each written whole.
void writeLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) writeLine(line);
}

constexpr long PROGRESS_OUTPUT_MS = 1500;
constexpr long CURRENT_MOVE_OUTPUT_MS = 1000;  // a search this long names the root move it is on
constexpr int EASY_MOVE_MARGIN = 500;
constexpr int EASY_MOVE_NODE_PERCENT = 85;
constexpr int ASPIRATION_FIRST_DEPTH = 6;
constexpr int ASPIRATION_SCORE_LIMIT = 1999;
constexpr int ASPIRATION_MIN_DELTA = 16;
constexpr int ASPIRATION_EXTRA = 7;
constexpr int MAX_WIDENING_SHIFT = 20;  // one widening of this size spans every score

// The window bound moved outward by delta doubled `widenings` times, within the score range.
int widened(int bound, int delta, int widenings, int direction) {
    const std::int64_t step = static_cast<std::int64_t>(delta)
                              << std::min(widenings, MAX_WIDENING_SHIFT);
    const std::int64_t moved = bound + direction * step;
    return static_cast<int>(std::clamp<std::int64_t>(moved, -MATE_VALUE, MATE_VALUE));
}

}  // namespace

void SearchWorker::search(const Board& board, const SearchLimits& searchLimits,
                          const tablebase::RootRanking& tablebaseRanking) {
    // 1. The search works on its own copy; the caller's board is never touched.
    Board position(board);
    limits = searchLimits;
    rootRanking = tablebaseRanking;
    scoreForm = search_report::ScoreForm{limits.settings.showWdl, position.fullMoveNumber(),
                                         position.isInsufficientMaterial()};

    // 2. Nothing learnt in an earlier search carries over except the table.
    resetPerSearchState();

    // 3. The clocks start: a timed search stops a little before its budget ends, so that the
    //    answer still arrives in time.
    timeManager.start(limits, position.sideToMove);

    // 4. The search itself; its time and node count stay for the caller and the other threads.
    lastScore = iterativeDeepening(position);
    searchTimeMs = timeManager.processorMs();
    publishNodeCount();
}

void SearchWorker::resetPerSearchState() {
    ordering.clear();
    for (std::uint64_t& count : rootNodeCounts) count = 0;
    rootMoves.list->count = 0;
    rootMoves.list->cursor = 0;
    nodes = 0;
    tablebasePieces = tablebase::probedPieces(limits.settings.tablebase);
    // The root ranking's probes are the main search's first hits.
    tablebaseHits = isMainSearch() ? rootRanking.root.hits : 0;
    stopped = false;
    publishNodeCount();
}

// Helpers leave out iterations, each by a fixed pattern of its own, so that at any moment the
// threads work at different depths: copies of one search in lock-step would mostly repeat each
// other's work through the shared table. Helper h searches blocks of (h + 1) / 2 iterations (1, 1,
// 2, 2, 3, 3, 4) and leaves out the block after each, the two helpers of a block size out of
// phase. So every depth is searched by some helper, and most helpers run ahead of the main search
// into depths whose results it then finds in the table.
bool SearchWorker::skipsIteration(int depth) const {
    if (helperNumber == 0) return false;
    const int block = (helperNumber + 1) / 2;
    return (depth / block + helperNumber) % 2 == 0;
}

std::uint64_t SearchWorker::reportedNodes() const {
    return nodes + (isMainSearch() ? manager->helperNodes() : 0);
}

std::uint64_t SearchWorker::reportedTablebaseHits() const {
    return tablebaseHits + (isMainSearch() ? manager->helperTablebaseHits() : 0);
}

void SearchWorker::generateRootMoves(Board& board) {
    MoveList& list = *rootMoves.list;
    const int side = board.sideToMove;
    // Out of check the root takes every pseudo-legal move in the complete generator's order
    // (which is the staged generators run pawn captures, pushes, pieces, castling).
    if (rootNode.inCheck) {
        board.generateEvasions(rootMoves, side);
    } else {
        board.generateAllMoves(rootMoves, side);
    }
    std::uint64_t kept = 0;
    for (std::size_t i = 0; i < list.count; ++i) {
        const Move move = list.moves[i];
        UndoRecord undo;
        if (!board.makeLegalMove(move, undo)) continue;
        board.unmakeMove(undo);
        if (rootAllows(move)) list.moves[kept++] = move;
    }
    list.count = kept;
}

// The tables' best moves are among those the go line allows.
bool SearchWorker::rootAllows(const Move& move) const {
    if (!rootRanking.root.ranked) return limits.allowsAtRoot(move);
    return std::any_of(rootRanking.bestMoves.begin(), rootRanking.bestMoves.end(),
                       [&move](const Move& best) { return identicalMove(best, move); });
}

void SearchWorker::orderRootMoves(Board& board) {
    MoveList& list = *rootMoves.list;
    PvLine line;
    for (std::size_t i = 0; i < list.count; ++i) {
        Move& move = list.moves[i];
        const bool capture = isCapture(board, move);
        const bool enPassant = isEnPassantCapture(board, move);
        const int exchange = capture ? staticExchange(board, move) : 0;
        UndoRecord undo;
        board.makeMove(move, undo);
        const NodeInfo child{board.inCheck(board.sideToMove), move};
        line.length = 0;
        move.score = -quiescence(board, child, -MATE_VALUE, MATE_VALUE, 0, 0, line, true);
        board.unmakeMove(undo);
        if (move.type == MOVE_NORMAL) {
            if (capture || enPassant) {
                move.type = exchange < 0 ? MOVE_BAD_CAPTURE : MOVE_GOOD_CAPTURE;
            } else {
                move.type = MOVE_QUIET;
            }
        }
    }
    sortByScore(rootMoves);
}

int SearchWorker::iterativeDeepening(Board& board) {
    // 1. Root node: its check state, and the full window for the first iterations.
    rootNode = NodeInfo{board.inCheck(board.sideToMove), NO_MOVE};
    int alpha = -MATE_VALUE;
    int beta = MATE_VALUE;
    aspirationDelta = 0;

    // 2. Root moves: the legal ones the search may play, ordered by what a capture search makes
    //    of each, so that the first iteration starts with the likeliest move.
    generateRootMoves(board);
    orderRootMoves(board);
    const MoveList& list = *rootMoves.list;

    // 3. Lines to search: as many as MultiPV asks for, or the candidates of a weakened search if
    //    more, as far as there are root moves; only the ones MultiPV asks for are reported.
    //    Helpers search one line each.
    const Weakening weakening = weakeningAt(limits.settings.playingElo());
    if (isMainSearch()) manager->planLines(limits, weakening, list.count);

    // 4. Easy move: one far ahead of all others after the capture search may be played early on
    //    the clock, once the deeper iterations confirm it.
    Move easyMove = NO_MOVE;
    if (list.count >= 2 && list.moves[0].score > list.moves[1].score + EASY_MOVE_MARGIN) {
        easyMove = list.moves[0];
    }

    // 5. The depth loop: one iteration per depth, whatever depth was asked for no deeper than
    //    MAX_PLY, since a deeper one could not reach a new ply.
    int scores[PLY_SLOTS] = {};
    long times[PLY_SLOTS] = {};
    Move bestMove = NO_MOVE;
    Move ponderMove = NO_MOVE;
    completed.line.clear();
    completed.depth = 0;
    completed.selDepth = 0;
    completed.alpha = alpha;
    completed.beta = beta;
    if (isMainSearch()) manager->forgetShownLine();
    const int lastDepth =
        std::min(limits.depthBound(), limits.weakened() ? weakening.depth : MAX_PLY);
    for (int depth = 1; depth <= lastDepth; ++depth) {
        // 6. Left-out iteration: a helper thread skips the depths of its pattern and passes the
        //    score before on to the next window.
        if (depth < lastDepth && skipsIteration(depth)) {
            scores[depth] = scores[depth - 1];
            continue;
        }

        // 7. Aspiration window: from the sixth iteration on, unless the last score is far from
        //    level, a window around it, which searches faster than the full one.
        rootLine.clear();
        selDepth = 0;
        if (depth >= ASPIRATION_FIRST_DEPTH &&
            std::abs(scores[depth - 1]) <= ASPIRATION_SCORE_LIMIT) {
            aspirationWindow(scores, depth, alpha, beta);
        }

        // 8. Search of the iteration. An interrupted iteration is discarded, except the first,
        //    which is all there is: when not even its first root move could be searched to the
        //    end, the move the root ordering put first stands for it.
        const int score = searchLines(board, alpha, beta, depth);
        times[depth] = timeManager.spentMs();
        if (stopped && depth > 1) break;
        if (stopped && rootLine.length == 0 && list.count > 0) {
            rootLine.moves[0] = list.moves[0];
            rootLine.length = 1;
        }

        // 9. Completed iteration: its line gives the move to play and the reply to ponder on;
        //    under MultiPV its ranked lines are kept and reported.
        scores[depth] = score;
        bestMove = rootLine.length > 0 ? rootLine.moves[0] : NO_MOVE;
        ponderMove = rootLine.length > 1 ? rootLine.moves[1] : NO_MOVE;
        completed = CompletedIteration{rootLine, depth, selDepth, alpha, beta};
        if (ranksLines()) {
            manager->keepIteration();
            if (!stopped) reportKeptLines(depth, selDepth);
        }
        if (stopped) break;

        // 10. "go mate": a mate in the moves asked for, or sooner, is what was looked for.
        if (limits.seeksMate() && score > 0 && isMateScore(score) &&
            mateMoves(score) <= limits.mate) {
            break;
        }

        // 11. Clock: without one, and while pondering, only the depth bound and a stop request
        //     end the loop; on the clock the time rules decide whether another iteration is worth
        //     starting.
        if (!onTheClock()) continue;
        if (depth > 1 && hasMove(easyMove) && !sameMove(easyMove, bestMove)) easyMove = NO_MOVE;
        const TimeManager::Iteration iteration{depth, scores, times, rootMoves.list->count,
                                               easyMoveHeld(easyMove, bestMove)};
        if (timeManager.clockSearchEnds(iteration)) break;
    }

    // 12. A weakened search plays one of the better lines of its last iteration, chosen at
    //     random; that line is then reported first, as the one played.
    if (limits.weakened() && isMainSearch() && manager->keptLineCount() > 1) {
        const RankedLine& played = manager->playWeakenedChoice(weakening.randomCentipawns);
        bestMove = played.line.moves[0];
        bestMove.score = played.score;
        ponderMove = played.line.length > 1 ? played.line.moves[1] : NO_MOVE;
    }

    // 13. The main search reports the iteration whose move is played and answers; under "go
    //     infinite", and while pondering, only once the front end asks for the answer. The node
    //     count is final before that wait, so it is published for the other threads at once.
    publishNodeCount();
    waitUntilAnswerWanted();
    if (isMainSearch()) reportAnswer(bestMove, ponderMove);

    // 14. The score of the move played, for the caller.
    return bestMove.score;
}

// A window around the last iteration's score, as wide as its last two swings (the older one
// counting half), never narrower than the minimum, plus a margin; within the score range.
void SearchWorker::aspirationWindow(const int* scores, int depth, int& alpha, int& beta) {
    int delta = std::abs(scores[depth - 1] - scores[depth - 2]) +
                std::abs(scores[depth - 2] - scores[depth - 3]) / 2;
    delta = std::max(delta, ASPIRATION_MIN_DELTA) + ASPIRATION_EXTRA;
    aspirationDelta = delta;
    alpha = std::max(scores[depth - 1] - delta, -MATE_VALUE);
    beta = std::min(scores[depth - 1] + delta, MATE_VALUE);
}

// The easy move still leads once the deeper iterations are done, and it has had most of the nodes.
bool SearchWorker::easyMoveHeld(const Move& easyMove, const Move& bestMove) const {
    return hasMove(easyMove) && sameMove(easyMove, bestMove) &&
           rootNodeCounts[0] >= nodes * EASY_MOVE_NODE_PERCENT / 100;
}

// The "stop" or "ponderhit" that ends the wait arrives through the input poll where the command
// loop is the one that waits here.
void SearchWorker::waitUntilAnswerWanted() const {
    if (stopRequested == nullptr) return;
    while (answerHeld() && !stopFlagSet()) {
        letInputIn();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int SearchWorker::searchRootMove(Board& board, const Move& move, const MoveFacts& facts, int alpha,
                                 int beta, int depth, bool fullWindow, int reduction,
                                 PvLine& line) {
    UndoRecord undo;
    board.makeMove(move, undo);
    const NodeInfo child{facts.givesCheck, move};
    const int newDepth = facts.childDepth(depth);

    line.length = 0;
    int score;
    if (fullWindow) {
        score = -pvSearch(board, child, -beta, -alpha, newDepth, 1, line);
    } else {
        // A late quiet move is first tried shallower with a zero window; only a move that beats
        // the best so far is searched in full.
        score = -zwSearch(board, child, -alpha, newDepth - reduction, 1, line, true);
        if (score > alpha) {
            line.length = 0;
            score = -pvSearch(board, child, -beta, -alpha, newDepth, 1, line);
        }
    }
    board.unmakeMove(undo);
    return score;
}

int SearchWorker::searchLines(Board& board, int& alpha, int& beta, int depth) {
    if (isMainSearch()) manager->startIteration();
    const int best = searchRoot(board, alpha, beta, depth);
    if (!ranksLines() || stopped) return best;
    manager->chooseLine(rootLine, best);
    while (!manager->allLinesChosen()) {
        int lineAlpha = -MATE_VALUE;
        int lineBeta = MATE_VALUE;
        rootLine.clear();
        const int score = searchRoot(board, lineAlpha, lineBeta, depth);
        if (stopped) break;
        manager->chooseLine(rootLine, score);
    }
    const RankedLine& top = manager->rankLines();
    rootLine = top.line;
    return top.score;
}

// The root move's line, searched to score, becomes the root line; a single-line search reports it
// at once with the window it was searched in.
void SearchWorker::adoptRootLine(Move& move, int score, const PvLine& line, int depth, int lower,
                                 int upper) {
    move.score = score;
    updatePv(rootLine, move, line);
    if (!ranksLines()) reportLine(rootLine, score, depth, selDepth, lower, upper);
}

int SearchWorker::searchRoot(Board& board, int& alpha, int& beta, int depth) {
    int localAlpha = alpha;
    int localBeta = beta;
    int failHighs = 0;
    int failLows = 0;
    MoveList& list = *rootMoves.list;
    PvLine line;
    line.length = 0;
    CheckTeller checkTeller(board);
    for (;;) {
        // 1. Order: by score, the moves that failed low last behind the others; among equal
        //    scores the moves that needed the most nodes before are the likeliest to be best.
        sortByScoreThenCounts(rootMoves, rootNodeCounts);
        list.cursor = 0;

        // 2. The moves, in that order, without the first moves of the lines already chosen; once
        //    the search has run longer than CURRENT_MOVE_OUTPUT_MS, each is announced as the
        //    current move, so that the GUI sees the search at work.
        int last = -MATE_VALUE;
        int quiets = 0;
        int moveNumber = 0;
        for (std::size_t k = 0; k < list.count; ++k) {
            Move& move = list.moves[k];
            if (chosenAlready(move)) continue;  // the first move of an earlier line
            ++moveNumber;
            if (move.type == MOVE_QUIET) ++quiets;
            if (reports() && timeManager.elapsedMs() > CURRENT_MOVE_OUTPUT_MS) {
                writeLine(search_report::currentMoveLine(move, moveNumber));
            }
            const MoveFacts facts =
                moveFacts(board, move, rootNode.inCheck, checkTeller.givesCheck(move));
            const int reduction =
                lateMoveReduction(board, move, facts, depth, quiets, ROOT_REDUCTIONS);
            bool fullWindow = moveNumber == 1 || last > localAlpha;
            for (;;) {
                // 3. Search of the move: the first with the full window, the others with a zero
                //    window first (searchRootMove), a move that failed high again in full; its
                //    nodes are charged to it for the next ordering.
                const std::uint64_t before = nodes;
                last = searchRootMove(board, move, facts, localAlpha, localBeta, depth, fullWindow,
                                      reduction, line);
                rootNodeCounts[k] += nodes - before;
                // A stopped search of the move proves nothing, and neither does the iteration.
                if (stopped) return localAlpha;
                if (last < localBeta) break;

                // 4. Fail high: the score is only a lower bound; it is reported, beta is widened
                //    and the move is searched again.
                adoptRootLine(move, last, line, depth, localAlpha, localBeta);
                localBeta = widened(localBeta, aspirationDelta, failHighs, +1);
                ++failHighs;
                beta = localBeta;
                fullWindow = true;
            }
            // 5. New best move inside the window: it heads the root line and is reported; a move
            //    that failed low scores as the worst, so that the next ordering puts it behind.
            if (last > localAlpha) {
                adoptRootLine(move, last, line, depth, localAlpha, localBeta);
                localAlpha = last;
            } else {
                move.score = -MATE_VALUE;
            }
        }

        // 6. Progress: once the search has run longer than PROGRESS_OUTPUT_MS, the depth, the
        //    deepest ply and the nodes of the finished pass.
        if (reports() && timeManager.elapsedMs() > PROGRESS_OUTPUT_MS) {
            writeLine(search_report::passDoneLine(progressAt(depth, selDepth)));
        }

        // 7. No legal move at the root: checkmate scores as being mated now, stalemate as a draw.
        if (list.count == 0) return rootNode.inCheck ? matedIn(0) : 0;

        // 8. Fail low: no move reached alpha, so the best score lies below the window; alpha is
        //    lowered and every move searched again.
        if (localAlpha == alpha) {
            alpha = widened(alpha, aspirationDelta, failLows, -1);
            ++failLows;
            localAlpha = alpha;
            continue;
        }

        // 9. Pass done: the moves are sorted for the next one; the best score is the pass's.
        sortByScoreThenCounts(rootMoves, rootNodeCounts);
        list.cursor = 0;
        return localAlpha;
    }
}

search_report::Progress SearchWorker::progressAt(int depth, int selDepthReached) const {
    return search_report::Progress{depth,
                                   selDepthReached,
                                   timeManager.elapsedMicros(),
                                   reportedNodes(),
                                   table->hashFullPermille(),
                                   tablebase::largestPieces() > 0,
                                   reportedTablebaseHits(),
                                   rootRanking.root};
}

// A line is shown when it says something new: a root move that fails high again in a widened
// window, with the same score shown and the same line, is not shown again.
void SearchWorker::reportLine(const PvLine& line, int score, int depth, int selDepthReached,
                              int lower, int upper) {
    if (!reports()) return;
    const search_report::Progress progress = progressAt(depth, selDepthReached);
    const search_report::Window window{lower, upper};
    const std::string statement =
        search_report::lineStatement(progress, scoreForm, line, score, window);
    if (!manager->saysSomethingNew(statement)) return;
    manager->noteShownLine(ShownLine{line, score, depth, selDepthReached, lower, upper}, statement);
    writeLines(search_report::lineReport(progress, scoreForm, line, score, window));
}

// The last report, which carries the counts of the whole search, shows the line of the iteration
// whose move is played, so that its moves begin with the answer's. When the iteration after it,
// stopped before its end, has already shown a line of that move, that deeper line is repeated, as
// the freshest the search knows; when its line was of another move, the report takes that line's
// depths, so that it never goes back to a shallower depth than the reports before it.
void SearchWorker::reportLastLine(const Move& bestMove) const {
    if (!reports()) return;
    ShownLine last{completed.line,     bestMove.score,  completed.depth,
                   completed.selDepth, completed.alpha, completed.beta};
    if (manager->hasShownLine() && manager->lastShownLine().depth > last.depth) {
        const ShownLine& deeper = manager->lastShownLine();
        if (identicalMove(deeper.line.moves[0], bestMove)) {
            last = deeper;
        } else {
            last.depth = deeper.depth;
            last.selDepth = std::max(last.selDepth, deeper.selDepth);
        }
    }
    writeLines(search_report::lineReport(progressAt(last.depth, last.selDepth), scoreForm,
                                         last.line, last.score,
                                         search_report::Window{last.lower, last.upper}));
}

void SearchWorker::reportKeptLines(int depth, int selDepthReached) const {
    if (!reports()) return;
    writeLines(search_report::rankedLinesReport(progressAt(depth, selDepthReached), scoreForm,
                                                manager->keptLines(),
                                                manager->reportedLineCount()));
}

// The main search's end: the helpers are asked to stop first. A search of ranked lines does not
// wait for them, and its report counts their nodes as they last published them. A single-line
// search waits for them to park (each sees the stop at its next node), so that its last report
// counts every node searched. Then the iteration whose move is played is reported, and the answer
// given. The answer is always the main search's own: answering from a helper's deeper iteration
// instead, chosen by its score or by a vote of all threads, gained nothing in matches.
void SearchWorker::reportAnswer(const Move& bestMove, const Move& ponderMove) {
    if (manager->keptLineCount() > 0) {
        manager->askHelpersToStop();
        reportKeptLines(completed.depth, completed.selDepth);
    } else {
        manager->stopHelpersAndWait();
        reportLastLine(bestMove);
    }
    manager->setAnswer(search_report::answerLine(bestMove, ponderMove));
    if (reports()) writeLine(manager->lastAnswer());
}
