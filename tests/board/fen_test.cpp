/*
 * Checks the way from FEN text to a board, and from boards and moves back to text. Rows of a table
 * are loaded into a fresh board each, so that no row depends on an earlier one, and the fields
 * read are compared with the expected values. Many tests then recompute the key or all derived
 * fields, which catches a loader that reads a field correctly but leaves the rest of the board out
 * of step. Loading accepts even impossible positions; whether a position can be played is a
 * separate question asked of the loaded board.
 */
#include <gtest/gtest.h>

#include "board_checks.h"

namespace {

using namespace board_checks;

// The field names e3, the square passed over, while the board stores the pawn's own square, E4. No
// black pawn stands ready to capture, and the square is kept all the same.
const char* const E4_FEN = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

TEST(BoardTest, DefaultBoardHoldsTheStartPosition) {
    const Board board;
    // The sum is 5030 plus the king's value, per side. It is written out in numbers so that a
    // changed piece value fails here instead of changing the expectation with it.
    const int material = 8 * 100 + 2 * 415 + 2 * 420 + 2 * 640 + 1280 + KING_VALUE;
    EXPECT_EQ(board.sideToMove, WHITE);
    EXPECT_EQ(board.castlingRights[WHITE], 3);
    EXPECT_EQ(board.castlingRights[BLACK], 3);
    EXPECT_EQ(board.enPassantSquare, NO_SQUARE);
    EXPECT_EQ(board.kingSquare[WHITE], E1);
    EXPECT_EQ(board.kingSquare[BLACK], E8);
    EXPECT_EQ(board.material[WHITE], material);
    EXPECT_EQ(board.material[BLACK], material);
    EXPECT_EQ(board.colorPieceCount[WHITE], 16);
    EXPECT_EQ(board.colorPieceCount[BLACK], 16);
    EXPECT_EQ(board.phase, 0);
    EXPECT_EQ(board.moveCounter, 1);
    EXPECT_EQ(board.halfMoveClock, 0);
    EXPECT_EQ(board.keyHistory[1], board.key);
    EXPECT_EQ(invariantViolation(board), "");
}

TEST(BoardTest, CopyAndAssignmentGiveAnIndependentEqualBoard) {
    Board source;
    source.playMoves("e2e4 c7c5 g1f3 d7d6");
    const Board copy(source);
    EXPECT_EQ(boardDifference(copy, source), "");
    // Starts from a different position, so that a field the assignment forgets shows up as a
    // difference.
    Board assigned = boardFrom("8/8/8/8/8/8/8/K6k w - - 0 1");
    assigned = source;
    EXPECT_EQ(boardDifference(assigned, source), "");
    // If the assigned board shared state with its source, this move would change the source and
    // part it from the copy.
    assigned.playMoves("f1b5");
    EXPECT_EQ(boardDifference(copy, source), "");
}

// The FEN's full-move number, counted on by the moves made since: up after each of Black's moves,
// whichever side the FEN gave the move, and at least 1 when the FEN says 0.
TEST(FenTest, FullMoveNumberCountsOnFromTheFen) {
    struct Case {
        const char* fen;
        const char* moves;
        int fullMoveNumber;
    };
    // From Black to move at 40, e8d8 gives 41, White's e1g1 leaves it there and d8c8 gives 42.
    // Rows without moves check the number as loaded.
    const Case cases[] = {
        {START_FEN, "", 1},
        {START_FEN, "e2e4", 1},
        {START_FEN, "e2e4 e7e5", 2},
        {START_FEN, "e2e4 e7e5 g1f3", 2},
        {"4k3/8/8/8/8/8/8/4K2R b K - 3 40", "", 40},
        {"4k3/8/8/8/8/8/8/4K2R b K - 3 40", "e8d8", 41},
        {"4k3/8/8/8/8/8/8/4K2R b K - 3 40", "e8d8 e1g1", 41},
        {"4k3/8/8/8/8/8/8/4K2R b K - 3 40", "e8d8 e1g1 d8c8", 42},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 0", "", 1},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 0", "e1g1 e8d8", 2},
    };
    for (const Case& c : cases) {
        Board board = boardFrom(c.fen);
        board.playLegalMoves(c.moves);
        EXPECT_EQ(board.fullMoveNumber(), c.fullMoveNumber) << c.fen << " moves " << c.moves;
    }
}

