// Counts per second, as every rate the engine prints reports them (the search's nps, the
// self-test's move rate).
#pragma once

#include <cstdint>

// count per elapsedMicros microseconds, scaled to a second. Microseconds, since a count of
// milliseconds is 0 for most of the first one and coarse for the next few; 0 when no time at all
// has passed, since a rate cannot be measured then and hosts expect a number.
inline std::uint64_t perSecond(std::uint64_t count, std::int64_t elapsedMicros) {
    constexpr std::uint64_t MICROS_PER_SECOND = 1000000;
    if (elapsedMicros <= 0) return 0;
    return count * MICROS_PER_SECOND / static_cast<std::uint64_t>(elapsedMicros);
}
