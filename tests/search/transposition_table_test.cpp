// The table's sizing, its replacement rule, the kept move, the fill estimate and the mate-score
// conversion between plies.
#include "search/transposition_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/score.h"
#include "search/search_limits.h"

namespace {

std::unique_ptr<TranspositionTable> makeTable(long sizeMb) {
    std::string failure;
    auto table = TranspositionTable::create(sizeMb, failure);
    EXPECT_TRUE(table) << failure;
    return table;
}

// Keys of different positions, told apart by their upper halves, that select the same bucket.
Key keyInBucket(unsigned long bucket, int index) {
    return (static_cast<Key>(index + 1) << 32) | bucket;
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
        EXPECT_FALSE(TranspositionTable::create(sizeMb, failure)) << sizeMb;
        EXPECT_EQ(failure.rfind("Failed to allocate memory for transposition table: ", 0), 0u)
            << failure;
    }
}

// Huge pages can back the table only where it starts on a huge-page boundary; smaller tables
// still keep every bucket on one cache line.
TEST(TranspositionTableSizing, AlignsTheBucketsForHugePagesFromTwoMegabytes) {
    constexpr std::uintptr_t HUGE_PAGE = 2 * 1024 * 1024;
    const struct {
        long sizeMb;
        std::uintptr_t alignment;
    } cases[] = {{1, 64}, {2, HUGE_PAGE}, {16, HUGE_PAGE}};
    for (const auto& c : cases) {
        auto table = makeTable(c.sizeMb);
        ASSERT_TRUE(table);
        const auto address = reinterpret_cast<std::uintptr_t>(table->buckets.get());
        EXPECT_EQ(address % c.alignment, 0u) << c.sizeMb << " MB";
    }
}

TEST(TranspositionTableProbe, MissReportsAnEmptyResult) {
    auto table = makeTable(1);
    HashEntry out{};
    EXPECT_FALSE(table->probe(keyInBucket(7, 0), 0, out));
    EXPECT_EQ(out.score, -MATE_VALUE);
    EXPECT_EQ(out.depth, -MAX_SEARCH_DEPTH);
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
        {MATE_VALUE - 7, 3, 5,
         MATE_VALUE - 9},  // the same mate seen two plies further from the root
        {MATE_VALUE - 7, 3, 3, MATE_VALUE - 7},    // read back where it was stored: unchanged
        {-MATE_VALUE + 6, 3, 5, -MATE_VALUE + 8},  // being mated, likewise
        {-MATE_VALUE + 6, 4, 1, -MATE_VALUE + 3},
        // The farthest mate the search finds is still a mate; one centipawn less is not.
        {MATE_IN_MAX_PLY, 3, 5, MATE_IN_MAX_PLY - 2},
        {-MATE_IN_MAX_PLY, 3, 5, -MATE_IN_MAX_PLY + 2},
        {500, 3, 5, 500},  // ordinary scores are not touched
        {MATE_IN_MAX_PLY - 1, 3, 9, MATE_IN_MAX_PLY - 1},
        {-(MATE_IN_MAX_PLY - 1), 3, 9, -(MATE_IN_MAX_PLY - 1)},
    };
    for (const Case& c : cases) {
        auto table = makeTable(1);
        const Key key = keyInBucket(3, 0);
        Move move = quietMove(E2, E4);
        table->store(key, c.score, 6, c.storePly, BOUND_EXACT, move);
        HashEntry out{};
        ASSERT_TRUE(table->probe(key, c.probePly, out));
        EXPECT_EQ(out.score, c.expected) << c.score << " stored at " << c.storePly;
    }
}

// The bucket comes from the low bits of the key and the check from the upper half, so keys that
// differ in either are different positions; at every size the check keeps all 32 bits.
TEST(TranspositionTableProbe, KeysDifferingInEitherHalfAreDifferentPositions) {
    for (long sizeMb : {1L, 64L}) {
        auto table = makeTable(sizeMb);
        const Key base = (Key{0x9e3779b9} << 32) | 0x2545;
        const Key others[] = {
            base ^ 1,               // another bucket, the same upper half
            base ^ (Key{1} << 40),  // the same bucket, another upper half
            base ^ (Key{1} << 32),  // differs in the lowest bit of the check
            base ^ (Key{1} << 63),  // differs in the top bit
        };
        Move move = quietMove(E2, E4);
        table->store(base, 77, 5, 0, BOUND_EXACT, move);
        for (const Key other : others) {
            HashEntry out{};
            EXPECT_FALSE(table->probe(other, 0, out)) << sizeMb << " MB, key " << other;
            table->store(other, -33, 5, 0, BOUND_EXACT, move);
            ASSERT_TRUE(table->probe(base, 0, out)) << sizeMb << " MB, key " << other;
            EXPECT_EQ(out.score, 77) << sizeMb << " MB, key " << other;
        }
    }
}

TEST(TranspositionTableStore, MoveLessStoreKeepsTheSlotsMove) {
    auto table = makeTable(1);
    const Key key = keyInBucket(11, 0);
    Move best = quietMove(G1, F3);
    best.promotion = WHITE_QUEEN;
    table->store(key, 30, 5, 0, BOUND_EXACT, best);

    table->store(key, -10, 7, 0, BOUND_UPPER, NO_MOVE);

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
    const Key key = keyInBucket(13, 0);
    table->store(key, -10, 3, 0, BOUND_UPPER, NO_MOVE);

    HashEntry out{};
    ASSERT_TRUE(table->probe(key, 0, out));
    EXPECT_EQ(out.from, NO_SQUARE);
    EXPECT_EQ(out.to, NO_SQUARE);
}