// Rights are bit sets, 1 for the king side and 2 for the queen side, so 3 means both. The en
// passant value is the square of the double-stepped pawn, and the phase is 32 minus the pieces on
// the board.
struct FenCase {
    const char* fen;
    int side;
    int whiteRights;
    int blackRights;
    int enPassant;
    int halfMoveClock;
    int moveCounter;
    int phase;
};

TEST(FenTest, ReadsEveryField) {
    // In the fifth row five black and four white pieces give phase 32 - 9 = 23. In the last row
    // Black keeps both rights and the move, because the castling in the trailing move list is not
    // played.
    const FenCase cases[] = {
        {E4_FEN, BLACK, 3, 3, E4, 0, 1, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kq - 3 7", WHITE, 1, 2, NO_SQUARE, 3, 7, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", WHITE, 0, 0, NO_SQUARE, 0, 1, 0},
        {"rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3", WHITE, 3, 3, C5, 0, 3, 0},
        {"4k3/pppp4/8/8/8/8/PPP5/4K3 b - - 12 40", BLACK, 0, 0, NO_SQUARE, 12, 40, 23},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1 moves e8g8", BLACK, 3, 3, NO_SQUARE, 0, 1, 26},
    };
    for (const FenCase& c : cases) {
        const Board board = boardFrom(c.fen);
        EXPECT_EQ(board.sideToMove, c.side) << c.fen;
        EXPECT_EQ(board.castlingRights[WHITE], c.whiteRights) << c.fen;
        EXPECT_EQ(board.castlingRights[BLACK], c.blackRights) << c.fen;
        EXPECT_EQ(board.enPassantSquare, c.enPassant) << c.fen;
        EXPECT_EQ(board.halfMoveClock, c.halfMoveClock) << c.fen;
        EXPECT_EQ(board.moveCounter, c.moveCounter) << c.fen;
        EXPECT_EQ(board.phase, c.phase) << c.fen;
        EXPECT_EQ(invariantViolation(board), "") << c.fen;
    }
}

TEST(FenTest, TrailingMoveListIsIgnored) {
    const Board plain = boardFrom(START_FEN);
    const Board withMoves = boardFrom(std::string(START_FEN) + " moves e2e4 e7e5");
    EXPECT_EQ(boardDifference(withMoves, plain), "");
}

TEST(FenTest, LoadingReplacesTheWholePosition) {
    Board board;
    board.playMoves("e2e4 e7e5 e1e2");
    board.loadFen("8/8/8/8/8/8/8/K6k b - - 0 9");
    EXPECT_EQ(boardDifference(board, boardFrom("8/8/8/8/8/8/8/K6k b - - 0 9")), "");
    EXPECT_FALSE(board.castled[WHITE]);
    // The new position keeps its key at counter 9, so a key at 3 could only be a leftover of the
    // earlier game, where it might count as a repetition.
    EXPECT_EQ(board.historyAt(3), 0u);
}

