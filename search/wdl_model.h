// Win, draw and loss chances of a search score, per mille for the side to move: a centipawn score
// means something of its own in every engine, a chance the same everywhere.
#pragma once

#include <string>

constexpr int PER_MILLE = 1000;

struct WinDrawLoss {
    int win;
    int draw;
    int loss;
};

// The chances of a search score at a full-move number of the game: certain for a mate, else the
// model's. They sum to PER_MILLE, the draw is never negative and the win never falls as the score
// rises.
WinDrawLoss winDrawLoss(int score, int fullMoveNumber);
// The chances of an outcome known for certain, by the sign of its score: a win, a draw (0) or a
// loss, as the tables' score of a root they ranked gives it.
WinDrawLoss outcomeChances(int outcomeScore);

// The field as the info line carries it: "wdl W D L".
std::string wdlText(const WinDrawLoss& chances);
