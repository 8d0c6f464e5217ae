// The table's sizing, its replacement rule, the kept move, the fill estimate and the mate-score
// conversion between plies.
#include "search/transposition_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int MATE = 20000;

std::unique_ptr<TranspositionTable> makeTable(long sizeMb) {
    std::string failure;
    auto table = TranspositionTable::create(sizeMb, "Test", failure);
    EXPECT_TRUE(table) << failure;
    return table;
}

// Keys whose upper halves differ but select the same bucket of a table with bucketCount buckets.
Key keyInBucket(unsigned long bucket, unsigned long bucketCount, int index) {
    const std::uint64_t upper = bucket + static_cast<std::uint64_t>(bucketCount) * (index + 1);
    return (upper << 32) | 0x1234;
}

Move quietMove(int from, int to) {
    return Move{from, to, EMPTY, 0, 0};
}

TEST(TranspositionTableSizing, GivesTheLargestPowerOfTwoNotAboveTheRequest) {
    struct Case {
        long sizeMb;
        unsigned long buckets;
    };
    const Case cases[] = {{-5, 16384}, {0, 16384},     {1, 16384},    {2, 32768},
                          {3, 32768},  {100, 1048576}, {128, 2097152}};
    for (const Case& c : cases) {
        auto table = makeTable(c.sizeMb);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->bucketCount, c.buckets) << c.sizeMb << " MB";
        EXPECT_EQ(table->indexMask, c.buckets - 1) << c.sizeMb << " MB";
    }
}

TEST(TranspositionTableSizing, RefusesSizesThisBuildCannotAddress) {
    if (sizeof(void*) > 4) GTEST_SKIP() << "only a 32-bit build cannot address 2 GiB";
    for (long sizeMb : {2048L, 4096L}) {
        std::string failure;
        EXPECT_FALSE(TranspositionTable::create(sizeMb, "Test", failure)) << sizeMb;
        EXPECT_EQ(failure.rfind("Failed to allocate memory for transposition table: ", 0), 0u)
            << failure;
    }
}

TEST(TranspositionTableProbe, MissReportsAnEmptyResult) {
    auto table = makeTable(1);
    HashEntry out{};
    EXPECT_FALSE(table->probe(keyInBucket(7, table->bucketCount, 0), 0, out));
    EXPECT_EQ(out.score, -MATE);
    EXPECT_EQ(out.depth, -80);
    EXPECT_EQ(out.from, NO_SQUARE);
    EXPECT_EQ(out.to, NO_SQUARE);
    EXPECT_EQ(out.promotion, EMPTY);
}

TEST(TranspositionTableProbe, MateScoresCountFromTheStoringNode) {
    struct Case {
        int score;
        int storePly;
        int probePly;
        int expected;
    };
    const Case cases[] = {
        {MATE - 7, 3, 5, MATE - 9},    // the same mate seen two plies further from the root
        {MATE - 7, 3, 3, MATE - 7},    // read back where it was stored: unchanged
        {-MATE + 6, 3, 5, -MATE + 8},  // being mated, likewise
        {-MATE + 6, 4, 1, -MATE + 3}, {500, 3, 5, 500},  // ordinary scores are not touched
        {-19899, 3, 9, -19899},
    };
    for (const Case& c : cases) {
        auto table = makeTable(1);
        const Key key = keyInBucket(3, table->bucketCount, 0);
        Move move = quietMove(E2, E4);
        table->store(key, c.score, 6, c.storePly, BOUND_EXACT, move);
        HashEntry out{};
        ASSERT_TRUE(table->probe(key, c.probePly, out));
        EXPECT_EQ(out.score, c.expected) << c.score << " stored at " << c.storePly;
    }
}

TEST(TranspositionTableStore, MoveLessStoreKeepsTheSlotsMove) {
    auto table = makeTable(1);
    const Key key = keyInBucket(11, table->bucketCount, 0);
    Move best = quietMove(G1, F3);
    best.promotion = WHITE_QUEEN;
    table->store(key, 30, 5, 0, BOUND_EXACT, best);

    Move none = NO_MOVE;
    table->store(key, -10, 7, 0, BOUND_UPPER, none);
    EXPECT_EQ(none.from, G1);
    EXPECT_EQ(none.to, F3);
    EXPECT_EQ(none.type, MOVE_HASH);

    HashEntry out{};
    ASSERT_TRUE(table->probe(key, 0, out));
    EXPECT_EQ(out.from, G1);
    EXPECT_EQ(out.to, F3);
    EXPECT_EQ(out.promotion, WHITE_QUEEN);
    EXPECT_EQ(out.score, -10);  // the result itself is replaced, even by a different bound
    EXPECT_EQ(out.depth, 7);
    EXPECT_EQ(out.flags, BOUND_UPPER);
}

