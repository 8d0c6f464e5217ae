// Castling by the Fischer rules, as Chess960 positions have it: each case for White and, mirrored,
// for Black. The move is written as the king taking its own rook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>

#include "board_checks.h"

namespace {

using namespace board_checks;

// The same position with the colours exchanged and the board turned over: what White did on the
// first rank Black does on the eighth.
std::string mirroredFen(const std::string& fen) {
    // The first three fields are read as words and the rest is kept with its leading space, so an
    // en passant square would not be turned; the cases here have none. "6KR w Hh - 0 1" on the
    // first rank becomes "6kr b hH - 0 1" on the eighth.
    std::istringstream fields(fen);
    std::string placement, side, castling, rest;
    fields >> placement >> side >> castling;
    std::getline(fields, rest);
    std::istringstream ranks(placement);
    std::string turned;
    for (std::string rank; std::getline(ranks, rank, '/');)
        turned = rank + (turned.empty() ? "" : "/") + turned;
    const auto swapCase = [](std::string text) {
        for (char& c : text) {
            // The character functions are undefined for negative values, which a plain char can
            // hold. Digits, slashes and dashes have no case and pass unchanged.
            const unsigned char u = static_cast<unsigned char>(c);
            c = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
        }
        return text;
    };
    return swapCase(turned) + (side == "w" ? " b " : " w ") + swapCase(castling) + rest;
}

int mirroredSquare(int square) {
    // Squares count from a1 = 0 in ranks of eight, so flipping the three rank bits keeps the file:
    // g1 is 6 and becomes 62, which is g8.
    return square ^ 56;
}

std::string mirroredMoves(std::string moves) {
    for (char& c : moves)
        if (c >= '1' && c <= '8') c = static_cast<char>('1' + '8' - c);
    return moves;
}

// Needs at least four characters and fixes the type to castling, so it suits only texts of a king
// taking its rook: "g1h1" gives from 6 and to 7, the rook's square.
Move moveOfText(const std::string& text) {
    const auto square = [&text](std::size_t at) {
        return (text[at] - 'a') + 8 * (text[at + 1] - '1');
    };
    return Move{square(0), square(2), EMPTY, 0, MOVE_CASTLE};
}

// The second argument turns on Chess960 reading. Without it a right needs king and rook on their
// classical squares, and a rank such as 1RK5 would load with no right.
Board chess960Board(const std::string& fen) {
    Board board;
    board.loadFen(fen, true);
    return board;
}

// The squares are White's and the test turns them for Black. The king's destination may differ
// from the target in the move text: "b1a1" takes the king to c1 and the rook from a1 to d1.
struct CastlingCase {
    const char* what;
    const char* fen;  // White to move
    const char* castling;
    int kingTo;
    int rookFrom;
    int rookTo;
};

// The pawns keep the files closed, so that no rook of either side attacks the other's back rank.
const CastlingCase MADE[] = {
    {"the king stays on g1, the rook jumps over it", "6kr/pppppppp/8/8/8/8/PPPPPPPP/6KR w Hh - 0 1",
     "g1h1", G1, H1, F1},
    {"the king stays on c1, the rook jumps over it",
     "1rk5/pppppppp/8/8/8/8/PPPPPPPP/1RK5 w Bb - 0 1", "c1b1", C1, B1, D1},
    {"the king lands on its rook's square on the king side",
     "4k1r1/pppppppp/8/8/8/8/PPPPPPPP/4K1R1 w Gg - 0 1", "e1g1", G1, G1, F1},
    {"king and rook change squares on the queen side",
     "2rk4/pppppppp/8/8/8/8/PPPPPPPP/2RK4 w Cc - 0 1", "d1c1", C1, C1, D1},
    {"the rook stays on f1", "4kr2/pppppppp/8/8/8/8/PPPPPPPP/4KR2 w Ff - 0 1", "e1f1", G1, F1, F1},
    {"the rook stays on d1", "3rk3/pppppppp/8/8/8/8/PPPPPPPP/3RK3 w Dd - 0 1", "e1d1", C1, D1, D1},
    {"the rook jumps over the king's start from a1 to d1",
     "rk6/pppppppp/8/8/8/8/PPPPPPPP/RK6 w Aa - 0 1", "b1a1", C1, A1, D1},
    {"the classical start squares", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1h1",
     G1, H1, F1},
};

TEST(Chess960Castling, PutsKingAndRookOnTheirSquaresAndUnmakeTakesThemBack) {
    for (const CastlingCase& c : MADE) {
        for (const bool mirrored : {false, true}) {
            const std::string fen = mirrored ? mirroredFen(c.fen) : c.fen;
            const std::string text = mirrored ? mirroredMoves(c.castling) : c.castling;
            const auto square = [mirrored](int s) { return mirrored ? mirroredSquare(s) : s; };
            Board board = chess960Board(fen);
            const int us = board.sideToMove;
            const Board before = board;
            const Move castling = moveOfText(text);
            ASSERT_TRUE(board.isPseudoLegal(castling)) << c.what << ": " << fen;
            UndoRecord undo;
            board.makeMove(castling, undo);
            EXPECT_EQ(board.squares[square(c.kingTo)], pieceOf[us][KING]) << c.what << ": " << fen;
            EXPECT_EQ(board.squares[square(c.rookTo)], pieceOf[us][ROOK]) << c.what << ": " << fen;
            // The rook's start is empty afterwards only when neither piece ends on it: with the
            // rook on g1 the king lands there, and with the rook on f1 it never leaves.
            if (c.rookFrom != c.kingTo && c.rookFrom != c.rookTo) {
                EXPECT_EQ(board.squares[square(c.rookFrom)], EMPTY) << c.what << ": " << fen;
            }
            EXPECT_EQ(board.castlingRights[us], 0) << c.what << ": " << fen;
            EXPECT_NE(board.castlingRights[us ^ 1], 0) << c.what << ": " << fen;
            EXPECT_TRUE(board.castled[us]) << c.what << ": " << fen;
            // Where the two pieces exchange or share squares, clearing a start after filling a
            // target could lose a piece from the derived fields while the square array still looks
            // right.
            EXPECT_EQ(invariantViolation(board), "") << c.what << ": " << fen;
            board.unmakeMove(undo);
            EXPECT_EQ(boardDifference(board, before, History::UP_TO_CURRENT), "")
                << c.what << ": " << fen;
            EXPECT_EQ(board.squares[square(c.rookFrom)], pieceOf[us][ROOK]) << c.what;
        }
    }
}

struct RefusedCase {
    const char* what;
    const char* fen;    // White to move once the moves are played
    const char* moves;  // played first
    const char* castling;
};

// In the qRK4R case c1 is not attacked while the rook stands on b1. Castling would leave the king
// on c1 but take the rook to d1, opening the rank to the queen on a1, so attacks must be judged
// with the rook gone from its start.
const RefusedCase REFUSED[] = {
    {"the king stays on an attacked square", "6kr/pppppppp/8/8/8/7n/PPPPPPPP/6KR w Hh - 0 1", "",
     "g1h1"},
    {"the king would land on an attacked square", "rk6/pppppppp/8/8/8/1n6/PPPPPPPP/RK6 w Aa - 0 1",
     "", "b1a1"},
    {"the rook that leaves is all that shields the king", "4k3/8/8/8/8/8/8/qRK4R w BH - 0 1", "",
     "c1b1"},
    {"the rook's destination is taken", "1rk5/pppppppp/8/8/8/8/PPPPPPPP/1RKN4 w Bb - 0 1", "",
     "c1b1"},
    {"the king's destination is taken", "rkb5/pppppppp/8/8/8/8/PPPPPPPP/RKB5 w Aa - 0 1", "",
     "b1a1"},
    {"the other rook stands in the king's way",
     "1k2r2r/pppppppp/8/8/8/8/PPPPPPPP/1K2R2R w Hh - 0 1", "", "b1h1"},
    {"the king has moved and come back", "4k1r1/pppppppp/8/8/8/8/PPPPPPPP/4K1R1 w Gg - 0 1",
     "e1f1 e8f8 f1e1 f8e8", "e1g1"},
    {"the rook has moved and come back", "3rk3/pppppppp/8/8/8/8/PPPPPPPP/3RK3 w Dd - 0 1",
     "d1c1 d8c8 c1d1 c8d8", "e1d1"},
};

TEST(Chess960Castling, IsRefusedAcrossAttackedOrTakenSquaresAndWithoutTheRight) {
    for (const RefusedCase& c : REFUSED) {
        for (const bool mirrored : {false, true}) {
            const std::string fen = mirrored ? mirroredFen(c.fen) : c.fen;
            const std::string moves = mirrored ? mirroredMoves(c.moves) : c.moves;
            const std::string text = mirrored ? mirroredMoves(c.castling) : c.castling;
            Board board = chess960Board(fen);
            std::istringstream words(moves);
            // Counts the words, 0 for an empty text. The assertion then proves that every
            // preparatory move was played; otherwise castling could be refused merely because the
            // position is not the intended one.
            const auto plies = std::distance(std::istream_iterator<std::string>(words),
                                             std::istream_iterator<std::string>());
            ASSERT_EQ(board.playLegalMoves(moves), plies) << c.what << ": " << fen;
            const Move castling = moveOfText(text);
            EXPECT_FALSE(board.isPseudoLegal(castling)) << c.what << ": " << fen;
            // Ids leave out the move type, yet a match could only be castling, since no other move
            // ends on a rook of the mover's own side.
            const std::vector<MoveId> generated = allMoveIds(board);
            EXPECT_EQ(std::count(generated.begin(), generated.end(), idOf(castling)), 0)
                << c.what << ": " << fen;
            EXPECT_EQ(board.playLegalMoves(text), 0) << c.what << ": " << fen;
        }
    }
}

}  // namespace
