#include "search/strength.h"

#include <algorithm>

namespace {

// The weakening runs linearly between these ends of the scale, from the bottom (depth 1, a wide
// random range) towards full strength (deep, a narrow range); measured against Stockfish's own
// limited strength.
constexpr int SHALLOWEST_DEPTH = 1;
constexpr int DEEPEST_DEPTH = 9;
constexpr int WIDEST_RANDOM_CP = 300;
constexpr int NARROWEST_RANDOM_CP = 20;
// Enough lines that a choice other than the best is usually there, few enough that the shallow
// searches stay fast.
constexpr int CANDIDATE_LINES = 4;

int interpolate(int atBottom, int atTop, int elo) {
    const int span = FULL_STRENGTH_ELO - MIN_PLAYING_ELO;
    return atBottom + (atTop - atBottom) * (elo - MIN_PLAYING_ELO) / span;
}

}  // namespace

int playingElo(bool limitStrength, int uciElo, int skillLevel) {
    if (limitStrength) {
        const int elo = std::clamp(uciElo, MIN_PLAYING_ELO, FULL_STRENGTH_ELO);
        return elo == FULL_STRENGTH_ELO ? UNLIMITED_ELO : elo;
    }
    const int level = std::clamp(skillLevel, 0, MAX_SKILL_LEVEL);
    if (level == MAX_SKILL_LEVEL) return UNLIMITED_ELO;
    return MIN_PLAYING_ELO + (FULL_STRENGTH_ELO - MIN_PLAYING_ELO) * level / MAX_SKILL_LEVEL;
}

Weakening weakeningAt(int elo) {
    return Weakening{interpolate(SHALLOWEST_DEPTH, DEEPEST_DEPTH, elo), CANDIDATE_LINES,
                     interpolate(WIDEST_RANDOM_CP, NARROWEST_RANDOM_CP, elo)};
}

// SplitMix64: every seed, 0 included, starts a full-period sequence.
int ChoiceRandom::below(int bound) {
    if (bound <= 0) return 0;
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<int>(z % static_cast<std::uint64_t>(bound));
}

int chooseWeakenedLine(const int* scores, int count, int randomCentipawns, ChoiceRandom& random) {
    int chosen = 0;
    int chosenValue = 0;
    for (int i = 0; i < count; ++i) {
        const int value = scores[i] + random.below(randomCentipawns);
        if (i == 0 || value > chosenValue) {
            chosen = i;
            chosenValue = value;
        }
    }
    return chosen;
}
