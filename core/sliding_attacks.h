// Rook, bishop and queen attacks by magic multiplication with a separate shift per square.
#pragma once

#include "core/types.h"

extern const Bitboard rookMasks[64];
extern const Bitboard bishopMasks[64];
extern const Bitboard rookMagics[64];
extern const Bitboard bishopMagics[64];
extern const int rookShifts[64];
extern const int bishopShifts[64];

// Each square's own sub-table inside one flat array per piece kind.
extern Bitboard* const rookAttackTable[64];
extern Bitboard* const bishopAttackTable[64];

inline Bitboard rookAttacks(int square, Bitboard occupancy) {
    return rookAttackTable[square][((occupancy & rookMasks[square]) * rookMagics[square]) >>
                                   rookShifts[square]];
}

inline Bitboard bishopAttacks(int square, Bitboard occupancy) {
    return bishopAttackTable[square][((occupancy & bishopMasks[square]) * bishopMagics[square]) >>
                                     bishopShifts[square]];
}

inline Bitboard queenAttacks(int square, Bitboard occupancy) {
    return rookAttacks(square, occupancy) | bishopAttacks(square, occupancy);
}

Bitboard rookRayAttacks(int square, Bitboard occupancy);
Bitboard bishopRayAttacks(int square, Bitboard occupancy);

void initSlidingAttacks();
