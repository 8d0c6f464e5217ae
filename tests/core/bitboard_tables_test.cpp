/*
 * Checks the precomputed move and mask tables, the bit helpers built around them and the move
 * list's limits. Single entries are compared with hand-written square sets, mostly at board edges
 * where a shift could wrap. Symmetry and totals then cover the whole tables, so an error on a
 * square without its own case still shows.
 */
#include "core/bitboard_tables.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/bitops.h"

namespace {

Bitboard squaresOf(std::initializer_list<int> squares) {
    Bitboard set = 0;
    for (int s : squares) set |= squareBit[s];
    return set;
}

// Shifting left by n gives the file n steps to the right, and shifting by 8 drops the lowest
// square.
constexpr Bitboard FILE_A = 0x0101010101010101ULL;

struct SetCase {
    const char* what;
    Bitboard actual;
    Bitboard expected;
};

TEST(BitboardTablesTest, EdgeCases) {
    // Some expected sets are computed. For the black pawn on e5, 0x38 has bits 3, 4 and 5 set, so
    // the product covers files d, e and f, and the 32-bit mask keeps ranks 1 to 4. For a2 the mask
    // removes ranks 1 and 2 from files a and b.
    const SetCase cases[] = {
        {"white pawn pushes e2", pawnPushes[WHITE][E2], squaresOf({E3, E4})},
        {"white pawn pushes e3", pawnPushes[WHITE][E3], squaresOf({E4})},
        {"white pawn pushes e8", pawnPushes[WHITE][E8], 0},
        {"black pawn pushes e7", pawnPushes[BLACK][E7], squaresOf({E6, E5})},
        {"black pawn pushes e2", pawnPushes[BLACK][E2], squaresOf({E1})},
        {"white pawn attacks a4", pawnAttacks[WHITE][A4], squaresOf({B5})},
        {"white pawn attacks h8", pawnAttacks[WHITE][H8], 0},
        {"black pawn attacks a1", pawnAttacks[BLACK][A1], 0},
        {"black pawn attacks h5", pawnAttacks[BLACK][H5], squaresOf({G4})},
        {"knight a1", knightAttacks[A1], squaresOf({B3, C2})},
        {"knight h8", knightAttacks[H8], squaresOf({G6, F7})},
        {"king h8", kingAttacks[H8], squaresOf({G7, H7, G8})},
        {"king a4", kingAttacks[A4], squaresOf({A3, B3, B4, A5, B5})},
        {"rank line a1", rankLine[A1], 0xFE},
        {"file line a1", fileLine[A1], FILE_A << 8},
        {"anti-diagonal a1", antiDiagonalLine[A1], 0},
        {"anti-diagonal b1", antiDiagonalLine[B1], squaresOf({A2})},
        {"diagonal h1", diagonalLine[H1], 0},
        {"diagonal c1", diagonalLine[C1], squaresOf({D2, E3, F4, G5, H6})},
        {"neighbour files a5", neighbourFiles[A5], FILE_A << 1},
        {"neighbour files h2", neighbourFiles[H2], FILE_A << 6},
        {"neighbour files d1", neighbourFiles[D1], (FILE_A << 2) | (FILE_A << 4)},
        {"passed white a2", passedPawnMask[WHITE][A2], (FILE_A | FILE_A << 1) & ~0xFFFFULL},
        {"passed white h7", passedPawnMask[WHITE][H7], squaresOf({G8, H8})},
        {"passed black e5", passedPawnMask[BLACK][E5], (FILE_A * 0x38) & 0xFFFFFFFFULL},
        {"passed white e8", passedPawnMask[WHITE][E8], 0},
    };
    for (const SetCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// A move from s to t of a knight, king or along a line is also one from t to s; a wrap-around
// across the a/h files breaks that.
TEST(BitboardTablesTest, SymmetricRelationsHoldBothWays) {
    // The tables are held by reference, so the loops read the real ones and copy nothing.
    const struct {
        const char* what;
        const std::array<Bitboard, 64>& sets;
    } relations[] = {{"knight", knightAttacks},  {"king", kingAttacks},
                     {"rank", rankLine},         {"file", fileLine},
                     {"diagonal", diagonalLine}, {"anti-diagonal", antiDiagonalLine}};
    for (const auto& relation : relations)
        for (int s = 0; s < 64; ++s)
            for (int t = 0; t < 64; ++t)
                EXPECT_EQ((relation.sets[s] >> t) & 1, (relation.sets[t] >> s) & 1)
                    << relation.what << " " << squareName[s] << " " << squareName[t];
    // Pawn attacks are not symmetric within a colour, but they mirror between colours: a white
    // pawn on e4 attacks d5 exactly as a black pawn on d5 attacks e4.
    for (int s = 0; s < 64; ++s)
        for (int t = 0; t < 64; ++t)
            EXPECT_EQ((pawnAttacks[WHITE][s] >> t) & 1, (pawnAttacks[BLACK][t] >> s) & 1);
}

TEST(BitboardTablesTest, MoveTotalsOverTheBoard) {
    const auto total = [](const std::array<Bitboard, 64>& sets) {
        int sum = 0;
        for (Bitboard b : sets) sum += bitCount(b);
        return sum;
    };
    // From the corner to the centre the squares have 2, 3, 4, 6 and 8 knight moves: 4*2 + 8*3 +
    // 20*4 + 16*6 + 16*8 = 336.
    EXPECT_EQ(total(knightAttacks), 336);
    // Four corners with 3 moves, 24 edge squares with 5 and 36 inner squares with 8 give 12 + 120
    // + 288.
    EXPECT_EQ(total(kingAttacks), 420);
    EXPECT_EQ(total(pawnAttacks[WHITE]), 2 * 49);  // 14 captures per rank, ranks 1 to 7
    // A diagonal of n squares adds n * (n - 1). Lengths 1 to 7 occur twice and 8 once, so the sum
    // is 2 * 112 + 56.
    EXPECT_EQ(total(diagonalLine), 280);
}

// The halving rounds down: e1 to e8 is 7 steps, giving 7 - 3 = 4, and neighbours score the same 7
// as a square with itself. Corner to corner is 14 steps and gives 0, so no value is negative.
TEST(ClosenessTest, IsSevenLessHalfTheManhattanDistance) {
    const struct {
        int a, b, expected;
    } cases[] = {{A1, H8, 0}, {A1, B2, 6}, {A1, B1, 7}, {A1, A1, 7},
                 {H1, A8, 0}, {D4, E6, 6}, {D4, F6, 5}, {E1, E8, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(closeness[c.a][c.b], c.expected) << squareName[c.a] << squareName[c.b];
        EXPECT_EQ(closeness[c.b][c.a], c.expected) << squareName[c.b] << squareName[c.a];
    }
}

TEST(BitopsTest, LowestSquareAndPopLowestVisitInAscendingOrder) {
    // The empty set has a defined answer, so callers can test for NO_SQUARE.
    EXPECT_EQ(lowestSquare(0), NO_SQUARE);
    EXPECT_EQ(lowestSquare(squareBit[H8]), H8);
    Bitboard set = squaresOf({H8, A1, D5, C2});
    const int expected[] = {A1, C2, D5, H8};
    // Each call also removes the square it returns, which is why the set is empty after four
    // calls.
    for (int square : expected) EXPECT_EQ(popLowest(set), square);
    EXPECT_EQ(set, 0u);
}

// The cases put bits at both ends and in both 32-bit halves, so a count that covers only one half
// fails.
TEST(BitopsTest, BitCountCountsEveryBit) {
    const struct {
        Bitboard set;
        int count;
    } cases[] = {{0, 0},
                 {1, 1},
                 {~Bitboard{0}, 64},
                 {0x8000000000000001ULL, 2},
                 {0xFFFF00000000FFFFULL, 32},
                 {0x5555555555555555ULL, 32}};
    for (const auto& c : cases) EXPECT_EQ(bitCount(c.set), c.count) << std::hex << c.set;
}

TEST(MoveListTest, NewIteratorListIsEmptyAndFullListRefusesMoreMoves) {
    MoveIterator iterator;
    EXPECT_EQ(iterator.list, &iterator.ownList);
    EXPECT_EQ(iterator.list->count, 0u);
    // Ten appends more than the capacity: the surplus has to be dropped without moving the count
    // past MAX_MOVES.
    for (std::size_t i = 0; i < MAX_MOVES + 10; ++i) iterator.list->append(A1, B1, EMPTY, 0);
    EXPECT_EQ(iterator.list->count, MAX_MOVES);

    // A list handed to a new iterator starts over, whatever it held.
    iterator.list->cursor = 3;
    // The list is full and its cursor non-zero at this point, so both zeros below must come from a
    // reset in the constructor.
    MoveIterator reused(*iterator.list);
    EXPECT_EQ(reused.list->count, 0u);
    EXPECT_EQ(reused.list->cursor, 0u);
}

}  // namespace
