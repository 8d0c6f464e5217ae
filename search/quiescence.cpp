// The quiescence search: captures only (every evasion when in check) until the position is quiet
// enough for the static evaluation.
#include "search/move_facts.h"
#include "search/move_picker.h"
#include "search/simple_pv_search.h"

using namespace search_facts;

namespace {

constexpr int DELTA_MARGIN = 950;
constexpr int DELTA_MARGIN_PROMOTING = 1900;

}  // namespace

int SimplePVSearch::quiescence(Board& board, const NodeInfo& node, int alpha, int beta, int qdepth,
                               int ply, PvLine& pv, bool pvFlag) {
    // 1. Count the node before anything can return, so the clock poll sees every node.
    ++nodes;
    if (ply > selDepth) selDepth = ply;

    // 2. Time-out and stop unwind at once.
    if (mustStop()) return 0;

    // 3. Draws and the ply limit end the line without a search.
    if (board.isDraw()) return 0;
    if (ply > MAX_SEARCH_PLY) return evaluator.evaluate(board, alpha, beta);

    // 4. The table gives the first move to try and, off the principal variation, a cut-off when
    //    it was searched at least as deep as this level.
    const int tableDepth = qdepth == 0 ? 0 : -1;
    Move hashMove = NO_MOVE;
    HashEntry entry;
    if (table->probe(board.getKey(), ply, entry)) {
        hashMove = hashMoveOf(entry);
        if (entry.depth >= qdepth && !pvFlag) {
            if ((entry.flags & BOUND_LOWER) && entry.score >= beta) return entry.score;
            if ((entry.flags & BOUND_UPPER) && entry.score <= alpha) return entry.score;
        }
    }

    // 5. Out of check the side to move may decline every capture (stand pat); when it is so far
    //    below alpha that no capture can make up for it, a non-PV node gives up here.
    const int startAlpha = alpha;
    int best = -MATE_VALUE;
    if (!node.inCheck) {
        const int standPat = evaluator.evaluate(board, alpha, beta);
        if (standPat >= beta) return beta;
        const int margin = promotionThreat(board) ? DELTA_MARGIN_PROMOTING : DELTA_MARGIN;
        if (standPat < alpha - margin && !pvFlag) return alpha;
        if (standPat > alpha) alpha = standPat;
        best = standPat;
    }

    // 6.-7. Captures in exchange order (evasions when in check).
    PvLine line;
    line.length = 0;
    Move bestMove = NO_MOVE;
    int legal = 0;
    MovePicker picker = MovePicker::forQuiescence(*this, board, hashMove, node.inCheck);
    Move move;
    while (picker.next(move)) {
        UndoRecord undo;
        table->prefetch(board.keyAfterGuess(move));
        if (!board.makeLegalMove(move, undo)) continue;
        ++legal;

        // 7.2 Below the first level losing captures rarely help, unless a pawn is about to
        //     promote or the table recommends the capture.
        if (!node.inCheck && !pvFlag && qdepth < 0 && move.type == MOVE_BAD_CAPTURE &&
            !identicalMove(move, hashMove) && !promotionThreat(board)) {
            board.unmakeMove(undo);
            continue;
        }

        const NodeInfo child{board.inCheck(board.sideToMove), move};
        line.length = 0;
        const int score =
            -quiescence(board, child, -beta, -alpha, qdepth - 1, ply + 1, line, pvFlag);
        board.unmakeMove(undo);
        if (mustStop()) return 0;

        if (score >= beta) {
            Move refutation = move;
            table->store(board.getKey(), score, tableDepth, ply, BOUND_LOWER, refutation);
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

    // 8. In check without a legal evasion: checkmate. Stalemate is not recognised here.
    if (legal == 0 && node.inCheck) return ply - MATE_VALUE;

    // 9. An upper bound keeps the slot's move; an exact result records the move that made it.
    if (startAlpha >= best) {
        Move none = NO_MOVE;
        table->store(board.getKey(), best, tableDepth, ply, BOUND_UPPER, none);
    } else {
        table->store(board.getKey(), best, tableDepth, ply, BOUND_EXACT, bestMove);
    }
    return best;
}
