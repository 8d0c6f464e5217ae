// Weights of the piece-activity term by game phase (0 with all 32 pieces on the board, one more for
// every piece that has left it). Mobility counts for less and nearness to the enemy king for more
// as the board empties.
#pragma once

#include <array>
#include <initializer_list>

constexpr int MAX_PHASE = 32;
constexpr int PHASE_COUNT = MAX_PHASE + 1;

using PhaseWeights = std::array<int, PHASE_COUNT>;

// One run of phases sharing a weight, ending at lastPhase; runs are listed in rising order and the
// last one ends at MAX_PHASE.
struct PhaseRun {
    int lastPhase;
    int weight;
};

constexpr PhaseWeights weightsByPhase(std::initializer_list<PhaseRun> runs) {
    PhaseWeights weights{};
    int phase = 0;
    for (const PhaseRun& run : runs) {
        for (; phase <= run.lastPhase; ++phase) weights[phase] = run.weight;
    }
    // Reached only while the tables are built at compile time, where it stops the build.
    if (phase != PHASE_COUNT) throw "the runs must cover every phase up to MAX_PHASE";
    return weights;
}

inline constexpr PhaseWeights knightMobilityWeight =
    weightsByPhase({{10, 6}, {16, 5}, {20, 4}, {26, 3}, {29, 2}, {32, 1}});
inline constexpr PhaseWeights bishopMobilityWeight =
    weightsByPhase({{12, 4}, {25, 3}, {29, 2}, {32, 1}});
inline constexpr PhaseWeights bishopClosenessWeight = weightsByPhase({{10, 1}, {25, 2}, {32, 3}});
inline constexpr PhaseWeights rookMobilityWeight = weightsByPhase({{27, 2}, {32, 1}});
inline constexpr PhaseWeights rookClosenessWeight = weightsByPhase({{16, 2}, {24, 3}, {32, 4}});
inline constexpr PhaseWeights queenClosenessWeight = weightsByPhase({{15, 3}, {25, 4}, {32, 5}});
inline constexpr PhaseWeights kingZoneWeight =
    weightsByPhase({{3, 2}, {11, 3}, {17, 4}, {21, 5}, {26, 6}, {32, 7}});
inline constexpr PhaseWeights queenKingZoneWeight =
    weightsByPhase({{3, 4}, {8, 5}, {13, 6}, {16, 7}, {19, 8}, {21, 9}, {32, 10}});
