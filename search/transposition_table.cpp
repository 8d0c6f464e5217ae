#include "search/transposition_table.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/platform.h"
#include "core/score.h"
#include "search/search_limits.h"

namespace {

// What a probe that finds nothing leaves in its result besides no move and the worst score: a
// depth below that of every stored result, so that nothing could ever take it for one.
constexpr int MISSING_DEPTH = -MAX_SEARCH_DEPTH;
constexpr std::uint64_t BYTES_PER_MB = 1024 * 1024;
constexpr const char* ALLOCATION_FAILURE = "Failed to allocate memory for transposition table: ";
// The smallest page a system maps memory by; on larger pages one write per page is only repeated.
constexpr std::size_t SMALLEST_PAGE_BYTES = 4096;

// The largest power of two not above sizeMb, in MiB; sizes up to 1 MB give 1 MiB.
std::uint64_t tableMegabytes(long sizeMb) {
    if (sizeMb <= 1) return 1;
    const long capped =
        sizeMb < TranspositionTable::MAX_SIZE_MB ? sizeMb : TranspositionTable::MAX_SIZE_MB;
    std::uint64_t megabytes = 1;
    while (megabytes * 2 <= static_cast<std::uint64_t>(capped)) megabytes *= 2;
    return megabytes;
}

// Mate and tablebase scores count plies from the node that stores them, so that the same
// position found at another distance from the root reports the mate or the tablebase win at its
// true distance.
bool countsPlies(int score) {
    return score >= MATE_IN_MAX_PLY || score <= -MATE_IN_MAX_PLY || isTablebaseScore(score);
}

int toStoredScore(int score, int ply) {
    if (!countsPlies(score)) return score;
    return score > 0 ? score + ply : score - ply;
}

int fromStoredScore(int score, int ply) {
    if (!countsPlies(score)) return score;
    return score > 0 ? score - ply : score + ply;
}

// A probe lands on a random bucket, so with ordinary 4 KiB pages nearly every probe also misses
// the TLB. Memory that the system backs with large pages, which the TLB covers, avoids most of
// those misses; where it declines, the table simply stays on ordinary pages.
//
// Fresh memory for count buckets, or nullptr with the reason in failure. The memory comes zeroed
// from the system, so a new table is already empty and is never cleared; the system maps its pages
// as they are first written (see mapAllPages).
HashBucket* allocateBuckets(std::size_t count, std::size_t& mappedBytes, std::string& failure) {
    const std::size_t bytes = count * sizeof(HashBucket);
    void* memory = platform::allocateLargeZeroed(bytes, failure);
    if (memory == nullptr) return nullptr;
    mappedBytes = bytes;
    HashBucket* buckets = static_cast<HashBucket*>(memory);
    std::uninitialized_default_construct_n(buckets, count);
    return buckets;
}

std::uint32_t slotKey(Key key) {
    return static_cast<std::uint32_t>(key >> 32);
}

// The lane this thread counts its stores in.
thread_local int storeCountLane = 0;

// Spreads every bit of the data word over the whole key word (an odd multiplier is a bijection),
// so two data words that differ almost never fold to the same key bits; zero folds to zero, so
// zeroed memory stays an empty slot.
constexpr std::uint64_t DATA_FOLD_MULTIPLIER = 0x9E3779B97F4A7C15ULL;

std::uint64_t fold(std::uint64_t dataWord) {
    return dataWord * DATA_FOLD_MULTIPLIER;
}

std::uint64_t packData(const HashEntry& entry) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(entry.score)) |
           static_cast<std::uint64_t>(static_cast<std::uint16_t>(entry.depth)) << 16 |
           static_cast<std::uint64_t>(entry.flags) << 32 |
           static_cast<std::uint64_t>(entry.from) << 40 |
           static_cast<std::uint64_t>(entry.to) << 48 |
           static_cast<std::uint64_t>(entry.promotion) << 56;
}

std::uint64_t packKey(const HashEntry& entry) {
    return static_cast<std::uint64_t>(entry.key) << 32 |
           static_cast<std::uint64_t>(entry.generation) << 16 | entry.unused;
}

