// Checks shared by the board tests: field-by-field comparison of two boards, the invariants
// recomputed from the square array, and legal move sets.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "board/board.h"
#include "core/bitops.h"

namespace board_checks {

// Unmaking a move leaves the history slots that the move and the line below it wrote; a
// comparison after unmake skips the slots of such lines, up to LINE_PLIES deep. A comparison with
// a recomputed copy of the same board has no history of its own to compare.
enum class History { WHOLE, UP_TO_CURRENT, IGNORED };
constexpr int LINE_PLIES = 64;

// The first field in which the two boards differ, or empty text when they agree. The NO_COLOR
// slots carry no information and are not compared.
inline std::string boardDifference(const Board& a, const Board& b,
                                   History history = History::WHOLE) {
    std::ostringstream out;
    const auto field = [&out](const char* name, auto x, auto y, int index = -1) {
        if (x == y || !out.str().empty()) return;
        out << name;
        if (index >= 0) out << "[" << index << "]";
        out << ": " << x << " vs " << y;
    };
    field("key", a.key, b.key);
    for (int p = 0; p < PIECE_CODES; ++p) {
        field("pieceBitboard", a.pieceBitboard[p], b.pieceBitboard[p], p);
        field("pieceCount", a.pieceCount[p], b.pieceCount[p], p);
    }
    for (int c = WHITE; c <= BLACK; ++c) {
        field("castlingRights", a.castlingRights[c], b.castlingRights[c], c);
        field("castled", a.castled[c], b.castled[c], c);
        field("colorBitboard", a.colorBitboard[c], b.colorBitboard[c], c);
        field("colorPieceCount", a.colorPieceCount[c], b.colorPieceCount[c], c);
        field("material", a.material[c], b.material[c], c);
        field("kingSquare", a.kingSquare[c], b.kingSquare[c], c);
    }
    field("enPassantSquare", a.enPassantSquare, b.enPassantSquare);
    field("sideToMove", a.sideToMove, b.sideToMove);
    for (int s = 0; s < 64; ++s) field("squares", a.squares[s], b.squares[s], s);
    field("moveCounter", a.moveCounter, b.moveCounter);
    field("halfMoveClock", a.halfMoveClock, b.halfMoveClock);
    field("phase", a.phase, b.phase);
    for (int k = 0; k < SQUARE_CLASS_CAPACITY; ++k)
        field("squareClassBalance", a.squareClassBalance[k], b.squareClassBalance[k], k);
    const int slots = history == History::IGNORED ? 0
                      : history == History::WHOLE ? KEY_HISTORY_SIZE
                                                  : KEY_HISTORY_SIZE - LINE_PLIES;
    for (int back = 0; back < slots; ++back) {
        const int slot = Board::historySlot(a.moveCounter - back);
        field("keyHistory", a.keyHistory[slot], b.keyHistory[slot], slot);
    }
    return out.str();
}

// The redundant fields recomputed from the square array, and the key from scratch.
inline std::string invariantViolation(const Board& board) {
    Board expected = board;
    for (int p = 0; p < PIECE_CODES; ++p) expected.pieceBitboard[p] = expected.pieceCount[p] = 0;
    for (int c = WHITE; c <= BLACK; ++c) {
        expected.colorBitboard[c] = 0;
        expected.colorPieceCount[c] = expected.material[c] = 0;
        expected.kingSquare[c] = NO_SQUARE;
    }
    for (std::int16_t& balance : expected.squareClassBalance) balance = 0;
    for (int s = 0; s < 64; ++s) {
        const int p = board.squares[s];
        if (p == EMPTY) continue;
        expected.squareClassBalance[pieceSquareClasses.classOf[p][s]] += colorSign(pieceColor[p]);
        const int c = pieceColor[p];
        expected.pieceBitboard[p] |= squareBit[s];
        ++expected.pieceCount[p];
        expected.colorBitboard[c] |= squareBit[s];
        ++expected.colorPieceCount[c];
        expected.material[c] += pieceValue[p];
        if (pieceKind[p] == KING) expected.kingSquare[c] = s;
    }
    expected.phase = 32 - expected.colorPieceCount[WHITE] - expected.colorPieceCount[BLACK];
    expected.key = board.computeKey();
    std::string difference = boardDifference(board, expected, History::IGNORED);
    if (difference.empty() && board.historyAt(board.moveCounter) != board.key)
        difference = "keyHistory at moveCounter is not the key";
    return difference;
}

using MoveId = std::tuple<int, int, int>;  // from, to, promotion

inline MoveId idOf(const Move& m) {
    return MoveId{m.from, m.to, m.promotion};
}

inline std::vector<MoveId> idsOf(const MoveList& list) {
    std::vector<MoveId> ids;
    for (std::size_t i = 0; i < list.count; ++i) ids.push_back(idOf(list.moves[i]));
    return ids;
}

inline bool leavesKingSafe(Board& board, const Move& move) {
    const int mover = board.sideToMove;
    UndoRecord undo;
    board.makeMove(move, undo);
    const bool safe = !board.isAttacked(mover, board.kingSquare[mover]);
    board.unmakeMove(undo);
    return safe;
}

// The legal moves among a generated list, sorted.
inline std::vector<MoveId> legalIds(Board& board, const MoveList& list) {
    std::vector<MoveId> ids;
    for (std::size_t i = 0; i < list.count; ++i)
        if (leavesKingSafe(board, list.moves[i])) ids.push_back(idOf(list.moves[i]));
    std::sort(ids.begin(), ids.end());
    return ids;
}

inline bool checksAfterMaking(Board& board, const Move& move) {
    UndoRecord undo;
    board.makeMove(move, undo);
    const bool check = board.inCheck(board.sideToMove);
    board.unmakeMove(undo);
    return check;
}

// The first move of the list on which the legality or check test before the move disagrees with
// making it, or a count of legal moves that differs from the list's; empty text when all agree.
inline std::string legalityMismatch(Board& board, const MoveList& list) {
    const KingSafety safety = board.kingSafety();
    const CheckSquares squares = board.checkSquares();
    int legal = 0;
    for (std::size_t i = 0; i < list.count; ++i) {
        const Move& move = list.moves[i];
        const bool safe = leavesKingSafe(board, move);
        if (board.isLegal(move, safety) != safe)
            return "isLegal " + moveToText(move) +
                   (safe ? " refuses a legal move" : " lets through");
        const bool checks = checksAfterMaking(board, move);
        if (board.givesCheck(move) != checks)
            return "givesCheck " + moveToText(move) + " disagrees with making it";
        if (board.givesCheck(move, squares) != checks)
            return "givesCheck by check squares " + moveToText(move) + " disagrees with making it";
        legal += safe ? 1 : 0;
    }
    if (board.countLegalMoves() != legal)
        return "countLegalMoves " + std::to_string(board.countLegalMoves()) + " instead of " +
               std::to_string(legal);
    return "";
}

inline std::vector<MoveId> allMoveIds(const Board& board) {
    MoveIterator iterator;
    board.generateAllMoves(iterator, board.sideToMove);
    return idsOf(*iterator.list);
}

inline std::string moveTexts(const std::vector<MoveId>& ids) {
    std::string text;
    for (const MoveId& id : ids) {
        const Move m{std::get<0>(id), std::get<1>(id), std::get<2>(id), 0, 0};
        if (!text.empty()) text += ' ';
        text += moveToText(m);
    }
    return text;
}

inline Board boardFrom(const std::string& fen) {
    Board board;
    board.loadFen(fen);
    return board;
}

}  // namespace board_checks
