// The zero-window search for every node off the principal variation: it only has to decide
// whether the score reaches beta, so here live the table cut-offs and all selective rules.
#include "search/move_facts.h"
#include "search/move_picker.h"
#include "search/simple_pv_search.h"

using namespace search_facts;

namespace {

constexpr int RAZOR_MARGIN_PER_PLY = 175;
constexpr int RAZOR_MARGIN_BASE = 150;
constexpr int FUTILITY_MARGIN_PER_PLY = 150;
constexpr int SELECTIVE_DEPTH = 3;  // razoring, static null move, futility and move counts
constexpr int NULL_MOVE_DEEP_MARGIN = 512;
constexpr int IID_MIN_DEPTH = 8;
constexpr int IID_MARGIN = 260;

// A bound or score out to the farthest mate the search can find, which the pruning rules may
// compare with static scores; beyond it lie mate scores, which no margin can reach.
bool inPruningRange(int score) {
    return score >= -MATE_IN_MAX_PLY && score <= MATE_IN_MAX_PLY;
}

int nullMoveReduction(int depth) {
    return depth <= 4 ? 3 : depth / 6 + 3;
}

// How much shallower a late move that survived pruning is searched. quiets counts the quiet
// moves so far; history is the entry of the moved piece at its destination.
int lateMoveReduction(const Move& move, int depth, int quiets, bool givesCheck, bool passed,
                      int history, int deepReduction) {
    if (move.type != MOVE_QUIET) return 0;
    if (givesCheck || passed || quiets <= 2 || depth <= 2) return 0;
    if (quiets <= 3 || depth <= 7 || history != 0) return 1;
    return deepReduction;
}

}  // namespace