TEST(TranspositionTableStore, ShallowerResultStillOverwritesTheSamePosition) {
    auto table = makeTable(1);
    const Key key = keyInBucket(5, 0);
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

    Key key(int index) const { return keyInBucket(42, index); }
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
    const Key key = keyInBucket(9, 0);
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
    table->store(keyInBucket(1, 0), 0, 1, 0, BOUND_LOWER, move);
    table->newSearch();
    EXPECT_EQ(table->hashFullPermille(), 0);
    // The estimate counts stores, not distinct buckets: one key stored again and again counts.
    const Key key = keyInBucket(2, 0);
    for (unsigned long i = 0; i < table->bucketCount; ++i) table->store(key, 0, 1, 0, 0, move);
    EXPECT_EQ(table->hashFullPermille(), 632);
    for (unsigned long i = 0; i < table->bucketCount; ++i) table->store(key, 0, 1, 0, 0, move);
    EXPECT_EQ(table->hashFullPermille(), 864);
}

// A probe that races a store of another thread may read one word of each store; such a torn slot
// must read as a miss for both positions, never as one position with the other's result.
struct StoredWords {
    std::uint64_t keyWord;
    std::uint64_t dataWord;
};

StoredWords wordsAfterStore(TranspositionTable& table, Key key, int score, int depth, Move move) {
    table.store(key, score, depth, 0, BOUND_EXACT, move);
    const HashSlot& slot = table.buckets[0].slots[0];
    const StoredWords words{slot.keyWord.load(), slot.dataWord.load()};
    table.clear();
    return words;
}

TEST(TranspositionTableTornSlot, OneWordOfEachOfTwoStoresIsAMiss) {
    struct Case {
        const char* name;
        int secondKeyIndex;  // 0: the same position again
        int secondScore;
        int secondDepth;
        Move secondMove;
    };
    const Case cases[] = {
        {"another position", 1, -75, 9, quietMove(D7, D5)},
        {"the same position with another move", 0, 20, 4, quietMove(G8, F6)},
        {"the same position with another score", 0, 21, 4, quietMove(E2, E4)},
        {"the same position with another depth", 0, 20, 5, quietMove(E2, E4)},
    };
    for (const Case& c : cases) {
        auto table = makeTable(1);
        const Key first = keyInBucket(0, 0);
        const Key second = keyInBucket(0, c.secondKeyIndex);
        const StoredWords a = wordsAfterStore(*table, first, 20, 4, quietMove(E2, E4));
        const StoredWords b =
            wordsAfterStore(*table, second, c.secondScore, c.secondDepth, c.secondMove);
        HashSlot& slot = table->buckets[0].slots[0];
        for (const StoredWords torn :
             {StoredWords{a.keyWord, b.dataWord}, StoredWords{b.keyWord, a.dataWord}}) {
            slot.keyWord.store(torn.keyWord);
            slot.dataWord.store(torn.dataWord);
            HashEntry out{};
            EXPECT_FALSE(table->probe(first, 0, out)) << c.name;
            EXPECT_FALSE(table->probe(second, 0, out)) << c.name;
        }
        // Both whole pairs still read back.
        HashEntry out{};
        slot.keyWord.store(b.keyWord);
        slot.dataWord.store(b.dataWord);
        EXPECT_TRUE(table->probe(second, 0, out)) << c.name;
    }
}

// Every thread stores each key with the same result, derived from the key, into a few buckets that
// are overwritten all the time, and checks every hit against that result. A torn slot accepted as
// a hit would pair a key with another key's result; the ThreadSanitizer build also sees any
// unsynchronised access.
TEST(TranspositionTableConcurrency, ConcurrentStoresAndProbesNeverMixTwoResults) {
    constexpr int THREADS = 4;
    constexpr int KEYS = 64;  // sixteen positions for each of the four buckets' four slots
    constexpr int BUCKETS = 4;
    constexpr int ROUNDS = 20000;
    auto table = makeTable(1);
    std::vector<Key> keys;
    for (int i = 0; i < KEYS; ++i) {
        keys.push_back(keyInBucket(i % BUCKETS, i / BUCKETS));
    }
    auto resultOf = [](int i) {
        return HashEntry{0,
                         static_cast<std::int16_t>(10 * i - 300),
                         static_cast<std::int16_t>(i % 30),
                         BOUND_EXACT,
                         static_cast<std::uint8_t>(i),
                         static_cast<std::uint8_t>(63 - i),
                         EMPTY,
                         0,
                         0};
    };
    std::atomic<int> mixed{0};
    std::atomic<int> hits{0};
    auto work = [&](int seed) {
        TranspositionTable::countStoresInLane(seed + 1);  // each thread's stores are all counted
        for (int round = 0; round < ROUNDS; ++round) {
            const int i = (round * 7 + seed * 13) % KEYS;
            const HashEntry expected = resultOf(i);
            Move move{expected.from, expected.to, EMPTY, 0, 0};
            table->store(keys[i], expected.score, expected.depth, 0, expected.flags, move);
            const int j = (round * 11 + seed) % KEYS;
            HashEntry out{};
            if (!table->probe(keys[j], 0, out)) continue;
            hits.fetch_add(1, std::memory_order_relaxed);
            const HashEntry want = resultOf(j);
            if (out.score != want.score || out.depth != want.depth || out.from != want.from ||
                out.to != want.to || out.flags != want.flags) {
                mixed.fetch_add(1, std::memory_order_relaxed);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) threads.emplace_back(work, t);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GT(hits.load(), 0);
    EXPECT_EQ(table->storeCount(), static_cast<std::uint64_t>(THREADS) * ROUNDS);
}

}  // namespace
