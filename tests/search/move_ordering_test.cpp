// The static exchange evaluation, the staged picker's order and the tables and sorts that feed it.
#include "search/move_ordering.h"

#include <algorithm>
#include <climits>
#include <set>
#include <tuple>
#include <utility>

#include "search/move_facts.h"
#include "search/move_picker.h"
#include "search_test_support.h"

namespace {

TEST(StaticExchange, BalancesTheWholeRecaptureSequence) {
    struct Case {
        const char* fen;
        const char* move;
        int expected;
    };
    const Case cases[] = {
        // Rook takes a pawn that the bishop defends.
        {"4k3/8/2b5/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 100 - 640},
        // Pawn takes a knight that a pawn defends.
        {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 415 - 100},
        // An undefended piece is simply won.
        {"4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 415},
        // The rook behind the capturing rook recaptures through it: a pawn up.
        {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},
        // The queen behind the bishop recaptures on the diagonal.
        {"4k3/8/5p2/4p3/3B4/2Q5/8/4K3 w - - 0 1", "d4e5", 100 - 420 + 100},
        // The queen behind the defending bishop joins once the bishop has recaptured, so the
        // knight is lost for the pawn (without her the rook would win the pawn back in the end).
        {"6qk/5b2/8/3p4/8/2N5/8/1K1R4 w - - 0 1", "c3d5", 100 - 415},
        // Both sides double their rooks; black has the last word.
        {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100 - 640},
        // The king takes part like any piece, so a defended pawn costs it.
        {"4k3/8/4p3/3p4/4K3/8/8/8 w - - 0 1", "e4d5", 100 - 20000},
        // A black capture is weighed from black's side.
        {"4k3/8/8/3r4/2P5/1P6/8/4K3 b - - 0 1", "d5c4", 100 - 640},
        // Nothing to take, and a king to take.
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d5", 0},
        {"3k4/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d8", 12800},
    };
    for (const Case& c : cases) {
        const Board board = boardFromFen(c.fen);
        EXPECT_EQ(staticExchange(board, moveOf(c.move)), c.expected) << c.fen << " " << c.move;
    }
}

// White to move with one winning capture (Qxh7), one even one (Nxb5), two losing ones (Rxd5,
// Qxe6) and quiet moves.
constexpr const char* ORDERING_FEN = "4k3/5p1r/2b1p3/1n1p4/8/N6Q/8/3RK3 w - - 0 1";
constexpr int PLY = 3;

// Fills the killer slots of PLY as a search learns them, the second first, in a position where
// every one of them is a quiet move; second may be null for an empty slot.
void learnKillers(OrderingTables& tables, const char* first, const char* second = nullptr) {
    const Board kingsOnly = boardFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    tables.clear();
    if (second != nullptr) tables.updateKillers(kingsOnly, moveOf(second), PLY);
    tables.updateKillers(kingsOnly, moveOf(first), PLY);
}

class PickerOrder : public ::testing::Test {
protected:
    void SetUp() override { board = boardFromFen(ORDERING_FEN); }

    // Every move the picker hands out, in order.
    std::vector<Move> pickAll(Move hashMove, bool inCheck = false) {
        MovePicker picker(tables, nullptr, board, hashMove, inCheck, PLY);
        std::vector<Move> picked;
        for (Move move; picker.next(move);) picked.push_back(move);
        return picked;
    }

    std::set<std::pair<int, int>> allPseudoLegal() const {
        MoveIterator iterator;
        board.generateAllMoves(iterator, board.sideToMove);
        std::set<std::pair<int, int>> moves;
        for (std::size_t i = 0; i < iterator.list->count; ++i) {
            const Move& m = iterator.list->moves[i];
            moves.insert({m.from, m.to});
        }
        return moves;
    }

    static std::size_t indexOf(const std::vector<Move>& moves, const char* text) {
        const Move wanted = moveOf(text);
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (sameMove(moves[i], wanted)) return i;
        }
        return moves.size();
    }

    Evaluator evaluator;
    OrderingTables tables{evaluator};
    Board board;
};

TEST_F(PickerOrder, HashThenCapturesByExchangeThenKillersThenQuietsThenLosingCaptures) {
    learnKillers(tables, "e1f2", "a1a2");  // nothing on a1 here: a1a2 is never offered
    const std::vector<Move> picked = pickAll(moveOf("h3h6", MOVE_HASH));

    ASSERT_GE(picked.size(), 6u);
    EXPECT_TRUE(sameMove(picked[0], moveOf("h3h6")));
    EXPECT_TRUE(sameMove(picked[1], moveOf("h3h7")));  // wins the rook
    EXPECT_EQ(picked[1].score, 6000 + 640);
    EXPECT_TRUE(sameMove(picked[2], moveOf("a3b5")));  // knight for knight
    EXPECT_EQ(picked[2].score, 6000);
    EXPECT_TRUE(sameMove(picked[3], moveOf("e1f2")));
    EXPECT_EQ(picked[3].type, MOVE_KILLER1);

    // The losing captures close the list, and they carry the losing band twice.
    const std::size_t n = picked.size();
    EXPECT_TRUE(sameMove(picked[n - 2], moveOf("d1d5")));
    EXPECT_EQ(picked[n - 2].score, 100 - 640 - 2 * 900);
    EXPECT_TRUE(sameMove(picked[n - 1], moveOf("h3e6")));
    EXPECT_EQ(picked[n - 1].score, 100 - 1280 - 2 * 900);

    // The quiet moves between them come best first.
    for (std::size_t i = 4; i < n - 2; ++i) {
        EXPECT_EQ(picked[i].type, MOVE_QUIET) << moveToText(picked[i]);
        if (i > 4) {
            EXPECT_GE(picked[i - 1].score, picked[i].score) << moveToText(picked[i]);
        }
    }

    // Every pseudo-legal move exactly once, the hash move and the killer included.
    std::set<std::pair<int, int>> seen;
    for (const Move& m : picked) EXPECT_TRUE(seen.insert({m.from, m.to}).second) << moveToText(m);
    EXPECT_EQ(seen, allPseudoLegal());
}

TEST_F(PickerOrder, HashMoveIsNeverHandedOutTwice) {
    for (const char* hash : {"d1d5", "a3b5", "e1d2"}) {
        const std::vector<Move> picked = pickAll(moveOf(hash, MOVE_HASH));
        ASSERT_FALSE(picked.empty());
        EXPECT_TRUE(sameMove(picked[0], moveOf(hash)));
        EXPECT_EQ(std::count_if(picked.begin(), picked.end(),
                                [&](const Move& m) { return sameMove(m, moveOf(hash)); }),
                  1)
            << hash;
        EXPECT_EQ(picked.size(), allPseudoLegal().size()) << hash;
    }
}

TEST_F(PickerOrder, UnplayableHashMoveAndKillersAreSkipped) {
    learnKillers(tables, "c6d7", "h3h7");  // a black piece's move, and a capture here
    const std::vector<Move> picked = pickAll(moveOf("a7a5", MOVE_HASH));
    ASSERT_FALSE(picked.empty());
    EXPECT_TRUE(sameMove(picked[0], moveOf("h3h7")));
    EXPECT_EQ(picked[0].type, MOVE_GOOD_CAPTURE);
    EXPECT_EQ(indexOf(picked, "a7a5"), picked.size());
    EXPECT_EQ(indexOf(picked, "c6d7"), picked.size());
    EXPECT_EQ(picked.size(), allPseudoLegal().size());
}

TEST_F(PickerOrder, InCheckOnlyEvasionsBestFirstAndNoKillers) {
    // The bishop on b4 checks; the knight can block on c3 or d2.
    board = boardFromFen("4k3/8/8/8/1b6/8/8/RN2K2R w KQ - 0 1");
    learnKillers(tables, "a1a8");
    const std::vector<Move> picked = pickAll(NO_MOVE, true);
    EXPECT_EQ(indexOf(picked, "a1a8"), picked.size());
    EXPECT_EQ(indexOf(picked, "e1g1"), picked.size());  // no castling out of check
    EXPECT_LT(indexOf(picked, "b1c3"), picked.size());
    EXPECT_LT(indexOf(picked, "b1d2"), picked.size());
    EXPECT_EQ(indexOf(picked, "b1a3"), picked.size());  // does nothing against the check
    for (std::size_t i = 1; i < picked.size(); ++i) {
        EXPECT_GE(picked[i - 1].score, picked[i].score) << moveToText(picked[i]);
    }
}

// Whatever the table and the killer slots hold, the picker hands out exactly the generated moves,
// each once, promotion piece included: a move of the table or a killer slot is never made with a
// promotion field that does not fit the position, and never hides another promotion.
TEST(PickerPromotions, HandsOutEveryGeneratedMoveOnceWhateverTheSlotsHold) {
    struct Case {
        const char* fen;
        const char* hash;
        int hashPromotion;
        const char* killer;  // learnt in another position, where it was a quiet move
    };
    const Case cases[] = {
        // A pawn on a7: a queen promotion from the table must not hide the other three, nor a
        // killer a7a8 (a rook's move elsewhere) push the pawn to a8 unpromoted and hide all four.
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", WHITE_QUEEN, "e1d1"},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "e1d1", EMPTY, "a7a8"},
        // A rook on a7: the table's a7a8q, found for another position, must not crown the rook.
        {"4k3/R7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", WHITE_QUEEN, "a7a6"},
        // In check, capturing the checking rook with promotion: every promotion is an evasion.
        {"4r1k1/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7e8", WHITE_QUEEN, "e1d2"},
        // Black promotes, with a capture-promotion beside the push.
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1", BLACK_KNIGHT, "b2b1"},
    };
    const Evaluator evaluator;
    OrderingTables tables(evaluator);
    for (const Case& c : cases) {
        const Board board = boardFromFen(c.fen);
        Move hashMove = moveOf(c.hash, MOVE_HASH);
        hashMove.promotion = c.hashPromotion;
        learnKillers(tables, c.killer);
        const bool inCheck = board.inCheck(board.sideToMove);
        MovePicker picker(tables, nullptr, board, hashMove, inCheck, PLY);
        std::multiset<std::tuple<int, int, int>> picked;
        for (Move m; picker.next(m);) picked.insert({m.from, m.to, m.promotion});
        MoveIterator generated;
        if (inCheck) {
            board.generateEvasions(generated, board.sideToMove);
        } else {
            board.generateAllMoves(generated, board.sideToMove);
        }
        std::multiset<std::tuple<int, int, int>> expected;
        for (std::size_t i = 0; i < generated.list->count; ++i) {
            const Move& m = generated.list->moves[i];
            expected.insert({m.from, m.to, m.promotion});
        }
        EXPECT_EQ(picked, expected) << c.fen << " hash " << c.hash << " killer " << c.killer;
    }
}

// Out of check the capture search takes the table's move only when it is a capture, an en-passant
// capture or a promotion; in check every evasion is searched, the table's first.
TEST(QuiescencePicker, TakesOnlyATableMoveItWouldSearchAnyway) {
    struct Case {
        const char* fen;
        const char* hash;
        int promotion;
        bool inCheck;
        bool offeredFirst;
    };
    const Case cases[] = {
        {ORDERING_FEN, "e1e2", EMPTY, false, false},  // a quiet king move
        {ORDERING_FEN, "h3h4", EMPTY, false, false},  // a quiet queen move
        {ORDERING_FEN, "d1d5", EMPTY, false, true},   // a losing capture is still a capture
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", EMPTY, false, true},  // en passant
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", WHITE_KNIGHT, false, true},
        {"4k3/8/8/8/1b6/8/8/RN2K2R w KQ - 0 1", "b1d2", EMPTY, true, true},  // a quiet evasion
    };
    const Evaluator evaluator;
    const OrderingTables tables(evaluator);
    for (const Case& c : cases) {
        const Board board = boardFromFen(c.fen);
        Move hashMove = moveOf(c.hash, MOVE_HASH);
        hashMove.promotion = c.promotion;
        MovePicker picker = MovePicker::forQuiescence(tables, nullptr, board, hashMove, c.inCheck);
        Move first = NO_MOVE;
        ASSERT_TRUE(picker.next(first)) << c.fen;
        // Only the table's move carries the table's type; generated moves never do.
        const bool tableMoveFirst = first.type == MOVE_HASH && identicalMove(first, hashMove);
        EXPECT_EQ(tableMoveFirst, c.offeredFirst) << c.fen << " " << c.hash;
    }
}

TEST(PickBest, TakesTheFirstOfEqualBestScores) {
    MoveIterator iterator;
    MoveList& list = *iterator.list;
    const int scores[] = {5, 7, 7, 3, 7};
    for (int i = 0; i < 5; ++i) {
        list.scores[list.count] = scores[i];
        list.moves[list.count++] = Move{i, i + 8, EMPTY, scores[i], 0};
    }
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) order.push_back(pickBest(iterator)->from);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 0, 3}));
}

