#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "eval/evaluator.h"
#include "eval/phase_weights.h"
#include "eval_test_support.h"

namespace {

struct ActivityCase {
    const char* fen;
    int mobility;
    int kingAttack;
};

// White's pieces with the kings named first White's, then Black's; the phase follows from the
// piece count.
const ActivityCase WHITE_ACTIVITY_CASES[] = {
    {"8/7k/8/8/8/8/7K/N7 w - - 0 1", -4, 0},      // knight a1 reaches two empty squares
    {"8/7k/8/8/8/8/7K/R7 w - - 0 1", 7, 4},       // rook a1, fourteen squares, closeness 1
    {"8/7k/8/8/8/8/K7/2B5 w - - 0 1", 2, 13},     // bishop c1
    {"8/7k/8/8/3Q4/8/K7/8 w - - 0 1", 17, 40},    // queen d4
    {"6k1/8/8/5N2/8/8/8/K7 w - - 0 1", 8, 7},     // knight f5 attacks g7 in the king zone
    {"6k1/8/8/5N1N/8/8/8/K7 w - - 0 1", 8, 7},    // both knights hit g7: one zone bonus
    {"6k1/8/4N3/8/8/8/8/K7 w - - 0 1", 8, 7},     // f8 and g7 from one knight: one bonus
    {"6k1/8/8/8/8/8/8/K5R1 w - - 0 1", 7, 23},    // the rook's a1 holds its own king, counted
    {"6k1/8/8/8/8/8/6R1/K5R1 w - - 0 1", 8, 39},  // phase 28: rook mobility weighs 1
    {"6k1/8/8/8/8/8/8/K5Q1 w - - 0 1", 11, 30},   // queen g1
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -81, 23},
};

TEST(PieceActivityTest, MobilityAndKingAttackOfWhitePieces) {
    for (const ActivityCase& c : WHITE_ACTIVITY_CASES) {
        int kingAttack = -1;
        EXPECT_EQ(evalPieceActivity(boardFromFen(c.fen), WHITE, kingAttack), c.mobility) << c.fen;
        EXPECT_EQ(kingAttack, c.kingAttack) << c.fen;
    }
}

TEST(PieceActivityTest, BlackPiecesOnMirroredSquaresScoreAlike) {
    for (const ActivityCase& c : WHITE_ACTIVITY_CASES) {
        const std::string fen = mirroredFen(c.fen);
        int kingAttack = -1;
        EXPECT_EQ(evalPieceActivity(boardFromFen(fen), BLACK, kingAttack), c.mobility) << fen;
        EXPECT_EQ(kingAttack, c.kingAttack) << fen;
    }
}

// Such a position never reaches the search, but the term must stay inside its tables: with no
// king to aim at, only mobility remains.
TEST(PieceActivityTest, NoOpposingKingLeavesOnlyMobility) {
    const Board board = boardFromFen("8/8/8/8/8/8/8/K5Q1 w - - 0 1");
    ASSERT_EQ(board.kingSquare[BLACK], NO_SQUARE);
    int kingAttack = -1;
    EXPECT_EQ(evalPieceActivity(board, WHITE, kingAttack), 11);
    EXPECT_EQ(kingAttack, 0);
}

int weightSum(const PhaseWeights& weights) {
    return std::accumulate(weights.begin(), weights.end(), 0);
}

// The sums pin down where each run of phases starts and ends; the end points show the direction.
TEST(PieceActivityTest, PhaseWeightTablesFollowTheirRanges) {
    struct Case {
        const char* name;
        const PhaseWeights& weights;
        int sum;
        int atFullBoard;
        int atEmptyBoard;
    };
    const Case cases[] = {
        {"knightMobility", knightMobilityWeight, 139, 6, 1},
        {"bishopMobility", bishopMobilityWeight, 102, 4, 1},
        {"bishopCloseness", bishopClosenessWeight, 62, 1, 3},
        {"rookMobility", rookMobilityWeight, 61, 2, 1},
        {"rookCloseness", rookClosenessWeight, 90, 2, 4},
        {"queenCloseness", queenClosenessWeight, 123, 3, 5},
        {"kingZone", kingZoneWeight, 148, 2, 7},
        {"queenKingZone", queenKingZoneWeight, 244, 4, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(weightSum(c.weights), c.sum) << c.name;
        EXPECT_EQ(c.weights[0], c.atFullBoard) << c.name;
        EXPECT_EQ(c.weights[MAX_PHASE], c.atEmptyBoard) << c.name;
    }
}

}  // namespace
