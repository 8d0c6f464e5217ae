// Bit operations on square sets. Every loop over a set visits its squares in ascending order
// through popLowest; move generation order, and with it the search, depends on that.
#pragma once

#include "core/types.h"

inline int lowestSquare(Bitboard b) {
    return b ? __builtin_ctzll(b) : NO_SQUARE;
}

inline int popLowest(Bitboard& b) {
    const int square = lowestSquare(b);
    b &= b - 1;
    return square;
}

inline int bitCount(Bitboard b) {
#if defined(__POPCNT__)
    return __builtin_popcountll(b);
#else
    // Portable fallback for targets without a population-count instruction.
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}
