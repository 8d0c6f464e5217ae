// The zero-window search for every node off the principal variation: it only has to decide
// whether the score reaches beta, so here live the table cut-offs and all selective rules.
#include <algorithm>
#include <optional>

#include "search/move_facts.h"
#include "search/move_picker.h"
#include "search/search_worker.h"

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

// Near the horizon and out of check, a quiet move may go unsearched unless it gives check, moves
// a passed pawn or leaves a pawn of either side about to promote. Asked before the move is made: a
// quiet move adds a pawn about to promote only by a pawn arriving there.
bool mayDropQuietMove(const Board& board, const Move& move, int depth, bool inCheck,
                      const MoveFacts& facts) {
    return move.type == MOVE_QUIET && depth <= SELECTIVE_DEPTH && !inCheck && !facts.givesCheck &&
           !facts.arrival.passed && !facts.arrival.seventh && !promotionThreat(board);
}

int nullMoveReduction(int depth) {
    return depth <= 4 ? 3 : depth / 6 + 3;
}

}  // namespace

int SearchWorker::zwSearch(Board& board, const NodeInfo& node, int beta, int depth, int ply,
                           PvLine& pv, bool allowNull) {
    // 1. Stop and horizon: a stop request unwinds at once; at depth 0 the capture search decides,
    //    since only captures can still move the score far.
    if (mustStop()) return 0;
    if (depth <= 0) return quiescence(board, node, beta - 1, beta, 0, ply, pv, false);

    // 2. Count the node, for the reports, the clock poll and the deepest ply reached.
    if (ply > selDepth) selDepth = ply;
    ++nodes;

    // 3. Draws and the ply limit: a drawn position scores 0 whatever follows, and beyond the ply
    //    limit of the fixed-size lines the static score stands.
    if (board.isDraw()) return 0;
    if (ply > MAX_SEARCH_PLY) return evaluator.evaluate(board, beta - 1, beta);

    // 4. Mate distance: no line from here mates sooner than at the next ply or is mated sooner
    //    than now; when that alone puts beta out of reach or below every line, the node is decided.
    if (matedIn(ply) >= beta) return beta;
    if (beta > mateIn(ply + 1)) return beta - 1;

    // 5. Table: a bound from a search at least this deep decides the node, one that rests on a
    //    null move only where a null move would be allowed again; otherwise its move goes first.
    //    Then the endgame tables, whose outcome decides the node when it settles beta.
    PvLine line;
    line.length = 0;
    const Key key = board.getKey();
    Move hashMove = NO_MOVE;
    HashEntry entry;
    if (table->probe(key, ply, entry)) {
        if ((allowNull || !(entry.flags & FROM_NULL_MOVE)) && entry.depth >= depth &&
            boundSettles(entry, beta - 1, beta)) {
            return entry.score;
        }
        hashMove = hashMoveOf(entry);
    }
    if (probesTablebase(board, depth)) {
        if (const std::optional<int> cutoff =
                tablebaseCutoff(board, key, beta - 1, beta, depth, ply))
            return *cutoff;
    }

    // 6. Static score: what the pruning rules below weigh against beta. In check there is none,
    //    since every evasion must be searched, and a window at a mate score is never pruned.
    //    Where the null move may follow, its table bucket is asked for first, so that memory
    //    fetches it while the position is evaluated.
    const bool quietPosition = !node.inCheck && inPruningRange(beta);
    const bool pieces = hasPiecesBesidesPawns(board);
    const bool nullMoveAllowed = depth != 1 && quietPosition && allowNull && pieces;
    if (nullMoveAllowed) table->prefetch(board.keyAfterNullMove());
    const int eval = node.inCheck ? -MATE_VALUE : evaluator.evaluate(board, beta - 1, beta);

    // 7. Razoring: near the horizon, far below beta and without a table move, only captures could
    //    help; when the capture search does not reach the lowered bound either, the node fails low.
    if (depth <= SELECTIVE_DEPTH && !hasMove(hashMove) && quietPosition &&
        !promotionThreat(board) && hasMove(node.lastMove)) {
        if (const std::optional<int> cutoff = razorCutoff(board, node, beta, depth, ply, pv, eval))
            return *cutoff;
    }

    // 8. Static null move: near the horizon and so far above beta that no quiet move of the
    //    opponent is expected to bring the score back, the node fails high on the static score.
    if (allowNull && depth <= SELECTIVE_DEPTH && quietPosition && pieces &&
        eval >= beta + FUTILITY_MARGIN_PER_PLY * depth) {
        return eval - FUTILITY_MARGIN_PER_PLY * depth;
    }

    // 9. Null move: if passing still holds beta after a reduced search, a real move would too.
    //    Not twice in a row, not in check and not without pieces, where zugzwang is common.
    if (nullMoveAllowed && eval >= beta - (depth > SELECTIVE_DEPTH ? NULL_MOVE_DEEP_MARGIN : 0)) {
        if (const std::optional<int> cutoff = nullMoveCutoff(board, key, beta, depth, ply, line))
            return *cutoff;
    }

    // 10. Internal iterative deepening: a deep node likely to fail high gets a table move from a
    //     search at half depth.
    if (eval >= beta - IID_MARGIN &&
        !deepenForTableMove(node, key, depth, IID_MIN_DEPTH, ply, hashMove,
                            [&] { zwSearch(board, node, beta, depth / 2, ply, pv, false); }))
        return 0;

    // 11. The moves, in the picker's order; only legal ones count.
    int best = -MATE_VALUE;
    int legal = 0;
    int quiets = 0;
    const int moveCountLimit = 4 * depth + 6;
    const int futilityValue = eval + FUTILITY_MARGIN_PER_PLY * depth;
    const KingSafety safety = board.kingSafety();
    CheckTeller checkTeller(board);
    MovePicker picker(ordering, table, board, hashMove, node.inCheck, ply);
    Move move;
    while (picker.next(move)) {
        // Legality and the facts of the move are told before the move is made, so that a move
        // the rules below drop is never made.
        if (!board.isLegal(move, safety)) continue;
        ++legal;
        const MoveFacts facts = moveFacts(board, move, node.inCheck, checkTeller.givesCheck(move));

        // 12. Move count and futility: near the horizon a quiet move past the move-count limit, or
        //     one that cannot lift the static score to beta, is dropped unsearched (a futile one
        //     counts at its futility value); checks, passed pawns and promotion threats are kept.
        if (mayDropQuietMove(board, move, depth, node.inCheck, facts)) {
            const bool pastMoveCount = legal > moveCountLimit && inPruningRange(best);
            if (pastMoveCount || futilityValue < beta) {
                if (!pastMoveCount) best = std::max(best, futilityValue);
                continue;
            }
        }

        // 13. Depth of the move: a move made in check and a pawn reaching the rank before
        //     promotion are followed a ply further; late quiet moves, which rarely refute, are
        //     searched shallower.
        if (move.type == MOVE_QUIET) ++quiets;
        const int reduction =
            lateMoveReduction(board, move, facts, depth, quiets, ZERO_WINDOW_REDUCTIONS);

        // 14. Search of the move: a reduced move that fails high is searched again at full depth,
        //     so that a reduction never makes a cut-off by itself.
        UndoRecord undo;
        board.makeMove(move, undo);
        const NodeInfo child{facts.givesCheck, move};
        const int score =
            verifiedScore(board, child, beta, facts.childDepth(depth), reduction, ply, line);
        board.unmakeMove(undo);
        if (mustStop()) return 0;

        // 15. Fail high: the move refutes the node; the killers and the history learn it and the
        //     table keeps it as a lower bound.
        if (score > best) {
            if (score >= beta) {
                updatePv(pv, move, line);
                ordering.learnRefutation(board, move, depth, ply);
                table->store(key, score, depth, ply, BOUND_LOWER, move);
                return score;
            }
            best = score;
        }
    }

    // 16. Result: without a legal move, checkmate or stalemate; otherwise every move failed low
    //     and the table keeps the best score as an upper bound.
    if (legal == 0) return node.inCheck ? matedIn(ply) : 0;
    table->store(key, best, depth, ply, BOUND_UPPER, NO_MOVE);
    return best;
}

