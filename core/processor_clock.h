// The program's processor time, the one clock every timing of the engine uses (search deadlines,
// perft and the self-test). It is the clock that clock() reads, kept in 64 bits: a 32-bit clock_t
// wraps after about 36 minutes of processor time, which a long match reaches.
#pragma once

#include <cstdint>
#include <ctime>

inline std::int64_t processorTimeMicros() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

inline long processorTimeMs() {
    return static_cast<long>(processorTimeMicros() / 1000);
}