// Rights that the king and rook at home do not back would let castling move a missing rook.
TEST(FenTest, CastlingRightsWithoutKingAndRookAtHomeAreDropped) {
    // A king on f1 loses White both rights, giving 0. With rooks on b8 and h8 Black keeps only the
    // king side, 1. A black rook on h1 does not back White's king side, which leaves 2.
    const struct {
        const char* fen;
        int whiteRights;
        int blackRights;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1", 1, 3},
        {"4k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 3, 0},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 0, 3},
        {"1r2k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", 2, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2r w KQkq - 0 1", 2, 3},
    };
    for (const auto& c : cases) {
        const Board board = boardFrom(c.fen);
        EXPECT_EQ(board.castlingRights[WHITE], c.whiteRights) << c.fen;
        EXPECT_EQ(board.castlingRights[BLACK], c.blackRights) << c.fen;
        EXPECT_EQ(board.key, board.computeKey()) << c.fen;
    }
}

// The castling rook of each right as the field names it: KQkq the outermost rook of the wing, a
// file letter the rook on that file. A letter that names no rook of the colour beside a king on its
// back rank grants nothing, and without Chess960 a right needs king and rook on e1 and a1 or h1.
TEST(FenTest, CastlingFieldNamesTheRookOfEachRight) {
    // With rooks on a1, e1 and h1, K means h1 while E picks the inner rook. In "GAhc" the letters
    // G and c find no rook and grant nothing, without spoiling A and h beside them. File letters
    // also work without Chess960 when king and rooks stand on the classical squares.
    const struct {
        const char* fen;
        bool chess960;
        int rooks[2][2];  // by colour, king side first; NO_SQUARE for no right
    } cases[] = {
        {"rk2r2r/8/8/8/8/8/8/RK2R2R w KQkq - 0 1", true, {{H1, A1}, {H8, A8}}},
        {"rk2r2r/8/8/8/8/8/8/RK2R2R w EAea - 0 1", true, {{E1, A1}, {E8, A8}}},
        {"rk2r2r/8/8/8/8/8/8/RK2R2R w Ek - 0 1", true, {{E1, NO_SQUARE}, {H8, NO_SQUARE}}},
        {"rk5r/8/8/8/8/8/8/RK5R w GAhc - 0 1", true, {{NO_SQUARE, A1}, {H8, NO_SQUARE}}},
        {"r6r/1k6/8/8/8/8/8/R3K2R w KQkq - 0 1", true, {{H1, A1}, {NO_SQUARE, NO_SQUARE}}},
        {"rkbbqnnr/pppppppp/8/8/8/8/PPPPPPPP/RKBBQNNR w HAha - 0 1",
         false,
         {{NO_SQUARE, NO_SQUARE}, {NO_SQUARE, NO_SQUARE}}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", false, {{H1, A1}, {H8, A8}}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, {{H1, A1}, {H8, A8}}},
    };
    for (const auto& c : cases) {
        Board board;
        board.loadFen(c.fen, c.chess960);
        for (int color = WHITE; color <= BLACK; ++color) {
            for (int slot = 0; slot < 2; ++slot) {
                const int wing = CASTLING_WINGS[slot];
                // The path's rook is looked at only when the right is held, so what a path
                // contains without its right is not tested.
                const int rook = (board.castlingRights[color] & wing) != 0
                                     ? board.castlingPaths[color][slot].rook
                                     : NO_SQUARE;
                EXPECT_EQ(rook, c.rooks[color][slot]) << c.fen << " colour " << color;
            }
        }
        EXPECT_EQ(invariantViolation(board), "") << c.fen;
    }
}

TEST(FenTest, EnPassantFieldNeedsTheDoubleSteppedPawn) {
    // With White to move the field must lie on the sixth rank, with Black on the third: d6 then
    // stands for a black pawn on d5. A field that fails is dropped and the rest of the FEN still
    // loads.
    const struct {
        const char* fen;
        int enPassant;
    } cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", D5},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", D4},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1", NO_SQUARE},  // wrong rank for the side
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", NO_SQUARE},
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", NO_SQUARE},     // no pawn beside
        {"4k3/8/8/3PP3/8/8/8/4K3 w - d6 0 1", NO_SQUARE},    // own pawn there
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", NO_SQUARE},  // square behind occupied
        {"4k3/8/8/3pP3/8/8/8/4K3 w - z9 0 1", NO_SQUARE},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d 0 1", NO_SQUARE},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d0 0 1", NO_SQUARE},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - 6d 0 1", NO_SQUARE},
        {"4k3/8/8/3pP3/8/8/8/4K3 w -", NO_SQUARE},
    };
    for (const auto& c : cases) {
        const Board board = boardFrom(c.fen);
        EXPECT_EQ(board.enPassantSquare, c.enPassant) << c.fen;
        EXPECT_EQ(board.key, board.computeKey()) << c.fen;
    }
}

