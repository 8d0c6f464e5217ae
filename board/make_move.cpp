#include <algorithm>
#include <cstdlib>

#include "board/board.h"
#include "core/zobrist.h"

namespace {

constexpr int homeSquareOfKing(int color) {
    return color == WHITE ? E1 : E8;
}
constexpr int kingSideRookHome(int color) {
    return homeSquareOfKing(color) + 3;
}
constexpr int queenSideRookHome(int color) {
    return homeSquareOfKing(color) - 4;
}

// A pawn double step is the only pawn move that changes the square number by 16.
constexpr int DOUBLE_STEP = 16;

// King plus one bishop: the most a side may have besides its king for a material draw.
constexpr int LONE_MINOR_MATERIAL = KING_VALUE + 420;

void saveState(const Board& board, UndoRecord& undo) {
    undo.castledKingSideWhite = undo.castledQueenSideWhite = false;
    undo.castledKingSideBlack = undo.castledQueenSideBlack = false;
    undo.savedKey = board.key;
    undo.savedCastlingWhite = board.castlingRights[WHITE];
    undo.savedCastlingBlack = board.castlingRights[BLACK];
    undo.savedEnPassant = board.enPassantSquare;
    undo.savedHalfMoveClock = board.halfMoveClock;
    undo.savedPhase = board.phase;
}

bool& castlingFlag(UndoRecord& undo, int color, int wing) {
    if (color == WHITE)
        return wing == CASTLE_KING_SIDE ? undo.castledKingSideWhite : undo.castledQueenSideWhite;
    return wing == CASTLE_KING_SIDE ? undo.castledKingSideBlack : undo.castledQueenSideBlack;
}

}  // namespace

void Board::moveCastlingRook(int color, int from, int to, UndoRecord& undo) {
    const int rook = pieceOf[color][ROOK];
    shiftPiece(rook, from, to);
    key ^= zobristPiece[rook][from] ^ zobristPiece[rook][to];
    castlingFlag(undo, color, to > from ? CASTLE_QUEEN_SIDE : CASTLE_KING_SIDE) = true;
    castled[color] = true;
}

// Rights are lost when the king moves, when a rook leaves its corner and when a rook is taken on
// its corner; a castling move also carries its rook across.
inline void Board::updateCastlingRights(int color, int movingPiece, int capturedPiece, int from,
                                        int to, UndoRecord& undo) {
    if (!castled[color] && castlingRights[color] != 0) {
        const int home = homeSquareOfKing(color);
        if (movingPiece == pieceOf[color][KING]) {
            if (from == home && to == home + 2)
                moveCastlingRook(color, kingSideRookHome(color), home + 1, undo);
            else if (from == home && to == home - 2)
                moveCastlingRook(color, queenSideRookHome(color), home - 1, undo);
            castlingRights[color] = 0;
        } else if (movingPiece == pieceOf[color][ROOK]) {
            if (from == queenSideRookHome(color)) castlingRights[color] &= ~CASTLE_QUEEN_SIDE;
            if (from == kingSideRookHome(color)) castlingRights[color] &= ~CASTLE_KING_SIDE;
        }
    }
    const int enemy = color ^ 1;
    if (!castled[enemy] && castlingRights[enemy] != 0 && capturedPiece == pieceOf[enemy][ROOK]) {
        if (to == queenSideRookHome(enemy)) castlingRights[enemy] &= ~CASTLE_QUEEN_SIDE;
        if (to == kingSideRookHome(enemy)) castlingRights[enemy] &= ~CASTLE_KING_SIDE;
    }
}

void Board::makeMove(const Move& move, UndoRecord& undo) {
    const int us = sideToMove;
    const int them = us ^ 1;
    const int from = move.from;
    const int to = move.to;
    const int piece = squares[from];
    const int captured = squares[to];
    const int oldEnPassant = enPassantSquare;

    saveState(*this, undo);
    undo.movingPiece = piece;
    undo.from = from;
    undo.to = to;

    takePiece(piece, from);
    key ^= zobristPiece[piece][from];

    undo.capturedPiece = captured;
    undo.captureFlag = captured != EMPTY;
    undo.captureSquare = NO_SQUARE;
    ++halfMoveClock;
    if (captured != EMPTY) {
        takePiece(captured, to);
        key ^= zobristPiece[captured][to];
        undo.captureSquare = to;
        halfMoveClock = 0;
    }

    const int placed = move.promotion == EMPTY ? piece : move.promotion;
    undo.promotionFlag = move.promotion != EMPTY;
    putPiece(placed, to);
    key ^= zobristPiece[placed][to];

    // Most positions of a search have no rights left, and then nothing here can change.
    if (castlingRights[WHITE] | castlingRights[BLACK]) {
        key ^= zobristCastling[castlingIndex()];
        updateCastlingRights(us, piece, captured, from, to, undo);
        key ^= zobristCastling[castlingIndex()];
    }

    if (oldEnPassant != NO_SQUARE) key ^= zobristEnPassant[squareFile[oldEnPassant]];
    enPassantSquare = NO_SQUARE;
    if (piece == pieceOf[us][PAWN]) {
        halfMoveClock = 0;
        // A diagonal pawn step onto an empty square can only be the capture en passant.
        if (oldEnPassant != NO_SQUARE && captured == EMPTY && squareFile[from] != squareFile[to]) {
            const int pawn = pieceOf[them][PAWN];
            takePiece(pawn, oldEnPassant);
            key ^= zobristPiece[pawn][oldEnPassant];
            undo.captureFlag = true;
            undo.capturedPiece = pawn;
            undo.captureSquare = oldEnPassant;
        }
        if (std::abs(to - from) == DOUBLE_STEP) {
            enPassantSquare = to;
            key ^= zobristEnPassant[squareFile[to]];
        }
    }

    sideToMove = them;
    key ^= zobristSide[us] ^ zobristSide[them];
    ++moveCounter;
    keyHistory[historySlot(moveCounter)] = key;
    phase = 32 - colorPieceCount[WHITE] - colorPieceCount[BLACK];
}

