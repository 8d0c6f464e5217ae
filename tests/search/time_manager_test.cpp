#include "search/time_manager.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct BudgetCase {
    long remaining;
    long increment;
    int movesToGo;
    long expected;
};

TEST(ClockBudget, SplitsTheRemainingTimeByBandOrMovesToGoPlusTheIncrement) {
    const BudgetCase cases[] = {
        {60000, 0, 0, 2400},       // 60000 / 25
        {60000, 0, 20, 3000},      // 60000 / 20
        {45000, 0, 0, 1500},       // no band covers 30 s to 60 s: / 30
        {900000, 0, 0, 30000},     // nor 900 s and more
        {899999, 0, 0, 33333},     // / 27
        {180000, 0, 0, 6666},      // / 27, the lower bound belongs to its band
        {179999, 0, 0, 7199},      // / 25
        {30000, 0, 0, 1000},       // / 30
        {29999, 0, 0, 1304},       // / 23
        {10000, 0, 0, 434},        // / 23
        {9999, 0, 0, 476},         // / 21
        {5000, 0, 0, 238},         // / 21
        {4999, 0, 0, 263},         // / 19
        {999, 100, 0, 158},        // 999 / 17 + 100
        {120000, 2000, 40, 5000},  // 120000 / 40 + 2000
    };
    for (const BudgetCase& c : cases) {
        EXPECT_EQ(clockBudgetMs(c.remaining, c.increment, c.movesToGo), c.expected)
            << c.remaining << " ms left, increment " << c.increment << ", moves to go "
            << c.movesToGo;
    }
}

TEST(ClockBudget, NeverReachesTheRemainingTime) {
    const BudgetCase cases[] = {
        {1000, 0, 1, 950},         // one move to go would spend everything
        {100, 1000, 0, 50},        // an increment larger than the clock
        {20000, 50000, 0, 19000},  // the margin grows with the clock
        {30, 0, 0, 1},             // nothing left to spend: the smallest budget
        {0, 0, 0, 1},
        {-500, 100, 0, 1},  // some GUIs report a flagged clock as negative
        {LONG_MAX, LONG_MAX, 0, LONG_MAX - LONG_MAX / 20},
        {5000, -300, 0, 238},  // a negative increment counts as none
        {5000, 0, -3, 238},    // and so do negative moves to go
    };
    for (const BudgetCase& c : cases) {
        EXPECT_EQ(clockBudgetMs(c.remaining, c.increment, c.movesToGo), c.expected)
            << c.remaining << " ms left, increment " << c.increment << ", moves to go "
            << c.movesToGo;
    }
}

// A clock at 0 with an increment gives the move its increment (0 / moves to go + increment): no
// clock is left to keep a margin of.
TEST(ClockBudget, AZeroClockWithAnIncrementSpendsTheIncrement) {
    const BudgetCase cases[] = {
        {0, 2000, 1, 2000},
        {0, 2000, 0, 2000},
        {0, 1, 0, 1},
        {0, -100, 0, 1},  // a negative increment counts as none
    };
    for (const BudgetCase& c : cases) {
        EXPECT_EQ(clockBudgetMs(c.remaining, c.increment, c.movesToGo), c.expected)
            << c.remaining << " ms left, increment " << c.increment << ", moves to go "
            << c.movesToGo;
    }
}

