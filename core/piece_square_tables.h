// Base piece-square values in centipawns, by piece code and square. They live beside the piece
// values rather than in the evaluator because the board keeps the balance ready, as the material.
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"

namespace pst {

// A table as it is drawn from White's side: rank 8 first, each rank from file a to file h.
using Drawing = std::array<int, SQUARE_COUNT>;
// The same values indexed by square.
using SquareTable = std::array<int, SQUARE_COUNT>;
using PieceTables = std::array<SquareTable, PIECE_CODES>;

// White's drawings. Knights, bishops, rooks and queens keep their values through the whole game;
// pawns and kings change theirs from the opening to the endgame.
// clang-format off
constexpr Drawing PAWN_OPENING_DRAWING = {
      0,   0,   0,   0,   0,   0,   0,   0,
     50,  50,  50,  50,  50,  50,  50,  50,
     10,  10,  10,  10,  10,  10,  10,  10,
      0,   0,   0,   5,   5,   0,   0,   0,
      0,  -5, -10,  20,  20, -10,  -5,   0,
      5,  -5, -10,   0,   0, -10,  -5,   5,
      5,  10,  10, -20, -20,  10,  10,   5,
      0,   0,   0,   0,   0,   0,   0,   0};

constexpr Drawing PAWN_ENDGAME_DRAWING = {
      0,   0,   0,   0,   0,   0,   0,   0,
     50,  50,  50,  50,  50,  50,  50,  50,
     25,  25,  25,  25,  25,  25,  25,  25,
      5,   5,  10,  15,  15,  10,   5,   5,
      0,   5,   5,  10,  10,   5,   5,   0,
      1,  -1,  -1,   0,   0,  -1,  -1,   1,
      1,   1,   1,  -2,  -2,   1,   1,   1,
      0,   0,   0,   0,   0,   0,   0,   0};

constexpr Drawing KNIGHT_DRAWING = {
    -50, -40, -30, -30, -30, -30, -40, -50,
    -40, -20,   0,   0,   0,   0, -20, -40,
    -30,   0,  10,  15,  15,  10,   0, -30,
    -30,   5,  15,  20,  20,  15,   5, -30,
    -30,   0,  15,  20,  20,  15,   0, -30,
    -30,   5,  10,  15,  15,  10,   5, -30,
    -40, -20,   0,   5,   5,   0, -20, -40,
    -50, -40, -30, -30, -30, -30, -40, -50};

constexpr Drawing BISHOP_DRAWING = {
    -20, -10, -10, -10, -10, -10, -10, -20,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   5,   5,  10,  10,   5,   5, -10,
    -10,   0,  10,  10,  10,  10,   0, -10,
    -10,  10,  10,  10,  10,  10,  10, -10,
    -10,   5,   0,   0,   0,   0,   5, -10,
    -20, -10, -10, -10, -10, -10, -10, -20};

// Both colours' rooks prefer d8 and e8 to d1 and e1, so Black's rook table is drawn on its own
// rather than mirrored from White's.
constexpr Drawing WHITE_ROOK_DRAWING = {
      0,   0,   0,   5,   5,   0,   0,   0,
      5,  10,  10,  10,  10,  10,  10,   5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
      0,   0,   0,   0,   0,   0,   0,   0};

constexpr Drawing BLACK_ROOK_DRAWING = {
      0,   0,   0,   5,   5,   0,   0,   0,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
      5,  10,  10,  10,  10,  10,  10,   5,
      0,   0,   0,   0,   0,   0,   0,   0};

constexpr Drawing QUEEN_DRAWING = {
    -20, -10, -10,  -5,  -5, -10, -10, -20,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
     -5,   0,   5,   5,   5,   5,   0,  -5,
      0,   0,   5,   5,   5,   5,   0,  -5,
    -10,   5,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,   0,   0,   0,   0, -10,
    -20, -10, -10,  -5,  -5, -10, -10, -20};

constexpr Drawing KING_OPENING_DRAWING = {
    -30, -40, -40, -50, -50, -40, -40, -30,
    -30, -40, -40, -50, -50, -40, -40, -30,
    -30, -40, -40, -50, -50, -40, -40, -30,
    -30, -40, -40, -50, -50, -40, -40, -30,
    -20, -30, -30, -40, -40, -30, -30, -20,
    -10, -20, -20, -20, -20, -20, -20, -10,
     20,  20,   0,   0,   0,   0,  20,  20,
     20,  30,  10,   0,   0,  10,  30,  20};

constexpr Drawing KING_ENDGAME_DRAWING = {
      0,  10,  20,  30,  30,  20,  10,   0,
     10,  20,  30,  40,  40,  30,  20,  10,
     20,  30,  40,  50,  50,  40,  30,  20,
     30,  40,  50,  60,  60,  50,  40,  30,
     30,  40,  50,  60,  60,  50,  40,  30,
     20,  30,  40,  50,  50,  40,  30,  20,
     10,  20,  30,  40,  40,  30,  20,  10,
      0,  10,  20,  30,  30,  20,  10,   0};
// clang-format on

// A drawing lists rank 8 first, so it is the board read upside down: square s stands at index
// s XOR 56, which is also the square's vertical mirror (a1 <-> a8).
constexpr int VERTICAL_MIRROR = 56;

constexpr SquareTable verticalMirror(const SquareTable& table) {
    SquareTable mirrored{};
    for (int s = 0; s < SQUARE_COUNT; ++s) mirrored[s] = table[s ^ VERTICAL_MIRROR];
    return mirrored;
}

constexpr SquareTable fromDrawing(const Drawing& drawing) {
    return verticalMirror(drawing);
}

// White's drawings for one end of the phase range. Knight, bishop and queen use the same drawing
// at both ends; so do the rooks, which come from their own drawings for both colours.
struct KindDrawings {
    const Drawing& pawn;
    const Drawing& knight;
    const Drawing& bishop;
    const Drawing& queen;
    const Drawing& king;
};

// Black's tables are White's mirrored, except the rook's; the EMPTY row stays zero.
constexpr PieceTables buildPieceTables(const KindDrawings& kinds) {
    PieceTables tables{};
    tables[WHITE_PAWN] = fromDrawing(kinds.pawn);
    tables[WHITE_KNIGHT] = fromDrawing(kinds.knight);
    tables[WHITE_BISHOP] = fromDrawing(kinds.bishop);
    tables[WHITE_ROOK] = fromDrawing(WHITE_ROOK_DRAWING);
    tables[WHITE_QUEEN] = fromDrawing(kinds.queen);
    tables[WHITE_KING] = fromDrawing(kinds.king);
    for (int kind = PAWN; kind <= KING; ++kind) {
        tables[pieceOf[BLACK][kind]] = verticalMirror(tables[pieceOf[WHITE][kind]]);
    }
    tables[BLACK_ROOK] = fromDrawing(BLACK_ROOK_DRAWING);
    return tables;
}

}  // namespace pst

