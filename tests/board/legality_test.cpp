// Legality and checks told from the board before the move, against making the move, in the
// positions where a move is most easily let through or refused wrongly, or a check missed; each is
// followed two plies on.
#include <gtest/gtest.h>

#include "board_checks.h"

namespace {

using namespace board_checks;

// Every pseudo-legal move of the complete generator and of the evasion generator, at this node
// and below it: the first disagreement, or empty text.
std::string legalityMismatchBelow(Board& board, int depth) {
    MoveIterator all;
    board.generateAllMoves(all, board.sideToMove);
    MoveIterator evasions;
    board.generateEvasions(evasions, board.sideToMove);
    std::string problem = legalityMismatch(board, *all.list);
    if (problem.empty() && board.inCheck(board.sideToMove))
        problem = legalityMismatch(board, *evasions.list);
    for (std::size_t i = 0; i < all.list->count && problem.empty() && depth > 1; ++i) {
        UndoRecord undo;
        if (!board.makeLegalMove(all.list->moves[i], undo)) continue;
        problem = legalityMismatchBelow(board, depth - 1);
        if (!problem.empty()) problem += " after " + moveToText(all.list->moves[i]);
        board.unmakeMove(undo);
    }
    return problem;
}

TEST(LegalityAndCheckBeforeTheMove, AgreeWithMakingTheMove) {
    struct Case {
        const char* what;
        const char* fen;
        int legal;
    };
    const Case cases[] = {
        {"en passant would clear the rank to the king", "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", 4},
        {"en passant takes the checking pawn", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", 9},
        {"en passant blocks a diagonal check", "8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 0 1", 6},
        {"a pinned rook moves along its pin", "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", 9},
        {"double check: only the king moves", "4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1", 2},
        {"double check by two rooks", "4k3/8/8/8/8/8/3B4/r3K1r1 w - - 0 1", 2},
        {"the king may not step back along the checking line", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 3},
        {"castling beside other king moves", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", 15},
        {"pins, checks, promotions and castling",
         "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6},
        {"many pins and discovered checks", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
        {"castling checks with the rook", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", 15},
        {"en passant discovers a check", "8/1k6/8/3pP3/8/8/8/4K2Q w - d6 0 1", 20},
        {"en passant opens a diagonal to the own king", "b3k3/8/8/3pP3/8/8/6K1/8 w - d6 0 1", 9},
        {"promotions check along the rank", "1n2k3/P1P5/8/8/8/8/1B6/R3K3 w Q - 0 1", 38},
        // A search from a position that is not playable can take a king; the side without one
        // has every move legal and faces no check.
        {"the side to move has lost its king", "6Q1/5p2/6p1/8/8/6P1/5P1K/1q6 b - - 0 1", 22},
    };
    for (const Case& c : cases) {
        Board board = boardFrom(c.fen);
        EXPECT_EQ(board.countLegalMoves(), c.legal) << c.what;
        EXPECT_EQ(legalityMismatchBelow(board, 2), "") << c.what;
    }
}

}  // namespace
