// What the move picker orders by: the scores of the moves, the static exchange evaluation, and the
// killer and history tables a search learns from its cut-offs; and the sorts of the root move list.
// The tables belong to one search thread, which updates them; its pickers only read them.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "core/score.h"
#include "core/types.h"
#include "eval/evaluator.h"

// The material a capture wins or loses once both sides have recaptured on its square as long as it
// pays them: 0 for a move to an empty square, a fixed high score for capturing the king.
int staticExchange(const Board& board, const Move& move);

// The best scored move from the iterator's cursor on, brought to the cursor and passed; the first
// of equal best ones.
Move* pickBest(MoveIterator& iterator);
// A stable sort of the whole list by score, best first.
void sortByScore(MoveIterator& iterator);
// The root's order: by score, equal scores by the node counts (which move with their moves), equal
// counts in the order before.
void sortByScoreThenCounts(MoveIterator& iterator, std::uint64_t* counts);

class OrderingTables {
public:
    // The quiet moves are scored by the evaluator's piece-square gain, so it must outlive them.
    explicit OrderingTables(const Evaluator& scorer);
    OrderingTables(const OrderingTables&) = delete;
    OrderingTables& operator=(const OrderingTables&) = delete;

    // Empty killer slots and a history of nothing learnt: each search starts so.
    void clear();

    // A quiet move that refuted a node: its killer slot at the ply and its history entry, deeper
    // refutations weighing more. Captures and promotions teach nothing.
    void learnRefutation(const Board& board, const Move& move, int depth, int ply);
    void updateKillers(const Board& board, const Move& move, int ply);
    void updateHistory(const Board& board, const Move& move, int depth);

    // The two killer slots of the ply, the newer first.
    const Move* killersAt(int ply) const { return killers[ply]; }
    std::int32_t history(int piece, int square) const { return historyTable[piece][square]; }

    // Gives each move from the iterator's cursor on its type (for a move still of the normal type)
    // and its score within the type's band.
    void scoreMoves(const Board& board, MoveIterator& iterator) const;

private:
    const Evaluator& evaluator;
    Move killers[PLY_SLOTS][2];
    std::int32_t historyTable[PIECE_CODES][SQUARE_COUNT];
};