// Text that is not FEN-shaped must neither write outside the board nor leave counters that can
// overflow; the sanitizer build checks the former.
TEST(FenTest, MalformedTextStaysInsideTheBoard) {
    // A side field that is missing gives Black the move, and missing counters are 0. Counters stop
    // at 1000000, negative ones become 0, and "3y" is read as 3 but "x12" as 0. Pieces beyond the
    // eighth file or rank are dropped, so of the 68 queens 64 remain.
    const struct {
        const char* fen;
        int pieces;
        int side;
        int halfMoveClock;
        int moveCounter;
    } cases[] = {
        {"", 0, BLACK, 0, 0},
        {"8/8/8/8/8/8/8/8", 0, BLACK, 0, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 32, WHITE, 0, 0},
        {"QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQ w", 64,
         WHITE, 0, 0},
        {"8/8/8/8/8/8/8/8/KQ w - - 0 1", 0, WHITE, 0, 1},
        {"99999999/K w - - 5 5", 0, WHITE, 5, 5},
        {"k7/8/8/8/8/8/8/7K9Q w - - 0 1", 2, WHITE, 0, 1},
        {"kx6/8/8/8/8/8/8/6xK w - - 0 1", 2, WHITE, 0, 1},
        {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 99999999999999999999", 2, WHITE, 1000000,
         1000000},
        {"4k3/8/8/8/8/8/8/4K3 w - - -5 -7", 2, WHITE, 0, 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - x12 3y", 2, WHITE, 0, 3},
    };
    for (const auto& c : cases) {
        const Board board = boardFrom(c.fen);
        EXPECT_EQ(board.colorPieceCount[WHITE] + board.colorPieceCount[BLACK], c.pieces) << c.fen;
        EXPECT_EQ(board.sideToMove, c.side) << c.fen;
        EXPECT_EQ(board.halfMoveClock, c.halfMoveClock) << c.fen;
        EXPECT_EQ(board.moveCounter, c.moveCounter) << c.fen;
        // Holds for impossible positions too: with 64 queens the phase is 32 - 64 = -32, and it
        // must still agree with the piece counts.
        EXPECT_EQ(invariantViolation(board), "") << c.fen;
    }
    // An unknown letter takes up one square: in "6xK" the six empty squares and the x fill a1 to
    // g1, which puts the king on h1.
    const Board shifted = boardFrom("kx6/8/8/8/8/8/8/6xK w - - 0 1");
    EXPECT_EQ(shifted.kingSquare[BLACK], A8);
    EXPECT_EQ(shifted.kingSquare[WHITE], H1);
}

TEST(FenTest, PlayableNeedsOneKingEachAtMostThirtyTwoPiecesAndNoCapturableKing) {
    // The rook on e2 attacks the king on e8, which is a plain check with Black to move but a king
    // that could be captured with White to move. The extra pawn on h3 makes 33 pieces.
    const struct {
        const char* fen;
        bool playable;
    } cases[] = {
        {START_FEN, true},
        {"4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", true},
        {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4K2K w - - 0 1", false},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
        {"rnbqkbnr/pppppppp/8/8/8/7P/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQ w", false},
    };
    for (const auto& c : cases) EXPECT_EQ(boardFrom(c.fen).isPlayable(), c.playable) << c.fen;
}

TEST(FenTest, DiagramOfTheStartPosition) {
    const std::string separator = "__________________________________\n";
    const std::string expected = separator + "8| r | n | b | q | k | b | n | r |\n" + separator +
                                 "7| p | p | p | p | p | p | p | p |\n" + separator +
                                 "6|   |   |   |   |   |   |   |   |\n" + separator +
                                 "5|   |   |   |   |   |   |   |   |\n" + separator +
                                 "4|   |   |   |   |   |   |   |   |\n" + separator +
                                 "3|   |   |   |   |   |   |   |   |\n" + separator +
                                 "2| P | P | P | P | P | P | P | P |\n" + separator +
                                 "1| R | N | B | Q | K | B | N | R |\n" + separator +
                                 "    a   b   c   d   e   f   g   h \n";
    // The diagram goes to standard output. Google Test allows one capture at a time, so each must
    // be collected before the next begins.
    testing::internal::CaptureStdout();
    Board().print("");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(FenTest, DiagramLinesStartWithThePrefix) {
    testing::internal::CaptureStdout();
    boardFrom(E4_FEN).print("info ");
    std::istringstream lines(testing::internal::GetCapturedStdout());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_EQ(line.rfind("info ", 0), 0u) << line;
    }
    // Nine separators, eight ranks and the line of file letters make 18, so the prefix check
    // cannot pass on missing output.
    EXPECT_EQ(count, 18);
}

TEST(MoveTextTest, CoordinateTextOfMoves) {
    // A move without a target gives empty text. The promotion letter is lower case for both
    // colours, and a capture is written like any other move.
    const struct {
        Move move;
        const char* text;
    } cases[] = {
        {NO_MOVE, ""},
        {Move{E2, NO_SQUARE, EMPTY, 0, 0}, ""},
        {Move{E2, E4, EMPTY, 0, MOVE_QUIET}, "e2e4"},
        {Move{E1, G1, EMPTY, 0, MOVE_CASTLE}, "e1g1"},
        {Move{E7, E8, WHITE_QUEEN, 0, MOVE_PROMOTION}, "e7e8q"},
        {Move{B2, A1, BLACK_KNIGHT, 0, MOVE_CAPTURE_PROMOTION}, "b2a1n"},
        {Move{H7, H8, WHITE_ROOK, 0, MOVE_PROMOTION}, "h7h8r"},
        {Move{A2, A1, BLACK_BISHOP, 0, MOVE_PROMOTION}, "a2a1b"},
    };
    for (const auto& c : cases) EXPECT_EQ(moveToText(c.move), c.text) << c.text;
}

}  // namespace
