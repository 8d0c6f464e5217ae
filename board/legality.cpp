// Legality and checks from the board before the move. A move leaves its own king attacked only in a
// few ways: the king steps onto an attacked square, the move ignores a check, a pinned piece leaves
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
    if (king == NO_SQUARE) return {0, 0};
    const Bitboard occupied = occupancy();
    const Bitboard queens = pieceBitboard[pieceOf[them][QUEEN]];
    // Enemy sliders that would see the king on an empty board; one own piece alone between such a
    // slider and the king is pinned.
    const Bitboard snipers =
        (diagonalLines(king) & (pieceBitboard[pieceOf[them][BISHOP]] | queens)) |
        (straightLines(king) & (pieceBitboard[pieceOf[them][ROOK]] | queens));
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
    if (king == NO_SQUARE) return true;  // nothing to leave in check, as for makeLegalMove
    // Castling is generated, and accepted by isPseudoLegal, only across unattacked squares. Any
    // other king move must not land on an attacked square; the king itself no longer shields the
    // squares behind it from a checking slider.
    if (from == king) {
        if (isCastling(move)) return true;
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
    for (std::size_t i = 0; i < list.count; ++i) legal += isLegal(list.moves[i], safety) ? 1 : 0;
    return legal;
}

// The mover's pieces are placed as the move leaves them (the piece, or its promotion, on the
// destination; after castling king and rook on theirs), and the enemy king is tested against them
// with the occupancy after the move.
bool Board::givesCheck(const Move& move) const {
    const int us = sideToMove;
    const int them = us ^ 1;
    const int king = kingSquare[them];
    if (king == NO_SQUARE) return false;
    const int piece = squares[move.from];
    const int arriving = move.promotion == EMPTY ? piece : move.promotion;
    Bitboard own[KING + 1];
    for (int kind = PAWN; kind <= KING; ++kind) own[kind] = pieceBitboard[pieceOf[us][kind]];
    Bitboard occupied;
    if (isCastling(move)) {
        const int wing = move.to > move.from ? CASTLE_KING_SIDE : CASTLE_QUEEN_SIDE;
        const int rookFrom = castlingPathOf(us, wing).rook;
        const Bitboard kingTo = squareBit[castledKingSquare(us, wing)];
        const Bitboard rookTo = squareBit[castledRookSquare(us, wing)];
        own[KING] = kingTo;
        own[ROOK] = (own[ROOK] & ~squareBit[rookFrom]) | rookTo;
        occupied = (occupancy() & ~squareBit[move.from] & ~squareBit[rookFrom]) | kingTo | rookTo;
    } else {
        own[pieceKind[piece]] ^= squareBit[move.from];
        own[pieceKind[arriving]] ^= squareBit[move.to];
        occupied = (occupancy() ^ squareBit[move.from]) | squareBit[move.to];
        if (isEnPassantCapture(move)) occupied ^= squareBit[enPassantSquare];
    }
    return (pawnAttacks[them][king] & own[PAWN]) != 0 || (knightAttacks[king] & own[KNIGHT]) != 0 ||
           (bishopAttacks(king, occupied) & (own[BISHOP] | own[QUEEN])) != 0 ||
           (rookAttacks(king, occupied) & (own[ROOK] | own[QUEEN])) != 0 ||
           (kingAttacks[king] & own[KING]) != 0;
}

// A slider's attacks on the king change only when a line to the king opens or closes. The moving
// piece opens a line only by leaving it, which the uncoverers cover; it closes none that mattered,
// since its own destination is where it is tested. A slider moving away from the king along a line
// would need that line to be open already, which means the king is attacked before the move. The
// own pieces first on a ray from the king count as uncoverers when an own slider of the ray's kind
// stands further along the king's lines of that kind.
CheckSquares Board::checkSquares() const {
    const int us = sideToMove;
    const int king = kingSquare[us ^ 1];
    CheckSquares checks{};
    if (king == NO_SQUARE) {
        checks.testInFull = true;
        return checks;
    }
    const Bitboard occupied = occupancy();
    const Bitboard own = colorBitboard[us];
    const Bitboard* pieces = pieceBitboard;
    const Bitboard queens = pieces[pieceOf[us][QUEEN]];
    const Bitboard diagonal = pieces[pieceOf[us][BISHOP]] | queens;
    const Bitboard straight = pieces[pieceOf[us][ROOK]] | queens;
    const Bitboard diagonalReach = bishopAttacks(king, occupied);
    const Bitboard straightReach = rookAttacks(king, occupied);

    checks.byKind[PAWN] = pawnAttacks[us ^ 1][king];
    checks.byKind[KNIGHT] = knightAttacks[king];
    checks.byKind[BISHOP] = diagonalReach;
    checks.byKind[ROOK] = straightReach;
    checks.byKind[QUEEN] = diagonalReach | straightReach;
    checks.byKind[KING] = kingAttacks[king];
    if ((diagonal & diagonalLines(king) & ~diagonalReach) != 0)
        checks.uncoverers |= diagonalReach & own;
    if ((straight & straightLines(king) & ~straightReach) != 0)
        checks.uncoverers |= straightReach & own;
    for (int kind = PAWN; kind <= KING; ++kind) {
        if ((checks.byKind[kind] & pieces[pieceOf[us][kind]]) != 0) checks.testInFull = true;
    }
    return checks;
}

bool Board::givesCheck(const Move& move, const CheckSquares& checks) const {
    const int piece = squares[move.from];
    if (checks.testInFull || piece == EMPTY || move.promotion != EMPTY ||
        (checks.uncoverers & squareBit[move.from]) != 0 || isCastling(move) ||
        isEnPassantCapture(move))
        return givesCheck(move);
    return (checks.byKind[pieceKind[piece]] & squareBit[move.to]) != 0;
}
