// The one failure the engine cannot avoid: too little memory for the transposition table. The
// child's address space is limited to provoke it, which the sanitizers' own reservations do not
// allow, so these run in the release builds only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "uci/string_util.h"

namespace {

constexpr unsigned long long MB = 1024ULL * 1024ULL;
const std::string FAILURE_TEXT = "Failed to allocate memory for transposition table: ";

EngineProcess::Options limitedTo(unsigned long long bytes) {
    EngineProcess::Options options;
    options.addressSpaceLimit = bytes;
    return options;
}

TEST(TableAllocation, FailureAtStartUpEndsTheProgramWithStatusOne) {
    if (SANITIZED_BUILD) GTEST_SKIP() << "sanitizers need an unlimited address space";
    EngineProcess engine(limitedTo(100 * MB));
    EXPECT_EQ(engine.waitForExit(), 1);
    EXPECT_TRUE(startsWith(engine.errorOutput(), FAILURE_TEXT)) << engine.errorOutput();
    EXPECT_EQ(engine.remainingLines(), std::vector<std::string>{});
}

// A Hash size the machine cannot give is served with the largest size it can, and the engine
// goes on with a working table.
TEST(TableAllocation, FailureOnSetOptionFallsBackToASmallerTable) {
    if (SANITIZED_BUILD) GTEST_SKIP() << "sanitizers need an unlimited address space";
    Engine engine(limitedTo(1024 * MB));
    engine.send("setoption name Hash value 4096");
    const std::vector<std::string> lines = engine.syncWithReady();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(startsWith(lines[0], "info string " + FAILURE_TEXT)) << lines[0];
    const long served = toLong(substringAfter(lines[0], "; Hash is "));
    EXPECT_GE(served, 1);
    EXPECT_LT(served, 1024);

    const std::vector<std::string> search = engine.search("go depth 5");
    EXPECT_EQ(countBestMoves(search), 1);
    engine.send("setoption name Hash value 8");
    EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{});
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

}  // namespace
