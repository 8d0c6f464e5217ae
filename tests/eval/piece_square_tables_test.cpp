/*
 * Checks piece-square values from the raw tables up to the balance the evaluator reports for a
 * board. The first tests read pstOpening and pstEndgame directly: sums, quoted entries, then the
 * relations between the two phases and the two colours. The last two go through the shared
 * Evaluator, where pieceSquareValue blends both tables by phase and pieceSquareBalance must equal
 * the signed sum of those blended values. The expected balance is itself built from
 * pieceSquareValue, so the balance test relies on the blending test for the values.
 */
#include "core/piece_square_tables.h"

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <string>

#include "eval/evaluator.h"
#include "eval_test_support.h"

namespace {

int tableSum(const pst::SquareTable& table) {
    return std::accumulate(table.begin(), table.end(), 0);
}

// Looks at the kind, not the piece code, so both colours give the same answer.
bool isPawnOrKing(int piece) {
    return pieceKind[piece] == PAWN || pieceKind[piece] == KING;
}

// A sum shows a changed entry but not two swapped ones; the quoted entries below cover placement.
TEST(PieceSquareTablesTest, SumsOfTheBaseTables) {
    struct Case {
        int piece;
        int openingSum;
        int endgameSum;
    };
    const Case cases[] = {
        {WHITE_PAWN, 490, 710}, {WHITE_KNIGHT, -810, -810}, {WHITE_BISHOP, -140, -140},
        {WHITE_ROOK, 30, 30},   {WHITE_QUEEN, -185, -185},  {WHITE_KING, -1460, 1920},
        {BLACK_PAWN, 490, 710}, {BLACK_KNIGHT, -810, -810}, {BLACK_BISHOP, -140, -140},
        {BLACK_ROOK, 30, 30},   {BLACK_QUEEN, -185, -185},  {BLACK_KING, -1460, 1920},
        {EMPTY, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tableSum(pstOpening[c.piece]), c.openingSum) << pieceChars[c.piece];
        EXPECT_EQ(tableSum(pstEndgame[c.piece]), c.endgameSum) << pieceChars[c.piece];
    }
}

// Entries chosen where a table is not symmetric, so a row or file read the wrong way shows.
TEST(PieceSquareTablesTest, QuotedEntriesSitOnTheirSquares) {
    struct Case {
        int piece;
        int square;
        int opening;
        int endgame;
    };
    // Rows work in pairs. The white queen's a4 (0) against h4 (-5) shows files read backwards, and
    // the white knight's b3 (5) against b6 (0) shows ranks read backwards. The black queen has 0
    // on a5 and -5 on a4, so her table must be flipped by rank.
    const Case cases[] = {
        {WHITE_PAWN, E2, -20, -2}, {WHITE_PAWN, A3, 5, 1},     {WHITE_PAWN, D5, 5, 15},
        {WHITE_PAWN, H7, 50, 50},  {WHITE_PAWN, C4, -10, 5},   {WHITE_KNIGHT, B3, 5, 5},
        {WHITE_KNIGHT, B6, 0, 0},  {WHITE_BISHOP, B3, 10, 10}, {WHITE_BISHOP, B6, 0, 0},
        {WHITE_ROOK, B7, 10, 10},  {WHITE_ROOK, D8, 5, 5},     {WHITE_ROOK, D1, 0, 0},
        {WHITE_QUEEN, A4, 0, 0},   {WHITE_QUEEN, H4, -5, -5},  {WHITE_QUEEN, B3, 5, 5},
        {WHITE_QUEEN, G3, 0, 0},   {WHITE_QUEEN, C2, 5, 5},    {WHITE_KING, G1, 30, 10},
        {WHITE_KING, A2, 20, 10},  {WHITE_KING, D5, -50, 60},  {BLACK_PAWN, E7, -20, -2},
        {BLACK_PAWN, A6, 5, 1},    {BLACK_KING, G8, 30, 10},   {BLACK_QUEEN, A5, 0, 0},
        {BLACK_ROOK, B2, 10, 10},  {BLACK_ROOK, B7, 0, 0},     {BLACK_ROOK, E8, 5, 5},
        {BLACK_ROOK, E1, 0, 0},    {BLACK_ROOK, A3, -5, -5},   {BLACK_QUEEN, A4, -5, -5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pstOpening[c.piece][c.square], c.opening)
            << pieceChars[c.piece] << squareName[c.square];
        EXPECT_EQ(pstEndgame[c.piece][c.square], c.endgame)
            << pieceChars[c.piece] << squareName[c.square];
    }
}

TEST(PieceSquareTablesTest, OnlyPawnsAndKingsChangeFromOpeningToEndgame) {
    for (int piece = 0; piece < PIECE_CODES; ++piece) {
        if (isPawnOrKing(piece)) {
            // One differing square is enough here, while the other branch needs all squares equal.
            EXPECT_NE(pstOpening[piece], pstEndgame[piece]) << pieceChars[piece];
        } else {
            EXPECT_EQ(pstOpening[piece], pstEndgame[piece]) << pieceChars[piece];
        }
    }
}

TEST(PieceSquareTablesTest, BlackMirrorsWhiteExceptTheRook) {
    for (const pst::PieceTables* tables : {&pstOpening, &pstEndgame}) {
        for (int kind = PAWN; kind <= KING; ++kind) {
            const pst::SquareTable& white = (*tables)[pieceOf[WHITE][kind]];
            const pst::SquareTable& black = (*tables)[pieceOf[BLACK][kind]];
            int mismatches = 0;
            // The xor with 56 flips the rank bits and keeps the file, so square 4 pairs with 60.
            // Each pair is met from both ends, which is why two uneven files count as four
            // mismatches.
            for (int s = 0; s < SQUARE_COUNT; ++s) mismatches += white[s] != black[s ^ 56];
            // Both rooks favour d8/e8 over d1/e1, so the mirror breaks on those four squares.
            EXPECT_EQ(mismatches, kind == ROOK ? 4 : 0) << "kind " << kind;
        }
    }
}

// The opening value weighs 32 - phase and the endgame value weighs phase, each product divided by
// 32 before adding. For the f3 row that is trunc(12 * -10 / 32) + trunc(20 * -1 / 32) = -3 + 0;
// one joint division would give -4 and flooring each part -5.
TEST(PieceSquareTablesTest, BlendedTableTruncatesEachEndOnItsOwn) {
    struct Case {
        int phase;
        int piece;
        int square;
        int expected;
    };
    const Case cases[] = {
        {0, WHITE_PAWN, E2, -20},   // opening value exactly
        {32, WHITE_PAWN, E2, -2},   // endgame value exactly
        {1, WHITE_ROOK, A2, -4},    // -5 in both: 0 + trunc(-155 / 32)
        {1, WHITE_KNIGHT, D4, 19},  // 20 in both: 0 + trunc(620 / 32)
        {20, WHITE_PAWN, F3, -3},   // trunc(-20 / 32) + trunc(-120 / 32), not floored, not joint
        {29, WHITE_KING, E1, 27},   // trunc(870 / 32) + 0
        {16, BLACK_KING, G8, 20},   // 5 + 15
        {17, EMPTY, E4, 0},
    };
    const Evaluator& evaluator = sharedEvaluator();
    for (const Case& c : cases) {
        EXPECT_EQ(evaluator.pieceSquareValue(c.phase, c.piece, c.square), c.expected)
            << "phase " << c.phase << ' ' << pieceChars[c.piece] << squareName[c.square];
    }
}

// The balance the board's class counts give must be the sum of every piece's own blended value, at
// every phase (a count kept at one phase serves all of them), and stay so through moves of every
// kind: castling moves a rook, en passant takes a pawn off another square, a promotion changes the
// piece.
TEST(PieceSquareTablesTest, ClassBalanceIsTheSumOfThePiecesOwnValues) {
    // The first line castles on both wings, takes en passant on a3, and promotes while capturing
    // the rook that castling put on f1. The second takes en passant at once and then underpromotes
    // for both sides.
    const struct {
        const char* fen;
        const char* moves;
    } lines[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         "e1g1 e8c8 a2a4 b4a3 e5f7 h3g2 f7d8 g2f1q"},
        {"4k3/1P4p1/8/3pP3/8/8/6p1/4K3 w - d6 0 1", "e5d6 g2g1n b7b8r e8f7 d6d7"},
    };
    const Evaluator& evaluator = sharedEvaluator();
    for (const auto& line : lines) {
        Board board = boardFromFen(line.fen);
        std::istringstream moves(line.moves);
        std::string reached = "start";
        // The body runs before the first move is read, so the starting position is checked too.
        do {
            for (int phase = 0; phase <= MAX_PHASE; ++phase) {
                // Rounding happens per piece: two pieces worth 20 in both tables give 19 + 19 = 38
                // at phase 1, whereas blending their total of 40 would give 38 + 1 = 39.
                int expected = 0;
                for (int square = A1; square <= H8; ++square) {
                    const int piece = board.squares[square];
                    if (piece != EMPTY)
                        expected += colorSign(pieceColor[piece]) *
                                    evaluator.pieceSquareValue(phase, piece, square);
                }
                // The phase is forced on a copy, so the board that plays the next move keeps its
                // own.
                Board atPhase = board;
                atPhase.phase = phase;
                EXPECT_EQ(evaluator.pieceSquareBalance(atPhase), expected)
                    << line.fen << " after " << reached << ", phase " << phase;
            }
        } while (moves >> reached && board.playLegalMoves(reached) == 1);
        EXPECT_TRUE(moves.eof()) << line.fen << ": " << reached << " is not legal";
    }
}

}  // namespace
