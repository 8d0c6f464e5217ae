#include "search/transposition_table.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr int MATE_SCORE_LIMIT = 19899;
constexpr unsigned long MIN_BUCKETS = 16384;  // 1 MiB
constexpr std::uint64_t BYTES_PER_MB = 1024 * 1024;
constexpr const char* ALLOCATION_FAILURE = "Failed to allocate memory for transposition table: ";

// The largest power of two not above sizeMb, in MiB; sizes up to 1 MB give 1 MiB.
std::uint64_t tableMegabytes(long sizeMb) {
    if (sizeMb <= 1) return 1;
    const long capped =
        sizeMb < TranspositionTable::MAX_SIZE_MB ? sizeMb : TranspositionTable::MAX_SIZE_MB;
    std::uint64_t megabytes = 1;
    while (megabytes * 2 <= static_cast<std::uint64_t>(capped)) megabytes *= 2;
    return megabytes;
}

// Mate scores count plies from the node that stores them, so that the same position found at
// another distance from the root reports the mate at its true distance.
int toStoredScore(int score, int ply) {
    if (score > MATE_SCORE_LIMIT) return score + ply;
    if (score < -MATE_SCORE_LIMIT) return score - ply;
    return score;
}

int fromStoredScore(int score, int ply) {
    if (score > MATE_SCORE_LIMIT) return score - ply;
    if (score < -MATE_SCORE_LIMIT) return score + ply;
    return score;
}

std::uint32_t slotKey(Key key) {
    return static_cast<std::uint32_t>(key >> 32);
}

// In a full bucket: a slot of an older generation goes before one of this search, and among
// slots of equal standing the shallowest (the first of equals).
HashEntry& chooseVictim(HashBucket& bucket, std::uint16_t generation) {
    HashEntry* victim = &bucket.slots[0];
    for (int i = 1; i < BUCKET_SLOTS; ++i) {
        HashEntry& slot = bucket.slots[i];
        const bool slotCurrent = slot.generation == generation;
        const bool victimCurrent = victim->generation == generation;
        if ((!slotCurrent && victimCurrent) ||
            (slotCurrent == victimCurrent && slot.depth < victim->depth)) {
            victim = &slot;
        }
    }
    return *victim;
}

}  // namespace

std::unique_ptr<TranspositionTable> TranspositionTable::create(long sizeMb, const std::string& name,
                                                               std::string& failure) {
    const std::uint64_t megabytes = tableMegabytes(sizeMb);
    const std::uint64_t bytes = megabytes * BYTES_PER_MB;
    // The byte count is computed in 64 bits; a 32-bit build cannot address 2 GiB in one array.
    if (bytes > SIZE_MAX || bytes > static_cast<std::uint64_t>(PTRDIFF_MAX)) {
        failure = std::string(ALLOCATION_FAILURE) + "the size exceeds the address space";
        return nullptr;
    }
    std::unique_ptr<TranspositionTable> table(new TranspositionTable());
    table->sizeMb = static_cast<unsigned long>(sizeMb > 0 ? sizeMb : 0);
    table->name = name;
    table->bucketCount = static_cast<unsigned long>(bytes / sizeof(HashBucket));
    table->indexMask = table->bucketCount - 1;
    try {
        table->buckets.reset(new HashBucket[table->bucketCount]);
    } catch (const std::bad_alloc& error) {
        failure = std::string(ALLOCATION_FAILURE) + error.what();
        return nullptr;
    }
    table->clear();
    return table;
}

void TranspositionTable::clear() {
    std::memset(static_cast<void*>(buckets.get()), 0, bucketCount * sizeof(HashBucket));
    generation = 0;
}

void TranspositionTable::newSearch() {
    generation = static_cast<std::uint16_t>(generation + 1);
    storeCount = 0;
}

bool TranspositionTable::probe(Key key, int ply, HashEntry& out) const {
    const std::uint32_t k = slotKey(key);
    for (const HashEntry& slot : bucketOf(key).slots) {
        if (slot.key == k) {
            out = slot;
            out.score = static_cast<std::int16_t>(fromStoredScore(slot.score, ply));
            return true;
        }
    }
    out = HashEntry{0, -20000, -80, 0, NO_SQUARE, NO_SQUARE, EMPTY, 0, 0};
    return false;
}

void TranspositionTable::store(Key key, int score, int depth, int ply, int flags, Move& move) {
    const std::uint32_t k = slotKey(key);
    HashBucket& bucket = bucketOf(key);
    HashEntry* target = nullptr;
    for (HashEntry& slot : bucket.slots) {
        if (slot.key == 0 || slot.key == k) {
            target = &slot;
            break;
        }
    }
    if (target != nullptr) {
        // A result without a move keeps the move the same position stored before. An empty
        // slot has none: its zeroed bytes must not turn into a move a1a1.
        if (move.from == NO_SQUARE && target->key == k) {
            move = Move{target->from, target->to, target->promotion, 0, MOVE_HASH};
        }
    } else {
        target = &chooseVictim(bucket, generation);
    }
    target->key = k;
    target->score = static_cast<std::int16_t>(toStoredScore(score, ply));
    target->depth = static_cast<std::int16_t>(depth);
    target->flags = static_cast<std::uint8_t>(flags);
    target->from = static_cast<std::uint8_t>(move.from);
    target->to = static_cast<std::uint8_t>(move.to);
    target->promotion = static_cast<std::uint8_t>(move.promotion);
    target->generation = generation;
    ++storeCount;
}

int TranspositionTable::hashFullPermille() const {
    const long double missShare = std::pow(1.0L - 1.0L / static_cast<long double>(bucketCount),
                                           static_cast<long double>(storeCount));
    return static_cast<int>(std::trunc(1000.0L * (1.0L - missShare)));
}
