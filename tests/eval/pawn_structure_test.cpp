#include <gtest/gtest.h>

#include "eval/evaluator.h"
#include "eval_test_support.h"

namespace {

struct PawnCase {
    const char* fen;
    int color;
    int phase;
    int castledColor;  // NO_COLOR when neither side has castled
    int expected;
};

// The kings stand out of the way; only the pawns, the castled flag and the phase count.
TEST(PawnStructureTest, ScoresOfPawnFormations) {
    const PawnCase cases[] = {
        // Lone e4: isolated and weak, so the low passer table up to phase 25, the high one after.
        {"7k/8/8/8/4P3/8/8/K7 w - - 0 1", WHITE, 20, NO_COLOR, 20},
        {"7k/8/8/8/4P3/8/8/K7 w - - 0 1", WHITE, 25, NO_COLOR, 20},
        {"7k/8/8/8/4P3/8/8/K7 w - - 0 1", WHITE, 26, NO_COLOR, 35},
        // Connected passers take the high table.
        {"7k/8/8/8/3PP3/8/8/K7 w - - 0 1", WHITE, 20, NO_COLOR, 100},
        // Doubled and isolated; only the front pawn is passed.
        {"7k/8/8/8/8/4P3/4P3/K7 w - - 0 1", WHITE, 20, NO_COLOR, -20},
        {"7k/8/8/8/8/8/3P1P2/K7 w - - 0 1", WHITE, 20, NO_COLOR, 20},
        // Unconnected but not isolated; d2 is not passed because e4 is ahead on a neighbour file.
        {"7k/8/8/8/4P3/8/3P4/K7 w - - 0 1", WHITE, 20, NO_COLOR, 25},
        // e4 and e5 are doubled yet neighbours; e4 is blocked by its own pawn.
        {"7k/8/8/4P3/4P3/8/3P4/K7 w - - 0 1", WHITE, 20, NO_COLOR, 35},
        // Enemy pawns block passers too.
        {"7k/8/8/4p3/3P4/8/8/K7 w - - 0 1", WHITE, 20, NO_COLOR, -15},
        {"7k/8/8/4p3/3P4/8/8/K7 w - - 0 1", BLACK, 20, NO_COLOR, -15},
        // Black's sixth rank is worth less than White's.
        {"7k/8/8/8/8/2pp4/8/K7 w - - 0 1", BLACK, 20, NO_COLOR, 160},
        {"7k/8/3PP3/8/8/8/8/K7 w - - 0 1", WHITE, 20, NO_COLOR, 200},
        // Black's ranks count from Black's side: a lone e5 is White's lone e4 seen from there.
        {"7k/8/8/4p3/8/8/8/K7 w - - 0 1", BLACK, 20, NO_COLOR, 20},
        {"7k/8/8/8/8/8/1p6/K7 w - - 0 1", BLACK, 26, NO_COLOR, 135},
        // Castling pays only while enough pieces are left, and only the side that castled.
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 25, WHITE, 10},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 26, WHITE, 0},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", BLACK, 0, BLACK, 10},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 0, BLACK, 0},
    };
    for (const PawnCase& c : cases) {
        Board board = boardFromFen(c.fen);
        board.phase = c.phase;
        if (c.castledColor != NO_COLOR) board.castled[c.castledColor] = true;
        EXPECT_EQ(evalPawnStructure(board, c.color), c.expected)
            << c.fen << " colour " << c.color << " phase " << c.phase;
    }
}

}  // namespace
