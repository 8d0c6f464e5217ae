// Syzygy endgame tables through the Fathom library, which keeps one set for the whole process:
// loaded between searches, never while one runs, and read by every search thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "core/bitops.h"
#include "core/types.h"
#include "tablebase/tablebase_files.h"

// A probe's answer, for the side to move. A cursed win is a win the fifty-move rule turns into a
// draw; a blessed loss a loss it saves.
enum class TablebaseOutcome : std::int32_t { LOSS, BLESSED_LOSS, DRAW, CURSED_WIN, WIN };

// The SyzygyPath that loads no tables, as GUIs show an empty default.
inline constexpr const char* NO_TABLEBASE_PATH = "<empty>";

// The most of the SyzygyProbeDepth option; SyzygyProbeLimit goes up to MAX_TABLE_PIECES.
constexpr int MAX_TABLEBASE_PROBE_DEPTH = 100;

// How the search uses the endgame tables (the Syzygy options when the go arrived).
struct TablebaseSettings {
    // The least remaining depth at which the search probes.
    int probeDepth = 1;
    // Whether a win or loss that the fifty-move rule turns into a draw counts as a draw.
    bool useRule50 = true;
    // Positions with more pieces than this are never probed.
    int probeLimit = MAX_TABLE_PIECES;

    bool operator==(const TablebaseSettings& other) const = default;
};

// What the tables say of the root, found before the search starts: whether they ranked its moves
// (the root moves are then limited to those that keep the best outcome) and the score of that
// outcome, which the reports show instead of the search's own score unless that is a mate.
struct TablebaseRoot {
    bool ranked = false;
    int score = 0;
    // The probes of the ranking that found a value, which the main search counts as its first
    // hits.
    std::uint64_t hits = 0;
};

namespace tablebase {

// Replaces the loaded tables by those of the folders in pathList, separated by ':'; an empty list
// or "<empty>" leaves none to probe. Returns the info lines to write: one for each folder that
// holds no tables or is not a folder, one for each table refused, and "Found N tablebases" (N the
// win/draw/ loss tables loaded; 0 for a list that names no folder). A list whose folders and
// table files are as they were at the last load keeps the tables of that load and answers as it
// did.
std::vector<std::string> load(const std::string& pathList);

// At the end of the program: frees the library's tables and removes the links of a set with
// refused tables. No load may follow.
void release();

// Pieces of the largest table loaded, 0 when none is. Fixed while a search runs.
int largestPieces();

// Whether this build probes tables at all. The browser build has neither the library nor files
// to read (tablebase_absent.cpp stands in for tablebase.cpp there): it loads none, and the
// engine offers no Syzygy options.
bool probingAvailable();

// The side to move's outcome from the win/draw/loss tables, for a position without castling
// rights, with the fifty-move counter at 0 and no more pieces than largestPieces(). False when the
// tables have no answer. Any search thread may call it at once.
bool probeOutcome(const Board& board, TablebaseOutcome& outcome);

// A root move as the tables rank it: moves of a higher rank keep a better outcome.
struct RankedRootMove {
    Move move;
    int rank;
};

// The root position's legal moves ranked by the distance-to-zero tables, or by the win/draw/loss
// tables where those are missing, under the fifty-move rule when useRule50. False when neither
// could rank every move. Only one thread at a time may call it, which is why only the search's
// starting thread ranks the root.
bool rankRootMoves(const Board& board, bool useRule50, std::vector<RankedRootMove>& ranked);

// The outcome a root rank stands for.
TablebaseOutcome outcomeOfRank(int rank, bool useRule50);

// Whether the tables may be probed in the position: no castling rights, which the tables assume
// away (whatever UCI_Chess960 says), and no more pieces than pieces (the probe limit held to the
// largest table).
inline bool holds(const Board& board, int pieces) {
    return board.castlingRights[WHITE] == 0 && board.castlingRights[BLACK] == 0 &&
           bitCount(board.occupancy()) <= pieces;
}

// The pieces a search probes up to: its probe limit, held to the largest table loaded.
int probedPieces(const TablebaseSettings& settings);

// The score and bound the search gives an outcome found at ply: wins and losses in the tablebase
// band, as bounds (a mate may be nearer than the tables' win), draws exact. Under the fifty-move
// rule a cursed win and a blessed loss are draws.
struct SearchScore {
    int score;
    int bound;
};
SearchScore searchScoreOf(TablebaseOutcome outcome, int ply, bool useRule50);

// The root as the tables rank it: what they say of it and, when they ranked it, the moves that
// keep the best outcome among those searchMoves allows (every move when it is empty).
struct RootRanking {
    TablebaseRoot root;
    std::vector<Move> bestMoves;
};

// At the start of a search, by the one thread that starts it; each search thread keeps the
// ranking beside its limits, which stay what the GUI asked for.
RootRanking rankRoot(const Board& board, const TablebaseSettings& settings,
                     const std::vector<Move>& searchMoves);

}  // namespace tablebase