// An empty slot's zeroed bytes are no move: a move-less result stored there leaves no move, not
// a1a1, so the searches see no hash move for the position.
TEST(TranspositionTableStore, MoveLessStoreIntoAnEmptySlotLeavesNoMove) {
    auto table = makeTable(1);
    const Key key = keyInBucket(13, table->bucketCount, 0);
    Move none = NO_MOVE;
    table->store(key, -10, 3, 0, BOUND_UPPER, none);
    EXPECT_EQ(none.from, NO_SQUARE);

    HashEntry out{};
    ASSERT_TRUE(table->probe(key, 0, out));
    EXPECT_EQ(out.from, NO_SQUARE);
    EXPECT_EQ(out.to, NO_SQUARE);
}

TEST(TranspositionTableStore, ShallowerResultStillOverwritesTheSamePosition) {
    auto table = makeTable(1);
    const Key key = keyInBucket(5, table->bucketCount, 0);
    Move move = quietMove(D2, D4);
    table->store(key, 100, 12, 0, BOUND_EXACT, move);
    table->store(key, -50, 1, 0, BOUND_LOWER, move);
    HashEntry out{};
    ASSERT_TRUE(table->probe(key, 0, out));
    EXPECT_EQ(out.depth, 1);
    EXPECT_EQ(out.score, -50);
}

// Fills one bucket, then stores new positions into it and reports which ones are still found.
class TranspositionTableReplacement : public ::testing::Test {
protected:
    void SetUp() override { table = makeTable(1); }

    Key key(int index) const { return keyInBucket(42, table->bucketCount, index); }
    void put(int index, int depth) {
        Move move = quietMove(A2, A3);
        table->store(key(index), 0, depth, 0, BOUND_LOWER, move);
    }
    bool found(int index) const {
        HashEntry out{};
        return table->probe(key(index), 0, out);
    }

    std::unique_ptr<TranspositionTable> table;
};

TEST_F(TranspositionTableReplacement, CurrentGenerationLosesItsFirstShallowestSlot) {
    put(0, 5);
    put(1, 3);
    put(2, 3);
    put(3, 7);
    put(4, 9);
    EXPECT_FALSE(found(1));
    for (int index : {0, 2, 3, 4}) EXPECT_TRUE(found(index)) << index;
}

TEST_F(TranspositionTableReplacement, OlderGenerationGoesBeforeAnyCurrentSlot) {
    put(0, 9);
    put(1, 9);
    table->newSearch();
    put(2, 1);
    put(3, 1);
    put(4, 5);  // evicts slot 0, the first of the older generation, despite its depth
    EXPECT_FALSE(found(0));
    put(5, 5);  // then slot 1
    EXPECT_FALSE(found(1));
    put(6, 5);  // now all are current: the first shallowest, slot 2
    EXPECT_FALSE(found(2));
    for (int index : {3, 4, 5, 6}) EXPECT_TRUE(found(index)) << index;
}

TEST(TranspositionTableClear, EmptiesEverySlotAndRestartsTheGeneration) {
    auto table = makeTable(1);
    const Key key = keyInBucket(9, table->bucketCount, 0);
    Move move = quietMove(B1, C3);
    table->newSearch();
    table->store(key, 10, 3, 0, BOUND_EXACT, move);
    table->clear();
    HashEntry out{};
    EXPECT_FALSE(table->probe(key, 0, out));
    EXPECT_EQ(table->generation, 0);
}

TEST(TranspositionTableFill, EstimatesTheShareOfBucketsHit) {
    auto table = makeTable(1);
    Move move = quietMove(A2, A3);
    table->store(keyInBucket(1, table->bucketCount, 0), 0, 1, 0, BOUND_LOWER, move);
    table->newSearch();
    EXPECT_EQ(table->hashFullPermille(), 0);
    table->storeCount = table->bucketCount;
    EXPECT_EQ(table->hashFullPermille(), 632);
    table->storeCount = 2 * static_cast<std::uint64_t>(table->bucketCount);
    EXPECT_EQ(table->hashFullPermille(), 864);
}

}  // namespace
