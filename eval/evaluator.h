// The static score of a position in centipawns from the side to move's view: material, tapered
// piece-square values, the bishop pair, then (unless the lazy cut-off already decides) the pawn
// structure and the piece activity of both sides.
#pragma once

#include <cassert>
#include <cstdint>

#include "board/board.h"
#include "core/piece_square_tables.h"
#include "eval/phase_weights.h"

// The pawn terms of one colour, which depend on the pawns of both alone: the formation's
// penalties, and the passed pawns' bonus before and after the phase from which a weak passer
// counts in full.
struct PawnTerms {
    int formation;
    int passedEarly;
    int passedLate;
    int score(int phase) const;
};
PawnTerms pawnTerms(Bitboard own, Bitboard enemy, int color);
// The castled side's bonus while enough pieces are left.
int castlingBonus(const Board& board, int color);
// Pawn structure and castling of one colour.
int evalPawnStructure(const Board& board, int color);

// The pawn terms of recent pawn formations. A search meets the same few formations again and again,
// and their terms take more work than the rest of the evaluation's pawn part. Each slot keeps both
// colours' pawns, so a slot answers only for exactly its own formation; the empty slot is the
// formation without pawns, whose terms are zero.
class PawnCache {
public:
    struct Entry {
        Bitboard white = 0;
        Bitboard black = 0;
        PawnTerms terms[2] = {};
    };
    const Entry& entryFor(const Board& board);

private:
    static constexpr int INDEX_BITS = 13;
    Entry entries[1 << INDEX_BITS];
};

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
    // The evaluation reads as constant; the cache only saves it work, and each search thread has an
    // evaluator of its own.
    mutable PawnCache pawnCache;
};

// Mobility of one colour's knights, bishops, rooks and queens; kingAttack receives the pressure on
// the opposing king.
int evalPieceActivity(const Board& board, int color, int& kingAttack);
