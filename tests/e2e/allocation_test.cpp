// The transposition table's memory: mapped whole before the first search can need it, and the
// one failure the engine cannot avoid, too little of it. The child's address space is limited to
// provoke that failure, which the sanitizers' own reservations do not allow, so those tests run in
// the release builds only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "uci/string_util.h"

namespace {

constexpr unsigned long long MB = 1024ULL * 1024ULL;
const std::string FAILURE_TEXT = "Failed to allocate memory for transposition table: ";
const std::string EMULATED_LIMIT =
    "the address-space limit would bind the emulator (Wine, QEMU), not the program";

EngineProcess::Options limitedTo(unsigned long long bytes) {
    EngineProcess::Options options;
    options.addressSpaceLimit = bytes;
    return options;
}

// Resident memory of the engine in megabytes.
long long residentMb(const Engine& engine) {
    return processCounter(engine.processId(), "status", "VmRSS") / 1024;
}

// The system maps a table's pages as they are first written; a search that did that itself would
// spend its first moves' time on it. So by "readyok", or by the answer to a first go that came
// without the handshake, every page of the table is resident, at start as after a new Hash.
TEST(TableMemory, IsMappedWholeBeforeTheFirstSearchCanNeedIt) {
    constexpr long long DEFAULT_TABLE_MB = 128;
    constexpr long long RESIZED_TABLE_MB = 256;
    {
        Engine engine;
        EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{});
        EXPECT_GE(residentMb(engine), DEFAULT_TABLE_MB);
        engine.send("setoption name Hash value " + std::to_string(RESIZED_TABLE_MB));
        EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{});
        EXPECT_GE(residentMb(engine), RESIZED_TABLE_MB);
        EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
    }
    Engine engine;
    EXPECT_EQ(countBestMoves(engine.search("go depth 1")), 1);
    EXPECT_GE(residentMb(engine), DEFAULT_TABLE_MB);
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

TEST(TableAllocation, FailureAtStartUpEndsTheProgramWithStatusOne) {
    if (SANITIZED_BUILD) GTEST_SKIP() << "sanitizers need an unlimited address space";
    if (engineIsEmulated()) GTEST_SKIP() << EMULATED_LIMIT;
    EngineProcess engine(limitedTo(100 * MB));
    EXPECT_EQ(engine.waitForExit(), 1);
    EXPECT_TRUE(startsWith(engine.errorOutput(), FAILURE_TEXT)) << engine.errorOutput();
    EXPECT_EQ(engine.remainingLines(), std::vector<std::string>{});
}

// A Hash size the machine cannot give is served with the largest size it can, and the engine
// goes on with a working table.
TEST(TableAllocation, FailureOnSetOptionFallsBackToASmallerTable) {
    if (SANITIZED_BUILD) GTEST_SKIP() << "sanitizers need an unlimited address space";
    if (engineIsEmulated()) GTEST_SKIP() << EMULATED_LIMIT;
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
