// The quiescence search: captures only (every evasion when in check) until the position is quiet
// enough for the static evaluation.
#include "search/move_facts.h"
#include "search/move_picker.h"
#include "search/search_worker.h"

using namespace search_facts;

namespace {

constexpr int DELTA_MARGIN = 950;
constexpr int DELTA_MARGIN_PROMOTING = 1900;

}  // namespace

int SearchWorker::quiescence(Board& board, const NodeInfo& node, int alpha, int beta, int qdepth,
                             int ply, PvLine& pv, bool pvFlag) {
    // 1. Count the node before anything can return, so that the clock poll sees every node.
    ++nodes;
    if (ply > selDepth) selDepth = ply;

    // 2. Stop: a stop request or the deadline unwinds at once.
    if (mustStop()) return 0;

    // 3. Draws and the ply limit: a drawn position scores 0 whatever follows, and beyond the ply
    //    limit of the fixed-size lines the static score stands.
    if (board.isDraw()) return 0;
    if (ply > MAX_SEARCH_PLY) return evaluator.evaluate(board, alpha, beta);

    // 4. Table: it gives the first move to try and, off the principal variation, a cut-off when
    //    it was searched at least as deep as this level.
    const int tableDepth = qdepth == 0 ? 0 : -1;
    Move hashMove = NO_MOVE;
    HashEntry entry;
    if (table->probe(board.getKey(), ply, entry)) {
        hashMove = hashMoveOf(entry);
        if (entry.depth >= qdepth && !pvFlag && boundSettles(entry, alpha, beta)) {
            return entry.score;
        }
    }

    // 5. Stand pat: out of check the side to move may decline every capture, so the static score
    //    is a lower bound; a non-PV node so far below alpha that no capture can make up for it
    //    gives up here.
    const int startAlpha = alpha;
    NodeBest best{-MATE_VALUE, alpha, NO_MOVE};
    if (!node.inCheck) {
        const int standPat = evaluator.evaluate(board, alpha, beta);
        if (standPat >= beta) return beta;
        const int margin = promotionThreat(board) ? DELTA_MARGIN_PROMOTING : DELTA_MARGIN;
        if (standPat < alpha - margin && !pvFlag) return alpha;
        if (standPat > best.alpha) best.alpha = standPat;
        best.score = standPat;
    }

    // 6. The moves: the captures best exchange first, or every evasion when in check.
    PvLine line;
    line.length = 0;
    int legal = 0;
    MovePicker picker = MovePicker::forQuiescence(ordering, table, board, hashMove, node.inCheck);
    Move move;
    UndoRecord undo;
    while (picker.next(move)) {
        // 7. Losing captures: below the first level they rarely help and are dropped unmade,
        //    unless a pawn would then stand before promotion. The table's move comes first as
        //    the table's, never as a losing capture. Out of check nothing counts the dropped
        //    moves, so whether they were legal does not matter.
        if (!node.inCheck && !pvFlag && qdepth < 0 && move.type == MOVE_BAD_CAPTURE &&
            !promotionThreatAfter(board, move))
            continue;
        if (!board.makeLegalMove(move, undo)) continue;
        ++legal;

        // 8. Search of the move, one level further down with the window turned round.
        const NodeInfo child{board.inCheck(board.sideToMove), move};
        line.length = 0;
        const int score =
            -quiescence(board, child, -beta, -best.alpha, qdepth - 1, ply + 1, line, pvFlag);
        board.unmakeMove(undo);
        if (mustStop()) return 0;

        // 9. Fail high: the capture refutes the node, and the table keeps it as a lower bound.
        if (score >= beta) {
            table->store(board.getKey(), score, tableDepth, ply, BOUND_LOWER, move);
            return score;
        }

        // 10. Best so far: a move that raises alpha becomes the head of the node's line.
        noteScore(best, score, move, pv, line);
    }

    // 11. Checkmate: in check without a legal evasion. Stalemate is not recognised here.
    if (legal == 0 && node.inCheck) return matedIn(ply);

    // 12. Result in the table: an upper bound keeps the slot's move; an exact result records the
    //     move that made it.
    storeResult(board.getKey(), best.score, startAlpha, tableDepth, ply, best.move);
    return best.score;
}
