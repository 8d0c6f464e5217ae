#include "search/wdl_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/score.h"

namespace {

// The model: win = logistic((score - a) / b), loss = logistic((-score - a) / b), the draw the
// rest, with a and b (in centipawns) cubic polynomials in the material, which is held to
// MODEL_MIN_MATERIAL ... MODEL_MAX_MATERIAL and scaled to 0 ... 1 there. a > 0 keeps the draw
// positive and b > 0 the win rising with the score over the whole range.
//
// Provisional: fitted by an early tools/fit_wdl.py on 2026-12-21 to the first 238 games; the full
// fit replaces them.
constexpr int MODEL_MIN_MATERIAL = 8;
constexpr int MODEL_MAX_MATERIAL = 78;
constexpr double CENTIPAWNS_PER_UNIT = 100.0;
// Coefficients from the highest power down, in units of CENTIPAWNS_PER_UNIT.
constexpr double DRAW_MARGIN_COEFFICIENTS[] = {3.965177, -5.328950, 0.075614, 1.939874};
constexpr double SPREAD_COEFFICIENTS[] = {3.918811, -6.669980, 3.396363, 0.609311};

template <std::size_t N>
double polynomial(const double (&coefficients)[N], double x) {
    double value = 0.0;
    for (double coefficient : coefficients) value = value * x + coefficient;
    return value * CENTIPAWNS_PER_UNIT;
}

double logistic(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

constexpr int KIND_VALUES[] = {1, 3, 3, 5, 9, 0};  // pawn ... king

// The outcome a score knows for certain, as chances; none when the model has to speak. Mate scores
// know it; tablebase scores, once the search has them, belong here too.
std::optional<WinDrawLoss> certainOutcome(int score) {
    if (std::abs(score) <= MATE_REPORT_LIMIT) return std::nullopt;
    return score > 0 ? WinDrawLoss{PER_MILLE, 0, 0} : WinDrawLoss{0, 0, PER_MILLE};
}

}  // namespace

int modelMaterial(const Board& board) {
    int material = 0;
    for (int kind = PAWN; kind <= QUEEN; ++kind) {
        const int count = board.pieceCount[WHITE_PAWN + kind] + board.pieceCount[BLACK_PAWN + kind];
        material += count * KIND_VALUES[kind];
    }
    return material;
}

WinDrawLoss winDrawLoss(int score, int material) {
    if (const std::optional<WinDrawLoss> certain = certainOutcome(score)) return *certain;
    const double x =
        static_cast<double>(std::clamp(material, MODEL_MIN_MATERIAL, MODEL_MAX_MATERIAL) -
                            MODEL_MIN_MATERIAL) /
        (MODEL_MAX_MATERIAL - MODEL_MIN_MATERIAL);
    const double a = polynomial(DRAW_MARGIN_COEFFICIENTS, x);
    const double b = polynomial(SPREAD_COEFFICIENTS, x);
    // Rounded each on its own, win and loss sum to at most PER_MILLE, since their exact values sum
    // to less; the draw takes the rest.
    const int win = static_cast<int>(std::lround(PER_MILLE * logistic((score - a) / b)));
    const int loss = static_cast<int>(std::lround(PER_MILLE * logistic((-score - a) / b)));
    return {win, PER_MILLE - win - loss, loss};
}

std::string wdlText(const WinDrawLoss& chances) {
    return "wdl " + std::to_string(chances.win) + " " + std::to_string(chances.draw) + " " +
           std::to_string(chances.loss);
}
