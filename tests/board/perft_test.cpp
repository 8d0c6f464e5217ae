// The perft command's counts against the published figures, with a second walk that checks, at
// every node, the incremental state, unmake, and the staged generators against the complete one.
#include "board/perft.h"

#include <gtest/gtest.h>

#include "board_checks.h"

namespace {

using namespace board_checks;

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
// The constant only picks which depth and count pair expectPublishedCounts uses. The checked walks
// run to checkedDepth in every build, because each of their nodes costs far more than a plain one.
constexpr bool FULL_DEPTH = false;
#else
constexpr bool FULL_DEPTH = true;
#endif

// What the search's picker would hand out: captures then the quiet stage, or the evasions.
MoveIterator& stagedMoves(const Board& board, MoveIterator& iterator) {
    // The returned reference is to the caller's iterator, which must outlive its use. In check the
    // evasion generator alone fills the list.
    const int side = board.sideToMove;
    if (board.inCheck(side)) {
        board.generateEvasions(iterator, side);
        return iterator;
    }
    board.generateCaptures(iterator, side);
    // Appends behind the captures in the same list, so the two stages together must cover the
    // legal moves without repeating one.
    board.generateQuietMoves(iterator, side);
    return iterator;
}

// The root list when not in check, which must be the complete list in its order.
std::vector<MoveId> rootSequence(const Board& board) {
    // The order of the calls below is itself under test, because the result is compared element by
    // element with the complete list. Moving a call makes the comparison fail even when the same
    // moves are produced.
    const int side = board.sideToMove;
    // Pieces get captures and quiet moves in one call through this target set, while pawns need
    // separate calls for enemy squares and empty squares.
    const Bitboard notOwn = ~board.colorBitboard[side];
    MoveIterator iterator;
    board.generatePawnCaptures(iterator, side, board.colorBitboard[side ^ 1]);
    board.generatePawnPushes(iterator, side,
                             ~(board.colorBitboard[WHITE] | board.colorBitboard[BLACK]));
    board.generateKnightMoves(iterator, side, notOwn);
    board.generateBishopMoves(iterator, side, notOwn);
    board.generateRookMoves(iterator, side, notOwn);
    board.generateQueenMoves(iterator, side, notOwn);
    board.generateKingMoves(iterator, side, notOwn);
    board.generateCastling(iterator, side);
    return idsOf(*iterator.list);
}

// Takes a copy because sorting would destroy the order of the caller's list. After sorting, equal
// moves are neighbours, so one pass finds them; an empty list has no duplicates.
bool hasDuplicates(std::vector<MoveId> ids) {
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) != ids.end();
}

// isPseudoLegal, asked about every pair of an own-piece square and any square, with no promotion
// and with promotion fields of both colours and of fitting and unfitting kinds, accepts exactly
// the moves that generation produces.
std::string pseudoLegalMismatch(const Board& board, std::vector<MoveId> generated) {
    // The binary search below needs sorted input; the parameter is a copy, so the caller's order
    // survives.
    std::sort(generated.begin(), generated.end());
    const int side = board.sideToMove;
    const int promotions[] = {EMPTY, pieceOf[side][KNIGHT], pieceOf[side][QUEEN],
                              pieceOf[side][KING], pieceOf[side ^ 1][QUEEN]};
    Bitboard own = board.colorBitboard[side];
    // Each own piece is asked about 64 targets with 5 promotion values, so a side with 16 pieces
    // makes 16 * 64 * 5 = 5120 queries at a node. This is one reason the checked walk is kept
    // shallow.
    while (own) {
        const int from = popLowest(own);
        for (int to = 0; to < 64; ++to) {
            for (int promotion : promotions) {
                const bool isGenerated = std::binary_search(generated.begin(), generated.end(),
                                                            MoveId{from, to, promotion});
                // Comparing for inequality catches both errors: a generated move that is refused
                // and a move that is accepted without having been generated. The last two fields
                // are 0 in every query, so the answer has to come from the squares, the promotion
                // and the board.
                if (board.isPseudoLegal(Move{from, to, promotion, 0, 0}) != isGenerated)
                    return std::string("isPseudoLegal ") + squareName[from] + squareName[to] +
                           " promoting to " + std::to_string(promotion);
            }
        }
    }
    return "";
}

// Repeats the plain walk with checks around every step and keeps the first problem found. The
// failure text is not cleared, so each position needs a new object.
class CheckedWalk {
public:
    // Empty as long as all checks have passed. Once set it is not overwritten, since later
    // problems may just follow from the first.
    std::string failure;

