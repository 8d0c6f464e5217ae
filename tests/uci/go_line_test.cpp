// The go rules as one function of the line, the limits of the line before and the position's
// legal moves: no controller, no search.
#include "uci/go_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"

namespace {

// Reads go lines one after another on a position, each with the limits of the one before.
class GoLines {
public:
    explicit GoLines(const Board& board = Board()) : position(board) {}

    const SearchLimits& read(const std::string& line) {
        limits = readGoLine(line, limits, [this](const std::string& text, Move& move) {
            return position.findLegalMove(text, move);
        });
        return limits;
    }

private:
    Board position;
    SearchLimits limits;
};

struct GoCase {
    std::string line;
    SearchMode mode;
    long whiteTime, whiteIncrement, blackTime, blackIncrement;
    int movesToGo;
};

// Only the first matching rule applies, and the clock fields of a line without "wtime" keep
// the values of the line before.
TEST(GoParameters, ClockLinesReadEachFieldAfterItsMarker) {
    const GoCase cases[] = {
        {"go wtime 60000 btime 50000", CLOCK, 60000, 0, 50000, 0, 0},
        {"go wtime 1000 winc 10 btime 2000 binc 20 movestogo 7", CLOCK, 1000, 10, 2000, 20, 7},
        {"go btime 5 binc 6 wtime 7 winc 8", CLOCK, 7, 8, 5, 6, 0},
        {"go ponder wtime 300 btime 400", CLOCK, 300, 0, 400, 0, 0},
        {"go wtime 100 btime 200 movestogo 3", CLOCK, 100, 0, 200, 0, 3},
        {"go movestogo 30", MOVES_TO_GO, 100, 0, 200, 0, 30},
        {"go depth 3 wtime 900", CLOCK, 900, 0, 0, 0, 0},
        // Zero clocks with an increment: each move gets its increment.
        {"go wtime 0 btime 0 winc 2000 binc 2000 movestogo 1", CLOCK, 0, 2000, 0, 2000, 1},
        {"go wtime 0 btime 0 binc 300", CLOCK, 0, 0, 0, 300, 0},
    };
    GoLines lines;
    for (const GoCase& c : cases) {
        const SearchLimits& limits = lines.read(c.line);
        EXPECT_EQ(limits.mode, c.mode) << c.line;
        EXPECT_EQ(limits.whiteTime, c.whiteTime) << c.line;
        EXPECT_EQ(limits.whiteIncrement, c.whiteIncrement) << c.line;
        EXPECT_EQ(limits.blackTime, c.blackTime) << c.line;
        EXPECT_EQ(limits.blackIncrement, c.blackIncrement) << c.line;
        EXPECT_EQ(limits.movesToGo, c.movesToGo) << c.line;
    }
}

struct SearchMovesCase {
    std::string line;
    SearchMode mode;
    std::vector<std::string> moves;
};

// The moves after "searchmoves" are read while they are legal in the position; the rest of the
// line is read by the go rules without them.
TEST(GoParameters, SearchMovesAreTheLegalMovesAfterTheKeyword) {
    const SearchMovesCase cases[] = {
        {"go searchmoves e2e4 d2d4", SEARCH_MOVES, {"e2e4", "d2d4"}},
        {"go searchmoves e2e4 depth 7", DEPTH, {"e2e4"}},
        {"go searchmoves g1f3 infinite", INFINITE, {"g1f3"}},
        {"go searchmoves a2a3 movetime 50", MOVE_TIME, {"a2a3"}},
        {"go searchmoves a2a3 wtime 10 btime 10", CLOCK, {"a2a3"}},
        {"go depth 2 searchmoves b1c3", DEPTH, {"b1c3"}},
        {"go searchmoves e2e5 e2e4", SEARCH_MOVES, {}},
        {"go searchmoves", SEARCH_MOVES, {}},
        {"go searchmoves e1e2", SEARCH_MOVES, {}},
        {"go searchmoves e2e4 e2e4", SEARCH_MOVES, {"e2e4", "e2e4"}},
        {"go depth 2", DEPTH, {}},
    };
    GoLines lines;
    for (const SearchMovesCase& c : cases) {
        const SearchLimits& limits = lines.read(c.line);
        EXPECT_EQ(limits.mode, c.mode) << c.line;
        std::vector<std::string> moves;
        for (const Move& move : limits.searchMoves) moves.push_back(moveToText(move));
        EXPECT_EQ(moves, c.moves) << c.line;
    }
}

struct LimitCase {
    std::string line;
    SearchMode mode;
    int depthBound;
    bool countsNodes;
    bool seeksMate;
};

void expectLimits(GoLines& lines, const LimitCase& c) {
    const SearchLimits& limits = lines.read(c.line);
    EXPECT_EQ(limits.mode, c.mode) << c.line;
    EXPECT_EQ(limits.depthBound(), c.depthBound) << c.line;
    EXPECT_EQ(limits.countsNodes(), c.countsNodes) << c.line;
    EXPECT_EQ(limits.seeksMate(), c.seeksMate) << c.line;
}

TEST(GoParameters, NodeAndMateLimitsAreReadAfterTheirFirstKeyword) {
    GoLines lines;
    EXPECT_EQ(lines.read("go nodes 5000").nodes, 5000u);
    EXPECT_EQ(lines.read("go nodes -3").nodes, 0u);
    EXPECT_EQ(lines.read("go mate 3").mate, 3);
    const LimitCase cases[] = {
        {"go nodes 5000", NODES, MAX_SEARCH_DEPTH, true, false},
        {"go mate 3", MATE, 7, false, true},
        {"go mate 0", MATE, 1, false, true},
        {"go mate 99", MATE, MAX_SEARCH_DEPTH, false, true},
        {"go depth 4 nodes 10", DEPTH, 4, false, false},
        {"go depth 0", DEPTH, 1, false, false},
        {"go depth 500", DEPTH, MAX_SEARCH_DEPTH, false, false},
    };
    for (const LimitCase& c : cases) expectLimits(lines, c);
}

// A clock line obeys the depth, node count and mate it gives as well, wherever they stand; the
// next clock line that gives none of them is on the clock alone.
TEST(GoParameters, AClockLineObeysTheOtherLimitsItGives) {
    GoLines lines;
    const LimitCase cases[] = {
        {"go wtime 1000 btime 1000 depth 6", CLOCK, 6, false, false},
        {"go depth 4 wtime 60000", CLOCK, 4, false, false},
        {"go wtime 1000 btime 1000 nodes 5000", CLOCK, MAX_SEARCH_DEPTH, true, false},
        {"go mate 3 wtime 100", CLOCK, 7, false, true},
        {"go wtime 1000 btime 1000 depth 9 mate 2", CLOCK, 5, false, true},
        {"go wtime 0 btime 7 depth 6", CLOCK, 6, false, false},
        {"go wtime 1000 btime 1000", CLOCK, MAX_SEARCH_DEPTH, false, false},
    };
    for (const LimitCase& c : cases) expectLimits(lines, c);
    EXPECT_EQ(lines.read("go wtime 1000 btime 1000 nodes 5000").nodes, 5000u);
}

// GUIs that play a level by depth send both clocks as 0 beside it: such a line, when it gives no
// increment either, keeps no clock and is read as if it carried no clock parameters.
TEST(GoParameters, ALineWithBothClocksAtZeroAndNoIncrementKeepsNoClock) {
    GoLines lines;
    const LimitCase cases[] = {
        {"go depth 8 wtime 0 btime 0 movestogo 1", DEPTH, 8, false, false},
        {"go wtime 0 btime 0 winc 0 binc 0 movestogo 1 depth 6", DEPTH, 6, false, false},
        {"go wtime 0 btime 0 winc 0 binc 0", DEPTH, 1, false, false},
        {"go wtime", DEPTH, 1, false, false},
        {"go wtime 0 btime 0 nodes 500", NODES, MAX_SEARCH_DEPTH, true, false},
        {"go btime 0 wtime 0 mate 2", MATE, 5, false, true},
        {"go wtime 0 btime 0 movetime 300", MOVE_TIME, MAX_SEARCH_DEPTH, false, false},
        {"go infinite wtime 0 btime 0", INFINITE, MAX_SEARCH_DEPTH, false, false},
    };
    for (const LimitCase& c : cases) expectLimits(lines, c);
}

// With an increment beside the zero clocks the line is a clock, and the depth, node count or mate
// it gives as well still ends the search when reached first.
TEST(GoParameters, ZeroClocksWithAnIncrementAreAClock) {
    GoLines lines;
    const LimitCase cases[] = {
        {"go wtime 0 btime 0 winc 2000 binc 2000 movestogo 1", CLOCK, MAX_SEARCH_DEPTH, false,
         false},
        {"go depth 8 wtime 0 btime 0 winc 2000 binc 2000 movestogo 1", CLOCK, 8, false, false},
        {"go wtime 0 btime 0 winc 2000 binc 2000 movestogo 1 depth 6", CLOCK, 6, false, false},
        {"go wtime 0 btime 0 winc 100 binc 100 nodes 500", CLOCK, MAX_SEARCH_DEPTH, true, false},
        {"go wtime 0 btime 0 winc 100 binc 100 mate 2", CLOCK, 5, false, true},
    };
    for (const LimitCase& c : cases) expectLimits(lines, c);
}

}  // namespace
