/*
 * Tests the two readers of move lists written as text. One plays each token that has the form of a
 * coordinate move and skips the others, without asking whether the move is legal; the other checks
 * each move, stops at the first it cannot accept and returns how many it played. The second is
 * tested against the first: the accepted leading moves, replayed by the simple reader, must give
 * the same board.
 */
#include <gtest/gtest.h>

#include "board_checks.h"

namespace {

using namespace board_checks;

TEST(PlayMovesTest, PlaysBlankSeparatedMoves) {
    Board board;
    board.setMovesFromStart("e2e4  e7e5 ");
    EXPECT_EQ(board.squares[E5], BLACK_PAWN);
    EXPECT_EQ(board.squares[E4], WHITE_PAWN);
    EXPECT_EQ(board.sideToMove, WHITE);
    EXPECT_EQ(board.moveCounter, 3);
}

// The letter is lower case for both colours, and the side to move decides the colour of the piece.
// An unknown letter, a capital Q included, does not stop the move: the pawn arrives on a8 and
// stays a pawn, and the invariants must hold even then.
TEST(PlayMovesTest, PromotionLetterNamesAPieceOfTheSideToMove) {
    const struct {
        const char* fen;
        const char* moves;
        int square;
        int piece;
    } cases[] = {
        {"4k3/P7/8/8/8/8/p7/4K3 w - - 0 1", "a7a8q", A8, WHITE_QUEEN},
        {"4k3/P7/8/8/8/8/p7/4K3 w - - 0 1", "a7a8n e8d8 a8b6", B6, WHITE_KNIGHT},
        {"4k3/P7/8/8/8/8/p7/4K3 w - - 0 1", "e1e2 a2a1r", A1, BLACK_ROOK},
        {"4k3/P7/8/8/8/8/p7/4K3 w - - 0 1", "e1e2 a2a1b", A1, BLACK_BISHOP},
        {"4k3/P7/8/8/8/8/p7/4K3 w - - 0 1", "a7a8Q", A8, WHITE_PAWN},
        {"4k3/P7/8/8/8/8/p7/4K3 w - - 0 1", "a7a8x", A8, WHITE_PAWN},
    };
    for (const auto& c : cases) {
        Board board = boardFrom(c.fen);
        board.playMoves(c.moves);
        EXPECT_EQ(board.squares[c.square], c.piece) << c.moves;
        EXPECT_EQ(invariantViolation(board), "") << c.moves;
    }
}

// A skipped token does not end the list: in "e2e4 e7 e7e5" both full moves are played. Files
// beyond h, ranks beyond 8 and capital letters are skipped, and a tab separates moves like a
// blank.
TEST(PlayMovesTest, TokensThatAreNotCoordinateMovesAreSkipped) {
    Board expected;
    expected.playMoves("e2e4 e7e5");
    for (const char* text :
         {"e2e4 e7e5", " e2e4 e7e5", "e2e4 e7 e7e5", "e2 e2e4 zz99 e7e5", "e2e4 e7e5 i2i4",
          "e2e4 e7e5 e2e9", "e2e4 E7E5 e7e5", "e2e4 e7e5 ", "e2e4\te7e5"}) {
        Board board;
        board.playMoves(text);
        EXPECT_EQ(boardDifference(board, expected), "") << "'" << text << "'";
    }
    Board untouched;
    untouched.playMoves("");
    untouched.playMoves("   ");
    EXPECT_EQ(boardDifference(untouched, Board()), "");
}

TEST(PlayLegalMovesTest, StopsAtTheFirstMoveThatIsNotLegal) {
    const struct {
        const char* fen;
        const char* moves;
        int played;
    } cases[] = {
        {START_FEN, "e2e4 e7e5 g1f3", 3},
        {START_FEN, "", 0},
        {START_FEN, "e2e4 e2e4 e7e5", 1},  // empty origin
        {START_FEN, "e7e5 e2e4", 0},       // wrong side
        {START_FEN, "e2e5", 0},            // not a move of the piece
        {START_FEN, "e2e4 e7e5 e1e2 e8e7", 4},
        {START_FEN, "e2e4 e7", 1},  // short token
        {START_FEN, "e2 e2e4", 0},
        {START_FEN, "e2e4 e7e5 d1h5 f7f6 h5e8", 3},        // f6 opens the diagonal to the king
        {START_FEN, "f2f3 e7e5 g2g4 d8h4 e1f2", 4},        // no move out of mate
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", 0},  // pinned
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e1d1 e7e2", 2},
        {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e8", 0},  // the king may not be taken
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", 0},   // promotion without a piece
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8Q", 0},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e8c8", 2},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1g1", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 1},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", 0},
    };
    for (const auto& c : cases) {
        Board board = boardFrom(c.fen);
        EXPECT_EQ(board.playLegalMoves(c.moves), c.played) << c.fen << " / " << c.moves;
        // The moves played are the leading ones of the list, as the trusted reader plays them.
        std::istringstream tokens(c.moves);
        std::string played, token;
        // The count is tested before a token is read, so exactly the accepted moves are copied:
        // for "e2e4 e2e4 e7e5" with 1 played the text is "e2e4 ". Comparing the boards also shows
        // that the refused move left no trace.
        for (int i = 0; i < c.played && tokens >> token; ++i) played += token + " ";
        Board expected = boardFrom(c.fen);
        expected.playMoves(played);
        EXPECT_EQ(boardDifference(board, expected, History::UP_TO_CURRENT), "")
            << c.fen << " / " << c.moves;
    }
}

// A needless letter is ignored, so e2e4q leaves a pawn on e4. A missing one is not: the table
// above has a7a8 refused.
TEST(PlayLegalMovesTest, PromotionLetterMattersOnlyForPromotions) {
    Board board = boardFrom("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(board.playLegalMoves("a7a8r"), 1);
    EXPECT_EQ(board.squares[A8], WHITE_ROOK);
    EXPECT_EQ(board.pieceCount[WHITE_PAWN], 0);

    Board start;
    EXPECT_EQ(start.playLegalMoves("e2e4q e7e5"), 2);
    EXPECT_EQ(start.squares[E4], WHITE_PAWN);
    EXPECT_EQ(invariantViolation(start), "");
}

}  // namespace
