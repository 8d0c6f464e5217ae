/*
 * Fills closeness for every ordered pair of squares: 7 on the same square, 0 between diagonally
 * opposite corners.
 */
#include "core/bitboard_tables.h"

int closeness[64][64];

void initCloseness() {
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            const int manhattan = detail::absDiff(squareRank[a], squareRank[b]) +
                                  detail::absDiff(squareFile[a], squareFile[b]);
            closeness[a][b] = 7 - manhattan / 2;
        }
    }
}
