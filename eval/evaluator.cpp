#include "eval/evaluator.h"

#include <algorithm>
#include <cassert>

#include "core/bitops.h"
#include "core/piece_square_tables.h"
#include "core/score.h"

namespace {

// Material and piece-square balance this far outside the window is not brought back by pawn
// structure and piece activity, so those terms are skipped.
constexpr int LAZY_MARGIN = 199;

constexpr int BISHOP_PAIR_BONUS = 15;
constexpr Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;
constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ULL;

int clampScore(int score) {
    return std::clamp(score, -SCORE_LIMIT, SCORE_LIMIT);
}

}  // namespace

Evaluator::Evaluator() {
    // Each end's share is truncated on its own before the two are added.
    for (int phase = 0; phase <= MAX_PHASE; ++phase) {
        for (int squareClass = 0; squareClass < SQUARE_CLASS_CAPACITY; ++squareClass) {
            const pst::ValuePair pair = pieceSquareClasses.pairs[squareClass];
            blendedClassValue[phase][squareClass] = static_cast<std::int16_t>(
                pair.endgame * phase / MAX_PHASE + pair.opening * (MAX_PHASE - phase) / MAX_PHASE);
        }
    }
}

int Evaluator::pieceSquareBalance(const Board& board) const {
    const std::int16_t* values = blendedClassValue[board.phase];
    int sum = 0;
    for (int squareClass = 0; squareClass < SQUARE_CLASS_CAPACITY; ++squareClass)
        sum += board.squareClassBalance[squareClass] * values[squareClass];
    return sum;
}

int Evaluator::bishopPairBonus(const Board& board, int color) {
    const Bitboard bishops = board.pieceBitboard[pieceOf[color][BISHOP]];
    return (bishops & LIGHT_SQUARES) && (bishops & DARK_SQUARES) ? BISHOP_PAIR_BONUS : 0;
}

int Evaluator::evaluate(const Board& board, int alpha, int beta) const {
    assert(board.phase >= 0 && board.phase <= MAX_PHASE);
    const int us = board.sideToMove;
    const int them = us ^ 1;

    // 1. Material, piece squares and bishop pair: kept by the board or read off it at once.
    const int base = board.material[us] - board.material[them] +
                     colorSign(us) * pieceSquareBalance(board) + bishopPairBonus(board, us) -
                     bishopPairBonus(board, them);

    // 2. Lazy cut-off: so far outside the window the caller learns enough from the base alone.
    if (base < alpha - LAZY_MARGIN || base > beta + LAZY_MARGIN) return clampScore(base);

    // 3. Pawn structure and castling.
    const PawnCache::Entry& pawns = pawnCache.entryFor(board);
    const int structure = castlingBonus(board, us) - castlingBonus(board, them) +
                          pawns.terms[us].score(board.phase) - pawns.terms[them].score(board.phase);

    // 4. Mobility and pressure on the enemy king, each side's against the other's.
    int ourKingAttack = 0;
    int theirKingAttack = 0;
    const int ourMobility = evalPieceActivity(board, us, ourKingAttack);
    const int theirMobility = evalPieceActivity(board, them, theirKingAttack);
    const int activity = ourMobility - theirMobility + ourKingAttack - theirKingAttack;

    return clampScore(base + structure + activity);
}
