#include "core/bitboard_tables.h"
#include "core/bitops.h"
#include "core/sliding_attacks.h"
#include "eval/evaluator.h"

namespace {

// Squares an average piece of each kind reaches; fewer score negative mobility.
constexpr int KNIGHT_BASELINE = 4;
constexpr int BISHOP_BASELINE = 6;
constexpr int ROOK_BASELINE = 7;
constexpr int QUEEN_BASELINE = 10;

// Closeness to a king that is not on the board: nothing is near it.
constexpr int NO_KING_CLOSENESS[SQUARE_COUNT] = {};

// What the pieces of one colour are measured against: the squares around the opposing king and
// each square's closeness to it. Playable positions always have the king (Board::isPlayable is
// checked by the front end, and legal play never captures a king); without one the zone is empty
// and nothing counts as close, so the lookup stays inside the tables.
struct KingTarget {
    Bitboard zone;
    const int* closenessTo;

    explicit KingTarget(int kingSquare)
        : zone(kingSquare < SQUARE_COUNT ? kingAttacks[kingSquare] : 0),
          closenessTo(kingSquare < SQUARE_COUNT ? closeness[kingSquare] : NO_KING_CLOSENESS) {}
};

// What one kind of piece scores by in the game's phase: the squares its mobility counts, its
// mobility weight, how many squares an average piece of the kind reaches, and its weight for
// closeness to the opposing king.
struct PieceKind {
    Bitboard countedSquares;
    int mobilityWeight;
    int baseline;
    int closenessWeight;
};

// The mobility of the pieces of one kind, each against the kind's baseline, and their closeness
// to the opposing king, added up; returns every square they reach together.
template <typename AttacksFrom>
Bitboard addPieceKind(Bitboard pieces, const PieceKind& kind, AttacksFrom attacksFrom,
                      const KingTarget& king, int& mobility, int& kingAttack) {
    Bitboard reach = 0;
    forEachSquare(pieces, [&](int square) {
        const Bitboard attacks = attacksFrom(square);
        mobility += kind.mobilityWeight * (bitCount(attacks & kind.countedSquares) - kind.baseline);
        reach |= attacks;
        kingAttack += kind.closenessWeight * king.closenessTo[square];
    });
    return reach;
}

}  // namespace

int evalPieceActivity(const Board& board, int color, int& kingAttack) {
    const int phase = board.phase;
    const Bitboard occupied = board.occupancy();
    const KingTarget king(board.kingSquare[color ^ 1]);
    const Bitboard* pieces = board.pieceBitboard;
    constexpr Bitboard EVERY_SQUARE = ~Bitboard{0};

    int mobility = 0;
    kingAttack = 0;

    const auto reachOf = [&](int type, const PieceKind& kind, auto attacksFrom) {
        return addPieceKind(pieces[pieceOf[color][type]], kind, attacksFrom, king, mobility,
                            kingAttack);
    };

    // Knights count only the empty squares they reach and have no closeness term.
    const Bitboard knightReach =
        reachOf(KNIGHT, {~occupied, knightMobilityWeight[phase], KNIGHT_BASELINE, 0},
                [](int square) { return knightAttacks[square]; });

    // Sliders count every square they reach, the first blocker of either colour included.
    const Bitboard bishopReach = reachOf(
        BISHOP,
        {EVERY_SQUARE, bishopMobilityWeight[phase], BISHOP_BASELINE, bishopClosenessWeight[phase]},
        [occupied](int square) { return bishopAttacks(square, occupied); });
    const Bitboard rookReach = reachOf(
        ROOK, {EVERY_SQUARE, rookMobilityWeight[phase], ROOK_BASELINE, rookClosenessWeight[phase]},
        [occupied](int square) { return rookAttacks(square, occupied); });
    // The queen's mobility weighs 1 in every phase.
    const Bitboard queenReach =
        reachOf(QUEEN, {EVERY_SQUARE, 1, QUEEN_BASELINE, queenClosenessWeight[phase]},
                [occupied](int square) { return queenAttacks(square, occupied); });

    // Each kind's reach is counted as one set, so a zone square two pieces attack counts once;
    // the knights earn a single bonus however much of the zone they cover.
    if (knightReach & king.zone) kingAttack += kingZoneWeight[phase];
    kingAttack += kingZoneWeight[phase] *
                  (bitCount(bishopReach & king.zone) + bitCount(rookReach & king.zone));
    kingAttack += queenKingZoneWeight[phase] * bitCount(queenReach & king.zone);
    return mobility;
}
