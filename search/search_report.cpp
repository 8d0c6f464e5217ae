#include "search/search_report.h"

#include <cstdlib>

#include "board/board.h"
#include "core/rate.h"
#include "core/score.h"
#include "search/move_facts.h"
#include "search/wdl_model.h"

namespace search_report {

namespace {

std::string depthText(int depth) {
    return "info depth " + std::to_string(depth);
}

std::string depthsText(int depth, int selDepth) {
    return depthText(depth) + " seldepth " + std::to_string(selDepth);
}

// The tables' outcome for a root they ranked stands for the search's own score, unless that is a
// mate; it is exact, whatever window the search was in.
bool showsTablebaseScore(const Progress& progress, int score) {
    return progress.tablebaseRoot.ranked && !isMateScore(score);
}

// The chances of a score shown: certain when the material or the tables decide the game, else the
// model's.
WinDrawLoss chancesOf(int score, bool fromTables, const ScoreForm& form) {
    if (form.drawnByMaterial) return outcomeChances(0);
    if (fromTables) return outcomeChances(score);
    return winDrawLoss(score, form.fullMoveNumber);
}

// The score, its bound if it is one, and its chances if the form asks for them.
std::string scoreText(const Progress& progress, int score, Window window, const ScoreForm& form) {
    const bool fromTables = showsTablebaseScore(progress, score);
    if (fromTables) {
        score = progress.tablebaseRoot.score;
        window = exactWindow();
    }
    std::string text = " score ";
    if (isMateScore(score)) {
        text += "mate " + std::to_string(mateMoves(score));
    } else {
        text += "cp " + std::to_string(score);
    }
    if (score >= window.upper) {
        text += " lowerbound";
    } else if (score <= window.lower) {
        text += " upperbound";
    }
    if (form.withChances) text += " " + wdlText(chancesOf(score, fromTables, form));
    return text;
}

// The table hits once tables are loaded, which end the counts of every line that gives them.
std::string hitsText(const Progress& progress) {
    return progress.tablebases ? " tbhits " + std::to_string(progress.tablebaseHits)
                               : std::string();
}

// The time in the milliseconds a report gives.
std::string timeText(const Progress& progress) {
    constexpr std::int64_t MICROS_PER_MS = 1000;
    return " time " + std::to_string(progress.elapsedMicros / MICROS_PER_MS);
}

// The rate, from the microseconds, and the hits, which end the counts of every line that gives a
// rate.
std::string rateText(const Progress& progress) {
    return " nps " + std::to_string(perSecond(progress.nodes, progress.elapsedMicros)) +
           hitsText(progress);
}

// The counts of a line with a score.
std::string scoredCountsText(const Progress& progress) {
    return timeText(progress) + " nodes " + std::to_string(progress.nodes) + rateText(progress);
}

std::string pvText(const PvLine& line) {
    std::string text = " pv";
    for (int i = 0; i < line.length; ++i) text += " " + moveToText(line.moves[i]);
    return text;
}

// The counts once more after the lines of an iteration, with the table's fill.
std::string countsLine(const Progress& progress) {
    return "info nodes " + std::to_string(progress.nodes) + timeText(progress) +
           rateText(progress) + " hashfull " + std::to_string(progress.hashFull);
}

}  // namespace

Window exactWindow() {
    return Window{-MATE_VALUE - 1, MATE_VALUE + 1};
}

bool isMateScore(int score) {
    return std::abs(score) > MATE_REPORT_LIMIT;
}

int mateMoves(int score) {
    return score > 0 ? (MATE_VALUE + 1 - score) / 2 : (-MATE_VALUE - score) / 2;
}

std::string lineStatement(const Progress& progress, const ScoreForm& form, const PvLine& line,
                          int score, const Window& window) {
    return depthsText(progress.depth, progress.selDepth) +
           scoreText(progress, score, window, form) + pvText(line);
}

std::vector<std::string> lineReport(const Progress& progress, const ScoreForm& form,
                                    const PvLine& line, int score, const Window& window) {
    if (line.length == 0 || !hasMove(line.moves[0])) return {};
    return {depthsText(progress.depth, progress.selDepth),
            depthText(progress.depth) + scoreText(progress, score, window, form) +
                scoredCountsText(progress) + pvText(line),
            countsLine(progress)};
}

std::vector<std::string> rankedLinesReport(const Progress& progress, const ScoreForm& form,
                                           const RankedLine* lines, int count) {
    const std::string head = depthsText(progress.depth, progress.selDepth) + " multipv ";
    std::vector<std::string> report;
    for (int i = 0; i < count; ++i) {
        report.push_back(head + std::to_string(i + 1) +
                         scoreText(progress, lines[i].score, exactWindow(), form) +
                         scoredCountsText(progress) + pvText(lines[i].line));
    }
    report.push_back(countsLine(progress));
    return report;
}

std::string currentMoveLine(const Move& move, int number) {
    return "info currmove " + moveToText(move) + " currmovenumber " + std::to_string(number);
}

std::string passDoneLine(const Progress& progress) {
    return depthsText(progress.depth, progress.selDepth) + " nodes " +
           std::to_string(progress.nodes) + hitsText(progress);
}

std::string answerLine(const Move& bestMove, const Move& ponderMove) {
    if (!hasMove(bestMove)) return "bestmove (none)";
    std::string line = "bestmove " + moveToText(bestMove);
    if (hasMove(ponderMove)) line += " ponder " + moveToText(ponderMove);
    return line;
}

}  // namespace search_report