// The capture search of the node against a bound lowered by the razoring margin. When it stays
// below that bound too, its score is the node's result; nothing when captures reach the bound.
std::optional<int> SearchWorker::razorCutoff(Board& board, const NodeInfo& node, int beta,
                                             int depth, int ply, PvLine& pv, int eval) {
    const int bound = beta - RAZOR_MARGIN_PER_PLY * depth - RAZOR_MARGIN_BASE;
    if (eval >= bound) return std::nullopt;
    const int score = quiescence(board, node, bound - 1, bound, 0, ply, pv, false);
    if (mustStop()) return 0;
    if (score < bound) return score;
    return std::nullopt;
}

// The side to move passes and a zero-window search, shallower by the null-move reduction, asks
// whether the opponent can then bring the score below beta. When not, the node's result: a lower
// bound, kept in the table as one that rests on a null move; nothing when the pass fails low.
std::optional<int> SearchWorker::nullMoveCutoff(Board& board, Key key, int beta, int depth, int ply,
                                                PvLine& line) {
    UndoRecord undo;
    board.makeNullMove(undo);
    const NodeInfo child{false, NO_MOVE};
    const int score =
        -zwSearch(board, child, 1 - beta, depth - nullMoveReduction(depth), ply + 1, line, false);
    board.unmakeNullMove(undo);
    if (mustStop()) return 0;
    if (score < beta) return std::nullopt;
    // A mate found after passing proves nothing about a mate with a move.
    const int result = score >= MATE_IN_MAX_PLY ? beta : score;
    table->store(key, result, depth, ply, BOUND_LOWER | FROM_NULL_MOVE, NO_MOVE);
    return result;
}

// The score of a move already made, searched `reduction` plies shallower than newDepth. A fail
// high of a reduced search is checked at full depth, after deep reductions first at one ply less;
// a check that stays below beta gives the move's score.
int SearchWorker::verifiedScore(Board& board, const NodeInfo& child, int beta, int newDepth,
                                int reduction, int ply, PvLine& line) {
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
    return score;
}
