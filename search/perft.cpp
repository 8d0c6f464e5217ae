// Counting the leaves of the legal move tree through the search's own move picker, so that the
// staged generation is checked against the published counts.
#include <algorithm>
#include <string>

#include "core/output.h"
#include "search/simple_pv_search.h"

std::int64_t SimplePVSearch::perft(Board& board, int depth, int ply) {
    if (depth <= 0) return 1;  // negative depths count like 0
    const long startMs = ply == 1 ? cpuTimeMs() : 0;

    MoveIterator iterator;
    Move hashMove = noMove;
    const bool inCheck = board.inCheck(board.sideToMove);
    const int killerPly = std::min(ply, MAX_PLY);
    std::int64_t total = 0;
    for (Move* move = nextMove(board, iterator, hashMove, inCheck, killerPly); move != &noMove;
         move = nextMove(board, iterator, hashMove, inCheck, killerPly)) {
        UndoRecord undo;
        if (!board.makeLegalMove(*move, undo)) continue;
        total += perft(board, depth - 1, ply + 1);
        board.unmakeMove(undo);
    }

    if (ply == 1 && outputEnabled) {
        writeLine("Node count: " + std::to_string(total));
        writeLine("Time: " + std::to_string(cpuTimeMs() - startMs));
    }
    return total;
}
