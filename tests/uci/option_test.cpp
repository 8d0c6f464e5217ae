#include <gtest/gtest.h>

#include <memory>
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
        {UciOption("Name", STRING, "now", "was"), "option name Name type string default was"},
        {UciOption("Size", SPIN, "7", "5", -2, 9, ""),
         "option name Size type spin default 5 min -2 max 9"},
        {UciOption("Style", COMBO, "b", "a", 0, 0, "var a var b"),
         "option name Style type combo default a  var a var b"},
        {UciOption("Own Book", CHECK, "false", "true"),
         "option name Own Book type check default true"},
        {UciOption("Reset", BUTTON, "", ""), "option name Reset type button "},
    };
    for (const DescribeCase& c : cases) EXPECT_EQ(c.option.describe(), c.expected);
}

TEST(EngineOptions, AreTheOptionsOfTheUciReplyInOrder) {
    const std::vector<UciOption*> created = createEngineOptions(6);
    std::vector<std::unique_ptr<UciOption>> options(created.begin(), created.end());
    ASSERT_EQ(options.size(), 8u);
    EXPECT_EQ(options[0]->describe(), "option name Hash type spin default 128 min 1 max 4096");
    EXPECT_EQ(options[1]->describe(), "option name Threads type spin default 6 min 1 max 8");
    EXPECT_EQ(options[2]->describe(), "option name Ponder type check default true");
    EXPECT_EQ(options[3]->describe(), "option name Clear Hash type button ");
    EXPECT_EQ(options[4]->describe(), "option name MultiPV type spin default 1 min 1 max 64");
    EXPECT_EQ(options[5]->describe(), "option name UCI_LimitStrength type check default false");
    EXPECT_EQ(options[6]->describe(),
              "option name UCI_Elo type spin default 1350 min 1350 max 2000");
    EXPECT_EQ(options[7]->describe(), "option name Skill Level type spin default 20 min 0 max 20");
    for (const auto& option : options) EXPECT_EQ(option->getValue(), option->getDefaultValue());
}

}  // namespace
