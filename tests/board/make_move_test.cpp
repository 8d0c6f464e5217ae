/*
 * Checks that making a move updates the board step by step to the state a fresh setup would give,
 * and that unmaking it restores the old one. Tests that undo a move copy the board, make the move
 * through a helper that also looks for broken invariants, examine the fields it should touch, then
 * undo with the filled record and compare with the copy. The draw tests play move lists instead
 * and ask about repetition, the fifty-move limit and material.
 */
#include <gtest/gtest.h>

#include "board_checks.h"

namespace {

using namespace board_checks;

// The last two fields stay zero for castling, en passant and double steps alike, so makeMove must
// tell the kind of move from the squares, the board and the promotion field. A promotion names a
// coloured piece such as WHITE_QUEEN.
Move moveOf(int from, int to, int promotion = EMPTY) {
    return Move{from, to, promotion, 0, 0};
}

// Makes the move, checks the incremental state against a recomputation, and returns the record.
UndoRecord makeChecked(Board& board, const Move& move) {
    UndoRecord undo;
    board.makeMove(move, undo);
    // Not a fatal check, since gtest allows those only in functions returning void; the caller
    // still gets its record and can undo the move.
    EXPECT_EQ(invariantViolation(board), "") << moveToText(move);
    return undo;
}

TEST(MakeMoveTest, DoubleStepSetsThePawnSquareAndUnmakeRestoresEverything) {
    Board board;
    const Board before = board;
    const UndoRecord undo = makeChecked(board, moveOf(E2, E4));
    // The en-passant square is e4, where the pawn stands, and not e3, the square it passed over
    // and the one FEN writes. Both notations must end in the same key below.
    EXPECT_EQ(board.enPassantSquare, E4);
    EXPECT_EQ(board.halfMoveClock, 0);
    EXPECT_EQ(board.moveCounter, 2);
    EXPECT_EQ(board.sideToMove, BLACK);
    EXPECT_EQ(board.key,
              boardFrom("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1").key);
    board.unmakeMove(undo);
    EXPECT_EQ(boardDifference(board, before, History::UP_TO_CURRENT), "");
}

TEST(MakeMoveTest, CastlingMovesTheRookAndUnmakeTakesItBack) {
    const struct {
        const char* fen;
        Move king;
        int rookFrom;
        int rookTo;
        int color;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", moveOf(E1, G1), H1, F1, WHITE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", moveOf(E1, C1), A1, D1, WHITE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", moveOf(E8, G8), H8, F8, BLACK},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", moveOf(E8, C8), A8, D8, BLACK},
    };
    for (const auto& c : cases) {
        Board board = boardFrom(c.fen);
        const Board before = board;
        const UndoRecord undo = makeChecked(board, c.king);
        const int rook = pieceOf[c.color][ROOK];
        EXPECT_EQ(board.squares[c.rookTo], rook) << moveToText(c.king);
        EXPECT_EQ(board.squares[c.rookFrom], EMPTY) << moveToText(c.king);
        EXPECT_EQ(board.castlingRights[c.color], 0) << moveToText(c.king);
        EXPECT_EQ(board.castlingRights[c.color ^ 1], 3) << moveToText(c.king);
        EXPECT_TRUE(board.castled[c.color]) << moveToText(c.king);
        board.unmakeMove(undo);
        EXPECT_EQ(boardDifference(board, before, History::UP_TO_CURRENT), "") << moveToText(c.king);
    }
}

// Rights are two bits a side: 1 for the king side, 2 for the queen side. A king move clears both,
// a rook leaving its corner clears its own bit, and a capture on a corner clears the victim's as
// well: h1h8 takes 1 from each side and leaves 2 and 2. In the last case g1g8 touches no corner,
// so the starting 2 and 3 stand.
TEST(MakeMoveTest, CastlingRightsLostByKingRookAndCapture) {
    const struct {
        const char* fen;
        Move move;
        int whiteRights;
        int blackRights;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", moveOf(E1, E2), 0, 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", moveOf(A1, A2), 1, 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", moveOf(H1, H2), 2, 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", moveOf(H1, H8), 2, 2},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", moveOf(A1, A8), 1, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", moveOf(A8, A1), 1, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", moveOf(E8, D8), 3, 0},
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1", moveOf(G1, G8), 2, 3},
    };
    for (const auto& c : cases) {
        Board board = boardFrom(c.fen);
        makeChecked(board, c.move);
        EXPECT_EQ(board.castlingRights[WHITE], c.whiteRights) << c.fen << moveToText(c.move);
        EXPECT_EQ(board.castlingRights[BLACK], c.blackRights) << c.fen << moveToText(c.move);
    }
}

