// Bit operations on square sets. Every loop over a set visits its squares in ascending order
// through popLowest; move generation order, and with it the search, depends on that.
#pragma once

#include <cstdint>

#include "core/types.h"

// A 32-bit target has no 64-bit bit scan or population count: the compiler would call a library
// routine for each. There each set is taken as its two 32-bit halves, which the processor's own
// instructions (or a 32-bit bit-parallel count) handle inline.
constexpr bool SPLIT_SQUARE_SETS = sizeof(void*) < sizeof(Bitboard);

inline std::uint32_t lowHalf(Bitboard b) {
    return static_cast<std::uint32_t>(b);
}
inline std::uint32_t highHalf(Bitboard b) {
    return static_cast<std::uint32_t>(b >> 32);
}

inline int lowestSquare(Bitboard b) {
    if (b == 0) return NO_SQUARE;
    if (!SPLIT_SQUARE_SETS) return __builtin_ctzll(b);
    return lowHalf(b) != 0 ? __builtin_ctz(lowHalf(b)) : 32 + __builtin_ctz(highHalf(b));
}

inline int popLowest(Bitboard& b) {
    const int square = lowestSquare(b);
    b &= b - 1;
    return square;
}

// Calls visit(square) for each square of the set, in ascending order as popLowest gives them. On
// a 32-bit target the halves are walked one after the other, so clearing the lowest bit and the
// scan each stay one 32-bit instruction instead of a pair with a carry between them.
template <typename Visit>
inline void forEachSquare(Bitboard b, Visit visit) {
    if (SPLIT_SQUARE_SETS) {
        for (std::uint32_t low = lowHalf(b); low != 0; low &= low - 1) visit(__builtin_ctz(low));
        for (std::uint32_t high = highHalf(b); high != 0; high &= high - 1) {
            visit(32 + __builtin_ctz(high));
        }
    } else {
        while (b) visit(popLowest(b));
    }
}

// Whether the target's processors count the bits of a word in an instruction, which
// __builtin_popcountll then compiles to: x86 with POPCNT, every 64-bit ARM and WebAssembly.
// Elsewhere the builtin calls a library routine, slower than the bit-parallel count below.
#if defined(__POPCNT__) || defined(__aarch64__) || defined(__wasm__)
constexpr bool HARDWARE_BIT_COUNT = true;
#else
constexpr bool HARDWARE_BIT_COUNT = false;
#endif

// Bit-parallel count for targets without a population-count instruction.
inline int bitCount32(std::uint32_t v) {
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((v * 0x01010101u) >> 24);
}

inline int bitCount(Bitboard b) {
    if (HARDWARE_BIT_COUNT) return __builtin_popcountll(b);
    if (SPLIT_SQUARE_SETS) return bitCount32(lowHalf(b)) + bitCount32(highHalf(b));
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
}
