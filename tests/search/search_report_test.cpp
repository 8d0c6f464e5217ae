// The report lines as a GUI reads them: the score as cp or mate with its bound, the win-draw-loss
// chances when asked for, the tables' score and hits, and the numbering of MultiPV lines.
#include "search/search_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/score.h"
#include "search_test_support.h"

namespace {

using namespace search_report;

// Depth 6, seldepth 9, 2 ms, 5000 nodes (2500000 per second), the table 17 per mille full.
Progress progressWithoutTables() {
    return Progress{6, 9, 2000, 5000, 17, false, 0, TablebaseRoot()};
}

PvLine lineOf(std::initializer_list<const char*> moves) {
    PvLine line;
    line.clear();
    for (const char* move : moves) line.moves[line.length++] = moveOf(move);
    return line;
}

constexpr ScoreForm PLAIN{false, 1, false};
constexpr ScoreForm WITH_CHANCES{true, 1, false};
constexpr const char* COUNTS = " time 2 nodes 5000 nps 2500000";

TEST(SearchReportLines, ScoreBoundAndLineOfASingleLineSearch) {
    const PvLine line = lineOf({"e2e4", "e7e5"});
    struct Case {
        int score;
        Window window;
        const char* scoreText;
    } cases[] = {
        {35, exactWindow(), "score cp 35"},
        {-12, Window{-50, 50}, "score cp -12"},
        {50, Window{-50, 50}, "score cp 50 lowerbound"},
        {-50, Window{-50, 50}, "score cp -50 upperbound"},
        {mateIn(3), exactWindow(), "score mate 2"},
        {matedIn(4), exactWindow(), "score mate -2"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines =
            lineReport(progressWithoutTables(), PLAIN, line, c.score, c.window);
        ASSERT_EQ(lines.size(), 3u) << c.scoreText;
        EXPECT_EQ(lines[0], "info depth 6 seldepth 9");
        EXPECT_EQ(lines[1], std::string("info depth 6 ") + c.scoreText + COUNTS + " pv e2e4 e7e5");
        EXPECT_EQ(lines[2], "info nodes 5000 time 2 nps 2500000 hashfull 17");
    }
    EXPECT_TRUE(lineReport(progressWithoutTables(), PLAIN, lineOf({}), 0, exactWindow()).empty());
}

// The chances follow the score, before the counts, and add up to a thousand; a root without the
// material to mate is a certain draw.
TEST(SearchReportLines, ChancesFollowTheScoreWhenAskedFor) {
    const std::vector<std::string> lines =
        lineReport(progressWithoutTables(), WITH_CHANCES, lineOf({"d2d4"}), 80, Window{-200, 200});
    ASSERT_EQ(lines.size(), 3u);
    const std::string head = "info depth 6 score cp 80 wdl ";
    ASSERT_EQ(lines[1].rfind(head, 0), 0u) << lines[1];
    std::istringstream chances(lines[1].substr(head.size()));
    int win = 0, draw = 0, loss = 0;
    std::string next;
    chances >> win >> draw >> loss >> next;
    EXPECT_EQ(next, "time") << lines[1];
    EXPECT_EQ(win + draw + loss, 1000) << lines[1];
    EXPECT_GT(win, loss) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 8), " pv d2d4");
    const ScoreForm drawnByMaterial{true, 1, true};
    EXPECT_EQ(
        lineReport(progressWithoutTables(), drawnByMaterial, lineOf({"d2d4"}), 0, exactWindow())[1],
        std::string("info depth 6 score cp 0 wdl 0 1000 0") + COUNTS + " pv d2d4");
}

// With tables loaded every line with counts ends them with the hits; a root the tables ranked
// shows their score, exact, unless the search's own is a mate.
TEST(SearchReportLines, TablesGiveHitsAndTheRootsScore) {
    Progress progress = progressWithoutTables();
    progress.tablebases = true;
    progress.tablebaseHits = 42;
    progress.tablebaseRoot = TablebaseRoot{true, tablebaseWinIn(0), 5};
    const PvLine line = lineOf({"a1a8"});
    const std::vector<std::string> lines = lineReport(progress, PLAIN, line, 300, Window{0, 300});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "info depth 6 score cp " + std::to_string(tablebaseWinIn(0)) + COUNTS +
                            " tbhits 42 pv a1a8");
    EXPECT_EQ(lines[2], "info nodes 5000 time 2 nps 2500000 tbhits 42 hashfull 17");
    EXPECT_EQ(lineReport(progress, PLAIN, line, mateIn(5), exactWindow())[1],
              std::string("info depth 6 score mate 3") + COUNTS + " tbhits 42 pv a1a8");
    EXPECT_EQ(passDoneLine(progress), "info depth 6 seldepth 9 nodes 5000 tbhits 42");
}

TEST(SearchReportLines, MultiPvLinesAreNumberedAndExactThenTheCountsOnce) {
    const RankedLine ranked[] = {{lineOf({"e2e4", "c7c5"}), 40}, {lineOf({"d2d4"}), -1250}};
    const std::vector<std::string> lines =
        rankedLinesReport(progressWithoutTables(), PLAIN, ranked, 2);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string("info depth 6 seldepth 9 multipv 1 score cp 40") + COUNTS +
                            " pv e2e4 c7c5");
    EXPECT_EQ(lines[1], std::string("info depth 6 seldepth 9 multipv 2 score cp -1250") + COUNTS +
                            " pv d2d4");
    EXPECT_EQ(lines[2], "info nodes 5000 time 2 nps 2500000 hashfull 17");
}

TEST(SearchReportLines, CurrentMoveAndPassDone) {
    EXPECT_EQ(currentMoveLine(moveOf("g1f3"), 3), "info currmove g1f3 currmovenumber 3");
    EXPECT_EQ(passDoneLine(progressWithoutTables()), "info depth 6 seldepth 9 nodes 5000");
}

}  // namespace
