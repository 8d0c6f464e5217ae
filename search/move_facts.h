// Small facts about moves and positions that several searches test in the same way.
#pragma once

#include "board/board.h"
#include "core/bitboard_tables.h"
#include "core/types.h"
#include "search/transposition_table.h"

namespace search_facts {

// An enemy piece on the destination: in Chess960 castling lands on an own rook.
inline bool isCapture(const Board& board, const Move& move) {
    return (board.colorBitboard[board.sideToMove ^ 1] & squareBit[move.to]) != 0;
}

inline bool isEnPassantCapture(const Board& board, const Move& move) {
    return board.isEnPassantCapture(move);
}

inline bool isPromotion(const Move& move) {
    return move.promotion != EMPTY;
}

// The moves the capture search plays out of check. Asked before the move is made.
inline bool isCaptureOrPromotion(const Board& board, const Move& move) {
    return isCapture(board, move) || isEnPassantCapture(board, move) || isPromotion(move);
}

// The moves that killers and history learn from: quiet, not en passant, no promotion, with an
// origin. Asked before the move is made.
inline bool isQuietRefutation(const Board& board, const Move& move) {
    return hasMove(move) && !isCaptureOrPromotion(board, move);
}

// A pawn of either colour one step from promotion: several prunings are too risky then.
inline bool pawnBeforePromotion(Bitboard whitePawns, Bitboard blackPawns) {
    return (whitePawns & relativeRankMask(WHITE, RANK_BEFORE_PROMOTION)) != 0 ||
           (blackPawns & relativeRankMask(BLACK, RANK_BEFORE_PROMOTION)) != 0;
}

inline bool promotionThreat(const Board& board) {
    return pawnBeforePromotion(board.pieceBitboard[WHITE_PAWN], board.pieceBitboard[BLACK_PAWN]);
}

// The same for the position the move leads to, asked before the move is made: a captured pawn
// leaves, and a moving pawn leaves its square for the destination. A pawn taken en passant stands
// mid-board and a promoting pawn lands on the last rank, so neither changes the answer.
inline bool promotionThreatAfter(const Board& board, const Move& move) {
    const int us = board.sideToMove;
    Bitboard pawns[2] = {board.pieceBitboard[WHITE_PAWN], board.pieceBitboard[BLACK_PAWN]};
    pawns[us ^ 1] &= ~squareBit[move.to];
    if (board.squares[move.from] == pieceOf[us][PAWN])
        pawns[us] = (pawns[us] & ~squareBit[move.from]) | squareBit[move.to];
    return pawnBeforePromotion(pawns[WHITE], pawns[BLACK]);
}

// Knights, bishops, rooks or queens of either colour: without them zugzwang is common and the
// null move is unsound.
inline bool hasPiecesBesidesPawns(const Board& board) {
    Bitboard pieces = 0;
    for (int kind = KNIGHT; kind <= QUEEN; ++kind) {
        pieces |=
            board.pieceBitboard[pieceOf[WHITE][kind]] | board.pieceBitboard[pieceOf[BLACK][kind]];
    }
    return pieces != 0;
}

// What the piece arriving on `to` means for extensions and reductions.
struct ArrivalFacts {
    bool seventh;  // a pawn now one step from promotion
    bool passed;   // a pawn with no pawn ahead of it on its own or a neighbouring file
};

// For piece arriving on `to`, asked before the move or after it: no move takes or moves a pawn
// ahead of its own destination, so the pawns that count are the same either way.
inline ArrivalFacts arrivalFacts(const Board& board, int piece, int to) {
    if (pieceKind[piece] != PAWN) return {false, false};
    const int color = pieceColor[piece];
    const Bitboard pawns = board.pieceBitboard[WHITE_PAWN] | board.pieceBitboard[BLACK_PAWN];
    return {relativeRank(color, to) == RANK_BEFORE_PROMOTION,
            (passedPawnMask[color][to] & pawns) == 0};
}

// The piece that stands on the destination once the move is made.
inline int arrivingPiece(const Board& board, const Move& move) {
    return move.promotion == EMPTY ? board.squares[move.from] : move.promotion;
}

// What a move means for searching it, told before it is made, in the same way at every node.
struct MoveFacts {
    bool givesCheck;
    ArrivalFacts arrival;
    // One ply more for a move made in check (every reply is forced) and for a pawn that reaches
    // the rank before promotion (its promotion must not fall behind the horizon).
    int extension;
    // A quiet move that is neither extended, a check nor a passed pawn's: the only kind a late
    // move reduction may search shallower.
    bool reducible;

    // The depth the child is searched to, in a node searched to depth.
    int childDepth(int depth) const { return depth - 1 + extension; }
};

// For a move of a node whose side to move is inCheck; givesCheck as the node's CheckTeller
// tells it.
inline MoveFacts moveFacts(const Board& board, const Move& move, bool inCheck, bool givesCheck) {
    const ArrivalFacts arrival = arrivalFacts(board, arrivingPiece(board, move), move.to);
    const int extension = inCheck || arrival.seventh ? 1 : 0;
    const bool reducible =
        extension == 0 && move.type == MOVE_QUIET && !givesCheck && !arrival.passed;
    return {givesCheck, arrival, extension, reducible};
}

// Late move reductions: a quiet move late in a node's order rarely refutes it, so it is searched
// shallower first. From which depth a node reduces, and whether deep nodes reduce by more than
// one ply, differs by the kind of node.
struct ReductionRule {
    int minDepth;
    bool deepReductions;
};
constexpr ReductionRule ROOT_REDUCTIONS{4, false};
constexpr ReductionRule PV_REDUCTIONS{3, false};
constexpr ReductionRule ZERO_WINDOW_REDUCTIONS{3, true};

// Tells, move after move of one node, whether each gives check, before it is made. Most nodes that
// ask about one move ask about no other, so the first is tested in full; from the second on, the
// node's check squares answer most of them with one lookup.
class CheckTeller {
public:
    explicit CheckTeller(const Board& position) : board(position) {}

    bool givesCheck(const Move& move) {
        ++asked;
        if (asked == 1) return board.givesCheck(move);
        if (asked == 2) squares = board.checkSquares();
        return board.givesCheck(move, squares);
    }

private:
    const Board& board;
    int asked = 0;
    CheckSquares squares{};
};

// Whether a stored bound settles the window alpha ... beta on its own: a lower bound at or above
// beta, or an upper bound at or below alpha.
inline bool boundSettles(const HashEntry& entry, int alpha, int beta) {
    return ((entry.flags & BOUND_LOWER) && entry.score >= beta) ||
           ((entry.flags & BOUND_UPPER) && entry.score <= alpha);
}

// The move kept in a table slot, as the hash move of a node; none when the slot has no origin.
inline Move hashMoveOf(const HashEntry& entry) {
    if (entry.from == NO_SQUARE) return NO_MOVE;
    return Move{entry.from, entry.to, entry.promotion, 0, MOVE_HASH};
}

}  // namespace search_facts
