// Processor time, the kind of clock every timing of the engine uses (search budgets, perft and the
// self-test), kept in 64 bits: a 32-bit clock_t wraps after about 36 minutes of processor time,
// which a long match reaches. Beside it the wall clock, on which the host charges the engine's
// time: it bounds a search from outside when a loaded host runs the engine slower.
#pragma once

#include <cstdint>
#include <ctime>

inline std::int64_t microsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The whole program's processor time, the clock that clock() reads.
inline std::int64_t processorTimeMicros() {
    return microsOf(CLOCK_PROCESS_CPUTIME_ID);
}

// The calling thread's processor time. A search measures its budget on its own thread's time:
// with helper threads searching beside it, the program's processor time runs several times as
// fast as the search's, and with none the two differ only by the idle command loop's time.
inline std::int64_t threadProcessorTimeMicros() {
    return microsOf(CLOCK_THREAD_CPUTIME_ID);
}

inline long threadProcessorTimeMs() {
    return static_cast<long>(threadProcessorTimeMicros() / 1000);
}

// Wall time on a clock that never jumps, from an arbitrary start.
inline std::int64_t wallTimeMicros() {
    return microsOf(CLOCK_MONOTONIC);
}
