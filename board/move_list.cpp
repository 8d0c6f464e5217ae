#include <sstream>
#include <string>

#include "board/board.h"

namespace {

bool isSquareName(const std::string& text, std::size_t at) {
    return text[at] >= 'a' && text[at] <= 'h' && text[at + 1] >= '1' && text[at + 1] <= '8';
}

int squareNamed(const std::string& text, std::size_t at) {
    return (text[at] - 'a') + 8 * (text[at + 1] - '1');
}

int promotionPiece(char letter, int color) {
    switch (letter) {
        case 'q':
            return pieceOf[color][QUEEN];
        case 'r':
            return pieceOf[color][ROOK];
        case 'n':
            return pieceOf[color][KNIGHT];
        case 'b':
            return pieceOf[color][BISHOP];
        default:
            return EMPTY;
    }
}

// A coordinate move such as e2e4 or e7e8q; the promotion letter names a piece of the colour to
// move. Anything that does not start with two square names is no move at all.
bool parseCoordinateMove(const std::string& token, int color, Move& move) {
    if (token.size() < 4 || !isSquareName(token, 0) || !isSquareName(token, 2)) return false;
    const int promotion = token.size() > 4 ? promotionPiece(token[4], color) : EMPTY;
    move = Move{squareNamed(token, 0), squareNamed(token, 2), promotion, 0, MOVE_NORMAL};
    return true;
}

// The generated move the text stands for: same squares and, for a promotion, the same piece.
// A promotion letter on a move that does not promote is ignored.
bool findGenerated(const MoveList& list, const Move& requested, Move& found) {
    for (std::size_t i = 0; i < list.count; ++i) {
        const Move& m = list.moves[i];
        if (sameMove(m, requested) &&
            (m.promotion == EMPTY || m.promotion == requested.promotion)) {
            found = m;
            return true;
        }
    }
    return false;
}

}  // namespace

void Board::playMoves(const std::string& text) {
    std::istringstream tokens(text);
    std::string token;
    while (tokens >> token) {
        Move move;
        if (!parseCoordinateMove(token, sideToMove, move)) continue;
        UndoRecord undo;
        makeMove(move, undo);
    }
}

void Board::setMovesFromStart(const std::string& text) {
    setStartPosition();
    playMoves(text);
}

bool Board::makeMoveOfText(const std::string& text, Move& move, UndoRecord& undo) {
    Move requested;
    if (!parseCoordinateMove(text, sideToMove, requested)) return false;
    if (pieceKind[squares[requested.to]] == KING) return false;
    MoveIterator iterator;
    generateAllMoves(iterator, sideToMove);
    return findGenerated(*iterator.list, requested, move) && makeLegalMove(move, undo);
}

int Board::playLegalMoves(const std::string& text) {
    std::istringstream tokens(text);
    std::string token;
    int played = 0;
    while (tokens >> token) {
        Move move;
        UndoRecord undo;
        if (!makeMoveOfText(token, move, undo)) break;
        ++played;
    }
    return played;
}

bool Board::findLegalMove(const std::string& text, Move& move) {
    UndoRecord undo;
    if (!makeMoveOfText(text, move, undo)) return false;
    unmakeMove(undo);
    return true;
}