TEST(MakeMoveTest, EnPassantRemovesThePawnBesideTheDestination) {
    Board board = boardFrom("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const Board before = board;
    const UndoRecord undo = makeChecked(board, moveOf(E5, D6));
    EXPECT_TRUE(undo.captureFlag);
    // The captured pawn stood on d5 while the mover lands on d6, so undoing must put it back on
    // captureSquare and not on the destination.
    EXPECT_EQ(undo.captureSquare, D5);
    EXPECT_EQ(undo.capturedPiece, BLACK_PAWN);
    EXPECT_EQ(board.squares[D5], EMPTY);
    EXPECT_EQ(board.pieceCount[BLACK_PAWN], 0);
    EXPECT_EQ(board.enPassantSquare, NO_SQUARE);
    board.unmakeMove(undo);
    EXPECT_EQ(boardDifference(board, before, History::UP_TO_CURRENT), "");
}

TEST(MakeMoveTest, PromotionsChangeMaterialAndUnmakeRestoresThePawn) {
    const struct {
        const char* fen;
        Move move;
        // The new piece's value less the pawn's, on the mover's own side, so it is positive for
        // Black too; the pieces taken on b8 and b1 play no part in it.
        int materialChange;
    } cases[] = {
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", moveOf(A7, A8, WHITE_QUEEN), 1180},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", moveOf(A7, B8, WHITE_KNIGHT), 315},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", moveOf(A2, B1, BLACK_ROOK), 540},
    };
    for (const auto& c : cases) {
        Board board = boardFrom(c.fen);
        const Board before = board;
        const int mover = board.sideToMove;
        const UndoRecord undo = makeChecked(board, c.move);
        EXPECT_TRUE(undo.promotionFlag);
        EXPECT_EQ(board.material[mover] - before.material[mover], c.materialChange) << c.fen;
        EXPECT_EQ(board.pieceCount[pieceOf[mover][PAWN]], 0) << c.fen;
        EXPECT_EQ(board.squares[c.move.to], c.move.promotion) << c.fen;
        board.unmakeMove(undo);
        EXPECT_EQ(boardDifference(board, before, History::UP_TO_CURRENT), "") << c.fen;
    }
}

TEST(MakeMoveTest, NullMovePassesTheTurnAndClearsEnPassant) {
    Board board = boardFrom("4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 30");
    const Board before = board;
    UndoRecord undo;
    board.makeNullMove(undo);
    EXPECT_EQ(board.sideToMove, BLACK);
    EXPECT_EQ(board.enPassantSquare, NO_SQUARE);
    // A null move counts as a half-move: the clock goes from 7 to 8 and the counter from 30 to 31.
    EXPECT_EQ(board.halfMoveClock, 8);
    EXPECT_EQ(board.moveCounter, 31);
    EXPECT_EQ(invariantViolation(board), "");
    board.unmakeNullMove(undo);
    EXPECT_EQ(boardDifference(board, before, History::UP_TO_CURRENT), "");
}

TEST(MakeMoveTest, KeyAfterMovesEqualsTheKeyOfTheSamePositionFromFen) {
    Board board;
    board.playMoves("e2e4 d7d5 e4d5 g8f6 f1b5 c7c6 d5c6 d8d2 b1d2 b7c6 g1f3 c8g4 e1g1");
    const Board fromFen =
        boardFrom("rn2kb1r/p3pppp/2p2n2/1B6/6b1/5N2/PPPN1PPP/R1BQ1RK1 b kq - 3 7");
    EXPECT_EQ(board.key, fromFen.key);
    EXPECT_EQ(board.key, board.computeKey());
}

