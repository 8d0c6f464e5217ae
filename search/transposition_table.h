// The transposition table: search results by position key, in buckets of four 16-byte slots.
//
// A position selects its bucket by the upper 32 bits of its key, and the same 32 bits are kept in
// the slot, so two positions agreeing there are taken for one. A store goes to the first slot that
// is empty or already holds the position; in a full bucket it evicts a slot of an older
// generation first, then the shallowest one (the first of equals). A store always writes, even over
// a deeper result for the same position, and a store without a move keeps the move already there.
//
// Mate scores are kept as the distance from the storing node, so a probe at another ply turns them
// back into the distance from the root of the probing search.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/types.h"

constexpr int BOUND_LOWER = 1;
constexpr int BOUND_UPPER = 2;
constexpr int BOUND_EXACT = 4;
constexpr int FROM_NULL_MOVE = 8;  // stored only together with BOUND_LOWER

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
static_assert(sizeof(HashEntry) == 16, "a slot is 16 bytes in every build");

constexpr int BUCKET_SLOTS = 4;

struct alignas(64) HashBucket {
    HashEntry slots[BUCKET_SLOTS];
};
static_assert(sizeof(HashBucket) == 64, "a bucket is one 64-byte cache line");
static_assert(alignof(HashBucket) == 64, "a bucket never straddles two cache lines");

class TranspositionTable {
public:
    // Sizes up to 1 MB give 16384 buckets; larger ones the largest power of two not above the
    // request (capped at MAX_SIZE_MB). Returns nullptr when the memory cannot be had or the size
    // cannot be addressed in this build; failure then holds the whole message for the user,
    // "Failed to allocate memory for transposition table: " followed by the reason.
    static std::unique_ptr<TranspositionTable> create(long sizeMb, const std::string& name,
                                                      std::string& failure);

    // Requests above this are served with this size, so the sizing loop always ends.
    static constexpr long MAX_SIZE_MB = 1L << 20;

    virtual ~TranspositionTable() = default;

    // Empties every slot and restarts the generation count; the store count is left alone.
    void clear();
    // Called before every search: later stores are told apart from older ones, and the fill
    // estimate starts again from 0.
    void newSearch();

    // On a hit out receives the slot with its mate score converted for this ply.
    bool probe(Key key, int ply, HashEntry& out) const;
    // A move without origin square keeps the slot's move; move then receives it.
    void store(Key key, int score, int depth, int ply, int flags, Move& move);

    // Estimated share of buckets touched by the stores since the last newSearch, in permille.
    int hashFullPermille() const;

    unsigned long sizeMb = 0;
    std::string name;
    unsigned long bucketCount = 0;
    unsigned long indexMask = 0;
    std::unique_ptr<HashBucket[]> buckets;
    std::uint64_t storeCount = 0;
    std::uint16_t generation = 0;

private:
    TranspositionTable() = default;
    HashBucket& bucketOf(Key key) const {
        return buckets[static_cast<unsigned long>(key >> 32) & indexMask];
    }
};
