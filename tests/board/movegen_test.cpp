/*
 * Pins down what the move generators produce, in which order and with which type, along with the
 * attack queries and the test of a single move against a position. The helpers run one generator
 * for the side to move and turn its list into text, so a whole list is compared as one string and
 * a changed order fails as surely as a missing move. The lists are pseudo-legal: they may hold
 * moves that leave the king attacked, which a separate legality test removes.
 */
#include <gtest/gtest.h>

#include "board_checks.h"

namespace {

using namespace board_checks;

std::string generatedText(const MoveIterator& iterator) {
    return moveTexts(idsOf(*iterator.list));
}

std::string allMovesText(const Board& board) {
    return moveTexts(allMoveIds(board));
}

std::string quietStageText(const Board& board) {
    const int side = board.sideToMove;
    MoveIterator iterator;
    board.generateQuietMoves(iterator, side);
    return generatedText(iterator);
}

std::string capturesText(const Board& board) {
    MoveIterator iterator;
    board.generateCaptures(iterator, board.sideToMove);
    return generatedText(iterator);
}

std::string evasionsText(const Board& board) {
    MoveIterator iterator;
    board.generateEvasions(iterator, board.sideToMove);
    return generatedText(iterator);
}

// Blanks are put round both texts so that only a whole move matches: "e7e8" is not found in
// "e7e8q".
bool contains(const std::string& moves, const std::string& move) {
    return (" " + moves + " ").find(" " + move + " ") != std::string::npos;
}

const char* const START_MOVES =
    "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
    "b1a3 b1c3 g1f3 g1h3";

// With nothing to capture, the quiet stage alone must give the complete list, in the same order.
TEST(MoveGenerationTest, StartPositionInItsFixedOrder) {
    const Board board;
    EXPECT_EQ(allMovesText(board), START_MOVES);
    EXPECT_EQ(quietStageText(board), START_MOVES);
    EXPECT_EQ(capturesText(board), "");
}

// The order fits targets taken from the lowest square up: a5 comes before a6 for Black, just as a3
// comes before a4 for White. The king's steps follow the same pattern.
TEST(MoveGenerationTest, BlackPawnDoubleStepComesBeforeTheSingleStep) {
    const Board board = boardFrom("4k3/p7/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(allMovesText(board), "a7a5 a7a6 e8d7 e8e7 e8f7 e8d8 e8f8");
}

// Captures come before pushes within the pawn moves, and castling comes last, king side first.
// Castling is refused here when the king is in check or would cross an attacked square, yet e1f1
// stays in the list although the rook on f2 attacks f1: plain king steps are not tested for
// safety. An attacked b1 does not matter, as the king never crosses it.
TEST(MoveGenerationTest, FixedListsAndTypes) {
    const struct {
        const char* what;
        const char* fen;
        const char* moves;
    } cases[] = {
        {"en passant only beside the pawn", "4k3/8/8/P2pP3/8/8/8/4K3 w - d6 0 1",
         "e5d6 a5a6 e5e6 e1d1 e1f1 e1d2 e1e2 e1f2"},
        {"capture promotions before push promotions", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
         "a7b8q a7b8r a7b8b a7b8n a7a8q a7a8r a7a8b a7a8n e1d1 e1f1 e1d2 e1e2 e1f2"},
        {"blocked pawn and blocked double step", "4k3/8/8/8/8/4n3/3PP3/4K3 w - - 0 1",
         "d2e3 d2d3 d2d4 e1d1 e1f1 e1f2"},
        {"king side refused through an attacked f1", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1",
         "a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 "
         "h1h7 h1h8 e1d1 e1f1 e1d2 e1e2 e1f2 e1c1"},
        {"no castling out of check", "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1",
         "a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 "
         "h1h7 h1h8 e1d1 e1f1 e1d2 e1e2 e1f2"},
        {"black castles both wings", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1",
         "a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 h8h1 h8h2 h8h3 h8h4 h8h5 h8h6 h8h7 "
         "h8f8 h8g8 e8d7 e8e7 e8f7 e8d8 e8f8 e8g8 e8c8"},
        {"queen side needs b1 empty but not safe", "1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1",
         "a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 e1d1 e1f1 e1d2 e1e2 e1f2 e1c1"},
    };
    for (const auto& c : cases) EXPECT_EQ(allMovesText(boardFrom(c.fen)), c.moves) << c.what;
}

TEST(MoveGenerationTest, MoveTypesFromTheGenerators) {
    const Board board = boardFrom("1r2k3/P7/8/8/8/3p4/2P1P3/R3K2R w KQ - 0 1");
    MoveIterator iterator;
    board.generateAllMoves(iterator, WHITE);
    const MoveList& list = *iterator.list;
    for (std::size_t i = 0; i < list.count; ++i) {
        const Move& m = list.moves[i];
        const std::string text = moveToText(m);
        // The default covers rook and king steps and also the plain captures c2d3 and e2d3; here
        // MOVE_QUIET is given to pawn pushes alone.
        int expected = MOVE_NORMAL;
        if (text == "e1g1" || text == "e1c1")
            expected = MOVE_CASTLE;
        else if (text.rfind("a7b8", 0) == 0)
            expected = MOVE_CAPTURE_PROMOTION;
        else if (text.rfind("a7a8", 0) == 0)
            expected = MOVE_PROMOTION;
        else if (text == "c2c3" || text == "c2c4" || text == "e2e3" || text == "e2e4")
            expected = MOVE_QUIET;
        EXPECT_EQ(m.type, expected) << text;
        EXPECT_EQ(m.score, 0) << text;
    }
}

// The colour is the side under attack, not the attacker: C4 is attacked for WHITE by the black
// pawn on d5, although the square is empty. Lines stop at the first piece, so the king on e1
// shields h1 from the rook on a1. NO_SQUARE is a valid question and answers false.
TEST(AttackTest, AttackQueriesAndCheck) {
    const Board board = boardFrom("4k3/8/8/3p4/8/1n6/8/R3K2b w - - 0 1");
    const struct {
        int color;
        int square;
        bool attacked;
    } cases[] = {
        {WHITE, NO_SQUARE, false}, {WHITE, C4, true},  {WHITE, E4, true},  {WHITE, D4, true},
        {WHITE, A1, true},         {WHITE, G2, true},  {WHITE, F3, true},  {WHITE, E3, false},
        {WHITE, D3, false},        {WHITE, D7, true},  {BLACK, A8, true},  {BLACK, A5, true},
        {BLACK, D2, true},         {BLACK, H1, false}, {BLACK, E8, false}, {BLACK, H2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(board.isAttacked(c.color, c.square), c.attacked)
            << c.color << " " << (c.square == NO_SQUARE ? "none" : squareName[c.square]);
    EXPECT_FALSE(board.inCheck(WHITE));
    EXPECT_TRUE(boardFrom("4k3/8/8/8/8/5n2/8/4K3 w - - 0 1").inCheck(WHITE));
}

TEST(StagedGenerationTest, PushPromotionsBelongToTheQuietStage) {
    const Board board = boardFrom("k7/4P3/8/8/8/8/8/K7 w - - 0 1");
    // A caller that runs the captures alone does not see e7e8q; pushes to the last rank come with
    // the quiet moves.
    EXPECT_EQ(capturesText(board), "");
    EXPECT_EQ(quietStageText(board), "e7e8q e7e8r e7e8b e7e8n a1b1 a1a2 a1b2");
    MoveIterator iterator;
    board.generatePawnPushes(iterator, WHITE, ~Bitboard{0});
    for (std::size_t i = 0; i < iterator.list->count; ++i)
        EXPECT_EQ(iterator.list->moves[i].type, MOVE_PROMOTION);
}

TEST(StagedGenerationTest, GeneratorsAppendBehindEarlierMoves) {
    const Board board;
    MoveIterator iterator;
    board.generateKnightMoves(iterator, WHITE, ~Bitboard{0});
    board.generateKnightMoves(iterator, WHITE, squareBit[C3]);
    // The target mask is the only filter: b1d2 and g1e2 appear although White's own pawns stand
    // there, so a caller must leave its own pieces out of the mask. The second call adds b1c3
    // again, as duplicates are not removed.
    EXPECT_EQ(generatedText(iterator), "b1d2 b1a3 b1c3 g1e2 g1f3 g1h3 b1c3");
}

TEST(StagedGenerationTest, EvasionsOfAFileCheck) {
    const Board board = boardFrom("4r1k1/8/8/8/1B6/8/3P1P2/R3K2R w KQ - 0 1");
    const std::string moves = evasionsText(board);
    // The bishop can block only on e7. The king's step to e2 stays on the rook's file and is
    // listed all the same.
    EXPECT_EQ(moves, "b4e7 e1d1 e1f1 e1e2");
    EXPECT_FALSE(contains(moves, "e1g1"));
    EXPECT_FALSE(contains(moves, "e1c1"));
}

TEST(StagedGenerationTest, EvasionsCoverTheWholeLineAndEveryKingMove) {
    // Each square between king and rook is a target: the knight reaches e4 and e6, the queen e5.
    EXPECT_EQ(evasionsText(boardFrom("4r1k1/8/8/2N5/8/8/8/Q3K3 w - - 0 1")),
              "c5e4 c5e6 a1e5 e1d1 e1f1 e1d2 e1e2 e1f2");
    // The checking line runs on behind the king: d1e1 is generated and fails the legality test.
    EXPECT_EQ(evasionsText(boardFrom("4r1k1/8/8/8/4K3/8/8/3R4 w - - 0 1")),
              "d1e1 e4d3 e4e3 e4f3 e4d4 e4f4 e4d5 e4e5 e4f5");
}

TEST(StagedGenerationTest, KnightCheckOnlyAllowsItsCaptureBesideKingMoves) {
    Board board = boardFrom("4k3/8/8/8/8/3n4/1B2P3/R3K3 w Q - 0 1");
    EXPECT_EQ(evasionsText(board), "e2d3 e1d1 e1f1 e1d2 e1f2");
    MoveIterator iterator;
    board.generateEvasions(iterator, WHITE);
    // The knight on d3 also covers f2, so the legality test drops e1f2. The legal list comes in
    // another order than the generated one.
    EXPECT_EQ(moveTexts(legalIds(board, *iterator.list)), "e1d1 e1f1 e1d2 e2d3");
}

// The checking pawn stands on d4 but the capture lands on d3, so a mask holding just the checker's
// square would miss it.
TEST(StagedGenerationTest, EnPassantIsOfferedAmongEvasions) {
    const Board board = boardFrom("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1");
    EXPECT_TRUE(contains(evasionsText(board), "e4d3"));
}

// The direction comes from the pawn on the square, not from the side to move: e7 yields e6 and e5
// with White to move. A piece right in front blocks both steps, and an empty square yields
// nothing.
TEST(StagedGenerationTest, PawnPushTargets) {
    const struct {
        const char* fen;
        int square;
        Bitboard targets;
    } cases[] = {
        {"4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1", E2, squareBit[E3]},
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", E2, 0},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", E2, squareBit[E3] | squareBit[E4]},
        {"4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", E7, squareBit[E6] | squareBit[E5]},
        {"4k3/4p3/4N3/8/8/8/8/4K3 w - - 0 1", E7, 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", E2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boardFrom(c.fen).pawnPushTargets(c.square), c.targets) << c.fen;
}

// A stored move may stem from another position, so it is checked against the piece on its origin,
// the side to move, the path, castling rights and the en-passant square. Type and score are zero
// throughout, so acceptance cannot depend on a matching type. NO_MOVE, NO_SQUARE and a promotion
// value of 200 must be refused, not used. Castling is refused onto the attacked g1.
TEST(StagedGenerationTest, PseudoLegalityOfStoredMoves) {
    const struct {
        const char* fen;
        Move move;
        bool accepted;
    } cases[] = {
        {START_FEN, Move{E2, E4, EMPTY, 0, 0}, true},
        {START_FEN, Move{E3, E4, EMPTY, 0, 0}, false},
        {START_FEN, Move{E7, E5, EMPTY, 0, 0}, false},
        {START_FEN, Move{D1, D3, EMPTY, 0, 0}, false},
        {START_FEN, Move{B1, D2, EMPTY, 0, 0}, false},
        {START_FEN, NO_MOVE, false},
        {START_FEN, Move{E2, NO_SQUARE, EMPTY, 0, 0}, false},
        {"rnbqkbnr/pppppppp/8/8/8/4n3/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Move{E2, E4, EMPTY, 0, 0},
         false},
        {"rnbqkbnr/pppppppp/8/8/8/4n3/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Move{D2, E3, EMPTY, 0, 0},
         true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", Move{E1, G1, EMPTY, 0, 0}, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", Move{E1, G1, EMPTY, 0, 0}, false},
        {"r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq - 0 1", Move{E1, G1, EMPTY, 0, 0}, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", Move{E8, C8, EMPTY, 0, 0}, true},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", Move{E5, D6, EMPTY, 0, 0}, true},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", Move{E5, D6, EMPTY, 0, 0}, false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", Move{A1, A8, EMPTY, 0, 0}, true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", Move{A1, B2, EMPTY, 0, 0}, false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", Move{A1, E1, EMPTY, 0, 0}, false},
        // The promotion field must fit the piece and the squares: a pawn reaching the last rank
        // names a knight, bishop, rook or queen of its own colour, any other move names nothing.
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", Move{A7, A8, WHITE_QUEEN, 0, 0}, true},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", Move{A7, A8, WHITE_KNIGHT, 0, 0}, true},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", Move{A7, A8, EMPTY, 0, 0}, false},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", Move{A7, A8, BLACK_QUEEN, 0, 0}, false},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", Move{A7, A8, WHITE_KING, 0, 0}, false},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", Move{A7, A8, WHITE_PAWN, 0, 0}, false},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", Move{A7, A8, 200, 0, 0}, false},
        {"4k3/R7/8/8/8/8/8/4K3 w - - 0 1", Move{A7, A8, WHITE_QUEEN, 0, 0}, false},
        {"4k3/R7/8/8/8/8/8/4K3 w - - 0 1", Move{A7, A8, EMPTY, 0, 0}, true},
        {"4k3/8/P7/8/8/8/8/4K3 w - - 0 1", Move{A6, A7, WHITE_QUEEN, 0, 0}, false},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", Move{B2, A1, BLACK_ROOK, 0, 0}, true},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", Move{B2, B1, BLACK_BISHOP, 0, 0}, true},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", Move{B2, A1, WHITE_ROOK, 0, 0}, false},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", Move{B2, B1, EMPTY, 0, 0}, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", Move{E1, G1, WHITE_QUEEN, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boardFrom(c.fen).isPseudoLegal(c.move), c.accepted)
            << c.fen << " " << moveToText(c.move);
}

}  // namespace
