// The search's move picker against the complete generator, over whole trees.
#include "search/move_picker.h"

#include "search/move_facts.h"
#include "search_test_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool RELEASE_BUILD = false;
#else
constexpr bool RELEASE_BUILD = true;
#endif

constexpr const char* KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The picker is checked against the complete generator at every node of the trees: each legal move
// exactly once, with a hash move and two killers in play (the node's last legal move, and its first
// two moves of the kind the killers learn).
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

}  // namespace
