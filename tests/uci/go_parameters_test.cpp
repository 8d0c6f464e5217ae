/*
 * Sends go lines through the Uci object to the shared SearchController and compares the limits the
 * controller recorded. Each line passes through parseCommand and execute, then the search is
 * stopped and awaited before the limits are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "uci/search_controller.h"
#include "uci/uci.h"

namespace {

struct GoCase {
    std::string line;
    SearchMode mode;
    long whiteTime, whiteIncrement, blackTime, blackIncrement;
    int movesToGo;
};

// Only the first matching rule applies, and the clock fields of a line without "wtime" keep
// the values of the line before.
TEST(GoParameters, ClockLinesReadEachFieldAfterItsMarker) {
    // The order matters: "go movestogo 30" expects clocks of 100 and 200 because the line before
    // set them, whereas "go depth 3 wtime 900" brings its own wtime, so the black clock falls back
    // to 0.
    const GoCase cases[] = {
        {"go wtime 60000 btime 50000", CLOCK, 60000, 0, 50000, 0, 0},
        {"go wtime 1000 winc 10 btime 2000 binc 20 movestogo 7", CLOCK, 1000, 10, 2000, 20, 7},
        {"go btime 5 binc 6 wtime 7 winc 8", CLOCK, 7, 8, 5, 6, 0},
        {"go ponder wtime 300 btime 400", CLOCK, 300, 0, 400, 0, 0},
        {"go wtime", CLOCK, 0, 0, 0, 0, 0},
        {"go wtime 100 btime 200 movestogo 3", CLOCK, 100, 0, 200, 0, 3},
        {"go movestogo 30", MOVES_TO_GO, 100, 0, 200, 0, 30},
        {"go depth 3 wtime 900", CLOCK, 900, 0, 0, 0, 0},
    };
    Uci& uci = Uci::instance();
    SearchController& controller = SearchController::instance();
    for (const GoCase& c : cases) {
        uci.parseCommand(c.line);
        uci.execute();
        // Without the stop, a line giving 60000 ms could keep the test waiting for a long search.
        controller.requestStop();
        controller.waitUntilIdle();
        const SearchLimits& limits = controller.lastGoLimits();
        EXPECT_EQ(limits.mode, c.mode) << c.line;
        EXPECT_EQ(limits.whiteTime, c.whiteTime) << c.line;
        EXPECT_EQ(limits.whiteIncrement, c.whiteIncrement) << c.line;
        EXPECT_EQ(limits.blackTime, c.blackTime) << c.line;
        EXPECT_EQ(limits.blackIncrement, c.blackIncrement) << c.line;
        EXPECT_EQ(limits.movesToGo, c.movesToGo) << c.line;
    }
}

}  // namespace
