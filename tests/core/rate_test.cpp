#include "core/rate.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct RateCase {
    std::uint64_t count;
    std::int64_t elapsedMs;
    std::uint64_t expected;
};

TEST(PerSecond, ScalesTheCountOfTheMillisecondsToASecond) {
    const RateCase cases[] = {
        {2169556, 2202, 985266},  // above a second: not the count per whole second
        {1500, 500, 3000},        // below a second: not the count itself
        {42, 0, 42},              // no time measured: the count
        {42, -1, 42},
        {0, 10, 0},
        {1000000000000ULL, 1, 1000000000000000ULL},
    };
    for (const RateCase& c : cases) {
        EXPECT_EQ(perSecond(c.count, c.elapsedMs), c.expected) << c.count << " in " << c.elapsedMs;
    }
}

}  // namespace
