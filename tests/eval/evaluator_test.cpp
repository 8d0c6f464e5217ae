#include "eval/evaluator.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bitboard_tables.h"
#include "eval_test_support.h"

namespace {

struct FenScore {
    const char* fen;
    int expected;
};

TEST(EvaluatorTest, WholeEvaluationOfKnownPositions) {
    const FenScore cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -60},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", 0},
        {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", -70},
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 84},
        {"8/8/8/4k3/8/8/4P3/4K3 b - - 0 1", -84},
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 632},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 1319},
    };
    for (const FenScore& c : cases) {
        EXPECT_EQ(evaluateWide(boardFromFen(c.fen)), c.expected) << c.fen;
    }
}

TEST(EvaluatorTest, StartPositionIsLevelWhateverTheWindow) {
    const int windows[][2] = {
        {0, 0}, {-SCORE_LIMIT, SCORE_LIMIT}, {500, 600}, {-600, -500}, {-199, 199}};
    for (const char* side : {"w", "b"}) {
        const Board board = boardFromFen(
            std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR ") + side + " KQkq - 0 1");
        for (const auto& window : windows) {
            EXPECT_EQ(sharedEvaluator().evaluate(board, window[0], window[1]), 0)
                << side << " [" << window[0] << ", " << window[1] << "]";
        }
    }
}

// Two bishops on one square colour are no pair; any light and dark square together are.
TEST(EvaluatorTest, BishopPairNeedsBothSquareColours) {
    struct Case {
        const char* fen;
        int color;
        int expected;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", WHITE, 15},    // c1 dark, f1 light
        {"4k3/8/8/8/8/8/8/3BKB2 w - - 0 1", WHITE, 0},      // d1 and f1 both light
        {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", WHITE, 0},      // a single bishop
        {"4k3/8/8/8/8/8/3B4/1B1BK3 w - - 0 1", WHITE, 15},  // b1, d1 light and d2 dark
        {"2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1", BLACK, 15},    // f8 dark, c8 light
        {"2b1k3/8/8/8/8/8/8/4K1B1 w - - 0 1", BLACK, 0},    // White's bishop is not Black's
        {"2b1k3/3b4/8/8/8/8/8/4K3 w - - 0 1", BLACK, 0},    // c8 and d7 both light
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluator::bishopPairBonus(boardFromFen(c.fen), c.color), c.expected) << c.fen;
    }
}

// Positions from openings, middlegames, endgames and the usual move-generator test suites.
const char* const VARIED_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/ppp2ppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq - 3 4",
    "rnbqkbnr/ppp2ppp/4p3/3pP3/3P4/8/PPP2PPP/RNBQKBNR b KQkq - 0 3",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP2BPPP/R1BQK2R b KQ - 1 6",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 7",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/1PN1PN2/PB3PPP/R2QKB1R w KQ - 0 9",
    "r1bqk2r/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq - 0 7",
    "r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "rnb1kbnr/pppp1ppp/8/4p3/5PPq/8/PPPPP2P/RNBQKBNR w KQkq - 1 3",
    "2r2rk1/1b2qppp/p3pn2/1p6/3P4/P1NB1Q2/1P3PPP/2R2RK1 w - - 0 18",
    "8/5pk1/6p1/8/2R5/6P1/5PK1/2r5 w - - 0 40",
    "8/8/4kpp1/3p1b2/p6P/2B5/6P1/6K1 b - - 0 47",
    "6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1",
    "8/3k4/2b5/8/3B1B2/8/5K2/8 w - - 0 1",
    "6k1/5p2/6p1/8/8/1Q6/5PPK/3q4 b - - 0 1",
    "8/8/2k5/5n2/8/2KP4/8/8 w - - 0 1",
    "8/1p3k2/p1p2p2/2P1p3/1P2P1P1/5K2/8/8 w - - 0 1",
    "8/P5k1/8/8/8/8/5Kp1/8 w - - 0 1",
    "8/8/1k6/8/1P6/1K6/8/r5R1 w - - 0 1",
    "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1",
    "2q3k1/5pp1/7p/8/3N4/6P1/5P1P/2Q3K1 b - - 0 30",
};

bool isPassed(const Board& board, int color, int square) {
    const Bitboard pawns = board.pieceBitboard[WHITE_PAWN] | board.pieceBitboard[BLACK_PAWN];
    return !(pawns & ~squareBit[square] & passedPawnMask[color][square]);
}

// The two places where the evaluation deliberately treats the colours differently: rooks prefer
// d8/e8 to d1/e1 whatever their colour, and a black passer on rank 3 earns less than a white one
// on rank 6. Positions for the symmetry test must stay clear of both.
bool touchesColourAsymmetry(const Board& board) {
    const Bitboard backRankCentre = squareBit[D1] | squareBit[E1] | squareBit[D8] | squareBit[E8];
    if ((board.pieceBitboard[WHITE_ROOK] | board.pieceBitboard[BLACK_ROOK]) & backRankCentre) {
        return true;
    }
    for (int s = 0; s < SQUARE_COUNT; ++s) {
        if (board.squares[s] == WHITE_PAWN && squareRank[s] == 5 && isPassed(board, WHITE, s)) {
            return true;
        }
        if (board.squares[s] == BLACK_PAWN && squareRank[s] == 2 && isPassed(board, BLACK, s)) {
            return true;
        }
    }
    return false;
}

