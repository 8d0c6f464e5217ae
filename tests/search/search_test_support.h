// Shared pieces of the search tests: a search worker with its own table, boards from FEN, and
// moves from coordinate text.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/search_worker.h"
#include "search/transposition_table.h"

// A clock of thirty hours for each side, whose budget is about an hour: long enough that only the
// clock rules, never the budget, end a search of a settled position.
constexpr long LONG_CLOCK_MS = 30L * 3600 * 1000;

inline Board boardFromFen(const std::string& fen) {
    Board board;
    board.loadFen(fen);
    return board;
}

inline int squareOf(const std::string& name) {
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

inline Move moveOf(const std::string& text, int type = MOVE_NORMAL) {
    return Move{squareOf(text.substr(0, 2)), squareOf(text.substr(2, 2)), EMPTY, 0, type};
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The narrow way into a search worker for the tests that search one node by itself, as a parent
// node would call it, or read the clock at a chosen node.
struct SearchTestAccess {
    // Nodes between two readings of the clock.
    static constexpr std::uint64_t CLOCK_POLL_NODES = SearchWorker::CLOCK_POLL_MASK + 1;

    static int pvSearch(SearchWorker& search, Board& board, const NodeInfo& node, int alpha,
                        int beta, int depth, int ply, PvLine& pv) {
        return search.pvSearch(board, node, alpha, beta, depth, ply, pv);
    }
    static int zwSearch(SearchWorker& search, Board& board, const NodeInfo& node, int beta,
                        int depth, int ply, PvLine& pv, bool allowNull) {
        return search.zwSearch(board, node, beta, depth, ply, pv, allowNull);
    }
    static int quiescence(SearchWorker& search, Board& board, const NodeInfo& node, int alpha,
                          int beta, int qdepth, int ply, PvLine& pv, bool pvFlag) {
        return search.quiescence(board, node, alpha, beta, qdepth, ply, pv, pvFlag);
    }
    // Whether the search, its clock started for clockLimits, stops at a node where it reads the
    // clock.
    static bool stopsAtClockReading(SearchWorker& search, const SearchLimits& clockLimits) {
        search.limits = clockLimits;
        search.timeManager.start(clockLimits, WHITE);
        search.nodes = CLOCK_POLL_NODES;
        return search.mustStop();
    }
    // The limits a node searched by itself reads, as the search would have set them.
    static void setLimits(SearchWorker& search, const SearchLimits& limits) {
        search.limits = limits;
    }
};

// A fresh search worker (it is large, so on the heap) attached to a fresh 16 MB table.
class SearchFixture : public ::testing::Test {
protected:
    static constexpr long TABLE_MB = 16;

    void SetUp() override { restart(); }

    void restart() {
        std::string failure;
        table = TranspositionTable::create(TABLE_MB, failure);
        ASSERT_TRUE(table) << failure;
        search = std::make_unique<SearchWorker>();
        search->attach(table.get(), &stop);
        // No clock: direct node calls must not time out.
        SearchTestAccess::setLimits(*search, SearchLimits::toDepth(FIXED_MODE_DEPTH));
        stop = false;
    }

    // A depth-limited search of fen; returns everything it printed.
    std::string searchToDepth(const std::string& fen, int depth) {
        const Board board = boardFromFen(fen);
        return searchToDepth(board, depth);
    }

    std::string searchToDepth(const Board& board, int depth) {
        return searchWith(board, SearchLimits::toDepth(depth));
    }

    // A search within limits; returns everything it printed.
    std::string searchWith(const Board& board, const SearchLimits& limits) {
        testing::internal::CaptureStdout();
        search->search(board, limits);
        return testing::internal::GetCapturedStdout();
    }

    std::atomic<bool> stop{false};
    std::unique_ptr<TranspositionTable> table;
    std::unique_ptr<SearchWorker> search;
};
