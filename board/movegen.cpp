#include <cassert>

#include "board/board.h"
#include "core/bitboard_tables.h"
#include "core/bitops.h"
#include "core/sliding_attacks.h"

// Sliders first: they give most of the checks found in play.
// A king that is not on the board (NO_SQUARE) is attacked by nothing.
bool Board::isAttacked(int color, int square) const {
    return isAttacked(color, square, occupancy());
}

// The same, with sliders seen through the given occupancy.
inline bool Board::isAttacked(int color, int square, Bitboard occupied) const {
    if (square == NO_SQUARE) return false;
    assert((color == WHITE || color == BLACK) && square >= A1 && square <= H8);
    const int enemy = color ^ 1;
    const Bitboard queens = pieceBitboard[pieceOf[enemy][QUEEN]];
    if (sliderAttackers(square, occupied, pieceBitboard[pieceOf[enemy][BISHOP]] | queens,
                        pieceBitboard[pieceOf[enemy][ROOK]] | queens) != 0)
        return true;
    if (knightAttacks[square] & pieceBitboard[pieceOf[enemy][KNIGHT]]) return true;
    if (pawnAttacks[color][square] & pieceBitboard[pieceOf[enemy][PAWN]]) return true;
    return (kingAttacks[square] & pieceBitboard[pieceOf[enemy][KING]]) != 0;
}

// The king and rook squares are not looked at: the rights are removed whenever either leaves its
// square or the rook is taken, and the FEN reader grants only rights that they back. The squares
// of the king's walk are tested without the castling rook, which leaves the back rank: standing
// beside the king in Chess960 it may be all that shields the king's destination from a slider.
bool Board::canCastle(int color, int wing) const {
    if (castled[color] || (castlingRights[color] & wing) == 0) return false;
    const CastlingPath& path = castlingPathOf(color, wing);
    const Bitboard occupied = occupancy();
    if (occupied & path.mustBeEmpty) return false;
    const Bitboard withoutRook = occupied ^ squareBit[path.rook];
    for (Bitboard walk = path.kingWalk; walk;)
        if (isAttacked(color, popLowest(walk), withoutRook)) return false;
    return true;
}

void Board::generateCastling(MoveIterator& iterator, int color) const {
    for (int wing : CASTLING_WINGS) {
        if (canCastle(color, wing))
            iterator.list->append(kingSquare[color], castlingPathOf(color, wing).moveTo, EMPTY,
                                  MOVE_CASTLE);
    }
}

// The root generator sequence is exactly this complete generation, by construction.
void Board::generateAllMoves(MoveIterator& iterator, int color) const {
    const Bitboard empty = ~occupancy();
    generatePawnCaptures(iterator, color, colorBitboard[color ^ 1]);
    generatePawnPushes(iterator, color, empty);
    generatePieceMoves(iterator, color, ~colorBitboard[color]);
    generateCastling(iterator, color);
}
