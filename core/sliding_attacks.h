// Rook, bishop and queen attacks by magic multiplication with a separate shift per square: the
// relevant occupancy times the square's magic, shifted right, indexes that square's own sub-table
// of precomputed attack sets. The sub-tables are filled once by initSlidingAttacks() at start-up.
#pragma once

#include <array>
#include <cstddef>

#include "core/bitops.h"
#include "core/types.h"

// Relevant occupancy: the empty-board attack set without the last square of each ray.
extern const std::array<Bitboard, 64> rookMasks;
extern const std::array<Bitboard, 64> bishopMasks;
extern const std::array<Bitboard, 64> rookMagics;
extern const std::array<Bitboard, 64> bishopMagics;
extern const std::array<int, 64> rookShifts;
extern const std::array<int, 64> bishopShifts;

// Each square's own sub-table inside one flat array per piece kind.
extern const std::array<Bitboard*, 64> rookAttackTable;
extern const std::array<Bitboard*, 64> bishopAttackTable;

// The top bits of the product of relevant occupancy and magic. Every shift is above 32, so a 32-bit
// target reads them from the product's upper half with one 32-bit shift, instead of shifting a
// register pair by an amount it would have to test against 32.
inline std::size_t magicIndex(Bitboard relevantOccupancy, Bitboard magic, int shift) {
    const Bitboard product = relevantOccupancy * magic;
    if (SPLIT_SQUARE_SETS) return highHalf(product) >> (shift - 32);
    return static_cast<std::size_t>(product >> shift);
}

inline Bitboard rookAttacks(int square, Bitboard occupancy) {
    return rookAttackTable[square][magicIndex(occupancy & rookMasks[square], rookMagics[square],
                                              rookShifts[square])];
}

inline Bitboard bishopAttacks(int square, Bitboard occupancy) {
    return bishopAttackTable[square][magicIndex(occupancy & bishopMasks[square],
                                                bishopMagics[square], bishopShifts[square])];
}

inline Bitboard queenAttacks(int square, Bitboard occupancy) {
    return rookAttacks(square, occupancy) | bishopAttacks(square, occupancy);
}

// Attack sets by walking the rays; the reference from which the lookup tables are filled.
Bitboard rookRayAttacks(int square, Bitboard occupancy);
Bitboard bishopRayAttacks(int square, Bitboard occupancy);

void initSlidingAttacks();
