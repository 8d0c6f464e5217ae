#include "eval/evaluator.h"

#include <algorithm>
#include <cassert>

#include "core/bitops.h"
#include "core/score.h"
#include "eval/piece_square_tables.h"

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

// A blend lies between its two ends, so a byte holds every blended value when it holds both.
constexpr bool fitsOneByte(const pst::PieceTables& tables) {
    for (const pst::SquareTable& table : tables)
        for (int value : table)
            if (value < INT8_MIN || value > INT8_MAX) return false;
    return true;
}
static_assert(fitsOneByte(pstOpening) && fitsOneByte(pstEndgame),
              "the blended piece-square tables are kept in bytes");

}  // namespace

Evaluator::Evaluator() {
    // Each end's share is truncated on its own before the two are added.
    for (int phase = 0; phase <= MAX_PHASE; ++phase) {
        for (int piece = 0; piece < PIECE_CODES; ++piece) {
            for (int square = 0; square < SQUARE_COUNT; ++square) {
                pieceSquareTable[phase][piece][square] = static_cast<std::int8_t>(
                    pstEndgame[piece][square] * phase / MAX_PHASE +
                    pstOpening[piece][square] * (MAX_PHASE - phase) / MAX_PHASE);
            }
        }
    }
}

int Evaluator::sumPieceSquares(const Board& board, int color) const {
    const auto& byPiece = pieceSquareTable[board.phase];
    int sum = 0;
    for (int piece = pieceOf[color][PAWN]; piece <= pieceOf[color][KING]; ++piece) {
        forEachSquare(board.pieceBitboard[piece],
                      [&](int square) { sum += byPiece[piece][square]; });
    }
    return sum;
}

int Evaluator::bishopPairBonus(const Board& board, int color) {
    const Bitboard bishops = board.pieceBitboard[pieceOf[color][BISHOP]];
    return (bishops & LIGHT_SQUARES) && (bishops & DARK_SQUARES) ? BISHOP_PAIR_BONUS : 0;
}

int Evaluator::evaluate(const Board& board, const int& alpha, const int& beta) const {
    assert(board.phase >= 0 && board.phase <= MAX_PHASE);
    const int us = board.sideToMove;
    const int them = us ^ 1;

    // 1. Material, piece squares and bishop pair: cheap table adds.
    const int base = board.material[us] - board.material[them] + sumPieceSquares(board, us) -
                     sumPieceSquares(board, them) + bishopPairBonus(board, us) -
                     bishopPairBonus(board, them);

    // 2. Lazy cut-off: so far outside the window the caller learns enough from the base alone.
    if (base < alpha - LAZY_MARGIN || base > beta + LAZY_MARGIN) return clampScore(base);

    // 3. Pawn structure and castling.
    const int structure = evalPawnStructure(board, us) - evalPawnStructure(board, them);

    // 4. Mobility and pressure on the enemy king, each side's against the other's.
    int ourKingAttack = 0;
    int theirKingAttack = 0;
    const int ourMobility = evalPieceActivity(board, us, ourKingAttack);
    const int theirMobility = evalPieceActivity(board, them, theirKingAttack);
    const int activity = ourMobility - theirMobility + ourKingAttack - theirKingAttack;

    return clampScore(base + structure + activity);
}
