#include "search/move_ordering.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <utility>

#include "core/bitboard_tables.h"
#include "core/bitops.h"
#include "core/sliding_attacks.h"
#include "search/move_facts.h"

using namespace search_facts;

namespace {

// Added to every scored move by its type, so that the types form bands.
constexpr int moveTypeBonus[] = {0, 8000, 6000, 9500, 9000, 4500, 4000, 100, -900, 5000};
static_assert(sizeof(moveTypeBonus) / sizeof(moveTypeBonus[0]) == MOVE_CASTLE + 1,
              "one bonus per move type");

constexpr int KING_CAPTURE_SCORE = 12800;
constexpr int MAX_EXCHANGE_LENGTH = 34;  // 32 pieces plus the first gain and the closing one

// A quiet move's score within its band: its piece-square gain and its history. The history
// saturates at INT32_MAX in a very long search, so the sum is taken wide and held where the band's
// bonus still fits; only a sum that would have overflowed is changed, so every other order stays.
std::int32_t quietScore(int pieceSquareGain, std::int32_t history) {
    constexpr std::int64_t HIGHEST = INT32_MAX - moveTypeBonus[MOVE_QUIET];
    const std::int64_t sum = static_cast<std::int64_t>(pieceSquareGain) + history;
    return static_cast<std::int32_t>(std::min(sum, HIGHEST));
}

// Bishops and queens, and rooks and queens, of both colours.
Bitboard diagonalSliders(const Board& board) {
    const Bitboard* pieces = board.pieceBitboard;
    return pieces[WHITE_BISHOP] | pieces[WHITE_QUEEN] | pieces[BLACK_BISHOP] | pieces[BLACK_QUEEN];
}

Bitboard straightSliders(const Board& board) {
    const Bitboard* pieces = board.pieceBitboard;
    return pieces[WHITE_ROOK] | pieces[WHITE_QUEEN] | pieces[BLACK_ROOK] | pieces[BLACK_QUEEN];
}

// The pieces of both colours that attack target, sliders seen through occ.
Bitboard attackersOf(const Board& board, int target, Bitboard occ) {
    const Bitboard* pieces = board.pieceBitboard;
    return (pawnAttacks[BLACK][target] & pieces[WHITE_PAWN]) |
           (pawnAttacks[WHITE][target] & pieces[BLACK_PAWN]) |
           (knightAttacks[target] & (pieces[WHITE_KNIGHT] | pieces[BLACK_KNIGHT])) |
           (kingAttacks[target] & (pieces[WHITE_KING] | pieces[BLACK_KING])) |
           sliderAttackers(target, occ, diagonalSliders(board), straightSliders(board));
}

// The least valuable attacker of side, as its piece code; EMPTY when side has none left, which ends
// every exchange and is told by one test.
int leastValuableAttacker(const Board& board, Bitboard attackers, int side, int& square) {
    attackers &= board.colorBitboard[side];
    if (attackers == 0) return EMPTY;
    for (int kind = PAWN; kind <= KING; ++kind) {
        const int piece = pieceOf[side][kind];
        const Bitboard candidates = attackers & board.pieceBitboard[piece];
        if (candidates != 0) {
            square = lowestSquare(candidates);
            return piece;
        }
    }
    return EMPTY;
}

}  // namespace

Move* pickBest(MoveIterator& iterator) {
    MoveList& list = *iterator.list;
    assert(list.cursor < list.count && list.count <= MAX_MOVES);
    // The scan reads the packed scores and keeps the first of equal best ones by conditional
    // moves: which move wins is too irregular for the branch predictor.
    std::size_t best = list.cursor;
    std::int32_t bestScore = list.scores[best];
    for (std::size_t i = list.cursor + 1; i < list.count; ++i) {
        const std::int32_t score = list.scores[i];
        const bool better = score > bestScore;
        best = better ? i : best;
        bestScore = better ? score : bestScore;
    }
    std::swap(list.moves[best], list.moves[list.cursor]);
    std::swap(list.scores[best], list.scores[list.cursor]);
    return &list.moves[list.cursor++];
}

void OrderingTables::scoreMoves(const Board& board, MoveIterator& iterator) const {
    MoveList& list = *iterator.list;
    const int phase = board.phase;
    for (std::size_t i = list.cursor; i < list.count; ++i) {
        Move& move = list.moves[i];
        if (move.type == MOVE_NORMAL) {
            const int piece = board.squares[move.from];
            if (isEnPassantCapture(board, move)) {
                move.type = MOVE_GOOD_CAPTURE;
                move.score = 0;
            } else if (!isCapture(board, move)) {
                move.type = MOVE_QUIET;
                move.score = quietScore(evaluator.pieceSquareValue(phase, piece, move.to) -
                                            evaluator.pieceSquareValue(phase, piece, move.from),
                                        historyTable[piece][move.to]);
            } else if (pieceKind[board.squares[move.to]] == KING) {
                move.type = MOVE_GOOD_CAPTURE;
                move.score = KING_CAPTURE_SCORE;
            } else {
                const int exchange = staticExchange(board, move);
                move.type = exchange >= 0 ? MOVE_GOOD_CAPTURE : MOVE_BAD_CAPTURE;
                move.score = exchange;
            }
        }
        // Every move in the range gets its band, also one scored before: the losing captures
        // kept back from the capture stage are scored again with the quiet moves.
        move.score += moveTypeBonus[move.type];
        list.scores[i] = move.score;
    }
}