    std::uint64_t perft(Board& board, int depth) {
        // After a failure the remaining calls return at once, so the node count is then
        // meaningless and the failure text is what to read. The generator checks run before each
        // expansion and not at depth 0, which keeps them off the most numerous nodes.
        if (depth == 0 || !failure.empty()) return 1;
        checkGenerators(board);
        MoveIterator iterator;
        board.generateAllMoves(iterator, board.sideToMove);
        const MoveList& list = *iterator.list;
        // One copy serves all moves of this node: each unmake has to lead back to it before the
        // next move is tried.
        const Board before = board;
        const int mover = board.sideToMove;
        std::uint64_t nodes = 0;
        for (std::size_t i = 0; i < list.count && failure.empty(); ++i) {
            UndoRecord undo;
            board.makeMove(list.moves[i], undo);
            // Checked before the legality test, so the incremental state must also be right after
            // a move that leaves the king attacked.
            note(invariantViolation(board), "after", list.moves[i], before);
            if (!board.isAttacked(mover, board.kingSquare[mover])) nodes += perft(board, depth - 1);
            // Runs even when the recursion has just recorded a failure, so the board is still
            // unwound move by move up to the root.
            board.unmakeMove(undo);
            note(boardDifference(board, before, History::UP_TO_CURRENT), "unmake of", list.moves[i],
                 before);
        }
        return nodes;
    }

private:
    // The position passed in is the one before the move. Its key and the move text together
    // identify the step to replay, for the make check and the unmake check alike.
    void note(const std::string& problem, const char* when, const Move& move, const Board& at) {
        if (problem.empty() || !failure.empty()) return;
        failure = problem + " " + when + " " + moveToText(move) + " in position with key " +
                  std::to_string(at.key);
    }

    // Compares the different ways of producing moves for one position. The tests run as a chain in
    // which a later one is tried only if the earlier ones agreed, so the message names the first
    // disagreement.
    void checkGenerators(Board& board) {
        MoveIterator allIterator;
        board.generateAllMoves(allIterator, board.sideToMove);
        const std::vector<MoveId> all = idsOf(*allIterator.list);
        // Declared here and not inside the helper because the staged list is read through this
        // iterator for the rest of the method.
        MoveIterator stagedIterator;
        const MoveList& staged = *stagedMoves(board, stagedIterator).list;
        const std::vector<MoveId> stagedLegal = legalIds(board, staged);
        const std::vector<MoveId> allLegal = legalIds(board, *allIterator.list);
        std::string problem;
        // Only the legal moves of the two lists are compared, because evasions may leave out
        // pseudo-legal moves that the complete list contains. The duplicate test looks at the
        // unfiltered staged list, and the order test is skipped in check, where the root sequence
        // does not apply.
        if (stagedLegal != allLegal)
            problem = "staged legal moves " + moveTexts(stagedLegal) + " differ from " +
                      moveTexts(allLegal);
        else if (hasDuplicates(idsOf(staged)))
            problem = "staged moves repeat a move";
        else if (!board.inCheck(board.sideToMove) && rootSequence(board) != all)
            problem = "root sequence differs from the complete list";
        else if (board.countLegalMoves() != static_cast<int>(allLegal.size()))
            problem = "countLegalMoves gives " + std::to_string(board.countLegalMoves()) +
                      " for the legal moves " + moveTexts(allLegal);
        // Both lists go through the legality check, as the staged one may come from the evasion
        // generator and so reach it by another route.
        if (problem.empty()) problem = legalityMismatch(board, *allIterator.list);
        if (problem.empty()) problem = legalityMismatch(board, staged);
        // Uses the complete list and not the staged one: in check the evasions could lack moves
        // that are pseudo-legal all the same.
        if (problem.empty()) problem = pseudoLegalMismatch(board, all);
        if (!problem.empty() && failure.empty())
            failure = problem + " in position with key " + std::to_string(board.key);
    }
};

// Holds two depth and count pairs for one position. The smaller pair serves the checked walk and
// the builds without full depth, so a new case needs both counts to be right.
struct PerftCase {
    const char* fen;
    int depth;
    std::uint64_t nodes;
    int checkedDepth;
    std::uint64_t checkedNodes;
};

// The last position has 218 moves at depth 1, which tests a very long move list; there both pairs
// are the same.
const PerftCase PERFT_CASES[] = {
    {START_FEN, 5, 4865609, 3, 8902},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603, 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624, 4, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333, 3, 9467},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487, 2, 1486},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594, 2,
     2079},
    {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 1, 218, 1, 218},
};