TEST(EvaluatorTest, MirroredPositionScoresTheSameForItsSideToMove) {
    const int windows[][2] = {{WIDE_ALPHA, WIDE_BETA}, {0, 0}, {-50, 50}};
    for (const char* fen : VARIED_POSITIONS) {
        const Board board = boardFromFen(fen);
        const Board mirror = boardFromFen(mirroredFen(fen));
        ASSERT_FALSE(touchesColourAsymmetry(board)) << fen;
        for (const auto& window : windows) {
            EXPECT_EQ(sharedEvaluator().evaluate(mirror, window[0], window[1]),
                      sharedEvaluator().evaluate(board, window[0], window[1]))
                << fen << " mirrored " << mirroredFen(fen);
        }
    }
}

TEST(EvaluatorTest, MirrorBreaksOnlyWhereTheColoursAreTreatedDifferently) {
    struct Case {
        const char* fen;
        int mirrorMinusOriginal;
    };
    const Case cases[] = {
        // 32 pieces, phase 0: a rook on d8 or e8 is worth 5, on d1 or e1 nothing, either colour;
        // the mirror moves the rook between the two and hands it to the other colour.
        {"rnbqkbnr/pppppppp/8/8/8/3Q4/PPPPPPPP/RNBRKBN1 w Qkq - 0 1", 5},
        {"rnbqkbnr/pppppppp/8/8/8/3Q4/PPPPPPPP/RNBRKBN1 b Qkq - 0 1", -5},
        {"rnbrkbn1/pppppppp/3q4/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1", 5},
        // White passers on rank 6 earn 100 each, Black's on rank 3 only 80.
        {"4k3/8/3PP3/8/8/8/8/4K3 w - - 0 1", -40},
        {"4k3/8/8/8/8/3pp3/8/4K3 w - - 0 1", -40},
    };
    for (const Case& c : cases) {
        const int original = evaluateWide(boardFromFen(c.fen));
        const int mirrored = evaluateWide(boardFromFen(mirroredFen(c.fen)));
        EXPECT_EQ(mirrored - original, c.mirrorMinusOriginal) << c.fen;
    }
}

std::string withOtherSideToMove(const std::string& fen) {
    std::string swapped = fen;
    const std::size_t side = swapped.find(' ') + 1;
    swapped[side] = swapped[side] == 'w' ? 'b' : 'w';
    // An en-passant square belongs to one side to move only.
    const std::size_t enPassant = swapped.find(' ', swapped.find(' ', side) + 1) + 1;
    if (swapped[enPassant] != '-') swapped.replace(enPassant, 2, "-");
    return swapped;
}

TEST(EvaluatorTest, SwappingTheSideToMoveNegatesTheScore) {
    for (const char* fen : VARIED_POSITIONS) {
        EXPECT_EQ(evaluateWide(boardFromFen(withOtherSideToMove(fen))),
                  -evaluateWide(boardFromFen(fen)))
            << fen;
    }
}

// Bishop against two pawns at phase 27, where material, piece squares and bishop pair come to 200
// and 199; the pawn and activity terms move the full score away from them, which shows whether
// they were added.
constexpr const char* BASE_200_FEN = "6k1/pp6/8/8/8/8/8/B5K1 w - - 0 1";
constexpr const char* BASE_199_FEN = "6k1/p7/8/8/3p4/8/8/1B4K1 w - - 0 1";

TEST(EvaluatorTest, LazyCutOffNeedsTheBaseStrictlyOutsideTheWindowMargin) {
    struct Case {
        std::string fen;
        int base;
        bool cutOff;
    };
    const Case cases[] = {
        {BASE_200_FEN, 200, true},
        {BASE_199_FEN, 199, false},
        {withOtherSideToMove(BASE_200_FEN), -200, true},
        {withOtherSideToMove(BASE_199_FEN), -199, false},
    };
    for (const Case& c : cases) {
        const Board board = boardFromFen(c.fen);
        const int full = evaluateWide(board);
        ASSERT_NE(full, c.base) << c.fen;
        EXPECT_EQ(sharedEvaluator().evaluate(board, 0, 0), c.cutOff ? c.base : full) << c.fen;
    }
}

// Outside the playable domain, but the clamp must still hold: a side without a king is down by
// a king's value. White's base in the first two is 21304, so a window of 21300 sends it through
// the full evaluation, and any window but one near the base through the lazy return.
TEST(EvaluatorTest, ScoreIsClampedToTheScoreRange) {
    struct Case {
        const char* fen;
        int alpha;
        int beta;
        int expected;
    };
    const Case cases[] = {
        {"8/8/8/8/8/8/8/3QK3 w - - 0 1", WIDE_ALPHA, WIDE_BETA, SCORE_LIMIT},
        {"8/8/8/8/8/8/8/3QK3 w - - 0 1", 21300, 21300, SCORE_LIMIT},
        {"8/8/8/8/8/8/8/3QK3 b - - 0 1", WIDE_ALPHA, WIDE_BETA, -SCORE_LIMIT},
        {"8/8/8/8/8/8/8/3QK3 b - - 0 1", -21300, -21300, -SCORE_LIMIT},
        {"3qk3/8/8/8/8/8/8/8 w - - 0 1", 0, 0, -SCORE_LIMIT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharedEvaluator().evaluate(boardFromFen(c.fen), c.alpha, c.beta), c.expected)
            << c.fen << " [" << c.alpha << ", " << c.beta << "]";
    }
}

// The phase indexes the evaluator's tables; the debug build stops rather than read outside them.
TEST(EvaluatorTest, PhaseOutsideTheTablesStopsTheDebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out of this build";
#else
    for (int phase : {-1, MAX_PHASE + 1}) {
        Board board = boardFromFen(START_FEN);
        board.phase = phase;
        EXPECT_DEATH(evaluateWide(board), "Assertion") << phase;
    }
#endif
}

}  // namespace
