#include "core/rate.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct RateCase {
    std::uint64_t count;
    std::int64_t elapsedMicros;
    std::uint64_t expected;
};

TEST(PerSecond, ScalesTheCountOfTheMicrosecondsToASecond) {
    const RateCase cases[] = {
        {2169556, 2202000, 985266},  // above a second: not the count per whole second
        {1500, 500000, 3000},        // below a second: not the count itself
        {21, 350, 60000},            // below a millisecond: a rate all the same
        {42, 0, 0},                  // no time measured: none
        {42, -1, 0},
        {0, 10, 0},
        {1000000000ULL, 1, 1000000000000000ULL},
    };
    for (const RateCase& c : cases) {
        EXPECT_EQ(perSecond(c.count, c.elapsedMicros), c.expected)
            << c.count << " in " << c.elapsedMicros;
    }
}

}  // namespace
