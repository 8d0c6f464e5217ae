// Counting the leaves of the legal move tree through the search's own move picker, so that the
// staged generation is checked against the published counts.
#include <algorithm>
#include <string>

#include "core/output.h"
#include "core/processor_clock.h"
#include "search/move_picker.h"
#include "search/search_worker.h"

std::int64_t SearchWorker::perft(Board& board, int depth, int ply) {
    if (depth <= 0) return 1;  // negative depths count like 0
    const long startMs = ply == 1 ? threadProcessorTimeMs() : 0;
    const std::int64_t total = perftLeaves(board, depth, ply);
    if (ply == 1 && outputEnabled) {
        writeLine("Node count: " + std::to_string(total));
        writeLine("Time: " + std::to_string(threadProcessorTimeMs() - startMs));
    }
    return total;
}

// The last ply is counted from the legal moves without making them. Above it the picker hands out
// the moves, each is tested for legality before it is made, and only the legal ones are made.
std::int64_t SearchWorker::perftLeaves(Board& board, int depth, int ply) {
    if (depth == 1) return board.countLegalMoves();
    const KingSafety safety = board.kingSafety();
    const bool inCheck = safety.checkers != 0;
    MovePicker picker(ordering, table, board, NO_MOVE, inCheck, std::min(ply, MAX_PLY));
    std::int64_t total = 0;
    Move move;
    while (picker.next(move)) {
        if (!board.isLegal(move, safety)) continue;
        UndoRecord undo;
        board.makeMove(move, undo);
        total += perftLeaves(board, depth - 1, ply + 1);
        board.unmakeMove(undo);
    }
    return total;
}