// The guess serves to load the next table entry early; for the moves it covers it must be the
// key itself, or the load is wasted.
TEST(MakeMoveTest, KeyGuessedBeforeAQuietMoveOrPlainCaptureIsTheKeyAfterIt) {
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1"}) {
        Board board = boardFrom(fen);
        MoveIterator iterator;
        board.generateAllMoves(iterator, board.sideToMove);
        int covered = 0;
        for (std::size_t i = 0; i < iterator.list->count; ++i) {
            const Move& move = iterator.list->moves[i];
            const int kind = pieceKind[board.squares[move.from]];
            const bool rightsAtStake = board.castlingRights[WHITE] | board.castlingRights[BLACK];
            // Two ranks are 16 squares apart, a single step 8 and a capture 7 or 9. Black's -16
            // leaves remainder 0 too.
            const bool doubleStep = kind == PAWN && (move.to - move.from) % 16 == 0;
            // Skipped are moves that change more than the moving piece and a victim on the
            // destination: a double step sets the en-passant square, a promotion swaps the piece,
            // king and rook moves or captures can end castling rights, and en passant empties
            // another square. The filter is coarse: while either side has a right, every capture
            // is skipped. The third position has none, so h5b5 is compared.
            if (doubleStep || move.promotion != EMPTY ||
                ((kind == KING || kind == ROOK) && rightsAtStake) ||
                board.isEnPassantCapture(move) ||
                (rightsAtStake && board.squares[move.to] != EMPTY))
                continue;
            // Must come before makeMove, because the guess works from the position the move starts
            // in.
            const Key guess = board.keyAfterGuess(move);
            UndoRecord undo;
            board.makeMove(move, undo);
            EXPECT_EQ(guess, board.key) << moveToText(move) << " in " << fen;
            board.unmakeMove(undo);
            ++covered;
        }
        // Without this a position whose moves were all skipped would pass with nothing compared.
        EXPECT_GT(covered, 0) << fen;
    }
}

// One earlier occurrence is enough: g1f3 g8f6 f3g1 f6g8 brings the start position back and is a
// draw. The fifty moves are 100 half-moves, so from 99 the move a1a2 draws, while e2e4 resets the
// clock. Bare kings and bishop against knight are drawn; two knights against a bare king are not.
TEST(DrawTest, RepetitionFiftyMovesAndMaterial) {
    const struct {
        const char* fen;
        const char* moves;
        bool draw;
    } cases[] = {
        {START_FEN, "g1f3 g8f6 f3g1 f6g8", true},
        {START_FEN, "g1f3 g8f6 f3g1", false},
        {START_FEN, "g1f3 g8f6", false},
        {START_FEN, "e2e4 e7e5 g1f3 b8c6 f3g1 c6b8 g1f3 b8c6", true},
        {START_FEN, "e2e4 e7e5 g1f3 b8c6 f3g1 c6b8", false},  // e5 was an en-passant square
        {START_FEN, "g1f3 g8f6 f3g1 f6g8 e2e4", false},
        {"4k3/8/8/8/8/8/4P3/R3K3 w - - 99 60", "", false},
        {"4k3/8/8/8/8/8/4P3/R3K3 w - - 99 60", "a1a2", true},
        {"4k3/8/8/8/8/8/4P3/R3K3 w - - 99 60", "e2e4", false},
        // A move that completes the fifty moves and mates ends the game in the mate; a check
        // that leaves the king a move does not.
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 99 80", "f7g7", false},
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 100 80", "f7g7", false},
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 100 80", "f7f6", true},
        {"4kn2/8/8/8/8/8/8/2B1K3 w - - 0 1", "", true},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "", true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "", false},
        {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", "", false},
        {"4k3/7p/8/8/8/8/8/2B1K3 w - - 0 1", "", false},
        {"4k3/8/8/8/8/8/8/2B5 w - - 0 1", "", false},
    };
    for (const auto& c : cases) {
        Board board = boardFrom(c.fen);
        board.playMoves(c.moves);
        EXPECT_EQ(board.isDraw(), c.draw) << c.fen << " / " << c.moves;
    }
}

// The history is circular: a game from a late full-move number, or one longer than the history,
// still finds its repetitions and no false ones.
TEST(DrawTest, RepetitionsAcrossTheWrapOfTheKeyHistory) {
    const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1022",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 5000"}) {
        Board board = boardFrom(fen);
        for (int ply = 1; ply <= 1200; ++ply) {
            board.playMoves(cycle[(ply - 1) % 4]);
            // From ply 4 on each position equals the one four plies before, so the answer must
            // stay true to the end. The check is fatal to stop at the first wrong ply.
            ASSERT_EQ(board.isRepetition(), ply >= 4) << fen << " ply " << ply;
        }
        // 1200 is a multiple of four, so the pieces are home and White is to move. No earlier
        // position had a pawn on e4, so a repetition here would be a false match.
        board.playMoves("e2e4");
        EXPECT_FALSE(board.isRepetition()) << fen;
        EXPECT_EQ(board.key, board.computeKey()) << fen;
    }
}

// With a half-move clock beyond the history a look-back over all of it would meet the current
// position's own slot again.
TEST(DrawTest, RepetitionLooksBackNoFurtherThanTheHistory) {
    const Board board = boardFrom("4k3/8/8/8/8/8/8/R3K3 w - - 999999 0");
    EXPECT_FALSE(board.isRepetition());
    EXPECT_TRUE(board.isDraw());
}

}  // namespace
