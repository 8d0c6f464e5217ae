// The transposition table: search results by position key, in buckets of four 16-byte slots,
// probed and stored by every search thread at once without locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/types.h"
#include "search/search_limits.h"

constexpr int FROM_NULL_MOVE = 8;  // stored only together with BOUND_LOWER

// A slot's contents, unpacked.
struct HashEntry {
    std::uint32_t key;  // upper half of the position key; 0 marks an empty slot
    std::int16_t score;
    std::int16_t depth;  // 0 or -1 for quiescence results
    std::uint8_t flags;
    std::uint8_t from;
    std::uint8_t to;
    std::uint8_t promotion;
    std::uint16_t generation;
    std::uint16_t unused;
};

// A slot as stored: the data word packs score, depth, flags and move; the key word packs key and
// generation, with the data word folded in. All-zero words are an empty slot.
//
// Each word is written and read whole (relaxed atomics), so a probe that races a store of another
// thread can see one word of each store. A probe unfolds the key word with the data word it read:
// for such a torn pair the unfolded key is garbage, it matches no position, and the slot reads as a
// miss. Nothing else is synchronised; a result lost to a race is only a result searched again.
struct HashSlot {
    std::atomic<std::uint64_t> keyWord;
    std::atomic<std::uint64_t> dataWord;
};
static_assert(sizeof(HashSlot) == 16, "a slot is 16 bytes in every build");
static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
              "a slot word is read and written whole without a lock, in the 32-bit build too");

constexpr int BUCKET_SLOTS = 4;

struct alignas(64) HashBucket {
    HashSlot slots[BUCKET_SLOTS];
};
static_assert(sizeof(HashBucket) == 64, "a bucket is one 64-byte cache line");
static_assert(alignof(HashBucket) == 64, "a bucket never straddles two cache lines");

// The sizes the Hash option offers, in megabytes.
constexpr int DEFAULT_HASH_MB = 128;
constexpr int MIN_HASH_MB = 1;
constexpr int MAX_HASH_MB = 4096;

class TranspositionTable {
public:
    // Sizes up to 1 MB give 16384 buckets; larger ones the largest power of two not above the
    // request (capped at MAX_SIZE_MB). Returns nullptr when the memory cannot be had or the size
    // cannot be addressed in this build; failure then holds the whole message for the user,
    // "Failed to allocate memory for transposition table: " followed by the reason.
    static std::unique_ptr<TranspositionTable> create(long sizeMb, std::string& failure);

    // Requests above this are served with this size, so the sizing loop always ends.
    static constexpr long MAX_SIZE_MB = 1L << 18;

    // Empties every slot and restarts the generation count; the store count is left alone. Only
    // while no search runs.
    void clear();
    // Writes one slot on every page of a new table's memory (an empty slot over an empty one), so
    // that the system maps all of it now instead of page by page inside the first search. Only
    // before the table's first search.
    void mapAllPages();
    // Called before every search, while none runs: later stores are told apart from older ones,
    // and the fill estimate starts again from 0.
    void newSearch();

    // Starts loading the bucket of key, so that a probe of key soon after finds it in the cache:
    // nearly every probe lands far from the last one.
    void prefetch(Key key) const { __builtin_prefetch(&buckets[bucketIndex(key)]); }
    // On a hit out receives the slot with its mate score converted for this ply.
    bool probe(Key key, int ply, HashEntry& out) const;
    // A move without origin square keeps the move the slot holds for the same position.
    void store(Key key, int score, int depth, int ply, int flags, const Move& move);

    // Estimated share of buckets touched by the stores since the last newSearch, in permille.
    int hashFullPermille() const;
    // Stores since the last newSearch, by every thread.
    std::uint64_t storeCount() const;

#ifdef GALVORIN_PROBE_AUDIT
    // Instrumentation for tests of a search of one thread, compiled only into builds configured
    // with GALVORIN_PROBE_AUDIT, so that the probes and stores of the other builds carry none of
    // it. Once enabled, the table keeps the full key of each slot beside the slot and counts the
    // probes, the hits, and the false hits, where the slot's kept half matches but the full key
    // is another position's. It costs 8 bytes per slot.
    struct ProbeAudit {
        std::uint64_t probes = 0;
        std::uint64_t hits = 0;
        std::uint64_t falseHits = 0;
    };
    void enableAudit();
    const ProbeAudit& audit() const {
        return auditCounts;
    }
#endif

    // Each search thread counts its stores in a lane of its own, so that counting costs no
    // cache line shared between threads. A thread that never chose a lane counts in lane 0.
    static constexpr int STORE_COUNT_LANES = MAX_SEARCH_THREADS;
    static void countStoresInLane(int lane);

    unsigned long sizeMb = 0;
    unsigned long bucketCount = 0;
    unsigned long indexMask = 0;
    // Memory of the platform layer's large allocation, aligned so that it can be backed with large
    // pages (see create); released by its size.
    struct MemoryRelease {
        std::size_t bytes;
        void operator()(HashBucket* memory) const;
    };
    std::unique_ptr<HashBucket[], MemoryRelease> buckets;
    std::uint16_t generation = 0;

private:
    // One lane's count, alone on its cache line. Only its own thread writes it.
    struct alignas(64) StoreTally {
        std::atomic<std::uint64_t> count{0};
    };
    void countStore();
    StoreTally storeTallies[STORE_COUNT_LANES];

    TranspositionTable() = default;
    // A position selects its bucket by the low bits of its key and the slot keeps the upper 32
    // bits, so the two tests are independent: two positions are taken for one only when their keys
    // agree in the index bits and in all 32 kept bits. Tables up to MAX_SIZE_MB have at most 2^32
    // buckets, so the index never reaches into the kept half.
    unsigned long bucketIndex(Key key) const {
        return static_cast<unsigned long>(key & indexMask);
    }
    unsigned long slotCount() const {
        return bucketCount * BUCKET_SLOTS;
    }

#ifdef GALVORIN_PROBE_AUDIT
    void auditProbe() const {
        if (auditKeys) ++auditCounts.probes;
    }
    void auditHit(unsigned long slot, Key key) const {
        if (!auditKeys) return;
        ++auditCounts.hits;
        if (auditKeys[slot] != key) ++auditCounts.falseHits;
    }
    void auditStore(unsigned long slot, Key key) {
        if (auditKeys) auditKeys[slot] = key;
    }
    void auditClear();

    std::unique_ptr<Key[]> auditKeys;  // by slot number; null unless enableAudit was called
    mutable ProbeAudit auditCounts;
#else
    void auditProbe() const {}
    void auditHit(unsigned long, Key) const {}
    void auditStore(unsigned long, Key) {}
    void auditClear() {}
#endif
};
