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

}  // namespace

int evalPieceActivity(const Board& board, int color, int& kingAttack) {
    const int phase = board.phase;
    const Bitboard occupied = board.occupancy();
    const KingTarget king(board.kingSquare[color ^ 1]);
    const Bitboard* pieces = board.pieceBitboard;

    int mobility = 0;
    kingAttack = 0;

    // Knights count only the empty squares they reach and have no closeness term.
    Bitboard knightReach = 0;
    forEachSquare(pieces[pieceOf[color][KNIGHT]], [&](int square) {
        const Bitboard attacks = knightAttacks[square];
        mobility += knightMobilityWeight[phase] * (bitCount(attacks & ~occupied) - KNIGHT_BASELINE);
        knightReach |= attacks;
    });

    // Sliders count every square they reach, the first blocker of either colour included.
    Bitboard bishopReach = 0;
    forEachSquare(pieces[pieceOf[color][BISHOP]], [&](int square) {
        const Bitboard attacks = bishopAttacks(square, occupied);
        mobility += bishopMobilityWeight[phase] * (bitCount(attacks) - BISHOP_BASELINE);
        bishopReach |= attacks;
        kingAttack += bishopClosenessWeight[phase] * king.closenessTo[square];
    });

    Bitboard rookReach = 0;
    forEachSquare(pieces[pieceOf[color][ROOK]], [&](int square) {
        const Bitboard attacks = rookAttacks(square, occupied);
        mobility += rookMobilityWeight[phase] * (bitCount(attacks) - ROOK_BASELINE);
        rookReach |= attacks;
        kingAttack += rookClosenessWeight[phase] * king.closenessTo[square];
    });

    // The queen's mobility weighs 1 in every phase.
    Bitboard queenReach = 0;
    forEachSquare(pieces[pieceOf[color][QUEEN]], [&](int square) {
        const Bitboard attacks = queenAttacks(square, occupied);
        mobility += bitCount(attacks) - QUEEN_BASELINE;
        queenReach |= attacks;
        kingAttack += queenClosenessWeight[phase] * king.closenessTo[square];
    });

    // Each kind's reach is counted as one set, so a zone square two pieces attack counts once;
    // the knights earn a single bonus however much of the zone they cover.
    if (knightReach & king.zone) kingAttack += kingZoneWeight[phase];
    kingAttack += kingZoneWeight[phase] *
                  (bitCount(bishopReach & king.zone) + bitCount(rookReach & king.zone));
    kingAttack += queenKingZoneWeight[phase] * bitCount(queenReach & king.zone);
    return mobility;
}
