// What only the main search has (the ranked root lines, the weakened choice, the answer, the
// helpers it stops and counts), so that a helper costs the memory of its own search alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/types.h"
#include "search/pv_line.h"
#include "search/search_limits.h"
#include "search/strength.h"

class ThreadPool;

class SearchManager {
public:
    // The lines a search searches: as many as MultiPV asks for, or the candidates of a weakened
    // search if more, as far as there are root moves; only the ones MultiPV asks for are reported.
    void planLines(const SearchLimits& limits, const Weakening& weakening, std::size_t rootMoves);
    // More than one line: each iteration ranks its lines.
    bool ranksLines() const { return lineCount > 1; }

    // Line 1 is searched as a single-line search searches it; each further line searches the root
    // moves not chosen yet.
    void startIteration() { linesChosen = 0; }
    void chooseLine(const PvLine& line, int score) {
        lines[linesChosen++] = RankedLine{line, score};
    }
    bool allLinesChosen() const { return linesChosen >= lineCount; }
    bool chosenAlready(const Move& move) const;
    // The lines of the iteration ranked by score; the best of them.
    const RankedLine& rankLines();
    // The iteration has ended: its lines are the ones the search plays from and reports.
    void keepIteration();
    const RankedLine* keptLines() const { return completedLines; }
    int keptLineCount() const { return completedLineCount; }
    // Of the kept lines, those MultiPV asks to see.
    int reportedLineCount() const { return std::min(completedLineCount, reportedLines); }

    // Seeds the random choice of a weakened search; once per game, so that a game replays exactly
    // from its seed.
    void seedChoice(std::uint64_t seed) { choiceRandom.seed(seed); }
    // One of the better kept lines, chosen at random, which the weakened search then plays and
    // reports first.
    const RankedLine& playWeakenedChoice(int randomCentipawns);

    // The last line a single-line search showed, and what it said: a line that would say the same
    // again is left out, so that a root move re-searched in widened windows to the same shown
    // score and line (as a tablebase root's are, whose score shown is the tables') is shown once.
    void forgetShownLine() { shownStatement.clear(); }
    bool saysSomethingNew(const std::string& statement) const {
        return statement != shownStatement;
    }
    void noteShownLine(const ShownLine& line, const std::string& statement) {
        shown = line;
        shownStatement = statement;
    }
    bool hasShownLine() const { return !shownStatement.empty(); }
    const ShownLine& lastShownLine() const { return shown; }

    // The bestmove line of the last search, also when nothing was printed.
    const std::string& lastAnswer() const { return answer; }
    void setAnswer(const std::string& line) { answer = line; }

    // The helper threads of the running search; null for a search of its own.
    void setHelpers(ThreadPool* pool) { helpers = pool; }
    // Their published nodes so far.
    std::uint64_t helperNodes() const;
    std::uint64_t helperTablebaseHits() const;
    // Asks them to stop, without waiting.
    void askHelpersToStop();
    // Asks them to stop and waits until they have parked, so that their node counts are final.
    void stopHelpersAndWait();

private:
    int lineCount = 1;      // root lines this search searches, at most the root moves
    int reportedLines = 1;  // of them, the lines MultiPV asks to see
    int linesChosen = 0;    // lines of the running iteration searched so far
    RankedLine lines[MAX_MULTI_PV];
    RankedLine completedLines[MAX_MULTI_PV];
    int completedLineCount = 0;
    ChoiceRandom choiceRandom;
    ShownLine shown{};
    std::string shownStatement;  // empty until the search shows a line
    std::string answer;
    ThreadPool* helpers = nullptr;
};
