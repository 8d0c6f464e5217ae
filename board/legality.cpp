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

constexpr int PROMOTION_CHOICES = 4;  // knight, bishop, rook, queen

}  // namespace

// The enemy pieces of color that attack square, sliders seen through occupied.
Bitboard Board::attackersOf(int color, int square, Bitboard occupied) const {
    const int enemy = color ^ 1;
    const Bitboard queens = pieceBitboard[pieceOf[enemy][QUEEN]];
    return sliderAttackers(square, occupied, pieceBitboard[pieceOf[enemy][BISHOP]] | queens,
                           pieceBitboard[pieceOf[enemy][ROOK]] | queens) |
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

// The count asks the same of every move as isLegal does, but of whole destination sets at once:
// a piece other than the king may go to the squares its attacks reach, less its own pieces, cut
// to the checking line when in check and to its pin line when pinned; every destination of a
// pawn on the rank before promotion stands for four moves. King steps, castling and en passant
// are tested one by one, as isLegal tests them.
int Board::countLegalMoves() const {
    const int us = sideToMove;
    const int king = kingSquare[us];
    const KingSafety safety = kingSafety();
    if (king == NO_SQUARE) return countGeneratedMoves();
    const Bitboard occupied = occupancy();
    const Bitboard own = colorBitboard[us];
    int legal = countKingMoves(occupied) + countEnPassantCaptures(safety);
    if (moreThanOne(safety.checkers)) return legal;
    Bitboard targets = ~own;
    if (safety.checkers != 0) {
        targets = safety.checkers | betweenSquares[king][lowestSquare(safety.checkers)];
    } else {
        for (int wing : CASTLING_WINGS) legal += canCastle(us, wing) ? 1 : 0;
    }
    const Bitboard diagonal =
        pieceBitboard[pieceOf[us][BISHOP]] | pieceBitboard[pieceOf[us][QUEEN]];
    const Bitboard straight = pieceBitboard[pieceOf[us][ROOK]] | pieceBitboard[pieceOf[us][QUEEN]];
    const auto pinLine = [&](int from) {
        return (safety.pinned & squareBit[from]) != 0 ? lineThrough[king][from] : ~Bitboard{0};
    };
    forEachSquare(pieceBitboard[pieceOf[us][KNIGHT]] & ~safety.pinned,
                  [&](int from) { legal += bitCount(knightAttacks[from] & targets); });
    forEachSquare(diagonal, [&](int from) {
        legal += bitCount(bishopAttacks(from, occupied) & targets & pinLine(from));
    });
    forEachSquare(straight, [&](int from) {
        legal += bitCount(rookAttacks(from, occupied) & targets & pinLine(from));
    });
    return legal + countPawnMoves(targets, safety.pinned);
}

// Every pseudo-legal move, for a side without a king, where isLegal passes them all.
int Board::countGeneratedMoves() const {
    MoveIterator iterator;
    generateAllMoves(iterator, sideToMove);
    return static_cast<int>(iterator.list->count);
}

// The king's steps to squares no enemy piece attacks once the king has left its own square.
int Board::countKingMoves(Bitboard occupied) const {
    const int us = sideToMove;
    const int king = kingSquare[us];
    const Bitboard withoutKing = occupied ^ squareBit[king];
    int legal = 0;
    forEachSquare(kingAttacks[king] & ~colorBitboard[us],
                  [&](int to) { legal += attackersOf(us, to, withoutKing) == 0 ? 1 : 0; });
    return legal;
}

int Board::countEnPassantCaptures(const KingSafety& safety) const {
    const Bitboard target = enPassantTarget(sideToMove);
    if (target == 0) return 0;
    const int to = lowestSquare(target);
    int legal = 0;
    forEachSquare(pawnAttacks[sideToMove ^ 1][to] & pieceBitboard[pieceOf[sideToMove][PAWN]],
                  [&](int from) {
                      legal += isLegal(Move{from, to, EMPTY, 0, MOVE_NORMAL}, safety) ? 1 : 0;
                  });
    return legal;
}

// Pushes and captures other than en passant to the target squares. The pawns that are not pinned
// are counted as one set, shifted a rank forward (and a file aside for the captures), so each
// destination set holds at most one move per square; a pinned pawn keeps to its pin line.
int Board::countPawnMoves(Bitboard targets, Bitboard pinned) const {
    const int us = sideToMove;
    const int king = kingSquare[us];
    const Bitboard pawns = pieceBitboard[pieceOf[us][PAWN]];
    const Bitboard empty = ~occupancy();
    const Bitboard enemy = colorBitboard[us ^ 1];
    const Bitboard free = pawns & ~pinned;
    const Bitboard singleSteps = oneRankForward(us, free) & empty;
    const Bitboard doubleSteps =
        oneRankForward(us, singleSteps & relativeRankMask(us, PAWN_START_RANK + 1)) & empty;
    const Bitboard capturesTowardsA = oneRankForward(us, free & ~FILE_A_SQUARES) >> 1 & enemy;
    const Bitboard capturesTowardsH = oneRankForward(us, free & ~FILE_H_SQUARES) << 1 & enemy;
    const Bitboard lastRank = relativeRankMask(us, RANK_BEFORE_PROMOTION + 1);
    const auto movesTo = [&](Bitboard destinations) {
        return bitCount(destinations & ~lastRank) +
               PROMOTION_CHOICES * bitCount(destinations & lastRank);
    };
    int legal = movesTo(singleSteps & targets) + movesTo(doubleSteps & targets) +
                movesTo(capturesTowardsA & targets) + movesTo(capturesTowardsH & targets);
    forEachSquare(pawns & pinned, [&](int from) {
        const Bitboard reach = pushTargets(us, from) | (pawnAttacks[us][from] & enemy);
        legal += movesTo(reach & targets & lineThrough[king][from]);
    });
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
           sliderAttackers(king, occupied, own[BISHOP] | own[QUEEN], own[ROOK] | own[QUEEN]) != 0 ||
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