TEST(ClockCap, LeavesTheLargerMarginForTheGui) {
    const long cases[][2] = {
        {2000, 1900}, {60000, 57000}, {1000, 950}, {100, 50}, {51, 1}, {30, 1}, {0, 1}, {-500, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(clockCapMs(c[0], 0), c[1]) << c[0] << " ms left";
    // An increment counts only when the clock is at 0.
    EXPECT_EQ(clockCapMs(0, 2000), 2000);
    EXPECT_EQ(clockCapMs(100, 2000), 50);
    EXPECT_EQ(clockCapMs(-500, 2000), 1);
}

TEST(ClockBudget, StaysBelowTheClockThroughoutLongGames) {
    struct Game {
        long start;
        long increment;
        int movesPerControl;  // 0: the whole game on one clock
    };
    const Game games[] = {{60000, 0, 0},  {180000, 2000, 0}, {3000, 1000, 0}, {500, 20, 0},
                          {60000, 0, 40}, {10000, 500, 1},   {2000, 0, 1},    {900000, 0, 0}};
    for (const Game& game : games) {
        long remaining = game.start;
        for (int move = 0; move < 600 && remaining > 1; ++move) {
            const int movesToGo =
                game.movesPerControl == 0 ? 0 : game.movesPerControl - move % game.movesPerControl;
            const long budget = clockBudgetMs(remaining, game.increment, movesToGo);
            ASSERT_GE(budget, 1);
            ASSERT_LT(budget, remaining) << "move " << move << " of a game from " << game.start
                                         << " ms, increment " << game.increment;
            remaining += game.increment - budget;
            if (game.movesPerControl != 0 && movesToGo == 1) remaining += game.start;
        }
    }
}

// More than the budget of the 60 s clock below, so that nothing of it is left.
constexpr long MOVE_OVERHEAD_BEYOND_THE_BUDGET_MS = 5000;

class MoveBudget : public ::testing::Test {
protected:
    void SetUp() override {
        limits.whiteTime = 60000;
        limits.blackTime = 999;
        limits.whiteIncrement = 0;
        limits.blackIncrement = 100;
        limits.movesToGo = 0;
    }
    SearchLimits limits;
};

TEST_F(MoveBudget, ReadsTheClockOfTheSideToMove) {
    limits.mode = CLOCK;
    EXPECT_EQ(moveBudgetMs(limits, WHITE, 0), 2400);
    EXPECT_EQ(moveBudgetMs(limits, BLACK, 0), 158);
}

TEST_F(MoveBudget, CapsTheWallTimeByTheClockOfTheSideToMove) {
    limits.mode = CLOCK;
    EXPECT_EQ(moveWallTimeMs(limits, WHITE, 0), 57000);
    EXPECT_EQ(moveWallTimeMs(limits, BLACK, 0), 949);
    limits.mode = MOVE_TIME;
    limits.moveTime = 700;
    EXPECT_EQ(moveWallTimeMs(limits, BLACK, 0), 700);
}

TEST_F(MoveBudget, GivesAMoveTimeSearchExactlyItsTime) {
    limits.mode = MOVE_TIME;
    limits.moveTime = 1000;
    EXPECT_EQ(moveBudgetMs(limits, WHITE, 0), 1000);
    limits.moveTime = -5;
    EXPECT_EQ(moveBudgetMs(limits, WHITE, 0), 1);
}

// Move Overhead keeps its milliseconds back from the budget and the cap of a clock search, never
// leaving less than 1 ms; a move time stays the time asked for.
TEST_F(MoveBudget, KeepsTheMoveOverheadBackFromClockSearches) {
    limits.mode = CLOCK;
    EXPECT_EQ(moveBudgetMs(limits, WHITE, 100), 2300);
    EXPECT_EQ(moveWallTimeMs(limits, WHITE, 100), 56900);
    EXPECT_EQ(moveBudgetMs(limits, BLACK, 158), 1);
    EXPECT_EQ(moveBudgetMs(limits, BLACK, 5000), 1);
    EXPECT_EQ(moveWallTimeMs(limits, BLACK, 5000), 1);
    // A zero clock with an increment: the increment less the overhead, for budget and cap alike.
    limits.whiteTime = 0;
    limits.whiteIncrement = 2000;
    limits.movesToGo = 1;
    EXPECT_EQ(moveBudgetMs(limits, WHITE, 0), 2000);
    EXPECT_EQ(moveBudgetMs(limits, WHITE, 100), 1900);
    EXPECT_EQ(moveWallTimeMs(limits, WHITE, 100), 1900);
    limits.mode = MOVE_TIME;
    limits.moveTime = 700;
    EXPECT_EQ(moveBudgetMs(limits, WHITE, 100), 700);
    EXPECT_EQ(moveWallTimeMs(limits, WHITE, 100), 700);
}

// The time manager works the budget out from the clock of the side it is started for, less the
// move overhead the limits carry.
TEST_F(MoveBudget, TheTimeManagerStartsWithTheBudgetOfTheSideToMove) {
    limits.mode = CLOCK;
    limits.blackTime = 0;
    limits.blackIncrement = 0;
    TimeManager clock;
    clock.start(limits, WHITE);
    EXPECT_FALSE(clock.outOfTime());
    clock.start(limits, BLACK);
    EXPECT_TRUE(clock.outOfTime());
    limits.settings.moveOverheadMs = MOVE_OVERHEAD_BEYOND_THE_BUDGET_MS;
    clock.start(limits, WHITE);
    EXPECT_TRUE(clock.outOfTime());
}

}  // namespace
