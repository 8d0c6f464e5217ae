// Playing strength below the engine's own, for people who want a game they can win, on Stockfish's
// UCI_Elo scale so that one number means the same in both engines.
#pragma once

#include <cstdint>

constexpr int MIN_PLAYING_ELO = 1350;  // Stockfish's Skill Level 0
// This engine's own strength on that scale, measured at 10+0.1 with one thread.
constexpr int FULL_STRENGTH_ELO = 2000;
// The "Skill Level" scale: 0 plays at MIN_PLAYING_ELO, the top at full strength.
constexpr int MAX_SKILL_LEVEL = 20;
// The playing Elo of a search that is not weakened.
constexpr int UNLIMITED_ELO = 0;

// The Elo a search plays at from the three options, UNLIMITED_ELO for full strength.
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

// The index of the line a weakened search plays, of count >= 1 lines ranked best first by score.
int chooseWeakenedLine(const int* scores, int count, int randomCentipawns, ChoiceRandom& random);
