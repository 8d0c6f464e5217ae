// The time rules of a search, in one place: how much of the clock one move may spend, when a timed
// search has used its time, and whether a search on the clock starts another iteration. The
// controller asks it for a budget when it queues a go; the search asks it whether to go on.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "search/search_limits.h"

// Time budget of a search on the clock, in milliseconds: the remaining time split by the moves to
// go (or by the divisor of the remaining time's band) plus the increment. It is capped below the
// remaining time by a margin for the GUI's latency, so that no budget spends the whole clock, and
// it is never below 1 ms.
long clockBudgetMs(long remaining, long increment, int movesToGo);
// The most of the remaining time any search on the clock may take: all but the margin for the
// GUI's latency, and never below 1 ms. A clock search ends when this much wall time has passed
// since its go, however little processor time a loaded host has given it.
long clockCapMs(long remaining);

// The budget of a CLOCK or MOVE_TIME search from the clock of side (WHITE or BLACK), the side to
// move.
long moveBudgetMs(const SearchLimits& limits, int side);
// The wall time from the go that the same search may take: the clock's cap, or the move time.
long moveWallTimeMs(const SearchLimits& limits, int side);

// One search's clocks: started with the search, read at its clock polls and after each iteration.
class TimeManager {
public:
    // The deadlines of limits, a little before its budgets end so that the answer still arrives
    // in time: the processor-time budget from now, the wall-time limit from the go's arrival.
    void start(const SearchLimits& limits);

    // Whether a timed search has reached one of its deadlines.
    bool outOfTime() const;
    // Milliseconds the search has run, on the clock its budget is counted in.
    long elapsedMs() const;

    // What the search knows after an iteration that the clock rules weigh.
    struct Iteration {
        int depth;
        const int* scores;  // the score of every iteration up to depth
        const long* times;  // elapsedMs() at the end of every iteration up to depth
        std::size_t rootMoves;
        bool easyMoveHeld;  // the easy move still leads and has had most of the nodes
    };
    // On the clock, whether the search ends after this iteration: the score has stayed the same
    // for many iterations, there is only one move, the easy move is confirmed and has had a tenth
    // of the budget, or the next iteration is not expected to end within the budget. The shallow
    // iterations always go on.
    bool clockSearchEnds(const Iteration& iteration) const;

private:
    long budgetMs = 0;
    std::int64_t startMicros = 0;
    std::int64_t deadline = 0;      // processor-clock microseconds at which a timed search stops
    std::int64_t wallDeadline = 0;  // wall-clock microseconds at which it stops
};