int SimplePVSearch::zwSearch(Board& board, const NodeInfo& node, int beta, int depth, int ply,
                             PvLine& pv, bool allowNull) {
    // 1. Time-out and stop unwind at once; the horizon hands over to the capture search.
    if (mustStop()) return 0;
    if (depth <= 0) return quiescence(board, node, beta - 1, beta, 0, ply, pv, false);

    // 2. Count the node.
    if (ply > selDepth) selDepth = ply;
    ++nodes;

    // 3. Draws, and the ply limit of the fixed-size lines.
    if (board.isDraw()) return 0;
    if (ply > MAX_SEARCH_PLY) return evaluator.evaluate(board, beta - 1, beta);

    // 4. Mate-distance bounds decide the window on their own.
    if (ply - (MATE_VALUE - 1) > beta) return beta;
    if (beta > MATE_VALUE - 1 - ply) return beta - 1;

    // 5. A bound from a search at least this deep decides the node. An entry that rests on a
    //    null move is trusted only where a null move would be allowed again.
    PvLine line;
    line.length = 0;
    const Key key = board.getKey();
    Move hashMove = NO_MOVE;
    HashEntry entry;
    if (table->probe(key, ply, entry)) {
        if ((allowNull || !(entry.flags & FROM_NULL_MOVE)) && entry.depth >= depth) {
            if ((entry.flags & BOUND_LOWER) && entry.score >= beta) return entry.score;
            if ((entry.flags & BOUND_UPPER) && entry.score <= beta - 1) return entry.score;
        }
        hashMove = hashMoveOf(entry);
    }

    // 6. The static score the pruning rules compare with; none when in check.
    const int eval = node.inCheck ? -MATE_VALUE : evaluator.evaluate(board, beta - 1, beta);
    const bool quietPosition = !node.inCheck && inPruningRange(beta);
    const bool pieces = hasPiecesBesidesPawns(board);

    // 7. Razoring: near the horizon, far below beta, only captures could help; if they do not
    //    reach the lowered bound either, the node fails low.
    if (depth <= SELECTIVE_DEPTH && !hasMove(hashMove) && quietPosition &&
        !promotionThreat(board) && hasMove(node.lastMove)) {
        const int bound = beta - RAZOR_MARGIN_PER_PLY * depth - RAZOR_MARGIN_BASE;
        if (eval < bound) {
            const int score = quiescence(board, node, bound - 1, bound, 0, ply, pv, false);
            if (mustStop()) return 0;
            if (score < bound) return score;
        }
    }

    // 8. Static null move: near the horizon, far above beta, a quiet move will not lose it.
    if (allowNull && depth <= SELECTIVE_DEPTH && quietPosition && pieces &&
        eval >= beta + FUTILITY_MARGIN_PER_PLY * depth) {
        return eval - FUTILITY_MARGIN_PER_PLY * depth;
    }

    // 9. Null move: if passing still holds beta after a reduced search, a real move would too.
    //    Not twice in a row, not in check and not without pieces (zugzwang).
    if (depth != 1 && quietPosition && allowNull && pieces &&
        eval >= beta - (depth > SELECTIVE_DEPTH ? NULL_MOVE_DEEP_MARGIN : 0)) {
        UndoRecord undo;
        board.makeNullMove(undo);
        table->prefetch(board.getKey());
        const NodeInfo child{false, NO_MOVE};
        const int score = -zwSearch(board, child, 1 - beta, depth - nullMoveReduction(depth),
                                    ply + 1, line, false);
        board.unmakeNullMove(undo);
        if (mustStop()) return 0;
        if (score >= beta) {
            // A mate found after passing proves nothing about a mate with a move.
            const int result = score >= MATE_IN_MAX_PLY ? beta : score;
            Move none = NO_MOVE;
            table->store(key, result, depth, ply, BOUND_LOWER | FROM_NULL_MOVE, none);
            return result;
        }
    }

    // 10. Internal iterative deepening: deep nodes without a table move get one from a search
    //     at half depth, when the node is likely to fail high.
    if (depth >= IID_MIN_DEPTH && !hasMove(hashMove) && !node.inCheck &&
        eval >= beta - IID_MARGIN) {
        zwSearch(board, node, beta, depth / 2, ply, pv, false);
        if (mustStop()) return 0;
        if (table->probe(key, ply, entry)) hashMove = hashMoveOf(entry);
    }

    // 11. The moves.
    int best = -MATE_VALUE;
    int legal = 0;
    int quiets = 0;
    const int moveCountLimit = 4 * depth + 6;
    const int deepReduction = depth / 8 + 1;
    const int futilityValue = eval + FUTILITY_MARGIN_PER_PLY * depth;
    MovePicker picker(*this, board, hashMove, node.inCheck, ply);
    Move move;
    while (picker.next(move)) {
        UndoRecord undo;
        table->prefetch(board.keyAfterGuess(move));
        if (!board.makeLegalMove(move, undo)) continue;
        ++legal;
        const bool givesCheck = board.inCheck(board.sideToMove);
        const ArrivalFacts arrival = arrivalFacts(board, move.to);

        // 11.3 Near the horizon a late quiet move, or one that cannot lift the static score to
        //      beta, is dropped; checks, passed pawns and promotion threats are kept.
        if (move.type == MOVE_QUIET && depth <= SELECTIVE_DEPTH && !node.inCheck && !givesCheck &&
            !arrival.passed && !promotionThreat(board)) {
            if (legal > moveCountLimit && inPruningRange(best)) {
                board.unmakeMove(undo);
                continue;
            }
            if (futilityValue < beta) {
                if (futilityValue > best) best = futilityValue;
                board.unmakeMove(undo);
                continue;
            }
        }
        if (move.type == MOVE_QUIET) ++quiets;

        // 11.5 Checks are answered in full and a pawn about to promote followed further; late
        //      quiet moves are reduced.
        const int extension = extensionOf(node.inCheck, arrival);
        const int reduction =
            extension > 0
                ? 0
                : lateMoveReduction(move, depth, quiets, givesCheck, arrival.passed,
                                    historyTable[board.squares[move.to]][move.to], deepReduction);

        // 11.6-7 A reduced move that still fails high is verified at full depth, stepwise for
        //        deep reductions; a re-search below beta is the move's result.
        const NodeInfo child{givesCheck, move};
        const int newDepth = depth - 1 + extension;
        line.length = 0;
        int score = -zwSearch(board, child, 1 - beta, newDepth - reduction, ply + 1, line, true);
        if (score >= beta && reduction > 2) {
            line.length = 0;
            score = -zwSearch(board, child, 1 - beta, newDepth - 1, ply + 1, line, true);
        }
        if (score >= beta && reduction > 0) {
            line.length = 0;
            score = -zwSearch(board, child, 1 - beta, newDepth, ply + 1, line, true);
        }
        board.unmakeMove(undo);
        if (mustStop()) return 0;

        // 12. Fail high: the refutation teaches the killers and the history and goes to the
        //     table.
        if (score > best) {
            if (score >= beta) {
                updatePv(pv, move, line);
                updateKillers(board, move, ply);
                updateHistory(board, move, depth);
                Move refutation = move;
                table->store(key, score, depth, ply, BOUND_LOWER, refutation);
                return score;
            }
            best = score;
        }
    }

    // 13. No legal move: checkmate or stalemate. Otherwise every move failed low.
    if (legal == 0) return node.inCheck ? ply - MATE_VALUE : 0;
    Move none = NO_MOVE;
    table->store(key, best, depth, ply, BOUND_UPPER, none);
    return best;
}