// pstOpening carries full weight at phase 0 (all 32 pieces on the board) and pstEndgame at phase
// 32; the evaluator blends the two by phase once, when it is built.
inline constexpr pst::PieceTables pstOpening =
    pst::buildPieceTables({pst::PAWN_OPENING_DRAWING, pst::KNIGHT_DRAWING, pst::BISHOP_DRAWING,
                           pst::QUEEN_DRAWING, pst::KING_OPENING_DRAWING});

inline constexpr pst::PieceTables pstEndgame =
    pst::buildPieceTables({pst::PAWN_ENDGAME_DRAWING, pst::KNIGHT_DRAWING, pst::BISHOP_DRAWING,
                           pst::QUEEN_DRAWING, pst::KING_ENDGAME_DRAWING});

// Every square of every piece's table holds one (opening, endgame) pair of values; the tables hold
// only a few dozen different pairs. Squares with the same pair form a class. The board keeps, for
// each class, the number of White's pieces standing on a square of the class less the number of
// Black's. The blended piece-square balance of any phase is then the sum over the classes of that
// count times the class's blended value: exactly the sum of the pieces' own blended values, each
// end still truncated on its own, and independent of the phase the counts were kept at.
constexpr int SQUARE_CLASS_CAPACITY = 64;

namespace pst {

struct ValuePair {
    int opening;
    int endgame;
};

struct SquareClasses {
    int count = 0;
    std::array<ValuePair, SQUARE_CLASS_CAPACITY> pairs{};  // unused classes stay (0, 0)
    std::array<std::array<std::uint8_t, SQUARE_COUNT>, PIECE_CODES> classOf{};
};

// Classes are numbered in the order their pairs first appear, by piece code, then square.
constexpr SquareClasses classifySquares(const PieceTables& opening, const PieceTables& endgame) {
    SquareClasses classes{};
    for (int piece = 0; piece < PIECE_CODES; ++piece) {
        for (int square = 0; square < SQUARE_COUNT; ++square) {
            const ValuePair pair{opening[piece][square], endgame[piece][square]};
            int found = 0;
            while (found < classes.count && (classes.pairs[found].opening != pair.opening ||
                                             classes.pairs[found].endgame != pair.endgame))
                ++found;
            if (found == classes.count) {
                // Reached only while the classes are built at compile time, where it stops the
                // build.
                if (classes.count == SQUARE_CLASS_CAPACITY) throw "more value pairs than classes";
                classes.pairs[classes.count++] = pair;
            }
            classes.classOf[piece][square] = static_cast<std::uint8_t>(found);
        }
    }
    return classes;
}

}  // namespace pst

// The board counts how many pieces stand on each class of squares, to keep the piece-square
// balance ready for the evaluator.
inline constexpr pst::SquareClasses pieceSquareClasses =
    pst::classifySquares(pstOpening, pstEndgame);
