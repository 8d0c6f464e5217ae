// The principal-variation search: open-window nodes, which prune nothing and take no cut-off
// from the table, so that the reported line and score are searched in full.
#include "search/move_facts.h"
#include "search/move_picker.h"
#include "search/simple_pv_search.h"

using namespace search_facts;

int SimplePVSearch::pvSearch(Board& board, const NodeInfo& node, int alpha, int beta, int depth,
                             int ply, PvLine& pv) {
    // 1.-2. Stop requests unwind at once; the horizon hands over to the capture search.
    if (mustStop()) return 0;
    if (depth <= 0) return quiescence(board, node, alpha, beta, 0, ply, pv, true);

    // 3. Count the node.
    if (ply > selDepth) selDepth = ply;
    ++nodes;

    // 4.-5. Draws, and the ply limit of the fixed-size lines.
    if (board.isDraw()) return 0;
    if (ply > MAX_SEARCH_PLY) return evaluator.evaluate(board, alpha, beta);

    // 6.-7. No line can be better than mating at once or worse than being mated now.
    PvLine line;
    line.length = 0;
    Move hashMove = NO_MOVE;
    const int startAlpha = alpha;
    if (alpha < ply - MATE_VALUE) alpha = ply - MATE_VALUE;
    if (beta > MATE_VALUE - 1 - ply) beta = MATE_VALUE - 1 - ply;
    if (alpha >= beta) return alpha;

    // 8. The table only suggests the first move here.
    HashEntry entry;
    const Key key = board.getKey();
    if (table->probe(key, ply, entry)) hashMove = hashMoveOf(entry);

    // 9. Without a suggestion, a shallower search of this node finds one; good ordering is
    //    worth most on the principal variation.
    if (depth > 3 && !hasMove(hashMove) && !node.inCheck) {
        pvSearch(board, node, alpha, beta, depth - 2, ply, pv);
        if (mustStop()) return 0;
        if (table->probe(key, ply, entry)) hashMove = hashMoveOf(entry);
    }

    // 10. The moves, the first with the full window, the others with a zero window first.
    int best = -MATE_VALUE;
    Move bestMove = NO_MOVE;
    int legal = 0;
    int quiets = 0;
    MovePicker picker(*this, board, hashMove, node.inCheck, ply);
    Move move;
    while (picker.next(move)) {
        UndoRecord undo;
        table->prefetch(board.keyAfterGuess(move));
        if (!board.makeLegalMove(move, undo)) continue;
        ++legal;
        if (move.type == MOVE_QUIET) ++quiets;

        // 10.3-10.4 Checks are answered in full; a pawn about to promote is followed one ply
        //           further.
        const bool givesCheck = board.inCheck(board.sideToMove);
        const ArrivalFacts arrival = arrivalFacts(board, move.to);
        const int extension = extensionOf(node.inCheck, arrival);
        const NodeInfo child{givesCheck, move};
        const int newDepth = depth - 1 + extension;

        line.length = 0;
        int score;
        if (legal == 1) {
            score = -pvSearch(board, child, -beta, -alpha, newDepth, ply + 1, line);
        } else {
            // 10.6 Late quiet moves are tried one ply shallower; only a move that lands inside
            //      the window is searched again in full. A reduced fail high is trusted.
            const bool reduce = extension == 0 && move.type == MOVE_QUIET && !givesCheck &&
                                !arrival.passed && quiets > 2 && depth > 2;
            score =
                -zwSearch(board, child, -alpha, newDepth - (reduce ? 1 : 0), ply + 1, line, true);
            if (alpha < score && score < beta) {
                line.length = 0;
                score = -pvSearch(board, child, -beta, -alpha, newDepth, ply + 1, line);
            }
        }
        board.unmakeMove(undo);
        if (mustStop()) return 0;

        // 10.8 A refutation teaches the killers and the history and goes to the table.
        if (score >= beta) {
            updateKillers(board, move, ply);
            updateHistory(board, move, depth);
            Move refutation = move;
            table->store(key, score, depth, ply, BOUND_LOWER, refutation);
            return score;
        }
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                updatePv(pv, move, line);
                bestMove = move;
            }
        }
    }

    // 11. No legal move: checkmate or stalemate.
    if (legal == 0) return node.inCheck ? ply - MATE_VALUE : 0;

    // 12. An exact score when some move raised the window the node was called with.
    if (startAlpha >= best) {
        Move none = NO_MOVE;
        table->store(key, best, depth, ply, BOUND_UPPER, none);
    } else {
        table->store(key, best, depth, ply, BOUND_EXACT, bestMove);
    }
    return best;
}
