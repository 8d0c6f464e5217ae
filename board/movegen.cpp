#include <cassert>

#include "board/board.h"
#include "core/bitboard_tables.h"
#include "core/sliding_attacks.h"

// Sliders first: they give most of the checks found in play.
// A king that is not on the board (NO_SQUARE) is attacked by nothing.
bool Board::isAttacked(int color, int square) const {
    if (square == NO_SQUARE) return false;
    assert((color == WHITE || color == BLACK) && square >= A1 && square <= H8);
    const int enemy = color ^ 1;
    const Bitboard occupied = occupancy();
    const Bitboard queens = pieceBitboard[pieceOf[enemy][QUEEN]];
    if (bishopAttacks(square, occupied) & (pieceBitboard[pieceOf[enemy][BISHOP]] | queens))
        return true;
    if (rookAttacks(square, occupied) & (pieceBitboard[pieceOf[enemy][ROOK]] | queens)) return true;
    if (knightAttacks[square] & pieceBitboard[pieceOf[enemy][KNIGHT]]) return true;
    if (pawnAttacks[color][square] & pieceBitboard[pieceOf[enemy][PAWN]]) return true;
    return (kingAttacks[square] & pieceBitboard[pieceOf[enemy][KING]]) != 0;
}

// The king and rook squares are not looked at: the rights are removed whenever either leaves its
// square or the rook is taken, and the FEN reader drops rights that they do not back.
bool Board::canCastle(int color, int wing) const {
    if (castled[color] || (castlingRights[color] & wing) == 0) return false;
    if (occupancy() & castlePathMask[color][wing]) return false;
    if (isAttacked(color, kingSquare[color])) return false;
    const int home = homeSquareOfKing(color);
    // The king crosses these two squares; on the queen side b1 (b8) need only be empty.
    const int step = wing == CASTLE_KING_SIDE ? 1 : -1;
    return !isAttacked(color, home + step) && !isAttacked(color, home + 2 * step);
}

void Board::generateCastling(MoveIterator& iterator, int color) const {
    for (int wing : CASTLING_WINGS) {
        if (canCastle(color, wing))
            iterator.list->append(homeSquareOfKing(color), castledKingSquare(color, wing), EMPTY,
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
