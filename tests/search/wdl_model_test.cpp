// The chances beside a score: the material the model reads, the certain outcome of mate scores,
// and for every material count chances that sum to a whole, never give a negative draw and never
// fall as the score rises, and that turn round with the score.
#include "search/wdl_model.h"

#include <gtest/gtest.h>

#include "core/score.h"

namespace {

// Material counts across and beyond the range the model was fitted on.
constexpr int MATERIALS[] = {0, 4, 8, 14, 24, 40, 58, 70, 78, 90};
constexpr int SCORE_RANGE = 4000;  // centipawns, beyond which no score means anything else
constexpr int SCORE_STEP = 5;

TEST(WdlModel, MaterialCountsBothSidesWithoutKings) {
    struct Case {
        const char* fen;
        int material;
    };
    const Case cases[] = {
        {START_FEN, 78},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"4k3/pp6/8/8/8/8/5N2/3QK3 b - - 0 1", 14},
        {"r3k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 8},
    };
    for (const Case& c : cases) {
        Board board;
        ASSERT_TRUE(board.loadFen(c.fen)) << c.fen;
        EXPECT_EQ(modelMaterial(board), c.material) << c.fen;
    }
}

TEST(WdlModel, MateScoresAreCertain) {
    for (int material : MATERIALS) {
        for (int ply : {1, 2, 9, MAX_PLY}) {
            const WinDrawLoss win = winDrawLoss(mateIn(ply), material);
            const WinDrawLoss loss = winDrawLoss(matedIn(ply), material);
            EXPECT_EQ(wdlText(win), "wdl 1000 0 0") << material << " " << ply;
            EXPECT_EQ(wdlText(loss), "wdl 0 0 1000") << material << " " << ply;
        }
    }
}

TEST(WdlModel, ChancesSumToAWholeAndFollowTheScore) {
    for (int material : MATERIALS) {
        WinDrawLoss last = winDrawLoss(-SCORE_RANGE, material);
        for (int score = -SCORE_RANGE; score <= SCORE_RANGE; score += SCORE_STEP) {
            const WinDrawLoss chances = winDrawLoss(score, material);
            EXPECT_EQ(chances.win + chances.draw + chances.loss, PER_MILLE)
                << material << " " << score;
            EXPECT_GE(chances.win, 0) << material << " " << score;
            EXPECT_GE(chances.draw, 0) << material << " " << score;
            EXPECT_GE(chances.loss, 0) << material << " " << score;
            EXPECT_GE(chances.win, last.win) << material << " " << score;
            EXPECT_LE(chances.loss, last.loss) << material << " " << score;
            last = chances;
        }
        // The far ends of the scale are as good as decided.
        EXPECT_EQ(winDrawLoss(SCORE_RANGE, material).win, PER_MILLE) << material;
        EXPECT_EQ(winDrawLoss(-SCORE_RANGE, material).loss, PER_MILLE) << material;
    }
}

// A level score, a drawn position's among them, is as likely won as lost, and a score turned round
// turns the chances round.
TEST(WdlModel, ChancesAreSymmetricInTheScore) {
    for (int material : MATERIALS) {
        for (int score : {0, 35, 120, 480}) {
            const WinDrawLoss ahead = winDrawLoss(score, material);
            const WinDrawLoss behind = winDrawLoss(-score, material);
            EXPECT_EQ(ahead.win, behind.loss) << material << " " << score;
            EXPECT_EQ(ahead.loss, behind.win) << material << " " << score;
        }
    }
}

}  // namespace
