#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uci/uci_option.h"

namespace {

struct DescribeCase {
    UciOption option;
    std::string expected;
};

TEST(UciOptionDescribe, WritesTheDefaultInTheFormOfItsType) {
    const DescribeCase cases[] = {
        {UciOption("Name", STRING, "was"), "option name Name type string default was"},
        {UciOption("Size", SPIN, "5", -2, 9, ""),
         "option name Size type spin default 5 min -2 max 9"},
        {UciOption("Style", COMBO, "a", 0, 0, "var a var b"),
         "option name Style type combo default a  var a var b"},
        {UciOption("Own Book", CHECK, "true"), "option name Own Book type check default true"},
        {UciOption("Reset", BUTTON, ""), "option name Reset type button "},
    };
    for (const DescribeCase& c : cases) EXPECT_EQ(c.option.describe(), c.expected);
}

TEST(EngineOptions, AreTheOptionsOfTheUciReplyInOrder) {
    const std::vector<UciOption> options = engineOptions(6);
    const std::vector<std::string> expected = {
        "option name Hash type spin default 128 min 1 max 4096",
        "option name Threads type spin default 6 min 1 max 8",
        "option name Ponder type check default true",
        "option name Clear Hash type button ",
        "option name MultiPV type spin default 1 min 1 max 64",
        "option name Move Overhead type spin default 0 min 0 max 5000",
        "option name UCI_Chess960 type check default false",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin default 1350 min 1350 max 2000",
        "option name Skill Level type spin default 20 min 0 max 20",
    };
    ASSERT_EQ(options.size(), expected.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(options[i].describe(), expected[i]);
        EXPECT_EQ(options[i].getValue(), options[i].getDefaultValue());
    }
}

}  // namespace
