// Rook, bishop and queen attacks by magic multiplication: a square's relevant occupancy times its
// magic, shifted right, indexes the square's own table of attack sets, filled once at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/bitboard_tables.h"
#include "core/bitops.h"
#include "core/types.h"

// Relevant occupancy: the empty-board attack set without the last square of each ray.
extern const std::array<Bitboard, 64> rookMasks;
extern const std::array<Bitboard, 64> bishopMasks;
extern const std::array<Bitboard, 64> rookMagics;
extern const std::array<Bitboard, 64> bishopMagics;
extern const std::array<int, 64> rookShifts;
extern const std::array<int, 64> bishopShifts;

struct SplitMagic {
    std::uint32_t low;
    std::uint32_t high;
};
extern const std::array<SplitMagic, 64> rookSplitMagics;
extern const std::array<SplitMagic, 64> bishopSplitMagics;
extern const std::array<int, 64> rookSplitShifts;
extern const std::array<int, 64> bishopSplitShifts;

// Each square's own sub-table inside one flat array per piece kind.
extern const std::array<Bitboard*, 64> rookAttackTable;
extern const std::array<Bitboard*, 64> bishopAttackTable;

inline std::size_t magicIndex(Bitboard relevantOccupancy, Bitboard magic, int shift) {
    return static_cast<std::size_t>((relevantOccupancy * magic) >> shift);
}

inline std::size_t splitMagicIndex(Bitboard relevantOccupancy, SplitMagic magic, int shift) {
    return (lowHalf(relevantOccupancy) * magic.low ^ highHalf(relevantOccupancy) * magic.high) >>
           shift;
}

// Where in the square's sub-table the attack set of a relevant occupancy stands.
inline std::size_t rookIndex(int square, Bitboard relevantOccupancy) {
    if (SPLIT_SQUARE_SETS)
        return splitMagicIndex(relevantOccupancy, rookSplitMagics[square], rookSplitShifts[square]);
    return magicIndex(relevantOccupancy, rookMagics[square], rookShifts[square]);
}

inline std::size_t bishopIndex(int square, Bitboard relevantOccupancy) {
    if (SPLIT_SQUARE_SETS)
        return splitMagicIndex(relevantOccupancy, bishopSplitMagics[square],
                               bishopSplitShifts[square]);
    return magicIndex(relevantOccupancy, bishopMagics[square], bishopShifts[square]);
}

inline Bitboard rookAttacks(int square, Bitboard occupancy) {
    return rookAttackTable[square][rookIndex(square, occupancy & rookMasks[square])];
}

inline Bitboard bishopAttacks(int square, Bitboard occupancy) {
    return bishopAttackTable[square][bishopIndex(square, occupancy & bishopMasks[square])];
}

inline Bitboard queenAttacks(int square, Bitboard occupancy) {
    return rookAttacks(square, occupancy) | bishopAttacks(square, occupancy);
}

// The diagonal and the straight sliders given that attack square through occupancy. A kind with
// none of its sliders on the square's lines of that kind needs no read from its large table, and
// such a read is often a cache miss.
inline Bitboard sliderAttackers(int square, Bitboard occupancy, Bitboard diagonal,
                                Bitboard straight) {
    diagonal &= diagonalLines(square);
    straight &= straightLines(square);
    Bitboard attackers = 0;
    if (diagonal != 0) attackers |= bishopAttacks(square, occupancy) & diagonal;
    if (straight != 0) attackers |= rookAttacks(square, occupancy) & straight;
    return attackers;
}

// Attack sets by walking the rays; the reference from which the lookup tables are filled.
Bitboard rookRayAttacks(int square, Bitboard occupancy);
Bitboard bishopRayAttacks(int square, Bitboard occupancy);

void initSlidingAttacks();
