/*
 * Runs the board's self-test command with standard output captured and checks the printed report.
 * The text is split into lists of values by label, one entry per position in print order, and
 * these are compared with fixed values or with boards set up here. Timings vary from run to run,
 * so the printed rates are only checked for consistency with the printed times. The first diagram
 * must equal what the same board prints on its own.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "board/board.h"
#include "support/printed_rate.h"

namespace {

const char* const T1_MOVES =
    "c2c4 h7h6 g1f3 g7g6 e2e4 f7f6 f3h4 e7e6 h4g6 d7d6 g6h8 c7c6 d2d4 b7b6 b1c3 a7a6 d1h5";
constexpr std::size_t DIAGRAM_CHARACTERS = 18 * 35;  // 18 lines of 34 characters and a line end

// The values printed after each label of the self-test report, in the order printed.
std::map<std::string, std::vector<std::string>> reportValues(const std::string& output) {
    std::map<std::string, std::vector<std::string>> values;
    std::istringstream lines(output);
    std::string line;
    // A label fills 13 characters with its colon before column 12 and a space in column 12. For
    // "sideToMove:  " the colon is at 10 and the value starts at 13. Lines without such a label,
    // or with nothing after it, are skipped.
    while (std::getline(lines, line))
        if (line.size() > 13 && line[12] == ' ' && line.find(':') < 12)
            values[line.substr(0, 13)].push_back(line.substr(13));
    return values;
}

TEST(SelfTestCommandTest, ReportsTheFourFixedPositions) {
    testing::internal::CaptureStdout();
    runBoardSelfTests();
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(output.rfind("teste -----------------------------\n", 0), 0u);
    auto values = reportValues(output);
    using Texts = std::vector<std::string>;
    // A label that was never printed gives an empty list here, which fails the comparison.
    EXPECT_EQ(values["sideToMove:  "], (Texts{"1", "0", "1", "1"}));
    EXPECT_EQ(values["MoveCounter: "], (Texts{"18", "1", "10", "1"}));
    EXPECT_EQ(values["Key inc:     "], values["Key gen:     "]);
    // Two missing labels would compare equal above, and the index below needs the entry to exist,
    // so the size is asserted.
    ASSERT_EQ(values["Key inc:     "].size(), 4u);
    EXPECT_EQ(values["Key inc:     "][1], std::to_string(Board().key));
    // A million passes over every pseudo-legal move, legal or not.
    Board t1;
    t1.setMovesFromStart(T1_MOVES);
    MoveIterator t1Moves;
    t1.generateAllMoves(t1Moves, t1.sideToMove);
    // The third total is not fixed here; at(2) only demands that it was printed.
    EXPECT_EQ(values["Perft:       "],
              (Texts{std::to_string(t1Moves.list->count * 1000000), "20000000",
                     values["Perft:       "].at(2), "20000000"}));
    ASSERT_EQ(values["Time:        "].size(), 4u);
    ASSERT_EQ(values["NPS:         "].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint64_t pairs = std::stoull(values["Perft:       "].at(i));
        const std::uint64_t ms = std::stoull(values["Time:        "][i]);
        EXPECT_TRUE(rateFitsPrintedTime(pairs, ms, std::stoull(values["NPS:         "][i])))
            << pairs << " in " << ms << " ms: " << values["NPS:         "][i];
    }

    // The first diagram is that of board T1 after its moves.
    const std::string firstDiagram = output.substr(output.find('\n') + 1, DIAGRAM_CHARACTERS);
    // The first capture has ended by now, so a new one can take the diagram alone.
    testing::internal::CaptureStdout();
    t1.print("");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), firstDiagram);
}

}  // namespace
