#include "board/perft.h"

#include <algorithm>

#include "core/score.h"

namespace {

// The last ply is counted from the legal moves without making them. Above it every move of the
// complete generation (the evasions in check) is tested for legality before it is made, and only
// the legal ones are made: perft counts, and ordering the moves would only cost time. The staged
// generators the search uses are checked against the complete one by the board's tests.
std::int64_t perftLeaves(Board& board, int depth) {
    if (depth == 1) return board.countLegalMoves();
    const KingSafety safety = board.kingSafety();
    MoveIterator moves;
    if (safety.checkers != 0) {
        board.generateEvasions(moves, board.sideToMove);
    } else {
        board.generateAllMoves(moves, board.sideToMove);
    }
    const MoveList& list = *moves.list;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < list.count; ++i) {
        if (!board.isLegal(list.moves[i], safety)) continue;
        UndoRecord undo;
        board.makeMove(list.moves[i], undo);
        total += perftLeaves(board, depth - 1);
        board.unmakeMove(undo);
    }
    return total;
}

}  // namespace

std::int64_t perft(Board& board, int depth) {
    if (depth <= 0) return 1;  // negative depths count like 0
    // Each ply of the count takes a move list on the stack, so a depth far beyond any count that
    // could finish ("perft 99999") would overflow it; the search's ply limit bounds it instead.
    return perftLeaves(board, std::min(depth, MAX_PLY));
}
