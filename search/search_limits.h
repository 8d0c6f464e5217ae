// The limits of one search, as one value: what the GUI asked for, by its "go" line and by the
// options that shape a search. The command parser fills it from the line, the controller adds the
// options and queues a copy with the request, and the search reads nothing else to decide how
// deep it goes, when the clock ends it (its time manager works the budget out from the clock of
// the side to move) and when it may answer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/score.h"
#include "core/types.h"
#include "search/strength.h"
#include "tablebase/tablebase.h"

// Which rule of the "go" line decided the kind of search.
enum SearchMode : std::int32_t {
    CLOCK = 0,
    DEPTH = 1,
    MOVES_TO_GO = 2,
    MOVE_TIME = 3,
    SEARCH_MOVES = 4,
    INFINITE = 5,
    NODES = 6,
    MATE = 7
};

// Deepest iteration the front end asks for: infinite, clock and move-time searches run to it, and
// a requested depth is held to 1 ... MAX_SEARCH_DEPTH.
constexpr int MAX_SEARCH_DEPTH = 80;
static_assert(MAX_SEARCH_DEPTH <= MAX_PLY,
              "the depth loop runs every depth the front end asks for");
// The most threads one search uses: the main search and its helpers.
constexpr int MAX_SEARCH_THREADS = 8;
// The most root lines a search reports at once (the MultiPV option).
constexpr int MAX_MULTI_PV = 64;
// Depth of the modes that carry no limit of their own ("go movestogo", "go searchmoves").
constexpr int FIXED_MODE_DEPTH = 5;
struct SearchLimits {
    SearchMode mode = CLOCK;
    int depth = FIXED_MODE_DEPTH;  // read by DEPTH searches and by clock searches that give one
    long whiteTime = 0;
    long whiteIncrement = 0;
    long blackTime = 0;
    long blackIncrement = 0;
    int movesToGo = 0;
    long moveTime = 0;
    std::uint64_t nodes = 0;  // read by NODES searches and by clock searches that give one
    int mate = 0;             // moves, read by MATE searches and by clock searches that give one
    // A clock line may give a depth, a node count or a mate to look for as well ("go wtime ...
    // depth 8", as GUIs send for their levels): the search then ends at whichever of them, or
    // of the clock, it reaches first.
    bool clockDepth = false;
    bool clockNodes = false;
    bool clockMate = false;
    // "searchmoves": the root searches only these legal moves; empty for every move.
    std::vector<Move> searchMoves;
    // Root lines reported per iteration (the MultiPV option when the go arrived), 1 ...
    // MAX_MULTI_PV.
    int multiPv = 1;
    // The line contains "ponder": the search runs on the opponent's time until "ponderhit" or
    // "stop", without the clock, and holds its answer until then.
    bool ponder = false;
    // The Elo the search plays at (the strength options when the go arrived); UNLIMITED_ELO for
    // full strength.
    int playingElo = UNLIMITED_ELO;
    TablebaseSettings tablebase;
    // Each reported score followed by its win, draw and loss chances (the UCI_ShowWDL option when
    // the go arrived).
    bool showWdl = false;
    // Milliseconds the GUI or a network loses passing each move on (the Move Overhead option when
    // the go arrived): the time manager keeps them back from every clock budget.
    long moveOverheadMs = 0;
    // When the go arrived, on the wall clock in microseconds. Not part of what a go asks for:
    // equal requests may differ in it.
    std::int64_t arrivalWallMicros = 0;
    // Set when the search starts (see tablebase::rankRoot); not part of what a go asks for.
    TablebaseRoot tablebaseRoot;

    static SearchLimits toDepth(int depth) {
        SearchLimits limits;
        limits.mode = DEPTH;
        limits.depth = depth;
        return limits;
    }
    // On the clock, with remainingMs left for each side and no increment.
    static SearchLimits onClock(long remainingMs) {
        SearchLimits limits;
        limits.whiteTime = remainingMs;
        limits.blackTime = remainingMs;
        return limits;
    }

    // The deepest iteration the search may start; the search bounds it further by its ply
    // capacity.
    int depthBound() const {
        switch (mode) {
            case DEPTH:
                return heldDepth();
            case MATE:
                return mateDepth();
            case MOVES_TO_GO:
            case SEARCH_MOVES:
                return FIXED_MODE_DEPTH;
            case CLOCK:
                return std::min(clockDepth ? heldDepth() : MAX_SEARCH_DEPTH,
                                clockMate ? mateDepth() : MAX_SEARCH_DEPTH);
            case MOVE_TIME:
            case INFINITE:
            case NODES:
                break;
        }
        return MAX_SEARCH_DEPTH;
    }

    bool weakened() const { return playingElo != UNLIMITED_ELO; }

    // Whether the time budget ends the search (once it no longer ponders).
    bool timed() const { return mode == CLOCK || mode == MOVE_TIME; }
    // Whether a limit the search looks at as it goes (the clock or the node count) ends it.
    bool endsByPolledLimit() const { return timed() || countsNodes(); }
    // Whether the search ends once it has searched nodes nodes.
    bool countsNodes() const { return mode == NODES || (mode == CLOCK && clockNodes); }
    // Whether the search ends once it has found a mate in mate moves or fewer.
    bool seeksMate() const { return mode == MATE || (mode == CLOCK && clockMate); }

    // Whether "ponderhit" turns the search into the search its line describes: a ponder search
    // whose line sets a limit of its own. Any other search ends on "ponderhit" as on "stop".
    bool continuesOnPonderhit() const { return ponder && mode != INFINITE; }

    // Whether the root may search this legal move.
    bool allowsAtRoot(const Move& move) const {
        if (searchMoves.empty()) return true;
        for (const Move& listed : searchMoves) {
            if (identicalMove(listed, move)) return true;
        }
        return false;
    }

    bool operator==(const SearchLimits& other) const {
        return mode == other.mode && depth == other.depth && whiteTime == other.whiteTime &&
               whiteIncrement == other.whiteIncrement && blackTime == other.blackTime &&
               blackIncrement == other.blackIncrement && movesToGo == other.movesToGo &&
               moveTime == other.moveTime && nodes == other.nodes && mate == other.mate &&
               clockDepth == other.clockDepth && clockNodes == other.clockNodes &&
               clockMate == other.clockMate && multiPv == other.multiPv && ponder == other.ponder &&
               playingElo == other.playingElo && moveOverheadMs == other.moveOverheadMs &&
               showWdl == other.showWdl && tablebase == other.tablebase && sameSearchMoves(other);
    }

private:
    // A requested depth, held to 1 ... MAX_SEARCH_DEPTH.
    int heldDepth() const { return std::clamp(depth, 1, MAX_SEARCH_DEPTH); }
    // Mate in n moves is 2n - 1 plies; two more leave room for the defence.
    int mateDepth() const {
        return static_cast<int>(std::clamp(2L * mate + 1, 1L, long{MAX_SEARCH_DEPTH}));
    }

    bool sameSearchMoves(const SearchLimits& other) const {
        if (searchMoves.size() != other.searchMoves.size()) return false;
        for (const Move& move : searchMoves) {
            if (!other.allowsAtRoot(move)) return false;
        }
        return true;
    }
};
