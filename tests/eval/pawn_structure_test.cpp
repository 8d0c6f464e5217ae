#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "eval/evaluator.h"
#include "eval_test_support.h"

namespace {

struct PawnCase {
    const char* fen;
    int color;
    int phase;
    int castledColor;  // NO_COLOR when neither side has castled
    int expected;
};

// The kings stand out of the way; only the pawns, the castled flag and the phase count.
TEST(PawnStructureTest, ScoresOfPawnFormations) {
    const PawnCase cases[] = {
        // Lone e4: isolated and weak, so the low passer table up to phase 25, the high one after.
        {"7k/8/8/8/4P3/8/8/K7 w - - 0 1", WHITE, 20, NO_COLOR, 20},
        {"7k/8/8/8/4P3/8/8/K7 w - - 0 1", WHITE, 25, NO_COLOR, 20},
        {"7k/8/8/8/4P3/8/8/K7 w - - 0 1", WHITE, 26, NO_COLOR, 35},
        // Connected passers take the high table.
        {"7k/8/8/8/3PP3/8/8/K7 w - - 0 1", WHITE, 20, NO_COLOR, 100},
        // Doubled and isolated; only the front pawn is passed.
        {"7k/8/8/8/8/4P3/4P3/K7 w - - 0 1", WHITE, 20, NO_COLOR, -20},
        {"7k/8/8/8/8/8/3P1P2/K7 w - - 0 1", WHITE, 20, NO_COLOR, 20},
        // Unconnected but not isolated; d2 is not passed because e4 is ahead on a neighbour file.
        {"7k/8/8/8/4P3/8/3P4/K7 w - - 0 1", WHITE, 20, NO_COLOR, 25},
        // e4 and e5 are doubled yet neighbours; e4 is blocked by its own pawn.
        {"7k/8/8/4P3/4P3/8/3P4/K7 w - - 0 1", WHITE, 20, NO_COLOR, 35},
        // Enemy pawns block passers too.
        {"7k/8/8/4p3/3P4/8/8/K7 w - - 0 1", WHITE, 20, NO_COLOR, -15},
        {"7k/8/8/4p3/3P4/8/8/K7 w - - 0 1", BLACK, 20, NO_COLOR, -15},
        // Black's sixth rank is worth less than White's.
        {"7k/8/8/8/8/2pp4/8/K7 w - - 0 1", BLACK, 20, NO_COLOR, 160},
        {"7k/8/3PP3/8/8/8/8/K7 w - - 0 1", WHITE, 20, NO_COLOR, 200},
        // Black's ranks count from Black's side: a lone e5 is White's lone e4 seen from there.
        {"7k/8/8/4p3/8/8/8/K7 w - - 0 1", BLACK, 20, NO_COLOR, 20},
        {"7k/8/8/8/8/8/1p6/K7 w - - 0 1", BLACK, 26, NO_COLOR, 135},
        // Castling pays only while enough pieces are left, and only the side that castled.
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 25, WHITE, 10},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 26, WHITE, 0},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", BLACK, 0, BLACK, 10},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", WHITE, 0, BLACK, 0},
    };
    for (const PawnCase& c : cases) {
        Board board = boardFromFen(c.fen);
        board.phase = c.phase;
        if (c.castledColor != NO_COLOR) board.castled[c.castledColor] = true;
        EXPECT_EQ(evalPawnStructure(board, c.color), c.expected)
            << c.fen << " colour " << c.color << " phase " << c.phase;
    }
}

// Walks the legal move tree to depth and, at every node, asks the cache for the node's pawns
// and compares its terms with the terms computed afresh. The walk meets thousands of formations,
// many more than once and many that share a slot.
class CacheWalk {
public:
    std::string failure;

    void walk(Board& board, int depth) {
        check(board);
        if (depth == 0 || !failure.empty()) return;
        MoveIterator iterator;
        board.generateAllMoves(iterator, board.sideToMove);
        const MoveList& list = *iterator.list;
        for (std::size_t i = 0; i < list.count; ++i) {
            UndoRecord undo;
            if (!board.makeLegalMove(list.moves[i], undo)) continue;
            walk(board, depth - 1);
            board.unmakeMove(undo);
        }
    }

private:
    std::unique_ptr<PawnCache> cache = std::make_unique<PawnCache>();

    void check(const Board& board) {
        const Bitboard white = board.pieceBitboard[WHITE_PAWN];
        const Bitboard black = board.pieceBitboard[BLACK_PAWN];
        const PawnCache::Entry& entry = cache->entryFor(board);
        const PawnTerms expected[2] = {pawnTerms(white, black, WHITE),
                                       pawnTerms(black, white, BLACK)};
        for (int color : {WHITE, BLACK}) {
            const PawnTerms& got = entry.terms[color];
            if (failure.empty() && (got.formation != expected[color].formation ||
                                    got.passedEarly != expected[color].passedEarly ||
                                    got.passedLate != expected[color].passedLate))
                failure = "cached terms of colour " + std::to_string(color) + " differ at key " +
                          std::to_string(board.key);
        }
    }
};

TEST(PawnCacheTest, CachedTermsAreTheTermsOfTheFormationAtEveryNode) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    };
    for (const char* fen : fens) {
        Board board = boardFromFen(fen);
        CacheWalk walk;
        walk.walk(board, 3);
        EXPECT_EQ(walk.failure, "") << fen;
    }
}

}  // namespace
