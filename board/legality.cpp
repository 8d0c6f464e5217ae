// Legality from the board before the move. A move leaves its own king attacked only in a few
// ways: the king steps onto an attacked square, the move ignores a check, a pinned piece leaves
// its line, or an en-passant capture clears a line to the king. With the checkers and the pinned
// pieces known, each of these is a table lookup for almost every move.
#include "board/board.h"
#include "core/bitboard_tables.h"
#include "core/bitops.h"
#include "core/sliding_attacks.h"

namespace {

bool moreThanOne(Bitboard set) {
    return (set & (set - 1)) != 0;
}

}  // namespace

// The enemy pieces of color that attack square, sliders seen through occupied.
Bitboard Board::attackersOf(int color, int square, Bitboard occupied) const {
    const int enemy = color ^ 1;
    const Bitboard queens = pieceBitboard[pieceOf[enemy][QUEEN]];
    return (bishopAttacks(square, occupied) & (pieceBitboard[pieceOf[enemy][BISHOP]] | queens)) |
           (rookAttacks(square, occupied) & (pieceBitboard[pieceOf[enemy][ROOK]] | queens)) |
           (knightAttacks[square] & pieceBitboard[pieceOf[enemy][KNIGHT]]) |
           (pawnAttacks[color][square] & pieceBitboard[pieceOf[enemy][PAWN]]) |
           (kingAttacks[square] & pieceBitboard[pieceOf[enemy][KING]]);
}

bool Board::isEnPassantCapture(const Move& move) const {
    return enPassantSquare != NO_SQUARE && pieceKind[squares[move.from]] == PAWN &&
           squareFile[move.from] != squareFile[move.to] && squares[move.to] == EMPTY;
}

KingSafety Board::kingSafety() const {
    const int us = sideToMove;
    const int them = us ^ 1;
    const int king = kingSquare[us];
    const Bitboard occupied = occupancy();
    const Bitboard queens = pieceBitboard[pieceOf[them][QUEEN]];
    // Enemy sliders that would see the king on an empty board; one own piece alone between such a
    // slider and the king is pinned.
    const Bitboard snipers =
        (bishopAttacks(king, 0) & (pieceBitboard[pieceOf[them][BISHOP]] | queens)) |
        (rookAttacks(king, 0) & (pieceBitboard[pieceOf[them][ROOK]] | queens));
    Bitboard pinned = 0;
    for (Bitboard candidates = snipers; candidates;) {
        const Bitboard blockers = betweenSquares[king][popLowest(candidates)] & occupied;
        if (blockers != 0 && !moreThanOne(blockers)) pinned |= blockers & colorBitboard[us];
    }
    return {attackersOf(us, king, occupied), pinned};
}

bool Board::isLegal(const Move& move, const KingSafety& safety) const {
    const int us = sideToMove;
    const int king = kingSquare[us];
    const int from = move.from;
    const int to = move.to;
    // Castling is generated, and accepted by isPseudoLegal, only across unattacked squares. Any
    // other king move must not land on an attacked square; the king itself no longer shields the
    // squares behind it from a checking slider.
    if (from == king) {
        if (to == from + 2 || to == from - 2) return true;
        return attackersOf(us, to, occupancy() ^ squareBit[from]) == 0;
    }
    // En passant removes two pieces from the king's lines: tested on the board after the capture.
    if (isEnPassantCapture(move)) {
        const Bitboard captured = squareBit[enPassantSquare];
        const Bitboard after = occupancy() ^ squareBit[from] ^ squareBit[to] ^ captured;
        return (attackersOf(us, king, after) & ~captured) == 0;
    }
    if (safety.checkers != 0) {
        if (moreThanOne(safety.checkers)) return false;
        const int checker = lowestSquare(safety.checkers);
        if (((safety.checkers | betweenSquares[king][checker]) & squareBit[to]) == 0) return false;
    }
    return (safety.pinned & squareBit[from]) == 0 || (lineThrough[king][from] & squareBit[to]) != 0;
}

int Board::countLegalMoves() const {
    const int us = sideToMove;
    const KingSafety safety = kingSafety();
    MoveIterator iterator;
    if (safety.checkers != 0) {
        generateEvasions(iterator, us);
    } else {
        generateAllMoves(iterator, us);
    }
    const MoveList& list = *iterator.list;
    int legal = 0;
    for (std::uint64_t i = 0; i < list.count; ++i) legal += isLegal(list.moves[i], safety) ? 1 : 0;
    return legal;
}
