#include "search/move_picker.h"

#include "search/move_facts.h"

using namespace search_facts;

namespace {

bool exhausted(const MoveList& list) {
    return list.cursor >= list.count;
}

}  // namespace

MovePicker::MovePicker(const OrderingTables& ordering, const TranspositionTable* hashTable,
                       const Board& position, const Move& tableMove, bool checked, int ply)
    : MovePicker(ordering, hashTable, position, tableMove, checked, ordering.killersAt(ply),
                 false) {}

MovePicker MovePicker::forQuiescence(const OrderingTables& ordering,
                                     const TranspositionTable* hashTable, const Board& position,
                                     const Move& tableMove, bool checked) {
    return MovePicker(ordering, hashTable, position, tableMove, checked, nullptr, true);
}

MovePicker::MovePicker(const OrderingTables& ordering, const TranspositionTable* hashTable,
                       const Board& position, const Move& tableMove, bool checked,
                       const Move* plyKillers, bool capturesOnly)
    : tables(ordering),
      table(hashTable),
      board(position),
      hashMove(tableMove),
      killers(plyKillers),
      inCheck(checked),
      quiescenceForm(capturesOnly) {}

bool MovePicker::next(Move& move) {
    const Move* picked = pick();
    if (picked == nullptr) return false;
    move = *picked;
    return true;
}

// The table's move goes first when it is playable here. Out of check the capture search takes it
// only when it would search it anyway: a quiet move stored by the main search would make it follow
// quiet moves, level after level, as far as the ply limit.
bool MovePicker::hashMovePlayable() const {
    if (!hasMove(hashMove) || !board.isPseudoLegal(hashMove)) return false;
    return !quiescenceForm || inCheck || isCaptureOrPromotion(board, hashMove);
}

// A killer is offered only as a quiet move that is playable here; a capture on its squares is
// found by the capture stage.
bool MovePicker::killerPlayable(const Move& killer) const {
    return hasMove(killer) && !identicalMove(killer, hashMove) && !isCapture(board, killer) &&
           !isEnPassantCapture(board, killer) && board.isPseudoLegal(killer);
}

// The moves handed out before the quiet stage, which it must not hand out again.
bool MovePicker::isHashOrKiller(const Move& move) const {
    return identicalMove(move, hashMove) || identicalMove(move, killers[0]) ||
           identicalMove(move, killers[1]);
}

// Each move's child probes the table first, and its bucket is almost never in the cache. So the
// picker asks for the bucket of every move it may hand out as soon as it knows the move: a whole
// stage's buckets at once after scoring, which memory then fetches side by side instead of one
// wait per child, and the table's move and the killers as they are handed out. Perft, which has
// no table, asks for nothing.
void MovePicker::prefetchChild(const Move& move) const {
    if (table != nullptr) table->prefetch(board.keyAfterGuess(move));
}

const Move* MovePicker::handOut(const Move& move) const {
    prefetchChild(move);
    return &move;
}

void MovePicker::scoreAndHandOut(Stage handingOut) {
    tables.scoreMoves(board, moves);
    const MoveList& list = *moves.list;
    for (std::size_t i = list.cursor; i < list.count; ++i) prefetchChild(list.moves[i]);
    stage = handingOut;
}

const Move* MovePicker::pick() {
    MoveList& list = *moves.list;
    for (;;) {
        switch (stage) {
            case TABLE_MOVE:
                stage = inCheck ? GENERATE_EVASIONS : GENERATE_CAPTURES;
                if (hashMovePlayable()) return handOut(hashMove);
                break;
            case GENERATE_EVASIONS:
                board.generateEvasions(moves, board.sideToMove);
                scoreAndHandOut(EVASIONS);
                break;
            case EVASIONS:
                while (!exhausted(list)) {
                    const Move* move = pickBest(moves);
                    if (!identicalMove(*move, hashMove)) return move;
                }
                stage = DONE;
                break;
            case GENERATE_CAPTURES:
                board.generateCaptures(moves, board.sideToMove);
                scoreAndHandOut(CAPTURES);
                break;
            case CAPTURES:
                while (!exhausted(list)) {
                    const Move* move = pickBest(moves);
                    if (identicalMove(*move, hashMove)) continue;
                    if (move->type == MOVE_BAD_CAPTURE && !quiescenceForm) {
                        // Losing captures wait behind the killers and the better quiet moves.
                        --list.cursor;
                        break;
                    }
                    return move;
                }
                stage = quiescenceForm ? DONE : FIRST_KILLER;
                break;
            case FIRST_KILLER:
                stage = SECOND_KILLER;
                if (killerPlayable(killers[0])) return handOut(killers[0]);
                break;
            case SECOND_KILLER:
                stage = GENERATE_QUIETS;
                if (killerPlayable(killers[1])) return handOut(killers[1]);
                break;
            case GENERATE_QUIETS:
                board.generateQuietMoves(moves, board.sideToMove);
                scoreAndHandOut(QUIETS);
                break;
            case QUIETS:
                while (!exhausted(list)) {
                    const Move* move = pickBest(moves);
                    if (!isHashOrKiller(*move)) return move;
                }
                stage = DONE;
                break;
            case DONE:
                return nullptr;
        }
    }
}
