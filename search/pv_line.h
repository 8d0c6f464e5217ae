// A line of moves the search found: the principal variation of a node, and a root line with the
// score it was searched to.
#pragma once

#include <cstdint>

#include "core/score.h"
#include "core/types.h"

struct PvLine {
    std::int32_t length;
    Move moves[PLY_SLOTS];

    void clear() {
        length = 0;
        for (Move& m : moves) m = NO_MOVE;
    }
};

// The last iteration a search completed: its root line, which heads with the move to play and
// its score, how deep it went and the window it was searched in.
struct CompletedIteration {
    PvLine line;
    int depth;
    int selDepth;
    int alpha;
    int beta;
};

// A root line of a single-line search as a report showed it: its score, how deep it was searched
// and the window it was searched in.
struct ShownLine {
    PvLine line;
    int score;
    int depth;
    int selDepth;
    int lower;
    int upper;
};

// One of the root lines a MultiPV or weakened search ranks by score.
struct RankedLine {
    PvLine line;
    int score;
};
