// The limits of one search as one value: what the GUI asked for by its "go" line, and the option
// settings the controller copies in. The search reads nothing else to decide how deep it goes,
// when it stops and when it may answer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <tuple>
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

// The options that shape a search, as one value: the option rows take their defaults from the
// initial values here and write it, the controller copies it whole into every request, and the
// search reads it as part of its limits. An option is its row, its field here and its use.
struct SearchSettings {
    // Root lines reported per iteration (MultiPV), 1 ... MAX_MULTI_PV.
    int multiPv = 1;
    // Milliseconds the GUI or a network loses passing each move on (Move Overhead): the time
    // manager keeps them back from every clock budget.
    long moveOverheadMs = 0;
    // The strength options (UCI_LimitStrength, UCI_Elo, Skill Level); see playingElo().
    bool limitStrength = false;
    int uciElo = MIN_PLAYING_ELO;
    int skillLevel = MAX_SKILL_LEVEL;
    // Each reported score followed by its win, draw and loss chances (UCI_ShowWDL).
    bool showWdl = false;
    TablebaseSettings tablebase;

    // The Elo the search plays at; UNLIMITED_ELO for full strength.
    int playingElo() const { return ::playingElo(limitStrength, uciElo, skillLevel); }
    bool weakened() const { return playingElo() != UNLIMITED_ELO; }

    // Every field, so a new one needs no edit here.
    bool operator==(const SearchSettings& other) const = default;
};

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
    // The line contains "ponder": the search runs on the opponent's time until "ponderhit" or
    // "stop", without the clock, and holds its answer until then.
    bool ponder = false;
    // The options' settings when the go arrived.
    SearchSettings settings;
    // When the go arrived, on the wall clock in microseconds. Not part of what a go asks for:
    // equal requests may differ in it.
    std::int64_t arrivalWallMicros = 0;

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

    bool weakened() const { return settings.weakened(); }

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

    // Whether two go lines ask for the same search: the request queue joins a go to a waiting
    // one that asks alike, so a field this missed would join two different searches.
    bool operator==(const SearchLimits& other) const;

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

// What a go asks for, for comparing two: every field of the limits but the searchmoves (compared
// as a set) and those a go does not ask for. The structured binding names every field, so a field
// added to the struct stops the build until it is sorted here too.
inline auto tiedAskedFields(const SearchLimits& limits) {
    const auto& [mode, depth, whiteTime, whiteIncrement, blackTime, blackIncrement, movesToGo,
                 moveTime, nodes, mate, clockDepth, clockNodes, clockMate, searchMoves, ponder,
                 settings, arrivalWallMicros] = limits;
    return std::tie(mode, depth, whiteTime, whiteIncrement, blackTime, blackIncrement, movesToGo,
                    moveTime, nodes, mate, clockDepth, clockNodes, clockMate, ponder, settings);
}

inline bool SearchLimits::operator==(const SearchLimits& other) const {
    return tiedAskedFields(*this) == tiedAskedFields(other) && sameSearchMoves(other);
}
