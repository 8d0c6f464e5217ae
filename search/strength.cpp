#include "search/strength.h"

#include <algorithm>

namespace {

// Measured points of the weakening on the Elo scale, from the bottom up; between two points depth
// and random range run linearly. Deeper searches and narrower ranges play stronger, and both
// rise with the Elo, so a higher setting never plays weaker. Above the last point the search
// nears full strength: the full depth of a fast game and no random term.
struct WeakeningPoint {
    int elo;
    int depth;
    int randomCentipawns;
};
constexpr WeakeningPoint MEASURED_POINTS[] = {
    {MIN_PLAYING_ELO, 3, 240},
    {1400, 3, 200},
    {1800, 7, 60},
    {FULL_STRENGTH_ELO, 11, 0},
};
// Enough lines that a choice other than the best is usually there, few enough that the shallow
// searches stay fast.
constexpr int CANDIDATE_LINES = 4;

int between(int low, int high, int eloAboveLow, int eloSpan) {
    return low + (high - low) * eloAboveLow / eloSpan;
}

}  // namespace

// UCI_LimitStrength with UCI_Elo goes before the skill level. The Elo is within MIN_PLAYING_ELO ...
// FULL_STRENGTH_ELO and the level within 0 ... MAX_SKILL_LEVEL, as their options hold them.
int playingElo(bool limitStrength, int uciElo, int skillLevel) {
    if (limitStrength) return uciElo == FULL_STRENGTH_ELO ? UNLIMITED_ELO : uciElo;
    if (skillLevel == MAX_SKILL_LEVEL) return UNLIMITED_ELO;
    return MIN_PLAYING_ELO + (FULL_STRENGTH_ELO - MIN_PLAYING_ELO) * skillLevel / MAX_SKILL_LEVEL;
}

// A weakened search looks only a few plies deep, keeps several root lines and plays one of the
// better ones, chosen with a random term scaled by the weakness: it drops a little often and
// material rarely, as a person does.
Weakening weakeningAt(int elo) {
    const int held = std::clamp(elo, MIN_PLAYING_ELO, FULL_STRENGTH_ELO);
    std::size_t upper = 1;
    while (MEASURED_POINTS[upper].elo < held) ++upper;
    const WeakeningPoint& low = MEASURED_POINTS[upper - 1];
    const WeakeningPoint& high = MEASURED_POINTS[upper];
    const int above = held - low.elo;
    const int span = high.elo - low.elo;
    return Weakening{between(low.depth, high.depth, above, span), CANDIDATE_LINES,
                     between(low.randomCentipawns, high.randomCentipawns, above, span)};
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

// Each line's score plus a random amount below randomCentipawns; the largest wins. A line more than
// randomCentipawns behind the best can never win, so the range bounds what a choice gives away.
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
