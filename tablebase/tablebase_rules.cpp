// The rules of the tables' answers that do not depend on how the tables are probed: which
// pieces are probed, the score an outcome gives, and the root moves a ranking keeps.
#include <algorithm>

#include "core/score.h"
#include "tablebase/tablebase.h"

namespace {

// The rank the library gives a root move that wins within the fifty-move rule; a win beyond it
// ranks lower by the plies it needs more, down to this less 100 where the rule would still let it
// win, and losses mirror wins.
constexpr int WIN_RANK = 1000;
constexpr int WIN_WITHIN_RULE_RANK = WIN_RANK - 100;

}  // namespace

namespace tablebase {

int probedPieces(const TablebaseSettings& settings) {
    return std::min(settings.probeLimit, largestPieces());
}

SearchScore searchScoreOf(TablebaseOutcome outcome, int ply, bool useRule50) {
    switch (outcome) {
        case TablebaseOutcome::WIN:
            return SearchScore{tablebaseWinIn(ply), BOUND_LOWER};
        case TablebaseOutcome::CURSED_WIN:
            if (!useRule50) return SearchScore{tablebaseWinIn(ply), BOUND_LOWER};
            break;
        case TablebaseOutcome::BLESSED_LOSS:
            if (!useRule50) return SearchScore{tablebaseLossIn(ply), BOUND_UPPER};
            break;
        case TablebaseOutcome::LOSS:
            return SearchScore{tablebaseLossIn(ply), BOUND_UPPER};
        case TablebaseOutcome::DRAW:
            break;
    }
    return SearchScore{0, BOUND_EXACT};
}

RootRanking rankRoot(const Board& board, const TablebaseSettings& settings,
                     const std::vector<Move>& searchMoves) {
    RootRanking ranking;
    const bool useRule50 = settings.useRule50;
    std::vector<RankedRootMove> ranked;
    if (!holds(board, probedPieces(settings)) || !rankRootMoves(board, useRule50, ranked)) {
        return ranking;
    }
    ranking.root.hits = ranked.size();
    const auto forbidden = [&searchMoves](const RankedRootMove& entry) {
        return !searchMoves.empty() &&
               std::none_of(searchMoves.begin(), searchMoves.end(), [&entry](const Move& listed) {
                   return identicalMove(listed, entry.move);
               });
    };
    ranked.erase(std::remove_if(ranked.begin(), ranked.end(), forbidden), ranked.end());
    if (ranked.empty()) return ranking;
    int best = ranked.front().rank;
    for (const RankedRootMove& entry : ranked) best = std::max(best, entry.rank);
    for (const RankedRootMove& entry : ranked) {
        if (entry.rank == best) ranking.bestMoves.push_back(entry.move);
    }
    ranking.root.ranked = true;
    ranking.root.score = searchScoreOf(outcomeOfRank(best, useRule50), 0, useRule50).score;
    return ranking;
}

TablebaseOutcome outcomeOfRank(int rank, bool useRule50) {
    const int winBound = useRule50 ? WIN_WITHIN_RULE_RANK : 1;
    if (rank >= winBound) return TablebaseOutcome::WIN;
    if (rank > 0) return TablebaseOutcome::CURSED_WIN;
    if (rank == 0) return TablebaseOutcome::DRAW;
    if (rank > -winBound) return TablebaseOutcome::BLESSED_LOSS;
    return TablebaseOutcome::LOSS;
}

}  // namespace tablebase
