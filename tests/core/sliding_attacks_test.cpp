/*
 * Checks the table lookups for sliding pieces against a slow walk along the rays, for every
 * relevant occupancy of every square. Because that comparison only proves the two agree, fixed
 * positions with hand-written sets test both sides on their own. The remaining tests cover the
 * masks, the irrelevance of pieces outside them, and the empty-board line tables.
 */
#include "core/sliding_attacks.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/bitboard_tables.h"
#include "core/bitops.h"

namespace {

Bitboard squaresOf(std::initializer_list<int> squares) {
    Bitboard set = 0;
    for (int s : squares) set |= squareBit[s];
    return set;
}

constexpr Bitboard RANK_1 = 0xFF;
constexpr Bitboard FILE_A = 0x0101010101010101ULL;
// Ranks 1, 2, 7 and 8 are full, as at the start of a game.
constexpr Bitboard START_OCCUPANCY = 0xFFFF00000000FFFFULL;

// Every subset of the mask (carry-rippler enumeration) must find its own attack set, also on the
// squares whose sub-tables are smaller than their masks would need.
template <typename Lookup, typename RayWalk>
void expectLookupEqualsRayWalkOnEverySubset(const std::array<Bitboard, 64>& masks, Lookup lookup,
                                            RayWalk rayWalk) {
    for (int s = 0; s < 64; ++s) {
        Bitboard subset = 0;
        int failures = 0;
        // The empty subset is both the first value and the sign that the enumeration has come
        // round, so the test has to stand at the end of the loop.
        do {
            // At most three failures are reported per square; a rook on a1 alone has 4096 subsets,
            // and a broken table would flood the output.
            if (lookup(s, subset) != rayWalk(s, subset) && ++failures <= 3)
                ADD_FAILURE() << squareName[s] << " occupancy " << std::hex << subset;
            // Subtracting the mask carries through the bits outside it and yields the next subset.
            // With mask 1010 the values run 0000, 0010, 1000, 1010 and back to 0000.
            subset = (subset - masks[s]) & masks[s];
        } while (subset != 0);
    }
}

TEST(SlidingAttacksTest, RookLookupEqualsRayWalkForEverySubsetOfEveryMask) {
    expectLookupEqualsRayWalkOnEverySubset(rookMasks, rookAttacks, rookRayAttacks);
}

TEST(SlidingAttacksTest, BishopLookupEqualsRayWalkForEverySubsetOfEveryMask) {
    expectLookupEqualsRayWalkOnEverySubset(bishopMasks, bishopAttacks, bishopRayAttacks);
}

// A piece on the last square of a ray cannot shorten the attack, so that square is left out of the
// mask. A rook on a1 needs 6 + 6 = 12 bits, and on d4 5 + 5 = 10.
TEST(SlidingAttacksTest, MasksLeaveOutTheBoardEdgeOfEachRay) {
    const struct {
        const char* what;
        Bitboard mask;
        int bits;
    } cases[] = {{"rook a1", rookMasks[A1], 12},    {"rook d4", rookMasks[D4], 10},
                 {"rook a8", rookMasks[A8], 12},    {"rook b8", rookMasks[B8], 11},
                 {"bishop d4", bishopMasks[D4], 9}, {"bishop a1", bishopMasks[A1], 6}};
    for (const auto& c : cases) EXPECT_EQ(bitCount(c.mask), c.bits) << c.what;
    EXPECT_EQ(rookMasks[A1], ((RANK_1 & ~squaresOf({A1, H1})) | (FILE_A & ~squaresOf({A1, A8}))));
    EXPECT_EQ(bishopMasks[A1], squaresOf({B2, C3, D4, E5, F6, G7}));
}

TEST(SlidingAttacksTest, AttackSetsInFixedPositions) {
    // The first blocker on a ray belongs to the attack set, whatever its colour, and squares
    // behind it do not. A piece off the rays, such as a8 for the rook on d4, has no effect.
    const struct {
        const char* what;
        Bitboard actual;
        Bitboard expected;
    } cases[] = {
        {"rook a1 empty", rookAttacks(A1, 0), (RANK_1 | FILE_A) & ~squareBit[A1]},
        {"rook d4 blocked d6 f4", rookAttacks(D4, squaresOf({D6, F4, A8})),
         squaresOf({D5, D6, D3, D2, D1, E4, F4, C4, B4, A4})},
        {"bishop c1 start position", bishopAttacks(C1, START_OCCUPANCY), squaresOf({B2, D2})},
        {"rook ray h4 does not wrap", rookRayAttacks(H4, squaresOf({H6, E4})),
         squaresOf({H5, H6, H3, H2, H1, G4, F4, E4})},
        {"bishop ray a4 does not wrap", bishopRayAttacks(A4, 0),
         squaresOf({B5, C6, D7, E8, B3, C2, D1})},
        {"queen h8 boxed in", queenAttacks(H8, squaresOf({G8, G7, H7})), squaresOf({G8, G7, H7})},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_EQ(bitCount(bishopAttacks(D4, 0)), 13);
    // The 13 bishop squares and 14 rook squares on an empty board do not overlap.
    EXPECT_EQ(bitCount(queenAttacks(D4, 0)), 27);
}

TEST(SlidingAttacksTest, OccupancyOutsideTheMaskOrOnTheSquareChangesNothing) {
    for (int s = 0; s < 64; ++s) {
        // Starts from the part of the occupancy inside the mask; the comparison then fills
        // everything outside it, including the piece's own square.
        const Bitboard rookOccupancy = START_OCCUPANCY & rookMasks[s];
        const Bitboard bishopOccupancy = START_OCCUPANCY & bishopMasks[s];
        EXPECT_EQ(rookAttacks(s, rookOccupancy), rookAttacks(s, rookOccupancy | ~rookMasks[s]))
            << squareName[s];
        EXPECT_EQ(bishopAttacks(s, bishopOccupancy),
                  bishopAttacks(s, bishopOccupancy | ~bishopMasks[s]))
            << squareName[s];
        // The exclusive or removes the square's own bit on the occupied ranks and adds it on the
        // empty ones, so both directions are tried.
        EXPECT_EQ(queenAttacks(s, START_OCCUPANCY), queenAttacks(s, START_OCCUPANCY ^ squareBit[s]))
            << squareName[s];
    }
}

// The empty-board lines stand in for lookups without occupancy, so they must be the same sets.
TEST(SlidingAttacksTest, EmptyBoardLinesEqualTheLookupsWithoutOccupancy) {
    for (int s = 0; s < 64; ++s) {
        EXPECT_EQ(straightLines(s), rookAttacks(s, 0)) << squareName[s];
        EXPECT_EQ(diagonalLines(s), bishopAttacks(s, 0)) << squareName[s];
    }
}

}  // namespace
