// Playing strength below the engine's own, for people who want a game they can win. A weakened
// search looks only a few plies deep, keeps several root lines and then plays one of the better
// ones, chosen with a random term scaled by the weakness: it drops a little often and material
// rarely, as a person does, and never gives away more than the term's range at random.
//
// Strength is measured on Stockfish's UCI_Elo scale (its Skill Level 0 is the bottom, 1350), so
// one number means the same in both engines; FULL_STRENGTH_ELO is this engine's own strength on
// that scale, measured at 10+0.1 with one thread.
#pragma once

#include <cstdint>

constexpr int MIN_PLAYING_ELO = 1350;
constexpr int FULL_STRENGTH_ELO = 2000;
// The "Skill Level" scale: 0 plays at MIN_PLAYING_ELO, the top at full strength.
constexpr int MAX_SKILL_LEVEL = 20;
// The playing Elo of a search that is not weakened.
constexpr int UNLIMITED_ELO = 0;

// The Elo a search plays at from the three options: UCI_LimitStrength with UCI_Elo before the
// skill level; UNLIMITED_ELO for full strength. The Elo is within MIN_PLAYING_ELO ...
// FULL_STRENGTH_ELO and the level within 0 ... MAX_SKILL_LEVEL, as their options hold them.
int playingElo(bool limitStrength, int uciElo, int skillLevel);

// How a search plays at an Elo below full strength.
struct Weakening {
    int depth;             // deepest iteration
    int lines;             // root lines searched to choose among
    int randomCentipawns;  // range of the random term added to each line's score
};
Weakening weakeningAt(int elo);

// The generator of the random choice: small and fully determined by its seed, so that a game is
// repeated exactly from the same seed.
class ChoiceRandom {
public:
    explicit ChoiceRandom(std::uint64_t seed = 0) : state(seed) {}
    void seed(std::uint64_t value) { state = value; }
    // Uniform in 0 ... bound - 1; 0 when bound is not positive.
    int below(int bound);

private:
    std::uint64_t state;
};

// The index of the line a weakened search plays, of count lines ranked best first by score
// (count >= 1): each line's score plus a random amount below randomCentipawns, the largest wins.
// A line more than randomCentipawns behind the best can never win, so the range bounds the loss.
int chooseWeakenedLine(const int* scores, int count, int randomCentipawns, ChoiceRandom& random);
