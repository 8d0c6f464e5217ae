/*
 * Produces the MT19937 sequence from one file-wide state. seedRandom() restarts it at a fixed
 * point, so the draws that follow repeat from run to run. random32() hands out the state word by
 * word and renews the whole block when it is used up. Nothing here locks the state, so concurrent
 * draws would race.
 */
#include "core/random.h"

namespace {

constexpr int STATE_SIZE = 624;
constexpr int SHIFT_SIZE = 397;
constexpr int UNSEEDED = STATE_SIZE + 1;
constexpr std::uint32_t MATRIX_A = 0x9908B0DFu;
constexpr std::uint32_t UPPER_MASK = 0x80000000u;
constexpr std::uint32_t LOWER_MASK = 0x7FFFFFFFu;
constexpr std::uint32_t DEFAULT_SEED = 5489u;
constexpr std::uint32_t ARRAY_SEED = 19650218u;
constexpr std::uint32_t KEY[] = {0x123u, 0x234u, 0x345u, 0x456u};
constexpr int KEY_LENGTH = sizeof(KEY) / sizeof(KEY[0]);

std::uint32_t state[STATE_SIZE];
int nextWord = UNSEEDED;

void seedWord(std::uint32_t seed) {
    state[0] = seed;
    for (int i = 1; i < STATE_SIZE; ++i)
        state[i] =
            1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    nextWord = STATE_SIZE;
}

std::uint32_t twistPair(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
    const std::uint32_t y = (upper & UPPER_MASK) | (lower & LOWER_MASK);
    return far ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
}

void regenerate() {
    // Works in place: from i = 227 on, the far word, (i + 397) % 624, is one already renewed in
    // this pass.
    for (int i = 0; i < STATE_SIZE; ++i)
        state[i] =
            twistPair(state[i], state[(i + 1) % STATE_SIZE], state[(i + SHIFT_SIZE) % STATE_SIZE]);
    nextWord = 0;
}

}  // namespace

// The reference array initialisation with the fixed four-word key.
void seedRandom() {
    seedWord(ARRAY_SEED);
    int i = 1;
    int j = 0;
    for (int k = STATE_SIZE; k > 0; --k) {
        state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1664525u)) + KEY[j] +
                   static_cast<std::uint32_t>(j);
        ++i;
        ++j;
        if (i >= STATE_SIZE) {
            state[0] = state[STATE_SIZE - 1];
            i = 1;
        }
        if (j >= KEY_LENGTH) j = 0;
    }
    for (int k = STATE_SIZE - 1; k > 0; --k) {
        state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1566083941u)) -
                   static_cast<std::uint32_t>(i);
        ++i;
        if (i >= STATE_SIZE) {
            state[0] = state[STATE_SIZE - 1];
            i = 1;
        }
    }
    // The next twist reads only the top bit of this word, and setting it rules out an all-zero
    // state.
    state[0] = 0x80000000u;
    nextWord = STATE_SIZE;
}

std::uint32_t random32() {
    if (nextWord >= STATE_SIZE) {
        // 625 marks a state never seeded; 624 only means that the block is used up.
        if (nextWord == UNSEEDED) seedWord(DEFAULT_SEED);
        regenerate();
    }
    std::uint32_t y = state[nextWord++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

std::uint64_t random64() {
    // A statement of its own fixes the order: the first draw is the high half.
    const std::uint64_t high = random32();
    return (high << 32) | random32();
}
