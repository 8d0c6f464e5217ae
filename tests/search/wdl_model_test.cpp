// The chances beside a score: the certain outcome of mate scores, and at every move number chances
// that sum to a whole, never give a negative draw and never fall as the score rises, and that turn
// round with the score.
#include "search/wdl_model.h"

#include <gtest/gtest.h>

#include "core/score.h"

namespace {

// Move numbers across and beyond the range the model was fitted on.
constexpr int MOVE_NUMBERS[] = {0, 1, 5, 12, 20, 35, 50, 70, 100, 250};
constexpr int SCORE_RANGE = 4000;  // centipawns, beyond which no score means anything else
constexpr int SCORE_STEP = 5;

TEST(WdlModel, MateScoresAreCertain) {
    for (int move : MOVE_NUMBERS) {
        for (int ply : {1, 2, 9, MAX_PLY}) {
            const WinDrawLoss win = winDrawLoss(mateIn(ply), move);
            const WinDrawLoss loss = winDrawLoss(matedIn(ply), move);
            EXPECT_EQ(wdlText(win), "wdl 1000 0 0") << move << " " << ply;
            EXPECT_EQ(wdlText(loss), "wdl 0 0 1000") << move << " " << ply;
        }
    }
}

TEST(WdlModel, ChancesSumToAWholeAndFollowTheScore) {
    for (int move : MOVE_NUMBERS) {
        WinDrawLoss last = winDrawLoss(-SCORE_RANGE, move);
        for (int score = -SCORE_RANGE; score <= SCORE_RANGE; score += SCORE_STEP) {
            const WinDrawLoss chances = winDrawLoss(score, move);
            EXPECT_EQ(chances.win + chances.draw + chances.loss, PER_MILLE) << move << " " << score;
            EXPECT_GE(chances.win, 0) << move << " " << score;
            EXPECT_GE(chances.draw, 0) << move << " " << score;
            EXPECT_GE(chances.loss, 0) << move << " " << score;
            EXPECT_GE(chances.win, last.win) << move << " " << score;
            EXPECT_LE(chances.loss, last.loss) << move << " " << score;
            last = chances;
        }
        // The far ends of the scale are as good as decided.
        EXPECT_EQ(winDrawLoss(SCORE_RANGE, move).win, PER_MILLE) << move;
        EXPECT_EQ(winDrawLoss(-SCORE_RANGE, move).loss, PER_MILLE) << move;
    }
}

// A level score, a drawn position's among them, is as likely won as lost, and a score turned round
// turns the chances round.
TEST(WdlModel, ChancesAreSymmetricInTheScore) {
    for (int move : MOVE_NUMBERS) {
        for (int score : {0, 35, 120, 480}) {
            const WinDrawLoss ahead = winDrawLoss(score, move);
            const WinDrawLoss behind = winDrawLoss(-score, move);
            EXPECT_EQ(ahead.win, behind.loss) << move << " " << score;
            EXPECT_EQ(ahead.loss, behind.win) << move << " " << score;
        }
    }
}

}  // namespace