TEST(RootSorts, ScoreFirstThenNodeCountThenPreviousOrder) {
    MoveIterator iterator;
    MoveList& list = *iterator.list;
    const int scores[] = {10, 30, 10, 30, 10};
    std::uint64_t counts[MAX_MOVES] = {5, 1, 9, 4, 5};
    for (int i = 0; i < 5; ++i) {
        list.scores[list.count] = scores[i];
        list.moves[list.count++] = Move{i, i + 8, EMPTY, scores[i], 0};
    }
    sortByScoreThenCounts(iterator, counts);
    std::vector<std::pair<int, std::uint64_t>> order;
    for (int i = 0; i < 5; ++i) order.push_back({list.moves[i].from, counts[i]});
    EXPECT_EQ(order,
              (std::vector<std::pair<int, std::uint64_t>>{{3, 4}, {1, 1}, {2, 9}, {0, 5}, {4, 5}}));

    sortByScore(iterator);  // already by score: equal scores keep their places
    std::vector<int> after;
    for (int i = 0; i < 5; ++i) after.push_back(list.moves[i].from);
    EXPECT_EQ(after, (std::vector<int>{3, 1, 2, 0, 4}));
}

TEST(Killers, OnlyQuietMovesEnterAndTheOldFirstSlides) {
    const Evaluator evaluator;
    OrderingTables tables(evaluator);
    const Board board = boardFromFen("4k3/1P6/8/3p4/8/8/8/3RK3 w - - 0 1");
    tables.updateKillers(board, moveOf("d1d3"), 2);
    tables.updateKillers(board, moveOf("d1d3"), 2);  // the same move again changes nothing
    tables.updateKillers(board, moveOf("e1e2"), 2);
    const Move* killers = tables.killersAt(2);
    EXPECT_TRUE(sameMove(killers[0], moveOf("e1e2")));
    EXPECT_EQ(killers[0].type, MOVE_KILLER1);
    EXPECT_TRUE(sameMove(killers[1], moveOf("d1d3")));
    EXPECT_EQ(killers[1].type, MOVE_KILLER2);

    Move promotion = moveOf("b7b8");
    promotion.promotion = WHITE_QUEEN;
    for (const Move& ignored : {moveOf("d1d5"), promotion, NO_MOVE}) {
        tables.updateKillers(board, ignored, 2);
        EXPECT_TRUE(sameMove(killers[0], moveOf("e1e2"))) << moveToText(ignored);
    }
}

