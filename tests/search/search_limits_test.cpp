// The comparison by which the request queue joins a go to an identical waiting one: it must see
// every field a go or an option sets, and nothing else.
#include "search/search_limits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Change = std::function<void(SearchLimits&)>;

// Each row changes one field of a default SearchLimits and expects the result to differ from an
// untouched one, so a field left out of the comparison fails under its own name.
TEST(SearchLimitsComparison, SeesEveryFieldAGoOrAnOptionSets) {
    // Squares count from a1 = 0 along the ranks: e2 is 8 + 4 = 12, e4 is 24 + 4 = 28.
    const Move e2e4{12, 28, EMPTY, 0, MOVE_NORMAL};
    // A new field needs its own row, since the loop checks only what is listed, and the row must
    // move the field off its default or the two objects stay equal.
    const std::pair<const char*, Change> changes[] = {
        {"mode", [](SearchLimits& l) { l.mode = INFINITE; }},
        {"depth", [](SearchLimits& l) { l.depth = 9; }},
        {"whiteTime", [](SearchLimits& l) { l.whiteTime = 1; }},
        {"whiteIncrement", [](SearchLimits& l) { l.whiteIncrement = 1; }},
        {"blackTime", [](SearchLimits& l) { l.blackTime = 1; }},
        {"blackIncrement", [](SearchLimits& l) { l.blackIncrement = 1; }},
        {"movesToGo", [](SearchLimits& l) { l.movesToGo = 1; }},
        {"moveTime", [](SearchLimits& l) { l.moveTime = 1; }},
        {"nodes", [](SearchLimits& l) { l.nodes = 1; }},
        {"mate", [](SearchLimits& l) { l.mate = 1; }},
        {"clockDepth", [](SearchLimits& l) { l.clockDepth = true; }},
        {"clockNodes", [](SearchLimits& l) { l.clockNodes = true; }},
        {"clockMate", [](SearchLimits& l) { l.clockMate = true; }},
        {"searchMoves", [&e2e4](SearchLimits& l) { l.searchMoves.push_back(e2e4); }},
        {"ponder", [](SearchLimits& l) { l.ponder = true; }},
        {"multiPv", [](SearchLimits& l) { l.settings.multiPv = 2; }},
        {"moveOverheadMs", [](SearchLimits& l) { l.settings.moveOverheadMs = 1; }},
        {"limitStrength", [](SearchLimits& l) { l.settings.limitStrength = true; }},
        {"uciElo", [](SearchLimits& l) { l.settings.uciElo += 1; }},
        {"skillLevel", [](SearchLimits& l) { l.settings.skillLevel -= 1; }},
        {"showWdl", [](SearchLimits& l) { l.settings.showWdl = true; }},
        {"probeDepth", [](SearchLimits& l) { l.settings.tablebase.probeDepth += 1; }},
        {"useRule50", [](SearchLimits& l) { l.settings.tablebase.useRule50 = false; }},
        {"probeLimit", [](SearchLimits& l) { l.settings.tablebase.probeLimit -= 1; }},
    };
    const SearchLimits asked;
    for (const auto& [field, change] : changes) {
        // Fresh for each row: a difference left from an earlier row would hide a field the
        // comparison ignores.
        SearchLimits changed;
        change(changed);
        EXPECT_FALSE(changed == asked) << field;
        // Asked both ways round because a one-sided check of the search moves could pass one
        // order: the empty list is contained in {e2e4}, but not the reverse.
        EXPECT_FALSE(asked == changed) << field;
    }
}

TEST(SearchLimitsComparison, IgnoresWhenTheGoArrivedAndTheOrderOfItsSearchMoves) {
    const Move e2e4{12, 28, EMPTY, 0, MOVE_NORMAL};
    const Move d2d4{11, 27, EMPTY, 0, MOVE_NORMAL};
    SearchLimits first;
    first.searchMoves = {e2e4, d2d4};
    // Copied before the edits below, so arrival time and move order are the only differences.
    SearchLimits second = first;
    second.arrivalWallMicros = 12345;
    second.searchMoves = {d2d4, e2e4};
    EXPECT_TRUE(first == second);
}

}  // namespace
