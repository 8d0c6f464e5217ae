// Value types shared by every subsystem. Every table in the engine is indexed directly by these
// codes, so the numbers must never be renumbered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using Bitboard = std::uint64_t;
using Key = std::uint64_t;

// clang-format off
enum : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
    NO_SQUARE
};
// clang-format on

constexpr int SQUARE_COUNT = 64;

enum : int { WHITE, BLACK, NO_COLOR };

enum : int {
    WHITE_PAWN,
    WHITE_KNIGHT,
    WHITE_BISHOP,
    WHITE_ROOK,
    WHITE_QUEEN,
    WHITE_KING,
    BLACK_PAWN,
    BLACK_KNIGHT,
    BLACK_BISHOP,
    BLACK_ROOK,
    BLACK_QUEEN,
    BLACK_KING,
    EMPTY
};
constexpr int PIECE_CODES = 13;

enum : int { PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING, NO_KIND };

enum MoveType : int {
    MOVE_NORMAL = 0,
    MOVE_HASH = 1,
    MOVE_GOOD_CAPTURE = 2,
    MOVE_CAPTURE_PROMOTION = 3,
    MOVE_PROMOTION = 4,
    MOVE_KILLER1 = 5,
    MOVE_KILLER2 = 6,
    MOVE_QUIET = 7,
    MOVE_BAD_CAPTURE = 8,
    MOVE_CASTLE = 9
};

// Castling-rights bit values, per colour.
constexpr int CASTLE_KING_SIDE = 1;
constexpr int CASTLE_QUEEN_SIDE = 2;
inline constexpr int CASTLING_WINGS[] = {CASTLE_KING_SIDE, CASTLE_QUEEN_SIDE};

constexpr int KING_VALUE = 20000;

namespace detail {
template <typename T, std::size_t N, typename F>
constexpr std::array<T, N> makeTable(F f) {
    std::array<T, N> table{};
    for (std::size_t i = 0; i < N; ++i) table[i] = f(static_cast<int>(i));
    return table;
}
}  // namespace detail

inline constexpr auto squareBit =
    detail::makeTable<Bitboard, 64>([](int s) { return Bitboard{1} << s; });
inline constexpr auto squareRank = detail::makeTable<int, 64>([](int s) { return s >> 3; });
inline constexpr auto squareFile = detail::makeTable<int, 64>([](int s) { return s & 7; });
inline constexpr auto rankMask =
    detail::makeTable<Bitboard, 8>([](int r) { return Bitboard{0xFF} << (8 * r); });

// Ranks counted from 0 at a colour's own back rank, so that one rule serves both colours: a pawn of
// either colour starts on relative rank 1 and promotes from relative rank 6.
constexpr int relativeRank(int color, int square) {
    return color == WHITE ? squareRank[square] : 7 - squareRank[square];
}
constexpr int PAWN_START_RANK = 1;
constexpr int EN_PASSANT_TARGET_RANK = 5;  // where the capturing pawn lands, seen from its side
constexpr int RANK_BEFORE_PROMOTION = 6;

constexpr Bitboard relativeRankMask(int color, int rank) {
    return rankMask[color == WHITE ? rank : 7 - rank];
}

// The squares one rank further on in the direction the colour's pawns advance.
constexpr Bitboard oneRankForward(int color, Bitboard set) {
    return color == WHITE ? set << 8 : set >> 8;
}

// The home squares of castling, by colour and wing (CASTLE_KING_SIDE or CASTLE_QUEEN_SIDE): where
// king and rook start, and where castling puts them.
constexpr int homeSquareOfKing(int color) {
    return color == WHITE ? E1 : E8;
}
constexpr int castledKingSquare(int color, int wing) {
    return homeSquareOfKing(color) + (wing == CASTLE_KING_SIDE ? 2 : -2);
}
constexpr int homeSquareOfRook(int color, int wing) {
    return homeSquareOfKing(color) + (wing == CASTLE_KING_SIDE ? 3 : -4);
}
constexpr int castledRookSquare(int color, int wing) {
    return homeSquareOfKing(color) + (wing == CASTLE_KING_SIDE ? 1 : -1);
}

// clang-format off
inline constexpr const char* squareName[64] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1",
    "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
    "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
    "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
    "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"};
// clang-format on

inline constexpr char pieceChars[] = "PNBRQKpnbrqk ";

inline constexpr int pieceColor[PIECE_CODES] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2};
inline constexpr int pieceKind[PIECE_CODES] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6};
inline constexpr int pieceValue[PIECE_CODES] = {100, 415, 420, 640,  1280,       KING_VALUE, 100,
                                                415, 420, 640, 1280, KING_VALUE, 0};
inline constexpr int pieceOf[3][7] = {
    {0, 1, 2, 3, 4, 5, 12}, {6, 7, 8, 9, 10, 11, 12}, {12, 12, 12, 12, 12, 12, 12}};

// How a piece of the colour counts in a balance kept from White's side.
constexpr int colorSign(int color) {
    return color == WHITE ? 1 : -1;
}

// A move carries no moving or captured piece: making it reads both from the board.
struct Move {
    std::int32_t from;
    std::int32_t to;
    std::int32_t promotion;
    std::int32_t score;
    std::int32_t type;
};

inline constexpr Move NO_MOVE{NO_SQUARE, NO_SQUARE, EMPTY, 0, 0};

// Whether a move is there at all, not NO_MOVE.
constexpr bool hasMove(const Move& move) {
    return move.from != NO_SQUARE;
}

// Moves are the same move when they join the same two squares.
constexpr bool sameMove(const Move& a, const Move& b) {
    return a.from == b.from && a.to == b.to;
}

// The same move, promotion piece included: a7a8q and a7a8n are two moves, and a7a8 is neither.
constexpr bool identicalMove(const Move& a, const Move& b) {
    return sameMove(a, b) && a.promotion == b.promotion;
}

// Legal chess positions have at most 218 legal moves; the capacity leaves room for pseudo-legal
// moves and refuses, rather than overruns, anything beyond it.
constexpr std::size_t MAX_MOVES = 256;
static_assert(MAX_MOVES >= 218, "every legal move of any chess position fits in one list");

struct MoveList {
    Move moves[MAX_MOVES];
    // The ordering score of each move once the picker has scored it, the same as the move's own
    // score, kept apart so that the search for the best move scans one packed array.
    std::int32_t scores[MAX_MOVES];
    // Counted in the build's own word, so that the 32-bit build keeps each in one register.
    std::size_t count;
    std::size_t cursor;

    // Only the counters: no reader looks past count, and clearing every slot would cost a 5 KB
    // write at each search node.
    void reset() { count = cursor = 0; }
    void append(int from, int to, int promotion, int type) {
        if (count < MAX_MOVES) moves[count++] = Move{from, to, promotion, 0, type};
    }
};

// Owns one move list and points at the list it works on: its own, or one the caller supplies.
// The staged picking itself belongs to the search (search/move_picker.h).
class MoveIterator {
public:
    MoveIterator() : list(&ownList) { list->reset(); }
    explicit MoveIterator(MoveList& external) : list(&external) { list->reset(); }
    MoveIterator(const MoveIterator&) = delete;
    MoveIterator& operator=(const MoveIterator&) = delete;

    MoveList ownList;
    MoveList* list;
};
