#include <algorithm>
#include <cstdlib>

#include "board/board.h"
#include "core/zobrist.h"

namespace {

// A pawn double step is the only pawn move that changes the square number by 16.
constexpr int DOUBLE_STEP = 16;

// Half-moves without a capture or a pawn move after which the fifty-move rule draws.
constexpr int FIFTY_MOVE_PLIES = 100;

// The king and at most one knight or bishop: too little to mate with.
constexpr int LONE_MINOR_MATERIAL =
    pieceValue[WHITE_KING] + std::max(pieceValue[WHITE_KNIGHT], pieceValue[WHITE_BISHOP]);

void saveState(const Board& board, UndoRecord& undo) {
    undo.castlingWing = 0;
    undo.savedKey = board.key;
    undo.savedCastlingWhite = board.castlingRights[WHITE];
    undo.savedCastlingBlack = board.castlingRights[BLACK];
    undo.savedEnPassant = board.enPassantSquare;
    undo.savedHalfMoveClock = board.halfMoveClock;
    undo.savedPhase = board.phase;
}

// A castling move names a square on the king's side of its start for the king side, whether it is
// written as the king's destination or as its rook's square.
int wingOfCastling(const Move& move) {
    return move.to > move.from ? CASTLE_KING_SIDE : CASTLE_QUEEN_SIDE;
}

}  // namespace

// King and rook both leave their squares before either lands: in Chess960 the king may land on its
// rook's square or stay where it is, and the rook may stay or jump over the king's start.
void Board::castle(int color, int wing, UndoRecord& undo) {
    const int king = pieceOf[color][KING];
    const int rook = pieceOf[color][ROOK];
    const int kingFrom = kingSquare[color];
    const int rookFrom = castlingPathOf(color, wing).rook;
    const int kingTo = castledKingSquare(color, wing);
    const int rookTo = castledRookSquare(color, wing);
    takePiece(king, kingFrom);
    takePiece(rook, rookFrom);
    putPiece(king, kingTo);
    putPiece(rook, rookTo);
    key ^= zobristPiece[king][kingFrom] ^ zobristPiece[king][kingTo] ^
           zobristPiece[rook][rookFrom] ^ zobristPiece[rook][rookTo];
    key ^= zobristCastling[castlingIndex()];
    castlingRights[color] = 0;
    key ^= zobristCastling[castlingIndex()];
    castled[color] = true;
    undo.castlingWing = wing;
}

void Board::uncastle(int color, const UndoRecord& undo) {
    const int king = pieceOf[color][KING];
    const int rook = pieceOf[color][ROOK];
    const int wing = undo.castlingWing;
    takePiece(king, castledKingSquare(color, wing));
    takePiece(rook, castledRookSquare(color, wing));
    putPiece(king, undo.from);
    putPiece(rook, castlingPathOf(color, wing).rook);
    castled[color] = false;
}

// Rights are lost when the king moves, when a rook leaves its castling square and when a rook is
// taken there.
inline void Board::updateCastlingRights(int color, int movingPiece, int capturedPiece, int from,
                                        int to) {
    const auto dropRightOfRookSquare = [this](int side, int square) {
        for (int wing : CASTLING_WINGS)
            if (square == castlingPathOf(side, wing).rook) castlingRights[side] &= ~wing;
    };
    if (!castled[color] && castlingRights[color] != 0) {
        if (movingPiece == pieceOf[color][KING]) {
            castlingRights[color] = 0;
        } else if (movingPiece == pieceOf[color][ROOK]) {
            dropRightOfRookSquare(color, from);
        }
    }
    const int enemy = color ^ 1;
    if (!castled[enemy] && castlingRights[enemy] != 0 && capturedPiece == pieceOf[enemy][ROOK])
        dropRightOfRookSquare(enemy, to);
}

