#include "search/time_manager.h"

#include <algorithm>
#include <cmath>

#include "core/processor_clock.h"
#include "core/types.h"

namespace {

// Share of the remaining time by its band; a band holds lower <= remaining < upper.
struct TimeBand {
    long lower;
    long upper;
    long divisor;
};
constexpr TimeBand TIME_BANDS[] = {
    {180000, 900000, 27}, {60000, 180000, 25}, {10000, 30000, 23},
    {5000, 10000, 21},    {1000, 5000, 19},    {0, 1000, 17},
};
// Remaining times that no band covers (30 s up to 60 s, 900 s and more).
constexpr long UNCOVERED_DIVISOR = 30;

// The GUI needs time of its own to pass the move on; a budget always leaves the larger of these
// two unspent.
constexpr long MIN_SAFETY_MARGIN_MS = 50;
constexpr long SAFETY_MARGIN_FRACTION = 20;
constexpr long MIN_BUDGET_MS = 1;

// A search stops this long before its budget ends, so that the answer still arrives in time.
constexpr double DEADLINE_RESERVE_MS = 10.0;
constexpr double MAX_DEADLINE_MICROS = 1e17;  // far beyond any game, well inside 64 bits

constexpr int SAME_SCORE_ITERATIONS = 7;
constexpr int TIMED_FREE_DEPTH = 5;  // iterations this shallow always continue
constexpr int EASY_MOVE_DEPTH = 8;   // the first iteration that may confirm the easy move
constexpr long EASY_MOVE_BUDGET_FRACTION = 10;

long bandDivisor(long remaining) {
    for (const TimeBand& band : TIME_BANDS) {
        if (band.lower <= remaining && remaining < band.upper) return band.divisor;
    }
    return UNCOVERED_DIVISOR;
}

// The clock reading at which a budget of budgetMs, counted from start, is spent but for the
// reserve.
std::int64_t deadlineAfter(std::int64_t startMicros, long budgetMs) {
    const double reserveMicros =
        std::clamp((static_cast<double>(budgetMs) - DEADLINE_RESERVE_MS) * 1000.0,
                   -MAX_DEADLINE_MICROS, MAX_DEADLINE_MICROS);
    return startMicros + static_cast<std::int64_t>(std::trunc(reserveMicros));
}

// The budget less the move overhead, never below the smallest budget.
long withoutOverhead(long budget, long moveOverheadMs) {
    return budget - MIN_BUDGET_MS <= moveOverheadMs ? MIN_BUDGET_MS : budget - moveOverheadMs;
}

// Whether the next iteration is expected to end within the budget, from the growth of the
// cumulative iteration times t0 (this one), t1 and t2 (the two before).
bool nextIterationFits(long t0, long t1, long t2, long budget) {
    if (t0 == 0 || t1 == 0) return true;  // too fast to measure: go on
    if (budget <= 0) return false;
    const long double now = t0;
    const long double growth = 0.3L * t2 / t1 + 0.7L * t1 / now;
    const long double predicted = now * std::exp((now / budget) * std::exp(growth));
    return std::trunc(predicted) <= static_cast<long double>(budget);
}

// A clock at 0 with an increment is how some GUIs give a fixed time for every move (Knights' levels
// send "wtime 0 btime 0 winc 2000 binc 2000 movestogo 1"): there is no clock left to keep a margin
// of, and the increment is the whole time of the move.
bool isIncrementOnly(long remaining, long increment) {
    return remaining == 0 && increment > 0;
}

}  // namespace

// All but the margin for the GUI's latency, so that no budget spends the whole clock, and never
// below 1 ms. A clock search ends when this much wall time has passed since its go, however little
// processor time a loaded host has given it.
long clockCapMs(long remaining, long increment) {
    if (isIncrementOnly(remaining, increment)) return increment;
    const long margin = std::max(MIN_SAFETY_MARGIN_MS, remaining / SAFETY_MARGIN_FRACTION);
    return remaining <= margin ? MIN_BUDGET_MS : remaining - margin;
}

// The remaining time split by the moves to go (or by the divisor of the remaining time's band),
// plus the increment.
long clockBudgetMs(long remaining, long increment, int movesToGo) {
    const long cap = clockCapMs(remaining, increment);
    if (cap == MIN_BUDGET_MS) return MIN_BUDGET_MS;
    const long share = movesToGo > 0 ? remaining / movesToGo : remaining / bandDivisor(remaining);
    // Compared before adding, so that no increment, however large, can overflow the sum.
    const long bonus = std::max(increment, 0L);
    const long budget = bonus >= cap - share ? cap : share + bonus;
    return std::max(budget, MIN_BUDGET_MS);
}

