// Counting the leaves of the legal move tree (the "perft" command), beside the legal-move count it
// ends on, to check move generation, make and unmake against the published counts and to time
// them.
#pragma once

#include <cstdint>

#include "board/board.h"

// The leaves of the legal move tree of board to depth (1 for a depth of 0 or less), held to the
// search's ply limit; board is as it was afterwards.
std::int64_t perft(Board& board, int depth);