bool Board::makeLegalMove(const Move& move, UndoRecord& undo) {
    const int mover = sideToMove;
    makeMove(move, undo);
    if (!isAttacked(mover, kingSquare[mover])) return true;
    unmakeMove(undo);
    return false;
}

void Board::unmakeMove(const UndoRecord& undo) {
    takePiece(squares[undo.to], undo.to);
    putPiece(undo.movingPiece, undo.from);
    halfMoveClock = undo.savedHalfMoveClock;
    phase = undo.savedPhase;
    if (undo.captureFlag) putPiece(undo.capturedPiece, undo.captureSquare);

    if (undo.castledKingSideWhite) {
        shiftPiece(WHITE_ROOK, F1, H1);
        castled[WHITE] = false;
    } else if (undo.castledQueenSideWhite) {
        shiftPiece(WHITE_ROOK, D1, A1);
        castled[WHITE] = false;
    } else if (undo.castledKingSideBlack) {
        shiftPiece(BLACK_ROOK, F8, H8);
        castled[BLACK] = false;
    } else if (undo.castledQueenSideBlack) {
        shiftPiece(BLACK_ROOK, D8, A8);
        castled[BLACK] = false;
    }

    sideToMove ^= 1;
    --moveCounter;
    castlingRights[WHITE] = undo.savedCastlingWhite;
    castlingRights[BLACK] = undo.savedCastlingBlack;
    enPassantSquare = undo.savedEnPassant;
    key = undo.savedKey;
}

// Passing the turn: only the side, the en-passant square and the clocks change. The move fields
// of the record are filled with "nothing" so that no reader finds stale values there.
void Board::makeNullMove(UndoRecord& undo) {
    saveState(*this, undo);
    undo.captureFlag = undo.promotionFlag = false;
    undo.capturedPiece = undo.movingPiece = EMPTY;
    undo.captureSquare = undo.from = undo.to = NO_SQUARE;

    ++halfMoveClock;
    if (enPassantSquare != NO_SQUARE) {
        key ^= zobristEnPassant[squareFile[enPassantSquare]];
        enPassantSquare = NO_SQUARE;
    }
    key ^= zobristSide[sideToMove] ^ zobristSide[sideToMove ^ 1];
    sideToMove ^= 1;
    ++moveCounter;
    keyHistory[historySlot(moveCounter)] = key;
}

void Board::unmakeNullMove(const UndoRecord& undo) {
    castlingRights[WHITE] = undo.savedCastlingWhite;
    castlingRights[BLACK] = undo.savedCastlingBlack;
    enPassantSquare = undo.savedEnPassant;
    halfMoveClock = undo.savedHalfMoveClock;
    phase = undo.savedPhase;
    key = undo.savedKey;
    --moveCounter;
    sideToMove ^= 1;
}

// One earlier occurrence with the same side to move since the last capture or pawn move is
// enough. The look-back is bounded by the history kept; beyond 100 plies the fifty-move rule has
// already declared the draw.
bool Board::isRepetition() const {
    const int lookBack = std::min(halfMoveClock, KEY_HISTORY_SIZE - 1);
    for (int plies = 4; plies <= lookBack; plies += 2)
        if (historyAt(moveCounter - plies) == key) return true;
    return false;
}

bool Board::isInsufficientMaterial() const {
    return pieceCount[WHITE_PAWN] == 0 && pieceCount[BLACK_PAWN] == 0 &&
           kingSquare[WHITE] != NO_SQUARE && kingSquare[BLACK] != NO_SQUARE &&
           material[WHITE] <= LONE_MINOR_MATERIAL && material[BLACK] <= LONE_MINOR_MATERIAL;
}

bool Board::isDraw() const {
    return isRepetition() || isInsufficientMaterial() || halfMoveClock > 99;
}
