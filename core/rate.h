// Counts per second, as every rate the engine prints reports them (the search's nps, the
// self-test's move rate).
#pragma once

#include <cstdint>

// count per elapsedMs milliseconds, scaled to a second; the count itself when no measurable time
// has passed, since a rate cannot be measured then and hosts expect a number.
inline std::uint64_t perSecond(std::uint64_t count, std::int64_t elapsedMs) {
    constexpr std::uint64_t MS_PER_SECOND = 1000;
    if (elapsedMs <= 0) return count;
    return count * MS_PER_SECOND / static_cast<std::uint64_t>(elapsedMs);
}
