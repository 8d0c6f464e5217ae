#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>

#include "board/board.h"
#include "core/bitboard_tables.h"
#include "core/bitops.h"
#include "core/output.h"

namespace {

// Counters read from text are kept far from the int32 limit, so that a game continued from any
// FEN can never overflow them.
constexpr long long MAX_COUNTER = 1000000;

int readCounter(const std::string& field) {
    const long long value = std::strtoll(field.c_str(), nullptr, 10);
    if (value < 0) return 0;
    return static_cast<int>(value > MAX_COUNTER ? MAX_COUNTER : value);
}

int pieceFromLetter(char letter) {
    for (int piece = 0; piece < EMPTY; ++piece)
        if (pieceChars[piece] == letter) return piece;
    return EMPTY;
}

// The square of the castling rook a letter of the castling field names for its colour, given the
// king's square on the back rank: K and Q the outermost rook of that colour on that wing (the
// classical letters, and those of X-FEN), a file letter the rook on that file (Shredder-FEN, and
// X-FEN for an inner rook). NO_SQUARE when the letter names no rook of the colour.
int castlingRookNamed(char letter, int king, Bitboard rooks) {
    const int rank = squareRank[king];
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    int square = NO_SQUARE;
    if (lower == 'k') {
        for (int file = squareFile[king] + 1; file < 8; ++file)
            if (rooks & squareBit[8 * rank + file]) square = 8 * rank + file;
    } else if (lower == 'q') {
        for (int file = squareFile[king] - 1; file >= 0; --file)
            if (rooks & squareBit[8 * rank + file]) square = 8 * rank + file;
    } else if (lower >= 'a' && lower <= 'h') {
        square = 8 * rank + (lower - 'a');
    }
    return square != NO_SQUARE && (rooks & squareBit[square]) != 0 ? square : NO_SQUARE;
}

// Every square from one to the other, both included.
Bitboard spanOf(int a, int b) {
    return betweenSquares[a][b] | squareBit[a] | squareBit[b];
}

bool isFileLetter(char c) {
    return c >= 'a' && c <= 'h';
}
bool isRankDigit(char c) {
    return c >= '1' && c <= '8';
}

const std::string RANK_SEPARATOR = "__________________________________";
const std::string FILE_LEGEND = "    a   b   c   d   e   f   g   h ";

}  // namespace

void Board::setStartPosition(bool chess960) {
    loadFen(START_FEN, chess960);
}

int Board::fullMoveNumber() const {
    const int plies = moveCounter - fenMoveCounter;
    const int blackFirst = fenSideToMove == BLACK ? 1 : 0;
    return std::max(fenMoveCounter, 1) + (plies + blackFirst) / 2;
}

// Tolerant of text that is not FEN-shaped: the running square index counts down across the ranks
// without resynchronising at the slashes, and placing stops when it falls below a1.
void Board::readPlacement(const std::string& field) {
    int square = H8;
    std::istringstream ranks(field);
    std::string rank;
    while (square >= A1 && std::getline(ranks, rank, '/')) {
        for (auto c = rank.rbegin(); c != rank.rend() && square >= A1; ++c) {
            const unsigned char ch = static_cast<unsigned char>(*c);
            if (std::isdigit(ch)) {
                square -= ch - '0';
            } else if (std::isalpha(ch)) {
                const int piece = pieceFromLetter(*c);
                if (piece != EMPTY) putPiece(piece, square);
                --square;
            }
        }
    }
}

// FEN names the square behind the pawn that has just made a double step; the board keeps the
// pawn's own square. A field that does not describe such a pawn of the side that has just moved
// leaves no en-passant square, so generation never offers a capture onto a wrong square.
void Board::readEnPassant(const std::string& field) {
    enPassantSquare = NO_SQUARE;
    if (field.size() < 2 || !isFileLetter(field[0]) || !isRankDigit(field[1])) return;
    const int target = (field[0] - 'a') + 8 * (field[1] - '1');
    const int mover = sideToMove ^ 1;
    if (relativeRank(sideToMove, target) != EN_PASSANT_TARGET_RANK || squares[target] != EMPTY)
        return;
    const int pawnSquare = lowestSquare(oneRankForward(mover, squareBit[target]));
    if (squares[pawnSquare] == pieceOf[mover][PAWN]) enPassantSquare = pawnSquare;
}

