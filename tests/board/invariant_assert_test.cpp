// The debug build checks the board's invariants as it runs: a call that breaks one stops the
// program instead of reading outside a table. Optimised builds compile the checks out.
#include <gtest/gtest.h>

#include <functional>

#include "board/board.h"

namespace {

TEST(InvariantAssertTest, BrokenPreconditionsStopTheDebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out of this build";
#else
    const struct {
        const char* what;
        std::function<void(Board&)> call;
    } cases[] = {
        {"a key from beyond the kept history",
         [](Board& board) { board.historyAt(board.moveCounter - KEY_HISTORY_SIZE); }},
        {"a key from a move not yet made",
         [](Board& board) { board.historyAt(board.moveCounter + 1); }},
        {"an attack query on a square off the board",
         [](Board& board) { board.isAttacked(WHITE, NO_SQUARE + 1); }},
        {"an attack query for no colour", [](Board& board) { board.isAttacked(NO_COLOR, E4); }},
    };
    for (const auto& c : cases) {
        Board board;
        EXPECT_DEATH(c.call(board), "Assertion") << c.what;
    }
#endif
}

}  // namespace
