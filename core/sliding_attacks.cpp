#include "core/sliding_attacks.h"

#include <cstddef>

namespace {

struct Direction {
    int rankStep;
    int fileStep;
};

using Directions = std::array<Direction, 4>;

constexpr Directions ROOK_DIRECTIONS{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
constexpr Directions BISHOP_DIRECTIONS{{{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}};

constexpr bool insideBoard(int rank, int file) {
    return rank >= 0 && rank < 8 && file >= 0 && file < 8;
}

// Walks each ray from the square. A ray ends after the first occupied square it reaches; with
// edgesExcluded it also leaves out the last square before the board edge, which is what makes the
// relevant-occupancy mask: a piece on the edge square cannot block anything behind it.
constexpr Bitboard walkRays(int square, Bitboard occupancy, const Directions& directions,
                            bool edgesExcluded) {
    Bitboard attacks = 0;
    for (const Direction& d : directions) {
        int rank = square / 8 + d.rankStep;
        int file = square % 8 + d.fileStep;
        while (insideBoard(rank, file)) {
            const bool lastBeforeEdge = !insideBoard(rank + d.rankStep, file + d.fileStep);
            if (edgesExcluded && lastBeforeEdge) break;
            const Bitboard bit = Bitboard{1} << (8 * rank + file);
            attacks |= bit;
            if (occupancy & bit) break;
            rank += d.rankStep;
            file += d.fileStep;
        }
    }
    return attacks;
}

constexpr std::array<Bitboard, 64> relevantMasks(const Directions& directions) {
    std::array<Bitboard, 64> masks{};
    for (int s = 0; s < 64; ++s) masks[s] = walkRays(s, 0, directions, true);
    return masks;
}

constexpr std::size_t subTableSize(int shift) {
    return std::size_t{1} << (64 - shift);
}

constexpr std::size_t totalEntries(const std::array<int, 64>& shifts) {
    std::size_t total = 0;
    for (int shift : shifts) total += subTableSize(shift);
    return total;
}

template <std::size_t N>
constexpr std::array<Bitboard*, 64> subTables(Bitboard (&store)[N],
                                              const std::array<int, 64>& shifts) {
    std::array<Bitboard*, 64> tables{};
    std::size_t offset = 0;
    for (int s = 0; s < 64; ++s) {
        tables[s] = store + offset;
        offset += subTableSize(shifts[s]);
    }
    return tables;
}

}  // namespace

constexpr std::array<Bitboard, 64> rookMasks = relevantMasks(ROOK_DIRECTIONS);
constexpr std::array<Bitboard, 64> bishopMasks = relevantMasks(BISHOP_DIRECTIONS);

// Several rook squares on rank 8 use fewer index bits than they have relevant squares. Their
// shifts are correct only together with these magics, which send every two occupancies that share
// a table entry to the same attack set.
constexpr std::array<Bitboard, 64> rookMagics = {
    0x0080001020400080, 0x0040001000200040, 0x0080081000200080, 0x0080040800100080,
    0x0080020400080080, 0x0080010200040080, 0x0080008001000200, 0x0080002040800100,
    0x0000800020400080, 0x0000400020005000, 0x0000801000200080, 0x0000800800100080,
    0x0000800400080080, 0x0000800200040080, 0x0000800100020080, 0x0000800040800100,
    0x0000208000400080, 0x0000404000201000, 0x0000808010002000, 0x0000808008001000,
    0x0000808004000800, 0x0000808002000400, 0x0000010100020004, 0x0000020000408104,
    0x0000208080004000, 0x0000200040005000, 0x0000100080200080, 0x0000080080100080,
    0x0000040080080080, 0x0000020080040080, 0x0000010080800200, 0x0000800080004100,
    0x0000204000800080, 0x0000200040401000, 0x0000100080802000, 0x0000080080801000,
    0x0000040080800800, 0x0000020080800400, 0x0000020001010004, 0x0000800040800100,
    0x0000204000808000, 0x0000200040008080, 0x0000100020008080, 0x0000080010008080,
    0x0000040008008080, 0x0000020004008080, 0x0000010002008080, 0x0000004081020004,
    0x0000204000800080, 0x0000200040008080, 0x0000100020008080, 0x0000080010008080,
    0x0000040008008080, 0x0000020004008080, 0x0000800100020080, 0x0000800041000080,
    0x00FFFCDDFCED714A, 0x007FFCDDFCED714A, 0x003FFFCDFFD88096, 0x0000040810002101,
    0x0001000204080011, 0x0001000204000801, 0x0001000082000401, 0x0001FFFAABFAD1A2,
};

constexpr std::array<Bitboard, 64> bishopMagics = {
    0x0002020202020200, 0x0002020202020000, 0x0004010202000000, 0x0004040080000000,
    0x0001104000000000, 0x0000821040000000, 0x0000410410400000, 0x0000104104104000,
    0x0000040404040400, 0x0000020202020200, 0x0000040102020000, 0x0000040400800000,
    0x0000011040000000, 0x0000008210400000, 0x0000004104104000, 0x0000002082082000,
    0x0004000808080800, 0x0002000404040400, 0x0001000202020200, 0x0000800802004000,
    0x0000800400A00000, 0x0000200100884000, 0x0000400082082000, 0x0000200041041000,
    0x0002080010101000, 0x0001040008080800, 0x0000208004010400, 0x0000404004010200,
    0x0000840000802000, 0x0000404002011000, 0x0000808001041000, 0x0000404000820800,
    0x0001041000202000, 0x0000820800101000, 0x0000104400080800, 0x0000020080080080,
    0x0000404040040100, 0x0000808100020100, 0x0001010100020800, 0x0000808080010400,
    0x0000820820004000, 0x0000410410002000, 0x0000082088001000, 0x0000002011000800,
    0x0000080100400400, 0x0001010101000200, 0x0002020202000400, 0x0001010101000200,
    0x0000410410400000, 0x0000208208200000, 0x0000002084100000, 0x0000000020880000,
    0x0000001002020000, 0x0000040408020000, 0x0004040404040000, 0x0002020202020000,
    0x0000104104104000, 0x0000002082082000, 0x0000000020841000, 0x0000000000208800,
    0x0000000010020200, 0x0000000404080200, 0x0000040404040400, 0x0002020202020200,
};

// clang-format off
constexpr std::array<int, 64> rookShifts = {
    52, 53, 53, 53, 53, 53, 53, 52,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 53, 53, 53, 53, 53,
};

constexpr std::array<int, 64> bishopShifts = {
    58, 59, 59, 59, 59, 59, 59, 58,
    59, 59, 59, 59, 59, 59, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 59, 59, 59, 59, 59, 59,
    58, 59, 59, 59, 59, 59, 59, 58,
};
// clang-format on

namespace {

constexpr bool everyShiftAbove32(const std::array<int, 64>& shifts) {
    for (int shift : shifts)
        if (shift <= 32) return false;
    return true;
}
static_assert(everyShiftAbove32(rookShifts) && everyShiftAbove32(bishopShifts),
              "magicIndex reads the index from the upper half of the product");

constexpr std::size_t ROOK_TABLE_ENTRIES = 96256;
constexpr std::size_t BISHOP_TABLE_ENTRIES = 5248;
static_assert(totalEntries(rookShifts) == ROOK_TABLE_ENTRIES);
static_assert(totalEntries(bishopShifts) == BISHOP_TABLE_ENTRIES);

Bitboard rookAttackStore[ROOK_TABLE_ENTRIES];
Bitboard bishopAttackStore[BISHOP_TABLE_ENTRIES];

constexpr Bitboard DE_BRUIJN = 0x07EDD5E59A4E28C2ULL;

constexpr std::array<int, 64> deBruijnIndex() {
    std::array<int, 64> index{};
    for (int i = 0; i < 64; ++i) index[((Bitboard{1} << i) * DE_BRUIJN) >> 58] = i;
    return index;
}

constexpr std::array<int, 64> DE_BRUIJN_INDEX = deBruijnIndex();

// The squares of a set in ascending order; returns how many there are.
int listSquares(Bitboard set, int (&squares)[12]) {
    int count = 0;
    while (set) {
        const Bitboard lowest = set & (0 - set);
        squares[count++] = DE_BRUIJN_INDEX[(lowest * DE_BRUIJN) >> 58];
        set ^= lowest;
    }
    return count;
}

// Stores the ray-walk attack set of every subset of the square's mask at its magic index.
template <typename RayWalk>
void fillSubTable(int square, Bitboard mask, Bitboard magic, int shift, Bitboard* table,
                  RayWalk rayAttacks) {
    int bits[12];
    const int n = listSquares(mask, bits);
    for (unsigned k = 0; k < (1u << n); ++k) {
        Bitboard occupancy = 0;
        for (int j = 0; j < n; ++j)
            if (k & (1u << j)) occupancy |= Bitboard{1} << bits[j];
        table[magicIndex(occupancy, magic, shift)] = rayAttacks(square, occupancy);
    }
}

}  // namespace

constexpr std::array<Bitboard*, 64> rookAttackTable = subTables(rookAttackStore, rookShifts);
constexpr std::array<Bitboard*, 64> bishopAttackTable = subTables(bishopAttackStore, bishopShifts);

Bitboard rookRayAttacks(int square, Bitboard occupancy) {
    return walkRays(square, occupancy, ROOK_DIRECTIONS, false);
}

Bitboard bishopRayAttacks(int square, Bitboard occupancy) {
    return walkRays(square, occupancy, BISHOP_DIRECTIONS, false);
}

void initSlidingAttacks() {
    for (int s = 0; s < 64; ++s)
        fillSubTable(s, bishopMasks[s], bishopMagics[s], bishopShifts[s], bishopAttackTable[s],
                     bishopRayAttacks);
    for (int s = 0; s < 64; ++s)
        fillSubTable(s, rookMasks[s], rookMagics[s], rookShifts[s], rookAttackTable[s],
                     rookRayAttacks);
}
