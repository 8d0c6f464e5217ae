#include "board/board.h"
#include "core/bitboard_tables.h"
#include "core/bitops.h"
#include "core/sliding_attacks.h"

namespace {

constexpr int PROMOTION_KINDS[] = {QUEEN, ROOK, BISHOP, KNIGHT};

constexpr bool onBoard(int square) {
    return square >= A1 && square <= H8;
}

// A pawn that reaches the last rank must name what it becomes: a knight, bishop, rook or queen of
// its own colour. Every other move names nothing.
bool promotionFits(int piece, int to, int promotion) {
    const int color = pieceColor[piece];
    if (pieceKind[piece] != PAWN || relativeRank(color, to) != RANK_BEFORE_PROMOTION + 1) {
        return promotion == EMPTY;
    }
    if (promotion < 0 || promotion >= EMPTY) return false;
    const int kind = pieceKind[promotion];
    return pieceColor[promotion] == color && kind >= KNIGHT && kind <= QUEEN;
}

void appendMoves(MoveList& list, int from, Bitboard destinations, int type) {
    forEachSquare(destinations, [&](int to) { list.append(from, to, EMPTY, type); });
}

void appendPawnMoves(MoveList& list, int color, int from, Bitboard destinations, int promotionType,
                     int plainType) {
    if (relativeRank(color, from) != RANK_BEFORE_PROMOTION) {
        appendMoves(list, from, destinations, plainType);
        return;
    }
    forEachSquare(destinations, [&](int to) {
        for (int kind : PROMOTION_KINDS) list.append(from, to, pieceOf[color][kind], promotionType);
    });
}

template <typename Attacks>
void appendPieceMoves(MoveList& list, Bitboard pieces, Bitboard targets, Attacks attacks) {
    forEachSquare(pieces,
                  [&](int from) { appendMoves(list, from, attacks(from) & targets, MOVE_NORMAL); });
}

// The part of the king's attack ray along one line, when a checking slider stands on it. It also
// holds the squares behind the king up to the first piece; moves there fail the legality test.
Bitboard checkingLine(Bitboard kingRays, Bitboard line, Bitboard sliders) {
    const Bitboard part = kingRays & line;
    return (part & sliders) ? part : 0;
}

}  // namespace

// Only the side to move can take en passant; for the other colour the square means nothing.
Bitboard Board::enPassantTarget(int color) const {
    if (enPassantSquare == NO_SQUARE || color != sideToMove) return 0;
    return oneRankForward(color, squareBit[enPassantSquare]);
}

// A blocked square in front stops the double step as well as the single one.
Bitboard Board::pushTargets(int color, int square) const {
    const Bitboard empty = ~occupancy();
    const Bitboard front = oneRankForward(color, squareBit[square]);
    return (front & empty) ? pawnPushes[color][square] & empty : 0;
}

Bitboard Board::pawnPushTargets(int square) const {
    const int piece = squares[square];
    return pieceKind[piece] == PAWN ? pushTargets(pieceColor[piece], square) : 0;
}

void Board::generatePawnCaptures(MoveIterator& iterator, int color, Bitboard targets) const {
    const Bitboard reachable = targets | enPassantTarget(color);
    forEachSquare(pieceBitboard[pieceOf[color][PAWN]], [&](int from) {
        appendPawnMoves(*iterator.list, color, from, pawnAttacks[color][from] & reachable,
                        MOVE_CAPTURE_PROMOTION, MOVE_NORMAL);
    });
}

void Board::generatePawnPushes(MoveIterator& iterator, int color, Bitboard targets) const {
    forEachSquare(pieceBitboard[pieceOf[color][PAWN]], [&](int from) {
        appendPawnMoves(*iterator.list, color, from, pushTargets(color, from) & targets,
                        MOVE_PROMOTION, MOVE_QUIET);
    });
}

void Board::generateKnightMoves(MoveIterator& iterator, int color, Bitboard targets) const {
    appendPieceMoves(*iterator.list, pieceBitboard[pieceOf[color][KNIGHT]], targets,
                     [](int s) { return knightAttacks[s]; });
}

void Board::generateBishopMoves(MoveIterator& iterator, int color, Bitboard targets) const {
    const Bitboard occupied = occupancy();
    appendPieceMoves(*iterator.list, pieceBitboard[pieceOf[color][BISHOP]], targets,
                     [occupied](int s) { return bishopAttacks(s, occupied); });
}

void Board::generateRookMoves(MoveIterator& iterator, int color, Bitboard targets) const {
    const Bitboard occupied = occupancy();
    appendPieceMoves(*iterator.list, pieceBitboard[pieceOf[color][ROOK]], targets,
                     [occupied](int s) { return rookAttacks(s, occupied); });
}

void Board::generateQueenMoves(MoveIterator& iterator, int color, Bitboard targets) const {
    const Bitboard occupied = occupancy();
    appendPieceMoves(*iterator.list, pieceBitboard[pieceOf[color][QUEEN]], targets,
                     [occupied](int s) { return queenAttacks(s, occupied); });
}

