// The staged move picker of one node: each stage is generated only when the ones before it are
// used up, since a cut-off often comes before the quiet moves are needed.
#pragma once

#include "board/board.h"
#include "core/types.h"
#include "search/move_ordering.h"
#include "search/transposition_table.h"

class MovePicker {
public:
    // The main search's order: the table's move, the captures that do not lose material by their
    // exchange value, the two killers of ply, the quiet moves by history and piece-square gain, and
    // last the losing captures; in check, the table's move, then every evasion, best first. The
    // picker asks hashTable (none in the tests) for the bucket of each move's child before the
    // child probes it.
    MovePicker(const OrderingTables& ordering, const TranspositionTable* hashTable,
               const Board& position, const Move& tableMove, bool checked, int ply);
    // The capture search's order: the table's move when it is a capture or a promotion, then every
    // capture, losing ones included, best first. In check as in the main search.
    static MovePicker forQuiescence(const OrderingTables& ordering,
                                    const TranspositionTable* hashTable, const Board& position,
                                    const Move& tableMove, bool checked);
    MovePicker(const MovePicker&) = delete;
    MovePicker& operator=(const MovePicker&) = delete;

    // The next move, with its type and ordering score; false once every move has been handed out.
    bool next(Move& move);

private:
    enum Stage : int {
        TABLE_MOVE,
        GENERATE_EVASIONS,
        EVASIONS,
        GENERATE_CAPTURES,
        CAPTURES,
        FIRST_KILLER,
        SECOND_KILLER,
        GENERATE_QUIETS,
        QUIETS,
        DONE
    };

    MovePicker(const OrderingTables& ordering, const TranspositionTable* hashTable,
               const Board& position, const Move& tableMove, bool checked, const Move* plyKillers,
               bool capturesOnly);
    const Move* pick();
    bool hashMovePlayable() const;
    bool killerPlayable(const Move& killer) const;
    bool isHashOrKiller(const Move& move) const;
    void prefetchChild(const Move& move) const;
    const Move* handOut(const Move& move) const;
    void scoreAndHandOut(Stage handingOut);

    const OrderingTables& tables;
    const TranspositionTable* const table;
    const Board& board;
    const Move hashMove;
    const Move* const killers;  // the two slots of the ply; none in the capture search's form
    const bool inCheck;
    const bool quiescenceForm;
    Stage stage = TABLE_MOVE;
    MoveIterator moves;
};
