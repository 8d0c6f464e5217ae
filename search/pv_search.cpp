// The principal-variation search: open-window nodes, which prune nothing and take no cut-off
// from the table, so that the reported line and score are searched in full.
#include <algorithm>

#include "search/move_facts.h"
#include "search/move_picker.h"
#include "search/search_worker.h"

using namespace search_facts;

namespace {

constexpr int PV_IID_MIN_DEPTH = 4;

}  // namespace

int SearchWorker::pvSearch(Board& board, const NodeInfo& node, int alpha, int beta, int depth,
                           int ply, PvLine& pv) {
    // 1. Stop and horizon: a stop request unwinds at once; at depth 0 the capture search decides,
    //    since only captures can still move the score far.
    if (mustStop()) return 0;
    if (depth <= 0) return quiescence(board, node, alpha, beta, 0, ply, pv, true);

    // 2. Count the node, for the reports, the clock poll and the deepest ply reached.
    if (ply > selDepth) selDepth = ply;
    ++nodes;

    // 3. Draws and the ply limit: a drawn position scores 0 whatever follows, and beyond the ply
    //    limit of the fixed-size lines the static score stands.
    if (board.isDraw()) return 0;
    if (ply > MAX_SEARCH_PLY) return evaluator.evaluate(board, alpha, beta);

    // 4. Mate distance: no line can be better than mating at the next ply or worse than being
    //    mated now, so the window shrinks to that; an empty window decides the node.
    PvLine line;
    line.length = 0;
    Move hashMove = NO_MOVE;
    const int startAlpha = alpha;
    alpha = std::max(alpha, matedIn(ply));
    beta = std::min(beta, mateIn(ply + 1));
    if (alpha >= beta) return alpha;

    // 5. Table: here it only suggests the first move; the reported line and score are searched
    //    in full, so no stored bound cuts the node off. The endgame tables' outcome is no search
    //    result but the position's value, so it decides the node when it settles the window.
    HashEntry entry;
    const Key key = board.getKey();
    if (table->probe(key, ply, entry)) hashMove = hashMoveOf(entry);
    if (probesTablebase(board, depth)) {
        if (const std::optional<int> cutoff = tablebaseCutoff(board, key, alpha, beta, depth, ply))
            return *cutoff;
    }

    // 6. Internal iterative deepening: without a suggestion a search two plies shallower finds
    //    one, since good ordering is worth most on the principal variation.
    if (!deepenForTableMove(node, key, depth, PV_IID_MIN_DEPTH, ply, hashMove,
                            [&] { pvSearch(board, node, alpha, beta, depth - 2, ply, pv); }))
        return 0;

    // 7. The moves, in the picker's order; only legal ones count.
    NodeBest best{-MATE_VALUE, alpha, NO_MOVE};
    int legal = 0;
    int quiets = 0;
    const KingSafety safety = board.kingSafety();
    CheckTeller checkTeller(board);
    MovePicker picker(ordering, table, board, hashMove, node.inCheck, ply);
    Move move;
    UndoRecord undo;
    while (picker.next(move)) {
        if (!board.isLegal(move, safety)) continue;
        ++legal;
        if (move.type == MOVE_QUIET) ++quiets;

        // 8. Depth of the move: a move made in check and a pawn reaching the rank before
        //    promotion are followed a ply further; a late quiet move is tried a ply shallower.
        const MoveFacts facts = moveFacts(board, move, node.inCheck, checkTeller.givesCheck(move));
        const int reduction = lateMoveReduction(board, move, facts, depth, quiets, PV_REDUCTIONS);
        const int newDepth = facts.childDepth(depth);
        board.makeMove(move, undo);
        const NodeInfo child{facts.givesCheck, move};

        // 9. Search of the move: the first with the full window. A later one is expected to fail
        //    low, so a zero window tests that first, a late quiet move shallower; only a move that
        //    lands inside the window is searched again in full. A fail high is trusted.
        line.length = 0;
        int score;
        if (legal == 1) {
            score = -pvSearch(board, child, -beta, -best.alpha, newDepth, ply + 1, line);
        } else {
            score = -zwSearch(board, child, -best.alpha, newDepth - reduction, ply + 1, line, true);
            if (best.alpha < score && score < beta) {
                line.length = 0;
                score = -pvSearch(board, child, -beta, -best.alpha, newDepth, ply + 1, line);
            }
        }
        board.unmakeMove(undo);
        if (mustStop()) return 0;

        // 10. Fail high: the move refutes the node; the killers and the history learn it and the
        //     table keeps it as a lower bound.
        if (score >= beta) {
            ordering.learnRefutation(board, move, depth, ply);
            table->store(key, score, depth, ply, BOUND_LOWER, move);
            return score;
        }

        // 11. Best so far: a move that raises alpha becomes the head of the node's line.
        noteScore(best, score, move, pv, line);
    }

    // 12. Result: without a legal move, checkmate or stalemate. The table keeps an exact score
    //     with its move when some move raised the window the node was called with, else an
    //     upper bound.
    if (legal == 0) return node.inCheck ? matedIn(ply) : 0;
    storeResult(key, best.score, startAlpha, depth, ply, best.move);
    return best.score;
}
