// The static score of a position in centipawns from the side to move's view: material, tapered
// piece-square values, the bishop pair, then (unless the lazy cut-off already decides) the pawn
// structure and the piece activity of both sides.
#pragma once

#include <cassert>
#include <cstdint>

#include "board/board.h"
#include "core/piece_square_tables.h"
#include "eval/phase_weights.h"

class Evaluator {
public:
    Evaluator();

    // Read-only on the board; the bounds are the caller's window and are only read. The board must
    // be playable (Board::isPlayable: one king per colour, at most 32 pieces): the front end
    // refuses other positions and a legal search never captures a king. The phase, which indexes
    // the tables, is asserted; a board without a king is still scored within the score range.
    int evaluate(const Board& board, int alpha, int beta) const;

    int pieceSquareValue(int phase, int piece, int square) const {
        assert(phase >= 0 && phase <= MAX_PHASE && piece >= 0 && piece < PIECE_CODES &&
               square >= A1 && square <= H8);
        return blendedClassValue[phase][pieceSquareClasses.classOf[piece][square]];
    }

    // The blended piece-square values of White's pieces less Black's, at the board's phase.
    int pieceSquareBalance(const Board& board) const;
    static int bishopPairBonus(const Board& board, int color);

private:
    // By phase and square class (pieceSquareClasses). A phase's row is two cache lines, and the
    // balance is one multiply-add over it and the board's class counts, which the compiler turns
    // into a few vector instructions: no loop over the pieces, no branch to mispredict.
    alignas(64) std::int16_t blendedClassValue[PHASE_COUNT][SQUARE_CLASS_CAPACITY];
};

// Pawn structure and castling of one colour.
int evalPawnStructure(const Board& board, int color);

// Mobility of one colour's knights, bishops, rooks and queens; kingAttack receives the pressure on
// the opposing king.
int evalPieceActivity(const Board& board, int color, int& kingAttack);
