#include "core/bitboard_tables.h"
#include "core/bitops.h"
#include "eval/evaluator.h"

namespace {

constexpr int CASTLED_BONUS = 10;
// Castling stops paying once most pieces are off and the king belongs in the centre.
constexpr int LAST_CASTLED_PHASE = 25;
// Up to this phase a weak passed pawn is worth less; later every passed pawn counts in full.
constexpr int LAST_WEAK_PASSER_PHASE = 25;

constexpr int DOUBLED_PENALTY = 10;
constexpr int ISOLATED_PENALTY = 15;
constexpr int UNCONNECTED_PENALTY = 5;

// By colour and rank index. Black's sixth rank (index 2) is worth less than White's sixth rank.
constexpr int passedBonusHigh[2][8] = {{0, 25, 40, 50, 60, 100, 150, 0},
                                       {0, 150, 80, 60, 50, 40, 25, 0}};
constexpr int passedBonusLow[2][8] = {{0, 25, 30, 35, 40, 50, 70, 0},
                                      {0, 70, 50, 40, 35, 30, 25, 0}};

// The file of a square without its rank-1 square, where no pawn stands.
Bitboard pawnFile(int square) {
    return fileLine[squareFile[square]];
}

}  // namespace

int evalPawnStructure(const Board& board, int color) {
    const int phase = board.phase;
    const Bitboard own = board.pieceBitboard[pieceOf[color][PAWN]];
    const Bitboard all = own | board.pieceBitboard[pieceOf[color ^ 1][PAWN]];

    int score = board.castled[color] && phase <= LAST_CASTLED_PHASE ? CASTLED_BONUS : 0;
    forEachSquare(own, [&](int square) {
        const Bitboard others = own & ~squareBit[square];
        bool weak = false;

        if (others & pawnFile(square)) score -= DOUBLED_PENALTY;
        if (!(others & neighbourFiles[square])) {
            score -= ISOLATED_PENALTY;
            weak = true;
        } else if (!(others & kingAttacks[square])) {
            score -= UNCONNECTED_PENALTY;
            weak = true;
        }

        // Own pawns ahead block a passer just as the opponent's do.
        if (!(all & ~squareBit[square] & passedPawnMask[color][square])) {
            const int rank = squareRank[square];
            score += weak && phase <= LAST_WEAK_PASSER_PHASE ? passedBonusLow[color][rank]
                                                             : passedBonusHigh[color][rank];
        }
    });
    return score;
}
