// The benchmark's fixed-depth searches, whose total node count is the signature of the search's
// behaviour ("Bench: N"); the benchmark and the engine's "bench" argument both run them from here.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "board/board.h"
#include "search/search_worker.h"
#include "search/transposition_table.h"

inline constexpr const char* BENCH_POSITIONS[] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp3ppp/4pn2/2pp4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 0 5",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 8",
    "2r3k1/pp3ppp/2n1p3/3p4/3P4/2P1PN2/P4PPP/2R3K1 w - - 0 20",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "8/5pk1/6p1/8/3Q4/6P1/5P1K/1q6 w - - 0 1",
};

// Processor time since startMicros, a reading of processorTimeMicros(), in seconds. The benchmark
// times its one-thread parts on it: on a shared machine it leaves out the time spent waiting for
// a core.
double processorSecondsSince(std::int64_t startMicros);

// count per second of the given time; the count itself when no time was measured.
std::uint64_t ratePerSecond(std::uint64_t count, double seconds);

// A count and its time summed over positions.
struct BenchTally {
    std::uint64_t count = 0;
    double seconds = 0;

    void add(std::uint64_t more, double moreSeconds) {
        count += more;
        seconds += moreSeconds;
    }
    std::uint64_t rate() const { return ratePerSecond(count, seconds); }
};

// An empty table, or null after writing why there is none.
std::unique_ptr<TranspositionTable> freshBenchTable(long sizeMb);

// A search worker of its own that prints nothing, on the given table.
std::unique_ptr<SearchWorker> quietSearch(TranspositionTable& table, const std::atomic<bool>& stop);

// Searches every position of BENCH_POSITIONS to the benchmark's depth, writes a line "Position i:
// nodes N nps R" for each and adds its nodes and processor time to tally. False, after writing
// why, when a table cannot be had.
bool runBenchSearches(BenchTally& tally);