// Making a castling move takes the rights at their word and moves the rook from its square; a
// right without the king on its back rank and that rook beside it would move a piece that is not
// there, so the field's letters that do not name such a rook grant nothing. Whether every letter
// granted its right is the answer.
bool Board::readCastling(const std::string& field, bool chess960) {
    bool allGranted = true;
    for (const char letter : field) {
        if (!std::isalpha(static_cast<unsigned char>(letter))) continue;
        const int color = std::isupper(static_cast<unsigned char>(letter)) ? WHITE : BLACK;
        const int king = kingSquare[color];
        const bool kingAtHome = king != NO_SQUARE && relativeRank(color, king) == 0;
        const int rook = kingAtHome
                             ? castlingRookNamed(letter, king, pieceBitboard[pieceOf[color][ROOK]])
                             : NO_SQUARE;
        allGranted = rook != NO_SQUARE && grantCastling(color, rook, chess960) && allGranted;
    }
    return allGranted;
}

bool Board::grantCastling(int color, int rook, bool chess960) {
    const int king = kingSquare[color];
    const int wing = rook > king ? CASTLE_KING_SIDE : CASTLE_QUEEN_SIDE;
    if (!chess960 && (king != homeSquareOfKing(color) || rook != homeSquareOfRook(color, wing)))
        return false;
    const int kingTo = castledKingSquare(color, wing);
    const int rookTo = castledRookSquare(color, wing);
    CastlingPath& path = castlingPaths[color][wingSlot(wing)];
    path.rook = rook;
    path.moveTo = chess960 ? rook : kingTo;
    path.mustBeEmpty =
        (spanOf(king, kingTo) | spanOf(rook, rookTo)) & ~squareBit[king] & ~squareBit[rook];
    path.kingWalk = spanOf(king, kingTo);
    castlingRights[color] |= wing;
    return true;
}

bool Board::loadFen(const std::string& text, bool chess960) {
    clear();
    std::istringstream fields(text);
    std::string placement, side, castling, enPassant, halfMoves, fullMoves;
    fields >> placement >> side >> castling >> enPassant >> halfMoves >> fullMoves;

    readPlacement(placement);
    sideToMove = !side.empty() && side[0] == 'w' ? WHITE : BLACK;
    const bool castlingRead = readCastling(castling, chess960);
    readEnPassant(enPassant);
    halfMoveClock = readCounter(halfMoves);
    moveCounter = readCounter(fullMoves);
    fenMoveCounter = moveCounter;
    fenSideToMove = sideToMove;
    phase = 32 - colorPieceCount[WHITE] - colorPieceCount[BLACK];
    key = computeKey();
    keyHistory[historySlot(moveCounter)] = key;
    return castlingRead;
}

void Board::print(const std::string& prefix) const {
    writeLine(prefix + RANK_SEPARATOR);
    for (int rank = 7; rank >= 0; --rank) {
        std::string line = prefix + static_cast<char>('1' + rank) + "|";
        for (int file = 0; file < 8; ++file) {
            line += ' ';
            line += pieceChars[squares[8 * rank + file]];
            line += " |";
        }
        writeLine(line);
        writeLine(prefix + RANK_SEPARATOR);
    }
    writeLine(prefix + FILE_LEGEND);
}

std::string moveToText(const Move& move) {
    const auto onBoard = [](int square) { return square >= A1 && square <= H8; };
    if (!onBoard(move.from) || !onBoard(move.to)) return "";
    std::string text = std::string(squareName[move.from]) + squareName[move.to];
    if (move.promotion >= 0 && move.promotion < EMPTY)
        text +=
            static_cast<char>(std::tolower(static_cast<unsigned char>(pieceChars[move.promotion])));
    return text;
}
