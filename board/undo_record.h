// What unmaking a move needs; filled by makeMove or makeNullMove, on the caller's stack.
#pragma once

#include "core/types.h"

struct UndoRecord {
    bool captureFlag;
    bool promotionFlag;
    Key savedKey;
    std::int32_t castlingWing;  // the wing the move castled on; 0 for every other move
    std::int32_t capturedPiece;
    std::int32_t captureSquare;
    std::int32_t savedCastlingWhite;
    std::int32_t savedCastlingBlack;
    std::int32_t savedEnPassant;
    std::int32_t movingPiece;
    std::int32_t from;
    std::int32_t to;
    std::int32_t savedHalfMoveClock;
    std::int32_t savedPhase;
};
