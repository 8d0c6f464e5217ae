// The time rules of a search in one place: how much of the clock a move may spend, when a timed
// search has used it, and whether a search on the clock starts another iteration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/search_limits.h"

// A move's share of the clock in milliseconds, held below clockCapMs and never below 1 ms.
long clockBudgetMs(long remaining, long increment, int movesToGo);
// The most wall time a search on the clock may take: the remaining time less the GUI's margin, or
// on a clock at 0 the increment.
long clockCapMs(long remaining, long increment);

// The budget of a CLOCK or MOVE_TIME search for side (WHITE or BLACK), the side to move; on the
// clock moveOverheadMs is kept back as well.
long moveBudgetMs(const SearchLimits& limits, int side, long moveOverheadMs);
// The wall time from the go that the same search may take at most.
long moveWallTimeMs(const SearchLimits& limits, int side, long moveOverheadMs);

// One search's clocks. A budget counts on the wall clock, which the GUI charges, and on the search
// thread's processor clock, and is spent when either says so.
class TimeManager {
public:
    // Sets the budget and the deadlines of limits for side, the side to move; a search that is not
    // timed gets none.
    void start(const SearchLimits& limits, int side);

    bool outOfTime() const;
    // Wall-clock time since the search started: the time its reports give.
    long elapsedMs() const;
    std::int64_t elapsedMicros() const;
    // The budget spent: the further of the processor clock since the start and the wall clock
    // since the go.
    long spentMs() const;
    // Processor time of the search's thread since it started.
    long processorMs() const;

    // What the search knows after an iteration that the clock rules weigh.
    struct Iteration {
        int depth;
        const int* scores;  // the score of every iteration up to depth
        const long* times;  // spentMs() at the end of every iteration up to depth
        std::size_t rootMoves;
        bool easyMoveHeld;  // the easy move still leads and has had most of the nodes
    };
    // On the clock, whether the search ends after this iteration instead of starting another.
    bool clockSearchEnds(const Iteration& iteration) const;

private:
    bool onClock = false;
    long budgetMs = 0;
    std::int64_t startMicros = 0;      // processor clock
    std::int64_t wallStartMicros = 0;  // wall clock, at the search's start
    std::int64_t wallGoMicros = 0;     // wall clock, at the go's arrival
    std::int64_t deadline = 0;         // processor-clock microseconds at which a timed search stops
    std::int64_t wallDeadline = 0;     // wall-clock microseconds at which it stops
};