// Enough deep refutations of one quiet move to pass INT32_MAX by more than one step, as a very
// long search may give it.
void saturateHistory(OrderingTables& tables, const Board& board, const Move& quiet) {
    constexpr int DEPTH = 80;
    for (int i = 0; i <= INT32_MAX / (DEPTH * DEPTH) + 1; ++i)
        tables.updateHistory(board, quiet, DEPTH);
}

TEST(History, GrowsByDepthSquaredAndSaturates) {
    const Evaluator evaluator;
    OrderingTables tables(evaluator);
    const Board board = boardFromFen("4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1");
    constexpr int REFUTATION_DEPTH = 6;
    tables.updateHistory(board, moveOf("d1d3"), REFUTATION_DEPTH);
    EXPECT_EQ(tables.history(WHITE_ROOK, D3), REFUTATION_DEPTH * REFUTATION_DEPTH);
    tables.updateHistory(board, moveOf("d1d5"), REFUTATION_DEPTH);  // a capture teaches nothing
    EXPECT_EQ(tables.history(WHITE_ROOK, D5), 0);
    saturateHistory(tables, board, moveOf("d1d3"));
    EXPECT_EQ(tables.history(WHITE_ROOK, D3), INT32_MAX);
}

// A quiet move whose history is at its maximum is scored without overflow (the piece-square gain
// and the band's bonus come on top) and goes first among the quiet moves; the others keep their
// order.
TEST(History, AQuietMoveAtTheMaximumComesFirstWithoutOverflow) {
    const Evaluator evaluator;
    OrderingTables tables(evaluator);
    const Board board = boardFromFen(ORDERING_FEN);
    const auto quietOrder = [&tables, &board]() {
        MovePicker picker(tables, nullptr, board, NO_MOVE, false, PLY);
        std::vector<Move> quiets;
        for (Move move; picker.next(move);) {
            if (move.type == MOVE_QUIET) quiets.push_back(move);
        }
        return quiets;
    };
    const std::vector<Move> before = quietOrder();
    const Move saturated = moveOf("a3c4");
    saturateHistory(tables, board, saturated);
    const std::vector<Move> after = quietOrder();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(sameMove(after[0], saturated)) << moveToText(after[0]);
    EXPECT_EQ(after[0].score, INT32_MAX);
    std::vector<Move> othersBefore;
    for (const Move& move : before) {
        if (!sameMove(move, saturated)) othersBefore.push_back(move);
    }
    for (std::size_t i = 1; i < after.size(); ++i) {
        EXPECT_TRUE(sameMove(after[i], othersBefore[i - 1])) << moveToText(after[i]);
        EXPECT_EQ(after[i].score, othersBefore[i - 1].score) << moveToText(after[i]);
    }
}

}  // namespace
