// The program's arguments: none starts the UCI engine, "bench" runs the benchmark's searches (its
// count is checked against the signature by the bench.EngineArgument test), and anything else is
// refused before the engine starts, so a framework that mistypes a call sees a failure instead of
// an engine waiting for input.
#include <gtest/gtest.h>

#include <regex>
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

// A testing framework reads the last line as "<nodes> nodes <rate> nps", whatever the system: the
// lines end in LF alone, as the protocol's do (a Windows program writing in text mode ended each
// with CR LF).
TEST(Arguments, BenchEndsWithTheCountAndTheRateInLinesEndedByLineFeeds) {
    if (SANITIZED_BUILD) GTEST_SKIP() << "the benchmark takes minutes under the sanitizers";
    EngineProcess engine(withArguments({"bench"}));
    EXPECT_EQ(engine.waitForExitWithInputOpen(), 0) << engine.errorOutput();
    const std::vector<std::string> lines = engine.remainingLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("[0-9]+ nodes [0-9]+ nps")))
        << lines.back();
    for (const std::string& line : lines) EXPECT_EQ(line.find('\r'), std::string::npos) << line;
}

}  // namespace