void writeSlot(HashSlot& slot, const HashEntry& entry) {
    const std::uint64_t data = packData(entry);
    slot.dataWord.store(data, std::memory_order_relaxed);
    slot.keyWord.store(packKey(entry) ^ fold(data), std::memory_order_relaxed);
}

// The two words of a slot as one read saw them, the key word already unfolded.
struct SlotWords {
    std::uint64_t keyWord;
    std::uint64_t dataWord;

    explicit SlotWords(const HashSlot& slot)
        : keyWord(0), dataWord(slot.dataWord.load(std::memory_order_relaxed)) {
        keyWord = slot.keyWord.load(std::memory_order_relaxed) ^ fold(dataWord);
    }
    std::uint32_t key() const { return static_cast<std::uint32_t>(keyWord >> 32); }
    std::uint16_t generation() const { return static_cast<std::uint16_t>(keyWord >> 16); }
    std::int16_t depth() const {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(dataWord >> 16));
    }
    std::uint8_t from() const { return static_cast<std::uint8_t>(dataWord >> 40); }
    std::uint8_t to() const { return static_cast<std::uint8_t>(dataWord >> 48); }
    std::uint8_t promotion() const { return static_cast<std::uint8_t>(dataWord >> 56); }

    HashEntry entry() const {
        return HashEntry{key(),
                         static_cast<std::int16_t>(static_cast<std::uint16_t>(dataWord)),
                         depth(),
                         static_cast<std::uint8_t>(dataWord >> 32),
                         from(),
                         to(),
                         promotion(),
                         generation(),
                         static_cast<std::uint16_t>(keyWord)};
    }
};

// In a full bucket: a slot of an older generation goes before one of this search, and among
// slots of equal standing the shallowest (the first of equals).
HashSlot& chooseVictim(HashBucket& bucket, std::uint16_t generation) {
    int victim = 0;
    SlotWords victimWords(bucket.slots[0]);
    for (int i = 1; i < BUCKET_SLOTS; ++i) {
        const SlotWords slot(bucket.slots[i]);
        const bool slotCurrent = slot.generation() == generation;
        const bool victimCurrent = victimWords.generation() == generation;
        if ((!slotCurrent && victimCurrent) ||
            (slotCurrent == victimCurrent && slot.depth() < victimWords.depth())) {
            victim = i;
            victimWords = slot;
        }
    }
    return bucket.slots[victim];
}

}  // namespace

std::unique_ptr<TranspositionTable> TranspositionTable::create(long sizeMb, std::string& failure) {
    const std::uint64_t megabytes = tableMegabytes(sizeMb);
    const std::uint64_t bytes = megabytes * BYTES_PER_MB;
    // The byte count is computed in 64 bits; a 32-bit build cannot address 2 GiB in one array.
    if (bytes > SIZE_MAX || bytes > static_cast<std::uint64_t>(PTRDIFF_MAX)) {
        failure = std::string(ALLOCATION_FAILURE) + "the size exceeds the address space";
        return nullptr;
    }
    std::unique_ptr<TranspositionTable> table(new TranspositionTable());
    table->sizeMb = static_cast<unsigned long>(sizeMb > 0 ? sizeMb : 0);
    table->bucketCount = static_cast<unsigned long>(bytes / sizeof(HashBucket));
    table->indexMask = table->bucketCount - 1;
    std::string reason;
    std::size_t mappedBytes = 0;
    HashBucket* memory = allocateBuckets(table->bucketCount, mappedBytes, reason);
    if (memory == nullptr) {
        failure = std::string(ALLOCATION_FAILURE) + reason;
        return nullptr;
    }
    table->buckets = std::unique_ptr<HashBucket[], MemoryRelease>(memory, {mappedBytes});
    table->generation = 0;
    return table;
}

void TranspositionTable::MemoryRelease::operator()(HashBucket* memory) const {
    platform::releaseLarge(memory, bytes);
}

void TranspositionTable::clear() {
    std::memset(static_cast<void*>(buckets.get()), 0, bucketCount * sizeof(HashBucket));
    auditClear();
    generation = 0;
}