// The move overhead is the time the GUI or a network loses passing each move on, never leaving
// less than 1 ms; a move time is the time asked for.
long moveBudgetMs(const SearchLimits& limits, int side, long moveOverheadMs) {
    if (limits.mode == MOVE_TIME) return std::max(limits.moveTime, MIN_BUDGET_MS);
    const bool white = side == WHITE;
    const long budget =
        clockBudgetMs(white ? limits.whiteTime : limits.blackTime,
                      white ? limits.whiteIncrement : limits.blackIncrement, limits.movesToGo);
    return withoutOverhead(budget, moveOverheadMs);
}

long moveWallTimeMs(const SearchLimits& limits, int side, long moveOverheadMs) {
    if (limits.mode == MOVE_TIME) return std::max(limits.moveTime, MIN_BUDGET_MS);
    const bool white = side == WHITE;
    return withoutOverhead(clockCapMs(white ? limits.whiteTime : limits.blackTime,
                                      white ? limits.whiteIncrement : limits.blackIncrement),
                           moveOverheadMs);
}

// The GUI charges the engine on the wall clock from the moment it sends "go"; the search's thread
// gets processor time, which a loaded host gives it more slowly. Counting both makes a loaded host
// search less but never spend more of its clock. The deadlines lie a little before the budget
// ends, so that the answer still arrives in time: on the processor clock from now, on the wall
// clock from the go's arrival (from now when that is not known), bounded by the wall-time limit.
void TimeManager::start(const SearchLimits& limits, int side) {
    onClock = limits.mode == CLOCK;
    const bool timed = limits.timed();
    budgetMs = timed ? moveBudgetMs(limits, side, limits.settings.moveOverheadMs) : 0;
    const long wallBudget =
        timed ? std::min(budgetMs, moveWallTimeMs(limits, side, limits.settings.moveOverheadMs))
              : 0;
    startMicros = threadProcessorTimeMicros();
    wallStartMicros = wallTimeMicros();
    wallGoMicros = limits.arrivalWallMicros > 0 ? limits.arrivalWallMicros : wallStartMicros;
    deadline = deadlineAfter(startMicros, budgetMs);
    wallDeadline = deadlineAfter(wallGoMicros, wallBudget);
}

bool TimeManager::outOfTime() const {
    return threadProcessorTimeMicros() >= deadline || wallTimeMicros() >= wallDeadline;
}

long TimeManager::elapsedMs() const {
    return static_cast<long>(elapsedMicros() / 1000);
}

std::int64_t TimeManager::elapsedMicros() const {
    return wallTimeMicros() - wallStartMicros;
}

long TimeManager::spentMs() const {
    const long wallSpent = static_cast<long>((wallTimeMicros() - wallGoMicros) / 1000);
    return std::max(processorMs(), wallSpent);
}

long TimeManager::processorMs() const {
    return threadProcessorTimeMs() - static_cast<long>(startMicros / 1000);
}

// The search ends when the score has stayed the same for many iterations, there is only one move,
// the easy move is confirmed and has had a tenth of the budget, or the next iteration is not
// expected to end within the budget; the shallow iterations always go on. A move-time search was
// asked to search for all of its time, so none of these rules ends it.
bool TimeManager::clockSearchEnds(const Iteration& iteration) const {
    if (!onClock) return false;
    const int depth = iteration.depth;
    const int* scores = iteration.scores;
    const long* times = iteration.times;
    int same = 0;
    for (int i = depth - 1; i >= 1 && scores[i] == scores[depth]; --i) ++same;
    if (same > SAME_SCORE_ITERATIONS) return true;
    if (depth > TIMED_FREE_DEPTH && iteration.rootMoves == 1) return true;
    if (depth <= TIMED_FREE_DEPTH) return false;
    const bool easyConfirmed = depth >= EASY_MOVE_DEPTH && iteration.easyMoveHeld;
    if (easyConfirmed && times[depth] > budgetMs / EASY_MOVE_BUDGET_FRACTION) return true;
    return !nextIterationFits(times[depth], times[depth - 1], times[depth - 2], budgetMs);
}
