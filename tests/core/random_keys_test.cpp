#include <gtest/gtest.h>

#include "core/random.h"
#include "core/zobrist.h"

namespace {

// Published MT19937 outputs for init_by_array({0x123, 0x234, 0x345, 0x456}).
constexpr std::uint32_t REFERENCE_OUTPUTS[] = {1067595299u, 955945823u, 477289528u, 4107218783u,
                                               4228976476u};

constexpr int PIECE_KEY_DRAWS = PIECE_CODES * 64;

// Every key of every table, folded so that any change of a value, of the draw order or of a
// table's place in that order changes the result.
Key foldAllKeys() {
    Key fold = 0;
    const auto mix = [&fold](Key k) { fold = (fold ^ k) * 0x100000001B3ULL + (k >> 7); };
    for (const auto& pieceKeys : zobristPiece)
        for (Key k : pieceKeys) mix(k);
    for (Key k : zobristSide) mix(k);
    for (Key k : zobristEnPassant) mix(k);
    for (Key k : zobristCastling) mix(k);
    return fold;
}

// The same in the 32-bit and the 64-bit build: the keys are part of every stored hash entry.
constexpr Key KEY_TABLE_FOLD = 0xF1B971085C51EF80ULL;

TEST(RandomTest, FirstOutputsMatchTheReferenceGenerator) {
    seedRandom();
    for (std::uint32_t expected : REFERENCE_OUTPUTS) EXPECT_EQ(random32(), expected);
}

TEST(RandomTest, Random64PutsTheFirstDrawInTheHighHalf) {
    seedRandom();
    EXPECT_EQ(random64(), (Key{REFERENCE_OUTPUTS[0]} << 32) | REFERENCE_OUTPUTS[1]);
    EXPECT_EQ(random64(), (Key{REFERENCE_OUTPUTS[2]} << 32) | REFERENCE_OUTPUTS[3]);
}

TEST(ZobristTest, KeysFollowTheDrawOrder) {
    initZobristKeys();
    EXPECT_EQ(zobristPiece[WHITE_PAWN][A1], 4585286895524287327ULL);
    seedRandom();
    EXPECT_EQ(zobristPiece[WHITE_PAWN][A1], random64());
    EXPECT_EQ(zobristPiece[WHITE_PAWN][B1], random64());
    for (int draw = 2; draw < PIECE_KEY_DRAWS; ++draw) random64();
    EXPECT_EQ(zobristSide[WHITE], random64());
    EXPECT_EQ(zobristSide[BLACK], random64());
    EXPECT_EQ(zobristSide[NO_COLOR], 0u);
    for (Key k : zobristEnPassant) EXPECT_EQ(k, random64());
    for (Key k : zobristCastling) EXPECT_EQ(k, random64());
}

TEST(ZobristTest, AllKeyTablesFoldToTheFixedValue) {
    EXPECT_EQ(foldAllKeys(), KEY_TABLE_FOLD);
}

TEST(ZobristTest, FillingTheTablesAgainGivesTheSameKeys) {
    const Key before = foldAllKeys();
    random32();  // a generator left mid-sequence must not matter
    initZobristKeys();
    EXPECT_EQ(foldAllKeys(), before);
}

}  // namespace