void TranspositionTable::mapAllPages() {
    constexpr unsigned long BUCKETS_PER_PAGE = SMALLEST_PAGE_BYTES / sizeof(HashBucket);
    for (unsigned long i = 0; i < bucketCount; i += BUCKETS_PER_PAGE) {
        buckets[i].slots[0].keyWord.store(0, std::memory_order_relaxed);
    }
}

#ifdef GALVORIN_PROBE_AUDIT
void TranspositionTable::enableAudit() {
    auditKeys.reset(new Key[slotCount()]());
    auditCounts = ProbeAudit();
}

void TranspositionTable::auditClear() {
    if (auditKeys) std::memset(auditKeys.get(), 0, slotCount() * sizeof(Key));
}
#endif

void TranspositionTable::newSearch() {
    generation = static_cast<std::uint16_t>(generation + 1);
    for (StoreTally& tally : storeTallies) tally.count.store(0, std::memory_order_relaxed);
}

void TranspositionTable::countStoresInLane(int lane) {
    storeCountLane = lane % STORE_COUNT_LANES;
}

void TranspositionTable::countStore() {
    std::atomic<std::uint64_t>& count = storeTallies[storeCountLane].count;
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

std::uint64_t TranspositionTable::storeCount() const {
    std::uint64_t total = 0;
    for (const StoreTally& tally : storeTallies) {
        total += tally.count.load(std::memory_order_relaxed);
    }
    return total;
}

bool TranspositionTable::probe(Key key, int ply, HashEntry& out) const {
    const std::uint32_t k = slotKey(key);
    const unsigned long bucket = bucketIndex(key);
    auditProbe();
    for (int i = 0; i < BUCKET_SLOTS; ++i) {
        const SlotWords words(buckets[bucket].slots[i]);
        if (words.key() == k) {
            auditHit(bucket * BUCKET_SLOTS + i, key);
            out = words.entry();
            out.score = static_cast<std::int16_t>(fromStoredScore(out.score, ply));
            return true;
        }
    }
    out = HashEntry{0, -MATE_VALUE, MISSING_DEPTH, 0, NO_SQUARE, NO_SQUARE, EMPTY, 0, 0};
    return false;
}

// A store goes to the first slot that is empty or already holds the position; in a full bucket it
// evicts a slot of an older generation first, then the shallowest one (the first of equals). It
// always writes, even over a deeper result for the same position.
void TranspositionTable::store(Key key, int score, int depth, int ply, int flags,
                               const Move& move) {
    const std::uint32_t k = slotKey(key);
    Move kept = move;
    const unsigned long index = bucketIndex(key);
    HashBucket& bucket = buckets[index];
    HashSlot* target = nullptr;
    for (HashSlot& slot : bucket.slots) {
        const SlotWords words(slot);
        if (words.key() == 0 || words.key() == k) {
            // A result without a move keeps the move the same position stored before. An empty
            // slot has none: its zeroed bytes must not turn into a move a1a1.
            if (!hasMove(move) && words.key() == k) {
                kept = Move{words.from(), words.to(), words.promotion(), 0, MOVE_HASH};
            }
            target = &slot;
            break;
        }
    }
    if (target == nullptr) target = &chooseVictim(bucket, generation);
    HashEntry entry{};
    entry.key = k;
    entry.score = static_cast<std::int16_t>(toStoredScore(score, ply));
    entry.depth = static_cast<std::int16_t>(depth);
    entry.flags = static_cast<std::uint8_t>(flags);
    entry.from = static_cast<std::uint8_t>(kept.from);
    entry.to = static_cast<std::uint8_t>(kept.to);
    entry.promotion = static_cast<std::uint8_t>(kept.promotion);
    entry.generation = generation;
    writeSlot(*target, entry);
    countStore();
    auditStore(index * BUCKET_SLOTS + static_cast<unsigned long>(target - bucket.slots), key);
}

int TranspositionTable::hashFullPermille() const {
    const long double missShare = std::pow(1.0L - 1.0L / static_cast<long double>(bucketCount),
                                           static_cast<long double>(storeCount()));
    return static_cast<int>(std::trunc(1000.0L * (1.0L - missShare)));
}
