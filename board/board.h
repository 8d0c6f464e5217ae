// The chess position. Make and unmake keep every field up to date (bitboards, squares, counts,
// material, the hash key and its history), so that no reader recomputes one.
#pragma once

#include <cassert>
#include <string>

#include "board/undo_record.h"
#include "core/piece_square_tables.h"
#include "core/types.h"

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The history is circular: moveCounter may run past its size (long games, a FEN with a large
// full-move number) and the repetition test only ever looks back over the plies kept here.
constexpr int KEY_HISTORY_SIZE = 1024;

// The side to move's king in one node: the enemy pieces that give check and the own pieces pinned
// to the king. Computed once per node, it lets every move of the node be tested for legality
// without making it.
struct KingSafety {
    Bitboard checkers;
    Bitboard pinned;
};

// One wing of one colour's castling, fixed when the position is set up: the rook's start square,
// the destination of the move as the generator writes it, the squares that must be empty besides
// those of king and rook, and those the king starts on, crosses and lands on, which must not be
// attacked. In a position read as classical chess the move names where the king lands (e1g1); in
// one read as Chess960 it names the king's own rook (e1h1), since there the king may stay where it
// is or step only one file.
struct CastlingPath {
    std::int32_t rook;
    std::int32_t moveTo;
    Bitboard mustBeEmpty;
    Bitboard kingWalk;
};

// The enemy king as the side to move's pieces can reach it in one node: for each kind, the
// squares from which a piece of that kind would attack it, and the own pieces that may uncover a
// check by leaving their square (a superset). Computed once per node, it tells for most moves
// whether they give check with one lookup.
struct CheckSquares {
    Bitboard byKind[KING + 1];
    Bitboard uncoverers;
    // No enemy king, or one already attacked: every move is then tested in full.
    bool testInFull;
};

class Board {
public:
    Board();
    Board(const Board& other);
    Board& operator=(const Board& other);

    // Position set-up and text forms.
    // In Chess960 the castling field may name any rook of the back rank (KQkq for the outermost
    // one of a wing, or its file letter), and castling moves are written as the king taking that
    // rook. Otherwise a right is kept only with the king and the rook on their classical squares.
    // A right whose king or rook is not where it must be grants nothing; loadFen answers false
    // when the castling field names such a right.
    void setStartPosition(bool chess960 = false);
    bool loadFen(const std::string& text, bool chess960 = false);
    void print(const std::string& prefix) const;
    Key computeKey() const;
    Key getKey() const { return key; }

    // A position the search can work on: one king of each colour, at most 32 pieces, and the
    // side that has just moved not left in check. Positions that fail it are refused by the
    // front end before any search or count reads them.
    bool isPlayable() const;

    // Occupancy, attack queries and the complete pseudo-legal generator.
    Bitboard occupancy() const { return colorBitboard[WHITE] | colorBitboard[BLACK]; }
    bool isAttacked(int color, int square) const;
    bool inCheck(int color) const { return isAttacked(color, kingSquare[color]); }
    bool canCastle(int color, int wing) const;
    void generateAllMoves(MoveIterator& iterator, int color) const;

    // Staged generators used by the move picker and the root move list.
    void generatePawnCaptures(MoveIterator& iterator, int color, Bitboard targets) const;
    void generatePawnPushes(MoveIterator& iterator, int color, Bitboard targets) const;
    void generateKnightMoves(MoveIterator& iterator, int color, Bitboard targets) const;
    void generateBishopMoves(MoveIterator& iterator, int color, Bitboard targets) const;
    void generateRookMoves(MoveIterator& iterator, int color, Bitboard targets) const;
    void generateQueenMoves(MoveIterator& iterator, int color, Bitboard targets) const;
    void generateKingMoves(MoveIterator& iterator, int color, Bitboard targets) const;
    void generatePieceMoves(MoveIterator& iterator, int color, Bitboard targets) const;
    void generateCastling(MoveIterator& iterator, int color) const;
    void generateCaptures(MoveIterator& iterator, int color) const;
    void generateQuietMoves(MoveIterator& iterator, int color) const;
    void generateEvasions(MoveIterator& iterator, int color) const;
    bool isPseudoLegal(const Move& move) const;
    Bitboard pawnPushTargets(int square) const;
    // A pawn moving diagonally onto an empty square while an en-passant square is set.
    bool isEnPassantCapture(const Move& move) const;
    // A king stepping two files or onto its own rook: no other king move does either.
    bool isCastling(const Move& move) const;

    // Legality of the side to move's pseudo-legal moves, told from the board before the move:
    // isLegal(move, kingSafety()) agrees with makeLegalMove for every move a generator or
    // isPseudoLegal accepts. Without a king (a search from a position that is not playable can
    // take one) every move is legal and none gives check, as after making it.
    KingSafety kingSafety() const;
    bool isLegal(const Move& move, const KingSafety& safety) const;
    // The number of legal moves of the side to move, none of them made.
    int countLegalMoves() const;
    // The full-move number of the game at this position: the FEN's, counted on by the moves made
    // since (it goes up after each of Black's moves), at least 1.
    int fullMoveNumber() const;
    // Whether a pseudo-legal move of the side to move checks the enemy king, told before the move:
    // the same answer as inCheck of the side to move after making it.
    bool givesCheck(const Move& move) const;
    // The same answer, from the node's check squares: castling, en passant, promotions and moves of
    // a possible uncoverer are tested in full, every other move by its destination alone.
    CheckSquares checkSquares() const;
    bool givesCheck(const Move& move, const CheckSquares& checks) const;

    // The key after a quiet move or a plain capture, told before the move is made; for castling,
    // en passant, promotions, double steps and moves that cost a castling right it may differ.
    // Good for loading the next position's table entry early, not for anything exact.
    Key keyAfterGuess(const Move& move) const;
    // The key after a null move, exactly.
    Key keyAfterNullMove() const;

    // Making and unmaking moves, and the draw test.
    void makeMove(const Move& move, UndoRecord& undo);
    // Makes a pseudo-legal move and keeps it only if the mover's king is then safe; otherwise the
    // move is taken back at once and the answer is false.
    bool makeLegalMove(const Move& move, UndoRecord& undo);
    void unmakeMove(const UndoRecord& undo);
    void makeNullMove(UndoRecord& undo);
    void unmakeNullMove(const UndoRecord& undo);
    bool isDraw() const;
    // The side to move is in check without a legal move.
    bool isCheckmate() const;
    bool isRepetition() const;
    bool isInsufficientMaterial() const;

    // Coordinate move lists. playMoves trusts its moves and only skips tokens that are not made of
    // two square names. playLegalMoves plays each move only if it is legal in the position reached,
    // stops at the first one that is not and returns how many it played; moves from a GUI are
    // played that way.
    void playMoves(const std::string& text);
    void setMovesFromStart(const std::string& text);
    int playLegalMoves(const std::string& text);
    // The legal move the text stands for in this position, as the generator makes it; false when
    // there is none. The board is left as it was.
    bool findLegalMove(const std::string& text, Move& move);

    // Times complete generation plus make/unmake and prints both forms of the key.
    void selfTest();

    // The key of the position reached when moveCounter was counter, for counters at most
    // KEY_HISTORY_SIZE - 1 plies back.
    Key historyAt(int counter) const {
        assert(counter <= moveCounter && moveCounter - counter < KEY_HISTORY_SIZE);
        return keyHistory[historySlot(counter)];
    }
    static int historySlot(int counter) {
        return static_cast<int>(static_cast<unsigned>(counter) & (KEY_HISTORY_SIZE - 1));
    }

    Key key;
    Bitboard pieceBitboard[PIECE_CODES];
    std::int32_t castlingRights[3];
    bool castled[2];
    // By colour and wing (castlingPathOf); meaningful only for the rights the position started
    // with.
    CastlingPath castlingPaths[2][2];
    std::int32_t enPassantSquare;
    std::int32_t sideToMove;
    std::int32_t squares[64];
    Bitboard colorBitboard[3];
    std::int32_t pieceCount[PIECE_CODES];
    std::int32_t colorPieceCount[3];
    std::int32_t material[3];
    Key keyHistory[KEY_HISTORY_SIZE];
    std::int32_t moveCounter;
    // moveCounter and the side to move as the FEN set them, from which moveCounter counts plies.
    std::int32_t fenMoveCounter;
    std::int32_t fenSideToMove;
    std::int32_t halfMoveClock;
    std::int32_t phase;
    std::int32_t kingSquare[3];
    // By square class (pieceSquareClasses): White's pieces on the class's squares less Black's.
    std::int16_t squareClassBalance[SQUARE_CLASS_CAPACITY];

private:
    // Makes the legal move the text stands for; false, with the board unchanged, when there is
    // none.
    bool makeMoveOfText(const std::string& text, Move& move, UndoRecord& undo);
    void clear();
    void putPiece(int piece, int square);
    void takePiece(int piece, int square);
    void shiftPiece(int piece, int from, int to);
    void carryPiece(int piece, int from, int to);
    int castlingIndex() const { return castlingRights[WHITE] * 4 + castlingRights[BLACK]; }
    static int wingSlot(int wing) { return wing == CASTLE_KING_SIDE ? 0 : 1; }
    const CastlingPath& castlingPathOf(int color, int wing) const {
        return castlingPaths[color][wingSlot(wing)];
    }
    bool isAttacked(int color, int square, Bitboard occupied) const;
    int countGeneratedMoves() const;
    int countKingMoves(Bitboard occupied) const;
    int countEnPassantCaptures(const KingSafety& safety) const;
    int countPawnMoves(Bitboard targets, Bitboard pinned) const;
    Bitboard enPassantTarget(int color) const;
    Bitboard attackersOf(int color, int square, Bitboard occupied) const;
    Bitboard pushTargets(int color, int square) const;
    void readPlacement(const std::string& field);
    void readEnPassant(const std::string& field);
    bool readCastling(const std::string& field, bool chess960);
    bool grantCastling(int color, int rook, bool chess960);
    void castle(int color, int wing, UndoRecord& undo);
    void uncastle(int color, const UndoRecord& undo);
    void makePlainMove(const Move& move, int piece, UndoRecord& undo);
    void updateCastlingRights(int color, int movingPiece, int capturedPiece, int from, int to);
};

static_assert((KEY_HISTORY_SIZE & (KEY_HISTORY_SIZE - 1)) == 0, "the history index is masked");

// Placing and removing a piece keep every redundant field in step: bitboards, square array,
// counts, material, square classes and the king square. The hash key is the caller's. Only a
// piece, never EMPTY, is placed on or taken from a square of the board, and only from the square
// it stands on.
inline void Board::putPiece(int piece, int square) {
    assert(piece >= 0 && piece < EMPTY && square >= A1 && square <= H8);
    const int color = pieceColor[piece];
    pieceBitboard[piece] |= squareBit[square];
    colorBitboard[color] |= squareBit[square];
    squares[square] = piece;
    ++pieceCount[piece];
    ++colorPieceCount[color];
    material[color] += pieceValue[piece];
    if (pieceKind[piece] == KING) kingSquare[color] = square;
    squareClassBalance[pieceSquareClasses.classOf[piece][square]] += colorSign(color);
}

inline void Board::takePiece(int piece, int square) {
    assert(piece >= 0 && piece < EMPTY && square >= A1 && square <= H8 && squares[square] == piece);
    const int color = pieceColor[piece];
    pieceBitboard[piece] &= ~squareBit[square];
    colorBitboard[color] &= ~squareBit[square];
    squares[square] = EMPTY;
    --pieceCount[piece];
    --colorPieceCount[color];
    material[color] -= pieceValue[piece];
    if (pieceKind[piece] == KING) kingSquare[color] = NO_SQUARE;
    squareClassBalance[pieceSquareClasses.classOf[piece][square]] -= colorSign(color);
}

// Moves a piece to an empty square without changing counts or material (the castling rook); its
// square class may change.
inline void Board::shiftPiece(int piece, int from, int to) {
    const Bitboard both = squareBit[from] | squareBit[to];
    pieceBitboard[piece] ^= both;
    colorBitboard[pieceColor[piece]] ^= both;
    squares[from] = EMPTY;
    squares[to] = piece;
    const int sign = colorSign(pieceColor[piece]);
    squareClassBalance[pieceSquareClasses.classOf[piece][from]] -= sign;
    squareClassBalance[pieceSquareClasses.classOf[piece][to]] += sign;
}

// Moves a piece of any kind to an empty square: a king takes its square along.
inline void Board::carryPiece(int piece, int from, int to) {
    shiftPiece(piece, from, to);
    if (pieceKind[piece] == KING) kingSquare[pieceColor[piece]] = to;
}

inline bool Board::isCastling(const Move& move) const {
    const int piece = squares[move.from];
    return pieceKind[piece] == KING &&
           (move.to == move.from + 2 || move.to == move.from - 2 ||
            (colorBitboard[pieceColor[piece]] & squareBit[move.to]) != 0);
}

// Coordinate text of a move: e2e4, e1g1, e7e8q; empty for a move without squares.
std::string moveToText(const Move& move);

// The "test" command: the self-test on four fixed positions.
void runBoardSelfTests();
