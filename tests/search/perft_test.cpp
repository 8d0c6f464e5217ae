// Leaf counts through the search's staged picker against the published figures, and the perft
// report.
#include "search/move_facts.h"
#include "search/move_picker.h"
#include "search_test_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool RELEASE_BUILD = false;
#else
constexpr bool RELEASE_BUILD = true;
#endif

constexpr const char* KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST(PerftThroughPicker, MatchesPublishedCounts) {
    struct Case {
        const char* fen;
        int depth;
        std::int64_t leaves;
        bool releaseOnly;
    };
    const Case cases[] = {
        {START_FEN, 1, 20, false},
        {START_FEN, 2, 400, false},
        {START_FEN, 3, 8902, false},
        {START_FEN, 4, 197281, false},
        {KIWIPETE, 3, 97862, false},
        {KIWIPETE, 4, 4085603, true},
        // En passant that would expose the king along the rank.
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238, false},
        // Promotions, castling rights lost by capture, and checks.
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467, false},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379, false},
    };
    for (const Case& c : cases) {
        if (c.releaseOnly && !RELEASE_BUILD) continue;
        Board board = boardFromFen(c.fen);
        auto search = std::make_unique<SearchWorker>();
        search->outputEnabled = false;
        const Key before = board.getKey();
        const std::int64_t leaves = search->perft(board, c.depth, 1);
        EXPECT_EQ(leaves, c.leaves) << c.fen << " depth " << c.depth;
        EXPECT_EQ(board.getKey(), before) << c.fen;
    }
}

TEST(PerftThroughPicker, CountsOnlyLegalEvasionsInCheck) {
    // The bishop checks from b4; the picker hands out evasions only, and the count must equal
    // the legal moves of the complete generator.
    Board board = boardFromFen("4k3/8/8/8/1b6/8/8/RN2K2R w KQ - 0 1");
    MoveIterator iterator;
    board.generateAllMoves(iterator, WHITE);
    std::int64_t legal = 0;
    for (std::size_t i = 0; i < iterator.list->count; ++i) {
        UndoRecord undo;
        board.makeMove(iterator.list->moves[i], undo);
        if (!board.isAttacked(WHITE, board.kingSquare[WHITE])) ++legal;
        board.unmakeMove(undo);
    }
    auto search = std::make_unique<SearchWorker>();
    search->outputEnabled = false;
    EXPECT_EQ(search->perft(board, 1, 1), legal);
}

// Perft counts its last ply without the picker, so the picker is checked here against the complete
// generator at every node of the trees: each legal move exactly once, with a hash move and two
// killers in play (the node's last legal move, and its first two moves of the kind the killers
// learn).
class PickerWalk {
public:
    std::string failure;

    void walk(Board& board, int depth, int ply) {
        if (depth == 0 || !failure.empty()) return;
        const std::vector<Move> legal = legalMoves(board);
        Move hashMove = legal.empty() ? NO_MOVE : legal.back();
        hashMove.type = MOVE_HASH;
        setKillers(board, legal, ply);
        std::vector<Move> picked;
        MovePicker picker(tables, nullptr, board, hashMove, board.inCheck(board.sideToMove), ply);
        for (Move move; picker.next(move);) {
            UndoRecord undo;
            if (!board.makeLegalMove(move, undo)) continue;
            board.unmakeMove(undo);
            picked.push_back(move);
        }
        if (idsOf(picked) != idsOf(legal)) {
            failure = "picker hands out " + textOf(picked) + " instead of " + textOf(legal) +
                      " in position with key " + std::to_string(board.getKey());
            return;
        }
        for (const Move& move : legal) {
            UndoRecord undo;
            board.makeMove(move, undo);
            walk(board, depth - 1, ply + 1);
            board.unmakeMove(undo);
        }
    }

private:
    using MoveId = std::tuple<int, int, int>;

    static std::vector<Move> legalMoves(Board& board) {
        MoveIterator iterator;
        board.generateAllMoves(iterator, board.sideToMove);
        std::vector<Move> legal;
        for (std::size_t i = 0; i < iterator.list->count; ++i) {
            UndoRecord undo;
            if (!board.makeLegalMove(iterator.list->moves[i], undo)) continue;
            board.unmakeMove(undo);
            legal.push_back(iterator.list->moves[i]);
        }
        return legal;
    }

    // The killers learn the later one first, so that the first ends in the first slot; the
    // tables start empty at each node, so that no killer of another node is left in them.
    void setKillers(const Board& board, const std::vector<Move>& legal, int ply) {
        std::vector<Move> quiets;
        for (const Move& move : legal) {
            if (quiets.size() < 2 && search_facts::isQuietRefutation(board, move))
                quiets.push_back(move);
        }
        tables.clear();
        for (auto it = quiets.rbegin(); it != quiets.rend(); ++it)
            tables.updateKillers(board, *it, ply);
    }

    // Sorted, repetitions kept, so that a move handed out twice shows.
    static std::vector<MoveId> idsOf(const std::vector<Move>& moves) {
        std::vector<MoveId> ids;
        for (const Move& m : moves) ids.emplace_back(m.from, m.to, m.promotion);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static std::string textOf(const std::vector<Move>& moves) {
        std::string text;
        for (const Move& m : moves) text += moveToText(m) + " ";
        return text;
    }

    const Evaluator evaluator;
    OrderingTables tables{evaluator};
};

TEST(PickerAgainstCompleteGenerator, HandsOutEveryLegalMoveOnceAtEveryNode) {
    const struct {
        const char* fen;
        int depth;
    } cases[] = {
        {START_FEN, 3},
        {KIWIPETE, RELEASE_BUILD ? 3 : 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", RELEASE_BUILD ? 3 : 2},
    };
    for (const auto& c : cases) {
        Board board = boardFromFen(c.fen);
        auto walk = std::make_unique<PickerWalk>();
        walk->walk(board, c.depth, 1);
        EXPECT_EQ(walk->failure, "") << c.fen;
    }
}

TEST(PerftReport, PrintsCountAndTimeAtTheFirstPlyOnly) {
    struct Case {
        int depth;
        bool outputEnabled;
        std::int64_t leaves;
        bool report;
    };
    const Case cases[] = {
        {2, true, 400, true}, {2, false, 400, false}, {0, true, 1, false}, {-3, true, 1, false}};
    for (const Case& c : cases) {
        Board board;
        auto search = std::make_unique<SearchWorker>();
        search->outputEnabled = c.outputEnabled;
        testing::internal::CaptureStdout();
        const std::int64_t leaves = search->perft(board, c.depth, 1);
        const std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStdout());
        EXPECT_EQ(leaves, c.leaves) << c.depth;
        if (c.report) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0], "Node count: 400");
            EXPECT_EQ(lines[1].rfind("Time: ", 0), 0u) << lines[1];
        } else {
            EXPECT_TRUE(lines.empty()) << c.depth;
        }
    }
}

}  // namespace
