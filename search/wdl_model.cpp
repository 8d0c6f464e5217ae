#include "search/wdl_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/score.h"

namespace {

// The model: win = logistic((score - a) / b), loss = logistic((-score - a) / b), the draw the
// rest, with a (the draw margin) and b (the spread) cubic polynomials in the full-move number,
// which is held to FIRST_MODEL_MOVE ... LAST_MODEL_MOVE and scaled to 0 ... 1 there. a > 0 keeps
// the draw positive and b > 0 the win rising with the score over the whole range. They give the
// chances against an opponent of equal strength that plays as this engine does.
//
// Fitted by tools/fit_wdl.py on 21 December 2026 to 511,224 positions of 4,838 games Galvorin
// played against itself, glaurung and stockfish, and checked on 1,176 self-play games kept out of
// the fit; docs/measurements.md lists the games and gives the calibration tables, docs/design.md
// says how to refit. The move number fitted better than the material, though a FEN's move number,
// often 1 in analysis, gives an endgame an opening's chances.
constexpr int FIRST_MODEL_MOVE = 1;
constexpr int LAST_MODEL_MOVE = 100;
constexpr double CENTIPAWNS_PER_UNIT = 100.0;
// Coefficients from the highest power down, in units of CENTIPAWNS_PER_UNIT.
constexpr double DRAW_MARGIN_COEFFICIENTS[] = {5.570281, -1.619919, 0.560053, 0.820587};
constexpr double SPREAD_COEFFICIENTS[] = {-0.136762, 2.449852, -1.768386, 1.308812};

template <std::size_t N>
double polynomial(const double (&coefficients)[N], double x) {
    double value = 0.0;
    for (double coefficient : coefficients) value = value * x + coefficient;
    return value * CENTIPAWNS_PER_UNIT;
}

double logistic(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// The outcome a score knows for certain, as chances; none when the model has to speak. Mate
// scores and the tablebase band know it; a tablebase draw scores as a level position does, so the
// report, which knows that the tables ranked the root, asks for its chances by outcomeChances.
std::optional<WinDrawLoss> certainOutcome(int score) {
    if (std::abs(score) < TABLEBASE_WIN_IN_MAX_PLY) return std::nullopt;
    return outcomeChances(score);
}

}  // namespace

WinDrawLoss winDrawLoss(int score, int fullMoveNumber) {
    if (const std::optional<WinDrawLoss> certain = certainOutcome(score)) return *certain;
    const int move = std::clamp(fullMoveNumber, FIRST_MODEL_MOVE, LAST_MODEL_MOVE);
    const double x =
        static_cast<double>(move - FIRST_MODEL_MOVE) / (LAST_MODEL_MOVE - FIRST_MODEL_MOVE);
    const double a = polynomial(DRAW_MARGIN_COEFFICIENTS, x);
    const double b = polynomial(SPREAD_COEFFICIENTS, x);
    // Rounded each on its own, win and loss sum to at most PER_MILLE, since their exact values sum
    // to less; the draw takes the rest.
    const int win = static_cast<int>(std::lround(PER_MILLE * logistic((score - a) / b)));
    const int loss = static_cast<int>(std::lround(PER_MILLE * logistic((-score - a) / b)));
    return {win, PER_MILLE - win - loss, loss};
}

WinDrawLoss outcomeChances(int outcomeScore) {
    if (outcomeScore > 0) return {PER_MILLE, 0, 0};
    if (outcomeScore < 0) return {0, 0, PER_MILLE};
    return {0, PER_MILLE, 0};
}

std::string wdlText(const WinDrawLoss& chances) {
    return "wdl " + std::to_string(chances.win) + " " + std::to_string(chances.draw) + " " +
           std::to_string(chances.loss);
}
