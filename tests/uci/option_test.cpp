/*
 * Compares the text that describe builds for an option, first for hand-made options of five types,
 * then for the whole list from engineOptions against the shared expected lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/option_lines.h"
#include "uci/uci_option.h"

namespace {

struct DescribeCase {
    UciOption option;
    std::string expected;
};

// Spacing is compared too: the button line ends in a blank, and the combo line has two blanks
// before its first var. Only the spin line shows min and max.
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
    const std::vector<UciOption> options = engineOptions();
    const std::vector<std::string> expected = expectedOptionLines(threadsRange().defaultValue);
    // A fatal check, because the loop indexes expected with positions taken from options.
    ASSERT_EQ(options.size(), expected.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(options[i].describe(), expected[i]);
        EXPECT_EQ(options[i].getValue(), options[i].getDefaultValue());
    }
}

}  // namespace
