// UCI_Chess960 through the pipes: with it on, castling is sent and read as the king taking its own
// rook; with it off, as the king's two-file step, exactly as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

const std::string BOTH_WINGS = "position fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";

struct TextCase {
    const char* value;
    std::string position;
    const char* goLine;
    const char* bestMove;
};

// "searchmoves" keeps only the legal moves it names, so the answer is the castling move exactly
// when the engine reads the text as castling.
TEST(Chess960Option, CastlingIsWrittenAndReadAsTheKingTakingItsRook) {
    const TextCase cases[] = {
        {"false", BOTH_WINGS, "go searchmoves e1g1 depth 1", "e1g1"},
        {"false", BOTH_WINGS, "go searchmoves e1c1 depth 1", "e1c1"},
        {"true", BOTH_WINGS, "go searchmoves e1h1 depth 1", "e1h1"},
        {"TRUE", BOTH_WINGS, "go searchmoves e1a1 depth 1", "e1a1"},
        {"true", "position fen 6kr/pppppppp/8/8/8/8/PPPPPPPP/6KR w Hh - 0 1 moves g1h1",
         "go searchmoves g8h8 depth 1", "g8h8"},
        {"True", "position fen rk6/pppppppp/8/8/8/8/PPPPPPPP/RK6 b Aa - 0 1 moves b8a8",
         "go searchmoves b1a1 depth 1", "b1a1"},
    };
    for (const TextCase& c : cases) {
        Engine engine;
        engine.send(std::string("setoption name UCI_Chess960 value ") + c.value);
        engine.send(c.position);
        const std::vector<std::string> lines = engine.search(c.goLine);
        ASSERT_FALSE(lines.empty()) << c.position;
        EXPECT_EQ(bestMoveOf(lines.back()), c.bestMove) << c.value << ", " << c.position;
    }
}

TEST(Chess960Option, TheOtherFormOfCastlingIsAnIllegalMove) {
    const struct {
        const char* value;
        const char* castling;
    } cases[] = {{"true", "e1g1"}, {"false", "e1h1"}, {"FALSE", "e1a1"}};
    for (const auto& c : cases) {
        Engine engine;
        engine.send(std::string("setoption name UCI_Chess960 value ") + c.value);
        engine.send(BOTH_WINGS + " moves " + c.castling);
        EXPECT_EQ(engine.syncWithReady(),
                  std::vector<std::string>{std::string("info string illegal move ") + c.castling +
                                           " ignored with the rest"})
            << c.value;
    }
}

// In Chess960 the castling rights are part of the game, so a right whose king or rook is not where
// it must be refuses the position; a classical FEN keeps dropping such a right as it always has.
TEST(Chess960Option, ARightWithoutItsRookRefusesTheChess960Position) {
    const struct {
        const char* value;
        const char* fen;
        std::vector<std::string> expected;
    } cases[] = {
        {"true",
         "position fen rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAhc - 0 1",
         {"info string invalid position refused"}},
        {"true",
         "position fen rk5r/pppppppp/8/8/8/8/PPPPPPPP/1K5R w Qk - 0 1",
         {"info string invalid position refused"}},
        {"true", "position fen rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", {}},
        {"false", "position fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/4K2R w KQkq - 0 1", {}},
    };
    for (const auto& c : cases) {
        Engine engine;
        engine.send(std::string("setoption name UCI_Chess960 value ") + c.value);
        engine.send(c.fen);
        EXPECT_EQ(engine.syncWithReady(), c.expected) << c.fen;
    }
}

}  // namespace
