/*
 * Table-driven checks pin down the text helpers that the go-line reader builds on, down to their
 * behaviour on empty, missing and out-of-range input. The in-place editors share one loop that
 * compares the edited text with the expected one. The search and number helpers are called
 * directly, and their failure messages carry the input. No state passes between the tests, so they
 * can run in any order.
 */
#include "uci/string_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct EditCase {
    std::string input;
    std::string expected;
};

// N is deduced from the array reference, so a table can grow without a count to maintain. The edit
// works on a copy because the cases are const and the message still needs the untouched input.
template <std::size_t N>
void expectEdits(void (*edit)(std::string&), const EditCase (&cases)[N]) {
    for (const EditCase& c : cases) {
        std::string text = c.input;
        edit(text);
        EXPECT_EQ(text, c.expected) << "input \"" << c.input << "\"";
    }
}

TEST(CollapseBlanks, TurnsEveryRunOfBlanksIntoOneAndTrimsNothing) {
    // Only the blank is a blank: the tab stays.
    const EditCase cases[] = {
        {"", ""},       {"go  depth", "go depth"}, {"   uci", " uci"}, {"uci   ", "uci "},
        {"a b", "a b"}, {"a \t  b", "a \t b"},     {"    ", " "},
    };
    expectEdits(collapseBlanks, cases);
}

// Nothing is merged here: "a \tb\t" comes out with two blanks after the a. Collapsing therefore
// has to follow this step to leave single blanks.
TEST(BlankTabs, TurnsEveryTabIntoABlank) {
    const EditCase cases[] = {
        {"", ""}, {"go\tdepth 3", "go depth 3"}, {"\t\t", "  "}, {"a \tb\t", "a  b "}};
    expectEdits(blankTabs, cases);
}

TEST(DropCarriageReturn, DropsOnlyOneAtTheEnd) {
    const EditCase cases[] = {
        {"", ""}, {"\r", ""}, {"uci\r", "uci"}, {"uci\r\r", "uci\r"}, {"a\rb", "a\rb"}};
    expectEdits(dropCarriageReturn, cases);
}

struct AfterCase {
    std::string text;
    std::string marker;
    std::string expected;
};

TEST(SubstringAfter, TakesTheRestBehindTheFirstOccurrence) {
    // A marker that is absent gives an empty text, not the whole one. A bare "go movetime" relies
    // on this: the rest is empty and toLong turns it into 0.
    const AfterCase cases[] = {
        {"go depth 7", "go depth ", "7"},
        {"go depth", "go depth ", ""},
        {"setoption name Hash value 64", "value ", "64"},
        {"a value b value c", "value ", "b value c"},
        {"position startpos moves ", "position startpos moves ", ""},
        {"whole", "", "whole"},
        {"", "x", ""},
    };
    for (const AfterCase& c : cases) {
        EXPECT_EQ(substringAfter(c.text, c.marker), c.expected)
            << "\"" << c.text << "\" after \"" << c.marker << "\"";
    }
}

struct BetweenCase {
    std::string text;
    std::string start;
    std::string end;
    std::string expected;
};

TEST(SubstringBetween, SearchesBothMarkersFromTheBeginning) {
    // An end marker found before the content counts as missing, but one right at its start gives
    // an empty result, as in "setoption name  value".
    const BetweenCase cases[] = {
        // The first blank of the line lies before the number: the rest of the line is taken.
        {"go wtime 1000 btime 2000", "wtime ", " ", "1000 btime 2000"},
        {"setoption name Hash value 64", "setoption name ", " value", "Hash"},
        {"setoption name Clear Hash", "setoption name ", " value", "Clear Hash"},
        {"setoption name  value", "setoption name ", " value", ""},
        {"go movetime 5", "wtime ", " ", ""},
        {"a[b]c", "[", "]", "b"},
        {"]a[b", "[", "]", "b"},
    };
    for (const BetweenCase& c : cases) {
        EXPECT_EQ(substringBetween(c.text, c.start, c.end), c.expected)
            << "\"" << c.text << "\" between \"" << c.start << "\" and \"" << c.end << "\"";
    }
}

struct NumberCase {
    std::string text;
    long expected;
};

TEST(ToLong, ReadsTheLeadingNumberLikeTheCLibrary) {
    const NumberCase cases[] = {
        {"", 0},           {"12abc", 12}, {" -5", -5}, {"+7", 7},
        {"\t42 rest", 42}, {"abc", 0},    {"- 5", 0},  {"1000 btime 2000", 1000},
        {"0x1F", 0},       {"007", 7},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(toLong(c.text), c.expected) << c.text;
    EXPECT_EQ(toLong("99999999999999999999999"), LONG_MAX);
    EXPECT_EQ(toLong("-99999999999999999999999"), LONG_MIN);
}

// Where long has 64 bits, a plain cast of 9999999999 would wrap to 1410065407 instead of stopping
// at INT_MAX.
TEST(ToInt, HoldsValuesBeyondThirtyTwoBitsAtTheLimitsInEveryBuild) {
    EXPECT_EQ(toInt("-5"), -5);
    EXPECT_EQ(toInt("2147483647"), INT_MAX);
    EXPECT_EQ(toInt("2147483648"), INT_MAX);
    EXPECT_EQ(toInt("9999999999"), INT_MAX);
    EXPECT_EQ(toInt("-9999999999"), INT_MIN);
}

// Stricter than toLong, which reads 12 from "12abc". The digits are not checked for range, so a
// number too big for long still passes.
TEST(IsWholeNumber, AcceptsAnOptionalSignAndDigitsOnly) {
    for (const char* text : {"0", "128", "-5", "+7", "007", "99999999999999999999999"}) {
        EXPECT_TRUE(isWholeNumber(text)) << text;
    }
    for (const char* text :
         {"", "-", "+", "abc", "1e3", "5.5", " 5", "5 ", "12abc", "--5", "0x1F"}) {
        EXPECT_FALSE(isWholeNumber(text)) << text;
    }
}

TEST(Contains, FindsATokenAnywhereAndTheEmptyTokenEverywhere) {
    EXPECT_TRUE(contains("go ponder movetime 500", "ponder"));
    EXPECT_TRUE(contains("go", "go"));
    EXPECT_TRUE(contains("anything", ""));
    EXPECT_FALSE(contains("go movetime", "go depth"));
    EXPECT_FALSE(contains("", "x"));
}

TEST(IntToString, WritesPlainDecimal) {
    EXPECT_EQ(intToString(-7), "-7");
    EXPECT_EQ(intToString(0), "0");
    EXPECT_EQ(intToString(4096), "4096");
    // INT_MIN has no positive counterpart in int, so negating it before writing the digits would
    // overflow.
    EXPECT_EQ(intToString(INT_MIN), "-2147483648");
}

}  // namespace