// Every move but castling: the capture, the piece carried across or promoted, and the rights it
// costs either side.
inline void Board::makePlainMove(const Move& move, int piece, UndoRecord& undo) {
    const int from = move.from;
    const int to = move.to;
    const int captured = squares[to];
    undo.capturedPiece = captured;
    undo.captureFlag = captured != EMPTY;
    if (captured != EMPTY) {
        takePiece(captured, to);
        key ^= zobristPiece[captured][to];
        undo.captureSquare = to;
        halfMoveClock = 0;
    }

    // Only a promotion changes what stands on the board; any other move carries its piece across,
    // leaving counts and material as they are.
    const int placed = move.promotion == EMPTY ? piece : move.promotion;
    undo.promotionFlag = move.promotion != EMPTY;
    if (undo.promotionFlag) {
        takePiece(piece, from);
        putPiece(placed, to);
    } else {
        carryPiece(piece, from, to);
    }
    key ^= zobristPiece[piece][from] ^ zobristPiece[placed][to];

    // Most positions of a search have no rights left, and then nothing here can change.
    if (castlingRights[WHITE] | castlingRights[BLACK]) {
        key ^= zobristCastling[castlingIndex()];
        updateCastlingRights(sideToMove, piece, captured, from, to);
        key ^= zobristCastling[castlingIndex()];
    }
}

void Board::makeMove(const Move& move, UndoRecord& undo) {
    const int us = sideToMove;
    const int them = us ^ 1;
    const int from = move.from;
    const int to = move.to;
    const int piece = squares[from];
    const int oldEnPassant = enPassantSquare;

    saveState(*this, undo);
    undo.movingPiece = piece;
    undo.from = from;
    undo.to = to;

    undo.capturedPiece = EMPTY;
    undo.captureFlag = undo.promotionFlag = false;
    undo.captureSquare = NO_SQUARE;
    ++halfMoveClock;
    // Only a king with rights can castle, so most moves of a search pass this with one test.
    if (castlingRights[us] != 0 && isCastling(move)) {
        castle(us, wingOfCastling(move), undo);
    } else {
        makePlainMove(move, piece, undo);
    }
    if (oldEnPassant != NO_SQUARE) key ^= zobristEnPassant[squareFile[oldEnPassant]];
    enPassantSquare = NO_SQUARE;
    if (piece == pieceOf[us][PAWN]) {
        halfMoveClock = 0;
        // A diagonal pawn step onto an empty square can only be the capture en passant.
        if (oldEnPassant != NO_SQUARE && !undo.captureFlag && squareFile[from] != squareFile[to]) {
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

Key Board::keyAfterGuess(const Move& move) const {
    const int piece = squares[move.from];
    const int captured = squares[move.to];
    Key guess = key ^ zobristSide[WHITE] ^ zobristSide[BLACK] ^ zobristPiece[piece][move.from] ^
                zobristPiece[piece][move.to];
    if (captured != EMPTY) guess ^= zobristPiece[captured][move.to];
    if (enPassantSquare != NO_SQUARE) guess ^= zobristEnPassant[squareFile[enPassantSquare]];
    return guess;
}

Key Board::keyAfterNullMove() const {
    Key after = key ^ zobristSide[WHITE] ^ zobristSide[BLACK];
    if (enPassantSquare != NO_SQUARE) after ^= zobristEnPassant[squareFile[enPassantSquare]];
    return after;
}

bool Board::makeLegalMove(const Move& move, UndoRecord& undo) {
    const int mover = sideToMove;
    makeMove(move, undo);
    if (!isAttacked(mover, kingSquare[mover])) return true;
    unmakeMove(undo);
    return false;
}

void Board::unmakeMove(const UndoRecord& undo) {
    if (undo.castlingWing != 0) {
        uncastle(sideToMove ^ 1, undo);
    } else if (undo.promotionFlag) {
        takePiece(squares[undo.to], undo.to);
        putPiece(undo.movingPiece, undo.from);
    } else {
        carryPiece(undo.movingPiece, undo.to, undo.from);
    }
    halfMoveClock = undo.savedHalfMoveClock;
    phase = undo.savedPhase;
    if (undo.captureFlag) putPiece(undo.capturedPiece, undo.captureSquare);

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
    key = keyAfterNullMove();
    enPassantSquare = NO_SQUARE;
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

// A checkmate ends the game even when its move completes the fifty moves, so the fifty-move rule
// draws only a side to move that is not mated; the mate is looked for only then, and only in check.
bool Board::isDraw() const {
    return isRepetition() || isInsufficientMaterial() ||
           (halfMoveClock >= FIFTY_MOVE_PLIES && !isCheckmate());
}

bool Board::isCheckmate() const {
    return inCheck(sideToMove) && countLegalMoves() == 0;
}
