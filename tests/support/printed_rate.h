// Whether a printed rate fits the count and the whole milliseconds printed beside it: the engine
// takes its rates from microseconds, which lie somewhere within the millisecond printed, and
// prints 0 when no time at all has passed.
#pragma once

#include <algorithm>
#include <cstdint>

inline bool rateFitsPrintedTime(std::uint64_t count, std::uint64_t ms, std::uint64_t rate) {
    constexpr std::uint64_t MICROS_PER_MS = 1000;
    constexpr std::uint64_t MICROS_PER_SECOND = 1000000;
    if (ms == 0 && rate == 0) return true;
    const std::uint64_t fewestMicros = std::max<std::uint64_t>(ms * MICROS_PER_MS, 1);
    const std::uint64_t mostMicros = ms * MICROS_PER_MS + MICROS_PER_MS - 1;
    return count * MICROS_PER_SECOND / mostMicros <= rate &&
           rate <= count * MICROS_PER_SECOND / fewestMicros;
}
