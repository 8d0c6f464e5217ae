// The time rules of a search, in one place: how much of the clock one move may spend, when a timed
// search has used its time, and whether a search on the clock starts another iteration. The
// search starts it with its limits and the side to move, and then asks it whether to go on.
//
// The GUI charges the engine on the wall clock from the moment it sends "go"; the search's own
// thread is charged processor time, which a loaded host gives it more slowly. A budget counts on
// both and is spent when either clock says so, so a loaded host makes the engine search less but
// never spend more of its clock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/search_limits.h"

// Time budget of a search on the clock, in milliseconds: the remaining time split by the moves to
// go (or by the divisor of the remaining time's band) plus the increment. It is capped as
// clockCapMs says, so that no budget spends the whole clock, and it is never below 1 ms.
long clockBudgetMs(long remaining, long increment, int movesToGo);
// The most of the remaining time any search on the clock may take: all but the margin for the
// GUI's latency, and never below 1 ms; on a clock at 0 with an increment, the increment, which is
// then the move's whole time. A clock search ends when this much wall time has passed since its
// go, however little processor time a loaded host has given it.
long clockCapMs(long remaining, long increment);

// The budget of a CLOCK or MOVE_TIME search from the clock of side (WHITE or BLACK), the side to
// move. On the clock, moveOverheadMs (the time the GUI or a network loses passing each move on) is
// kept back as well, never leaving less than 1 ms; a move time is the time asked for.
long moveBudgetMs(const SearchLimits& limits, int side, long moveOverheadMs);
// The wall time from the go that the same search may take at most: the clock's cap less the move
// overhead, or the move time.
long moveWallTimeMs(const SearchLimits& limits, int side, long moveOverheadMs);

// One search's clocks: started with the search, read at its clock polls and after each iteration.
class TimeManager {
public:
    // The budget of limits for side (WHITE or BLACK), the side to move, less the move overhead
    // the limits carry (moveBudgetMs, moveWallTimeMs), and its deadlines, a little before the
    // budget ends so that the answer still arrives in time: on the processor clock from now, on
    // the wall clock from the go's arrival (from now when that is not known), where the wall-time
    // limit bounds it from outside. A search that is not timed gets no budget.
    void start(const SearchLimits& limits, int side);

    // Whether a timed search has reached one of its deadlines.
    bool outOfTime() const;
    // Wall-clock time since the search started: the time its reports give.
    long elapsedMs() const;
    std::int64_t elapsedMicros() const;
    // Milliseconds of the budget spent: the further of the two clocks, counted from the search's
    // start on the processor clock and from the go on the wall clock.
    long spentMs() const;
    // Processor milliseconds the search's thread has used since it started.
    long processorMs() const;

    // What the search knows after an iteration that the clock rules weigh.
    struct Iteration {
        int depth;
        const int* scores;  // the score of every iteration up to depth
        const long* times;  // spentMs() at the end of every iteration up to depth
        std::size_t rootMoves;
        bool easyMoveHeld;  // the easy move still leads and has had most of the nodes
    };
    // On the clock, whether the search ends after this iteration: the score has stayed the same
    // for many iterations, there is only one move, the easy move is confirmed and has had a tenth
    // of the budget, or the next iteration is not expected to end within the budget. The shallow
    // iterations always go on. A move-time search was asked to search for all of its time, so
    // none of these rules ends it.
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