// Chess960 positions, counted by Debian's stockfish with UCI_Chess960 on: start positions with
// the king on b, g and d (both rooks beside it), the classical start read as Chess960, middlegames
// with rights left on both wings, and king and rook squares where castling leaves the king or the
// rook in place, puts the king on its rook's square, or has the rook jump over the king's start.
const PerftCase CHESS960_PERFT_CASES[] = {
    {"rkbbqnnr/pppppppp/8/8/8/8/PPPPPPPP/RKBBQNNR w HAha - 0 1", 5, 4970815, 3, 8964},
    {"bqnbnrkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBNRKR w HFhf - 0 1", 5, 4863733, 3, 8948},
    {"nnrkrbbq/pppppppp/8/8/8/8/PPPPPPPP/NNRKRBBQ w ECec - 0 1", 4, 194117, 3, 8832},
    {START_FEN, 4, 197281, 3, 8902},
    {"rk2r3/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/RK2R3 w EAea - 0 1", 4, 1562721, 2, 1227},
    {"nr1kbrnb/p2ppp1p/q1p5/1p4p1/4P3/1PP2P2/P2PNBPP/NRQK1R1B w FBfb - 2 8", 4, 1229385, 2, 1123},
    {"2brk1rb/pp1p2pp/nnp1pp2/4q3/P5P1/2PPPB2/1P3PQP/NNBRK1R1 b GDgd - 0 8", 4, 1090207, 2, 1052},
    {"b1q1rk1r/pp1pnppp/2pb4/4P3/1n1P2P1/2N4P/PPP2P2/BB2RKNR b HEhe - 0 9", 4, 723674, 2, 842},
    {"nrn2krb/2p4p/pp3p2/1b1pp1p1/1NPP1P2/6P1/PP1QPB1P/NR3KRB b GBgb - 0 10", 4, 1481126, 2, 1227},
    {"n1rkqrbn/3p1ppp/pppbp3/6P1/8/QP1P4/P1P1PP1P/NBRK1RBN w FCfc - 1 7", 4, 381122, 2, 600},
    {"4k3/8/8/8/8/8/8/qRK4R w BH - 0 1", 4, 106265, 3, 5087},
    {"2rkr3/8/8/8/8/8/8/2RKR3 w ECec - 0 1", 4, 135047, 3, 6753},
    {"5rkr/8/8/8/8/8/8/5RKR b HFhf - 0 1", 4, 142655, 3, 6961},
    {"rkr5/8/8/8/8/8/8/RKR5 w CAca - 0 1", 4, 138584, 3, 6855},
};

template <std::size_t N>
void expectPublishedCounts(const PerftCase (&cases)[N], bool chess960) {
    for (const PerftCase& c : cases) {
        Board board;
        board.loadFen(c.fen, chess960);
        const Board before = board;
        if (FULL_DEPTH) {
            EXPECT_EQ(perft(board, c.depth), static_cast<std::int64_t>(c.nodes))
                << c.fen << " depth " << c.depth;
        } else {
            EXPECT_EQ(perft(board, c.checkedDepth), static_cast<std::int64_t>(c.checkedNodes))
                << c.fen;
        }
        EXPECT_EQ(boardDifference(board, before, History::UP_TO_CURRENT), "") << c.fen;
    }
}

// Uses the smaller pair in every build. The count is compared as well as the failure text, since
// consistent states alone would not reveal a move missing from all generators.
template <std::size_t N>
void expectCheckedWalks(const PerftCase (&cases)[N], bool chess960) {
    for (const PerftCase& c : cases) {
        Board board;
        board.loadFen(c.fen, chess960);
        CheckedWalk walk;
        EXPECT_EQ(walk.perft(board, c.checkedDepth), c.checkedNodes) << c.fen;
        EXPECT_EQ(walk.failure, "") << c.fen;
    }
}

TEST(PerftTest, CountsMatchThePublishedFigures) {
    expectPublishedCounts(PERFT_CASES, false);
}

// In check only the evasions are generated above the last ply, and the count must still be that
// of every legal move; a depth of 0 or less counts the position itself.
TEST(PerftTest, CountsInCheckAndAtNoDepth) {
    Board board;
    board.loadFen("4k3/8/8/8/1b6/8/8/RN2K2R w KQ - 0 1");
    MoveIterator iterator;
    board.generateAllMoves(iterator, WHITE);
    std::int64_t legal = 0;
    for (std::size_t i = 0; i < iterator.list->count; ++i) {
        UndoRecord undo;
        board.makeMove(iterator.list->moves[i], undo);
        if (!board.isAttacked(WHITE, board.kingSquare[WHITE])) ++legal;
        board.unmakeMove(undo);
    }
    EXPECT_EQ(perft(board, 1), legal);
    EXPECT_EQ(perft(board, 2), static_cast<std::int64_t>(CheckedWalk().perft(board, 2)));
    EXPECT_EQ(perft(board, 0), 1);
    EXPECT_EQ(perft(board, -3), 1);
}

TEST(PerftTest, EveryNodeKeepsItsStateAndStagedGenerationAgrees) {
    expectCheckedWalks(PERFT_CASES, false);
}

// The flag is passed on to loadFen. START_FEN stands in both tables, so it is read in both modes.
TEST(PerftTest, Chess960CountsMatchStockfish) {
    expectPublishedCounts(CHESS960_PERFT_CASES, true);
}

TEST(PerftTest, EveryChess960NodeKeepsItsStateAndStagedGenerationAgrees) {
    expectCheckedWalks(CHESS960_PERFT_CASES, true);
}

}  // namespace
