/*
 * Root lines live in two arrays: the running iteration fills and sorts one, and keeping it copies
 * them to the other, so an iteration broken off midway leaves the last kept result intact. Without
 * a helper pool, the helper calls count zero or do nothing.
 */
#include "search/search_manager.h"

#include <algorithm>

#include "search/thread_pool.h"

void SearchManager::planLines(const SearchLimits& limits, const Weakening& weakening,
                              std::size_t rootMoves) {
    const int requestedLines = limits.settings.multiPv;
    const int searchedLines =
        limits.weakened() ? std::max(requestedLines, weakening.lines) : requestedLines;
    // At least one line remains even without root moves. With MultiPV 3, five weakened candidates
    // and four root moves, four lines are searched and three reported.
    lineCount = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(searchedLines),
                                                         std::max<std::uint64_t>(rootMoves, 1)));
    reportedLines = std::min(lineCount, requestedLines);
    completedLineCount = 0;
}

bool SearchManager::chosenAlready(const Move& move) const {
    for (int i = 0; i < linesChosen; ++i) {
        if (identicalMove(lines[i].line.moves[0], move)) return true;
    }
    return false;
}

// A later line can come out better than an earlier one, which was searched knowing less.
const RankedLine& SearchManager::rankLines() {
    // Stable, so lines with equal scores stay in the order they were searched.
    std::stable_sort(lines, lines + linesChosen,
                     [](const RankedLine& a, const RankedLine& b) { return a.score > b.score; });
    return lines[0];
}

void SearchManager::keepIteration() {
    // Copies the order as it stands, so ranking has to come first.
    completedLineCount = linesChosen;
    std::copy(lines, lines + linesChosen, completedLines);
}

const RankedLine& SearchManager::playWeakenedChoice(int randomCentipawns) {
    int scores[MAX_MULTI_PV];
    for (int i = 0; i < completedLineCount; ++i) scores[i] = completedLines[i].score;
    const int chosen =
        chooseWeakenedLine(scores, completedLineCount, randomCentipawns, choiceRandom);
    // Moves the chosen line to the front and keeps the others in order: choosing index 2 turns A B
    // C D into C A B D.
    std::rotate(completedLines, completedLines + chosen, completedLines + chosen + 1);
    return completedLines[0];
}

std::uint64_t SearchManager::helperNodes() const {
    return helpers != nullptr ? helpers->helperNodes() : 0;
}

std::uint64_t SearchManager::helperTablebaseHits() const {
    return helpers != nullptr ? helpers->helperTablebaseHits() : 0;
}

void SearchManager::askHelpersToStop() {
    if (helpers != nullptr) helpers->askHelpersToStop();
}

void SearchManager::stopHelpersAndWait() {
    if (helpers == nullptr) return;
    helpers->askHelpersToStop();
    helpers->waitForHelpers();
}
