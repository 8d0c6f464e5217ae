// The UCI text of the search's reports, as pure functions: the search decides what to report and
// when, this file alone how it reads, so that a field is written once for every kind of line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "search/pv_line.h"
#include "search/search_limits.h"

namespace search_report {

// Where the search stands when it reports: the iteration and the counts of every thread so far.
struct Progress {
    int depth;
    int selDepth;
    std::int64_t elapsedMicros;  // wall time since the search started
    std::uint64_t nodes;         // of every thread
    int hashFull;                // the table's fill, per mille
    // Whether tables are loaded; then every line with counts gives the probes of every thread
    // that found a value.
    bool tablebases;
    std::uint64_t tablebaseHits;
    // What the tables say of the root: when they ranked it, their outcome is the score shown,
    // unless the search's own score is a mate.
    TablebaseRoot tablebaseRoot;
};

// How a score reads: alone, or followed by its win, draw and loss chances (the UCI_ShowWDL option)
// at the root's full-move number. When the root lacks the material to mate on either side, the
// game is drawn whatever is played, and the chances say so.
struct ScoreForm {
    bool withChances;
    int fullMoveNumber;
    bool drawnByMaterial;
};

// The window a score was searched in: a score on or beyond an edge is only a bound.
struct Window {
    int lower;
    int upper;
};
// The window of a score known exactly.
Window exactWindow();

// Whether a score is reported as a mate, and in how many moves: positive when the side to move
// mates.
bool isMateScore(int score);
int mateMoves(int score);

// What the line of a single-line search says: its depths, its score as shown and its moves,
// without the counts, which change with every line.
std::string lineStatement(const Progress& progress, const ScoreForm& form, const PvLine& line,
                          int score, const Window& window);
// The lines of a single-line search: the iteration's depth, then its score and line, then the
// counts. None for an empty line.
std::vector<std::string> lineReport(const Progress& progress, const ScoreForm& form,
                                    const PvLine& line, int score, const Window& window);
// The ranked lines of a MultiPV iteration, each exact and numbered from 1, then the counts once.
std::vector<std::string> rankedLinesReport(const Progress& progress, const ScoreForm& form,
                                           const RankedLine* lines, int count);
// The root move being searched, and its number among the root moves of the pass.
std::string currentMoveLine(const Move& move, int number);
// A pass of the root moves is done: its depth, its deepest ply and the nodes so far.
std::string passDoneLine(const Progress& progress);

// The line that ends every search: the move played and, when the line goes on, the reply the
// engine expects.
std::string answerLine(const Move& bestMove, const Move& ponderMove);

}  // namespace search_report