int staticExchange(const Board& board, const Move& move) {
    const int target = move.to;
    const int victim = board.squares[target];
    if (victim == EMPTY) return 0;
    if (pieceKind[victim] == KING) return KING_CAPTURE_SCORE;

    // The sliders on the target's lines of their kind that are not yet counted as attackers.
    const Bitboard diagonalRays = diagonalLines(target);
    const Bitboard straightRays = straightLines(target);
    Bitboard hiddenDiagonal = diagonalSliders(board) & diagonalRays;
    Bitboard hiddenStraight = straightSliders(board) & straightRays;

    int gain[MAX_EXCHANGE_LENGTH];
    gain[0] = pieceValue[victim];
    Bitboard occ = board.occupancy();
    Bitboard attackers = attackersOf(board, target, occ);
    int capturer = board.squares[move.from];
    int capturerSquare = move.from;
    int side = pieceColor[capturer] ^ 1;
    int j = 0;
    for (;;) {
        gain[j + 1] = pieceValue[capturer] - gain[j];
        hiddenDiagonal &= ~attackers;
        hiddenStraight &= ~attackers;
        const Bitboard vacated = squareBit[capturerSquare];
        attackers &= ~vacated;
        occ &= ~vacated;
        // A slider behind the piece that has just captured now sees the target too. Only a line
        // through the vacated square opens (none for a knight's square), so the lookup is needed
        // only for the hidden sliders of the kind of line the vacated square is on.
        if ((vacated & diagonalRays) != 0) {
            attackers |= sliderAttackers(target, occ, hiddenDiagonal, 0);
        } else if ((vacated & straightRays) != 0) {
            attackers |= sliderAttackers(target, occ, 0, hiddenStraight);
        }
        const int next = leastValuableAttacker(board, attackers, side, capturerSquare);
        if (next == EMPTY) break;
        ++j;
        capturer = next;
        side ^= 1;
    }
    // Each side may stop capturing when going on would lose more.
    for (int k = j - 1; k >= 0; --k) gain[k] = -std::max(-gain[k], gain[k + 1]);
    return gain[0];
}

OrderingTables::OrderingTables(const Evaluator& scorer) : evaluator(scorer) {
    clear();
}

void OrderingTables::clear() {
    for (auto& row : historyTable) {
        for (std::int32_t& entry : row) entry = 0;
    }
    for (auto& slots : killers) slots[0] = slots[1] = NO_MOVE;
}

void OrderingTables::updateKillers(const Board& board, const Move& move, int ply) {
    if (!isQuietRefutation(board, move)) return;
    Move* slots = killers[ply];
    if (identicalMove(move, slots[0])) return;
    slots[1] = slots[0];
    slots[1].type = MOVE_KILLER2;
    slots[0] = Move{move.from, move.to, move.promotion, move.score, MOVE_KILLER1};
}

void OrderingTables::learnRefutation(const Board& board, const Move& move, int depth, int ply) {
    updateKillers(board, move, ply);
    updateHistory(board, move, depth);
}

void OrderingTables::updateHistory(const Board& board, const Move& move, int depth) {
    if (!isQuietRefutation(board, move)) return;
    std::int32_t& entry = historyTable[board.squares[move.from]][move.to];
    // Entries only grow during a search; saturate rather than wrap in a very long one.
    const std::int64_t grown =
        static_cast<std::int64_t>(entry) + static_cast<std::int64_t>(depth) * depth;
    entry = grown > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(grown);
}

namespace {

// One pass of the stable bubble sort: a swap only when the later entry is strictly greater.
// Counts, when given, move with their moves.
template <typename KeyOf>
bool bubblePass(MoveList& list, std::uint64_t* counts, KeyOf key) {
    bool swapped = false;
    for (std::size_t i = 0; i + 1 < list.count; ++i) {
        if (key(i + 1) > key(i)) {
            std::swap(list.moves[i], list.moves[i + 1]);
            if (counts != nullptr) std::swap(counts[i], counts[i + 1]);
            swapped = true;
        }
    }
    return swapped;
}

template <typename KeyOf>
void stableSortDescending(MoveList& list, std::uint64_t* counts, KeyOf key) {
    for (std::size_t pass = 0; pass < list.count && bubblePass(list, counts, key); ++pass) {
    }
}

}  // namespace

void sortByScore(MoveIterator& iterator) {
    MoveList& list = *iterator.list;
    stableSortDescending(list, nullptr, [&list](std::size_t i) { return list.moves[i].score; });
}

void sortByScoreThenCounts(MoveIterator& iterator, std::uint64_t* counts) {
    MoveList& list = *iterator.list;
    stableSortDescending(list, counts, [counts](std::size_t i) { return counts[i]; });
    stableSortDescending(list, counts, [&list](std::size_t i) { return list.moves[i].score; });
}
