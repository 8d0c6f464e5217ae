// Precomputed square sets of the non-sliding pieces, line and file masks, and the closeness
// table. All are read-only once start-up has finished and are shared by every thread.
#pragma once

#include "core/types.h"

extern const Bitboard knightAttacks[64];
extern const Bitboard kingAttacks[64];
extern const Bitboard pawnAttacks[2][64];
extern const Bitboard pawnPushes[2][64];

extern const Bitboard rankLine[64];
extern const Bitboard fileLine[64];
extern const Bitboard diagonalLine[64];
extern const Bitboard antiDiagonalLine[64];
extern const Bitboard neighbourFiles[64];
extern const Bitboard passedPawnMask[2][64];
extern const Bitboard castlePathMask[2][4];

// Half the Manhattan distance, rounded down, subtracted from 7. Filled by initCloseness().
extern int closeness[64][64];

void initCloseness();
