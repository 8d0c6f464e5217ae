// The processor clock that every timing of the engine uses, and the wall clock on which the host
// charges the engine's time, both read in the platform layer (core/platform.h).
#pragma once

#include <cstdint>

// The whole program's processor time, in 64 bits: a 32-bit clock_t wraps after about 36 minutes of
// processor time, which a long match reaches.
std::int64_t processorTimeMicros();

// The calling thread's processor time. A search measures its budget on its own thread's time:
// with helper threads searching beside it, the program's processor time runs several times as
// fast as the search's, and with none the two differ only by the idle command loop's time.
std::int64_t threadProcessorTimeMicros();

inline long threadProcessorTimeMs() {
    return static_cast<long>(threadProcessorTimeMicros() / 1000);
}

// Wall time on a clock that never jumps, from an arbitrary start. It bounds a search from outside
// when a loaded host runs the engine slower.
std::int64_t wallTimeMicros();
