// The program's arguments: none starts the UCI engine, "bench" runs the benchmark's searches (its
// count is checked against the signature by the bench.EngineArgument test), and anything else is
// refused before the engine starts, so a framework that mistypes a call sees a failure instead of
// an engine waiting for input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

constexpr int USAGE_STATUS = 2;

EngineProcess::Options withArguments(const std::vector<std::string>& arguments) {
    EngineProcess::Options options;
    options.arguments = arguments;
    return options;
}

TEST(Arguments, UnknownOnesAreRefusedOnStandardErrorWithoutStartingTheEngine) {
    const std::vector<std::vector<std::string>> calls = {
        {"--help"}, {"Bench"}, {"bench", "extra"}, {"bench "}, {""}, {"uci"},
    };
    for (const std::vector<std::string>& arguments : calls) {
        const std::string call = arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : "");
        EngineProcess engine(withArguments(arguments));
        EXPECT_EQ(engine.waitForExitWithInputOpen(), USAGE_STATUS) << "[" << call << "]";
        EXPECT_EQ(engine.remainingLines(), std::vector<std::string>{}) << "[" << call << "]";
        EXPECT_NE(engine.errorOutput().find("usage: "), std::string::npos) << "[" << call << "]";
    }
}

}  // namespace