void Board::generateKingMoves(MoveIterator& iterator, int color, Bitboard targets) const {
    const int king = kingSquare[color];
    if (king != NO_SQUARE)
        appendMoves(*iterator.list, king, kingAttacks[king] & targets, MOVE_NORMAL);
}

// Knight, bishop, rook, queen and king moves to the target squares, in the order every stage
// lists them.
void Board::generatePieceMoves(MoveIterator& iterator, int color, Bitboard targets) const {
    generateKnightMoves(iterator, color, targets);
    generateBishopMoves(iterator, color, targets);
    generateRookMoves(iterator, color, targets);
    generateQueenMoves(iterator, color, targets);
    generateKingMoves(iterator, color, targets);
}

// Push-promotions belong to the quiet stage, not to this one.
void Board::generateCaptures(MoveIterator& iterator, int color) const {
    const Bitboard enemy = colorBitboard[color ^ 1];
    generatePawnCaptures(iterator, color, enemy);
    generatePieceMoves(iterator, color, enemy);
}

// The quiet stage: pushes (promotions included) and every piece move to an empty square, then
// castling. Together with the captures it is every pseudo-legal move.
void Board::generateQuietMoves(MoveIterator& iterator, int color) const {
    const Bitboard empty = ~occupancy();
    generatePawnPushes(iterator, color, empty);
    generatePieceMoves(iterator, color, empty);
    generateCastling(iterator, color);
}

// Non-king moves are limited to the squares that can resolve a check: the checking pawn or
// knight, and the checking slider's line through the king. The line is kept whole rather than cut
// at the king, and double checks are not singled out; the legality test after making the move
// removes what this lets through. The king may go anywhere not held by its own pieces.
void Board::generateEvasions(MoveIterator& iterator, int color) const {
    const int king = kingSquare[color];
    if (king == NO_SQUARE) return;
    const int enemyColor = color ^ 1;
    const Bitboard occupied = occupancy();
    const Bitboard own = colorBitboard[color];
    const Bitboard enemy = colorBitboard[enemyColor];
    const Bitboard queens = pieceBitboard[pieceOf[enemyColor][QUEEN]];
    const Bitboard diagonalSliders = pieceBitboard[pieceOf[enemyColor][BISHOP]] | queens;
    const Bitboard straightSliders = pieceBitboard[pieceOf[enemyColor][ROOK]] | queens;

    Bitboard lines = 0;
    if (diagonalSliders) {
        const Bitboard rays = bishopAttacks(king, occupied);
        lines |= checkingLine(rays, diagonalLine[king], diagonalSliders) |
                 checkingLine(rays, antiDiagonalLine[king], diagonalSliders);
    }
    if (straightSliders) {
        const Bitboard rays = rookAttacks(king, occupied);
        lines |= checkingLine(rays, fileLine[king], straightSliders) |
                 checkingLine(rays, rankLine[king], straightSliders);
    }
    const Bitboard targets = (pieceBitboard[pieceOf[enemyColor][PAWN]] & pawnAttacks[color][king]) |
                             (pieceBitboard[pieceOf[enemyColor][KNIGHT]] & knightAttacks[king]) |
                             lines;

    generatePawnCaptures(iterator, color, targets & enemy);
    generatePawnPushes(iterator, color, targets & ~occupied);
    generateKnightMoves(iterator, color, targets & ~own);
    generateBishopMoves(iterator, color, targets & ~own);
    generateRookMoves(iterator, color, targets & ~own);
    generateQueenMoves(iterator, color, targets & ~own);
    generateKingMoves(iterator, color, ~own);
}

// A move from the hash table or a killer slot was found in another position: its squares and its
// promotion field are both checked against this one, so that making it can only make a move the
// generators would list.
bool Board::isPseudoLegal(const Move& move) const {
    const int from = move.from;
    const int to = move.to;
    if (!onBoard(from) || !onBoard(to)) return false;
    const int piece = squares[from];
    if (piece == EMPTY) return false;
    const int color = pieceColor[piece];
    if (color != sideToMove || !promotionFits(piece, to, move.promotion)) return false;

    // Before the test for an own piece on the destination: in Chess960 castling names one.
    const int kind = pieceKind[piece];
    if (kind == KING && castlingRights[color] != 0) {
        for (int wing : CASTLING_WINGS)
            if ((castlingRights[color] & wing) != 0 && to == castlingPathOf(color, wing).moveTo)
                return canCastle(color, wing);
    }
    if (color == pieceColor[squares[to]]) return false;

    const Bitboard destination = squareBit[to];
    const Bitboard occupied = occupancy();
    switch (kind) {
        case PAWN:
            if (pawnAttacks[color][from] & destination & (occupied | enPassantTarget(color)))
                return true;
            return (pushTargets(color, from) & destination) != 0;
        case KNIGHT:
            return (knightAttacks[from] & destination) != 0;
        case BISHOP:
            return (bishopAttacks(from, occupied) & destination) != 0;
        case ROOK:
            return (rookAttacks(from, occupied) & destination) != 0;
        case QUEEN:
            return (queenAttacks(from, occupied) & destination) != 0;
        default:
            return (kingAttacks[from] & destination) != 0;
    }
}
