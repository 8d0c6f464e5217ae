/*
 * Resets a position, hashes it from scratch and judges whether it can be searched; loadFen clears
 * the board, places the pieces, then stores computeKey's result as the starting key.
 */
#include "board/board.h"

#include "core/bitops.h"
#include "core/zobrist.h"

Board::Board() {
    setStartPosition();
}

// A plain value: every field, the whole key history included, is copied, so a copy shares nothing
// with its source.
Board::Board(const Board& other) = default;
Board& Board::operator=(const Board& other) = default;

// putPiece adds to counts, material and bitboards, so these must be zero before loadFen places
// anything.
void Board::clear() {
    key = 0;
    for (int p = 0; p < PIECE_CODES; ++p) {
        pieceBitboard[p] = 0;
        pieceCount[p] = 0;
    }
    for (int c = WHITE; c <= NO_COLOR; ++c) {
        castlingRights[c] = 0;
        colorBitboard[c] = 0;
        colorPieceCount[c] = 0;
        material[c] = 0;
        kingSquare[c] = NO_SQUARE;
    }
    castled[WHITE] = castled[BLACK] = false;
    for (auto& wings : castlingPaths)
        for (CastlingPath& path : wings) path = CastlingPath{NO_SQUARE, NO_SQUARE, 0, 0};
    enPassantSquare = NO_SQUARE;
    sideToMove = WHITE;
    for (int& piece : squares) piece = EMPTY;
    for (Key& k : keyHistory) k = 0;
    moveCounter = 0;
    fenMoveCounter = 0;
    fenSideToMove = WHITE;
    halfMoveClock = 0;
    phase = 0;
    for (std::int16_t& balance : squareClassBalance) balance = 0;
}

Key Board::computeKey() const {
    Key k = 0;
    for (int piece = 0; piece < EMPTY; ++piece) {
        Bitboard set = pieceBitboard[piece];
        while (set) k ^= zobristPiece[piece][popLowest(set)];
    }
    // The index is White's rights times four plus Black's: 3 and 1 give 13.
    k ^= zobristCastling[castlingIndex()];
    if (enPassantSquare != NO_SQUARE) k ^= zobristEnPassant[squareFile[enPassantSquare]];
    return k ^ zobristSide[sideToMove];
}

bool Board::isPlayable() const {
    const int justMoved = sideToMove ^ 1;
    // The king counts are tested first, so isAttacked gets a real king square. loadFen sets phase
    // to 32 less the pieces, so 33 pieces give -1.
    return pieceCount[WHITE_KING] == 1 && pieceCount[BLACK_KING] == 1 && phase >= 0 &&
           !isAttacked(justMoved, kingSquare[justMoved]);
}
