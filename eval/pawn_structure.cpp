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

// Every formation term is a set operation over all the pawns of a colour at once; only the passed
// pawns, which score by rank, are visited one by one.

// The squares above (towards rank 8) and below some square of the set, on the same file.
Bitboard squaresAbove(Bitboard set) {
    set <<= 8;
    set |= set << 8;
    set |= set << 16;
    return set | set << 32;
}

Bitboard squaresBelow(Bitboard set) {
    set >>= 8;
    set |= set >> 8;
    set |= set >> 16;
    return set | set >> 32;
}

Bitboard besideOnTheRank(Bitboard set) {
    return ((set << 1) & ~FILE_A_SQUARES) | ((set >> 1) & ~FILE_H_SQUARES);
}

// The squares one king step away from some square of the set.
Bitboard kingStepsFrom(Bitboard set) {
    const Bitboard beside = besideOnTheRank(set);
    const Bitboard rankAndBeside = set | beside;
    return beside | (rankAndBeside << 8) | (rankAndBeside >> 8);
}

// Whole files holding a square of the set.
Bitboard filesOf(Bitboard set) {
    return squaresAbove(set) | set | squaresBelow(set);
}

// Squares with a pawn of `pawns` ahead of them, for colour, on their own or a neighbouring file:
// the pawns of colour standing there are not passed.
Bitboard frontSpanShadow(Bitboard pawns, int color) {
    const Bitboard behind = color == WHITE ? squaresBelow(pawns) : squaresAbove(pawns);
    return behind | besideOnTheRank(behind);
}

}  // namespace

PawnTerms pawnTerms(Bitboard own, Bitboard enemy, int color) {
    const Bitboard all = own | enemy;
    const Bitboard doubled = own & (squaresAbove(own) | squaresBelow(own));
    const Bitboard isolated = own & ~besideOnTheRank(filesOf(own));
    // Not isolated, yet no own pawn on a square around it, in front and behind included.
    const Bitboard unconnected = own & ~isolated & ~kingStepsFrom(own);
    // Own pawns ahead block a passer just as the opponent's do.
    const Bitboard passed = own & ~frontSpanShadow(all, color);

    PawnTerms terms{};
    terms.formation =
        -(DOUBLED_PENALTY * bitCount(doubled) + ISOLATED_PENALTY * bitCount(isolated) +
          UNCONNECTED_PENALTY * bitCount(unconnected));
    forEachSquare(passed, [&](int square) {
        const int rank = squareRank[square];
        const bool weak = ((isolated | unconnected) & squareBit[square]) != 0;
        terms.passedEarly += weak ? passedBonusLow[color][rank] : passedBonusHigh[color][rank];
        terms.passedLate += passedBonusHigh[color][rank];
    });
    return terms;
}

int PawnTerms::score(int phase) const {
    return formation + (phase <= LAST_WEAK_PASSER_PHASE ? passedEarly : passedLate);
}

int castlingBonus(const Board& board, int color) {
    return board.castled[color] && board.phase <= LAST_CASTLED_PHASE ? CASTLED_BONUS : 0;
}

int evalPawnStructure(const Board& board, int color) {
    const PawnTerms terms = pawnTerms(board.pieceBitboard[pieceOf[color][PAWN]],
                                      board.pieceBitboard[pieceOf[color ^ 1][PAWN]], color);
    return castlingBonus(board, color) + terms.score(board.phase);
}

namespace {

// Both colours' pawns, their halves mixed by two 32-bit multiplies, so that the 32-bit build
// computes the slot as cheaply as the 64-bit one.
std::uint32_t pawnMix(Bitboard white, Bitboard black) {
    const std::uint32_t whiteHalves = lowHalf(white) ^ (highHalf(white) * 0x85EBCA6Bu);
    const std::uint32_t blackHalves = lowHalf(black) ^ (highHalf(black) * 0xC2B2AE35u);
    return (whiteHalves ^ (blackHalves * 0x27D4EB2Fu)) * 0x9E3779B1u;
}

}  // namespace

const PawnCache::Entry& PawnCache::entryFor(const Board& board) {
    const Bitboard white = board.pieceBitboard[WHITE_PAWN];
    const Bitboard black = board.pieceBitboard[BLACK_PAWN];
    Entry& entry = entries[pawnMix(white, black) >> (32 - INDEX_BITS)];
    if (entry.white != white || entry.black != black) {
        entry.white = white;
        entry.black = black;
        entry.terms[WHITE] = pawnTerms(white, black, WHITE);
        entry.terms[BLACK] = pawnTerms(black, white, BLACK);
    }
    return entry;
}
