// Facts the searches ask about a move before making it, held against the position after it.
#include "search/move_facts.h"

#include "search/move_picker.h"
#include "search_test_support.h"

namespace {

using namespace search_facts;

// Pawns one step from promotion appear by a capture onto that rank and disappear by being
// captured or by promoting, with or without a capture; en passant takes a pawn off a square the
// capture does not land on. Passed pawns arrive by pushes, captures and promotions; checks are
// given directly, by discovery, by castling and en passant.
constexpr const char* POSITIONS[] = {
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "4k3/3n4/4P3/8/8/8/8/4K3 w - - 0 1",
    "4k3/8/8/8/8/8/1p6/1R2K3 w - - 0 1",
    "4k3/1P4p1/8/3pP3/8/8/6p1/4K3 w - d6 0 1",
    "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/8/8/KPp4r/8/8/8/5k2 w - c6 0 2",
    "5k2/8/8/8/8/8/8/4K2R w K - 0 1",
};

// Calls told(board, move) before each legal move of each position and checkAfter(board, move, what)
// once the move is made, with what naming the case.
template <typename Told, typename CheckAfter>
void forEveryLegalMove(Told told, CheckAfter checkAfter) {
    for (const char* fen : POSITIONS) {
        Board board = boardFromFen(fen);
        MoveIterator moves;
        board.generateAllMoves(moves, board.sideToMove);
        for (std::size_t i = 0; i < moves.list->count; ++i) {
            const Move& move = moves.list->moves[i];
            const auto before = told(board, move);
            UndoRecord undo;
            if (!board.makeLegalMove(move, undo)) continue;
            checkAfter(board, move, before, std::string(fen) + ' ' + moveToText(move));
            board.unmakeMove(undo);
        }
    }
}

TEST(MoveFacts, PromotionThreatAfterAMoveIsTheThreatOnceItIsMade) {
    forEveryLegalMove(
        [](const Board& board, const Move& move) { return promotionThreatAfter(board, move); },
        [](const Board& board, const Move&, bool told, const std::string& what) {
            EXPECT_EQ(told, promotionThreat(board)) << what;
        });
}

// In Chess960 castling is written as the king taking its own rook: it is a quiet move, which the
// capture search leaves alone even as the table's move, and which killers and history learn.
TEST(MoveFacts, CastlingOntoTheOwnRookIsQuiet) {
    Board board;
    board.loadFen("4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", true);
    const Evaluator evaluator;
    const OrderingTables tables(evaluator);
    for (const char* text : {"e1g1", "e1b1"}) {
        const Move castling = moveOf(text);
        ASSERT_TRUE(board.isPseudoLegal(castling)) << text;
        EXPECT_TRUE(isQuietRefutation(board, castling)) << text;
        MovePicker picker = MovePicker::forQuiescence(tables, nullptr, board, castling, false);
        Move handedOut;
        EXPECT_FALSE(picker.next(handedOut)) << text << " handed out " << moveToText(handedOut);
    }
}

// Every node tells the facts of a move before making it; they must be what the position after the
// move shows.
TEST(MoveFacts, FactsToldBeforeTheMoveAreTheFactsAfterIt) {
    forEveryLegalMove(
        [](const Board& board, const Move& move) {
            return moveFacts(board, move, false, board.givesCheck(move));
        },
        [](const Board& board, const Move& move, const MoveFacts& facts, const std::string& what) {
            const ArrivalFacts after = arrivalFacts(board, board.squares[move.to], move.to);
            EXPECT_EQ(facts.givesCheck, board.inCheck(board.sideToMove)) << what;
            EXPECT_EQ(facts.arrival.seventh, after.seventh) << what;
            EXPECT_EQ(facts.arrival.passed, after.passed) << what;
        });
}

}  // namespace
