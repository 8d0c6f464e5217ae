// MT19937, the 32-bit Mersenne Twister, seeded with a fixed key so that every run and every
// build draws the same hash keys.
#pragma once

#include <cstdint>

void seedRandom();
std::uint32_t random32();
std::uint64_t random64();
