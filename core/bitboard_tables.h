// Precomputed square sets and masks, compile-time constants that need no start-up, and the
// closeness table, filled at start-up; all are read-only afterwards and shared by every thread.
#pragma once

#include <array>

#include "core/types.h"

namespace detail {

using SquareSets = std::array<Bitboard, 64>;
using ColorSquareSets = std::array<SquareSets, 2>;

constexpr int absDiff(int a, int b) {
    return a > b ? a - b : b - a;
}

// Every square t of the board for which rule(s, t) holds, for each square s.
template <typename Rule>
constexpr SquareSets squaresWhere(Rule rule) {
    SquareSets sets{};
    for (int s = 0; s < 64; ++s)
        for (int t = 0; t < 64; ++t)
            if (rule(s, t)) sets[s] |= Bitboard{1} << t;
    return sets;
}

template <typename Rule>
constexpr ColorSquareSets colorSquaresWhere(Rule rule) {
    ColorSquareSets sets{};
    for (int color = 0; color < 2; ++color)
        sets[color] = squaresWhere([&](int s, int t) { return rule(color, s, t); });
    return sets;
}

constexpr int rankOf(int s) {
    return s >> 3;
}
constexpr int fileOf(int s) {
    return s & 7;
}
// +1 for white, -1 for black: the direction in which that colour's pawns advance.
constexpr int forward(int color) {
    return color == WHITE ? 1 : -1;
}

constexpr bool knightStep(int s, int t) {
    const int dr = absDiff(rankOf(s), rankOf(t));
    const int df = absDiff(fileOf(s), fileOf(t));
    return (dr == 1 && df == 2) || (dr == 2 && df == 1);
}

constexpr bool kingStep(int s, int t) {
    const int dr = absDiff(rankOf(s), rankOf(t));
    const int df = absDiff(fileOf(s), fileOf(t));
    return s != t && dr <= 1 && df <= 1;
}

constexpr bool pawnCaptureStep(int color, int s, int t) {
    return rankOf(t) - rankOf(s) == forward(color) && absDiff(fileOf(s), fileOf(t)) == 1;
}

constexpr bool pawnPushStep(int color, int s, int t) {
    if (fileOf(s) != fileOf(t)) return false;
    const int advance = (rankOf(t) - rankOf(s)) * forward(color);
    return advance == 1 || (advance == 2 && relativeRank(color, s) == PAWN_START_RANK);
}

// The step from s towards t along a rank, file or diagonal, or 0 when no such line joins them.
constexpr int lineStep(int s, int t) {
    const int dr = rankOf(t) - rankOf(s);
    const int df = fileOf(t) - fileOf(s);
    if (s == t || (dr != 0 && df != 0 && absDiff(dr, 0) != absDiff(df, 0))) return 0;
    return 8 * ((dr > 0) - (dr < 0)) + ((df > 0) - (df < 0));
}

// From s one step at a time, while the square stays on the board and in touch with the last.
constexpr Bitboard walkFrom(int s, int step, int stop) {
    Bitboard set = 0;
    for (int square = s + step; square >= 0 && square < 64 && square != stop &&
                                absDiff(fileOf(square), fileOf(square - step)) <= 1;
         square += step) {
        set |= Bitboard{1} << square;
    }
    return set;
}

using SquarePairSets = std::array<SquareSets, 64>;

constexpr SquarePairSets pairSetsWhere(Bitboard (*setOf)(int, int)) {
    SquarePairSets sets{};
    for (int s = 0; s < 64; ++s)
        for (int t = 0; t < 64; ++t) sets[s][t] = setOf(s, t);
    return sets;
}

constexpr Bitboard squaresBetween(int s, int t) {
    const int step = lineStep(s, t);
    return step == 0 ? 0 : walkFrom(s, step, t);
}

constexpr Bitboard wholeLine(int s, int t) {
    const int step = lineStep(s, t);
    return step == 0 ? 0 : walkFrom(s, step, -1) | walkFrom(s, -step, -1) | Bitboard{1} << s;
}

}  // namespace detail

// The squares of the edge files, which a shift of a set one file aside must not wrap around.
inline constexpr Bitboard FILE_A_SQUARES = 0x0101010101010101ULL;
inline constexpr Bitboard FILE_H_SQUARES = FILE_A_SQUARES << 7;

inline constexpr auto knightAttacks = detail::squaresWhere(detail::knightStep);
inline constexpr auto kingAttacks = detail::squaresWhere(detail::kingStep);
inline constexpr auto pawnAttacks = detail::colorSquaresWhere(detail::pawnCaptureStep);
inline constexpr auto pawnPushes = detail::colorSquaresWhere(detail::pawnPushStep);

inline constexpr auto rankLine = detail::squaresWhere(
    [](int s, int t) { return s != t && detail::rankOf(s) == detail::rankOf(t); });
inline constexpr auto fileLine = detail::squaresWhere(
    [](int s, int t) { return s != t && detail::fileOf(s) == detail::fileOf(t); });
inline constexpr auto diagonalLine = detail::squaresWhere([](int s, int t) {
    return s != t && detail::fileOf(s) - detail::rankOf(s) == detail::fileOf(t) - detail::rankOf(t);
});
inline constexpr auto antiDiagonalLine = detail::squaresWhere([](int s, int t) {
    return s != t && detail::fileOf(s) + detail::rankOf(s) == detail::fileOf(t) + detail::rankOf(t);
});
// What a rook and a bishop on the square reach on an empty board: the same sets as the sliding
// lookups with no occupancy, without a read from their large tables.
constexpr Bitboard straightLines(int s) {
    return rankLine[s] | fileLine[s];
}
constexpr Bitboard diagonalLines(int s) {
    return diagonalLine[s] | antiDiagonalLine[s];
}
inline constexpr auto neighbourFiles = detail::squaresWhere(
    [](int s, int t) { return detail::absDiff(detail::fileOf(s), detail::fileOf(t)) == 1; });
// Squares a pawn must find free of enemy pawns, ahead of it on its own and the adjacent files.
inline constexpr auto passedPawnMask = detail::colorSquaresWhere([](int color, int s, int t) {
    return detail::absDiff(detail::fileOf(s), detail::fileOf(t)) <= 1 &&
           (detail::rankOf(t) - detail::rankOf(s)) * detail::forward(color) > 0;
});
// For two squares on one rank, file or diagonal: the squares strictly between them, and the whole
// line through both, edge to edge. Both are empty for squares that share no line. A pinned piece
// may move only along the line through its king and itself; a single check is met by a capture of
// the checker or a move between it and the king.
inline constexpr auto betweenSquares = detail::pairSetsWhere(detail::squaresBetween);
inline constexpr auto lineThrough = detail::pairSetsWhere(detail::wholeLine);

// 7 minus half the Manhattan distance, rounded down. Filled by initCloseness().
extern int closeness[64][64];

void initCloseness();
