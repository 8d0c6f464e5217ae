// Weakened play: the options map onto one Elo, the random choice stays within its range and
// replays from its seed, a weakened search answers like any other search, and at the bottom of the
// scale it loses clearly to the full-strength search.
#include "search/strength.h"

#include <string>
#include <vector>

#include "search/thread_pool.h"
#include "search_test_support.h"

namespace {

constexpr const char* MIDDLE_GAME =
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 8";

TEST(PlayingElo, LimitStrengthTakesPrecedenceOverTheSkillLevel) {
    struct Case {
        bool limitStrength;
        int uciElo;
        int skillLevel;
        int elo;
    };
    const int middle = (MIN_PLAYING_ELO + FULL_STRENGTH_ELO) / 2;
    const Case cases[] = {
        {false, 1500, MAX_SKILL_LEVEL, UNLIMITED_ELO},
        {false, 1500, 0, MIN_PLAYING_ELO},
        {false, 1500, MAX_SKILL_LEVEL / 2, middle},
        {true, 1500, 0, 1500},
        {true, MIN_PLAYING_ELO, MAX_SKILL_LEVEL, MIN_PLAYING_ELO},
        {true, 1500, MAX_SKILL_LEVEL, 1500},
        {true, FULL_STRENGTH_ELO, 0, UNLIMITED_ELO},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(playingElo(c.limitStrength, c.uciElo, c.skillLevel), c.elo)
            << c.limitStrength << " " << c.uciElo << " " << c.skillLevel;
    }
}

TEST(Weakening, WeakerSettingsSearchShallowerAndChooseMoreWidely) {
    const Weakening weakest = weakeningAt(MIN_PLAYING_ELO);
    const Weakening strongest = weakeningAt(FULL_STRENGTH_ELO - 1);
    EXPECT_LT(weakest.depth, strongest.depth);
    EXPECT_GT(weakest.randomCentipawns, strongest.randomCentipawns);
    Weakening previous = weakest;
    for (int elo = MIN_PLAYING_ELO + 1; elo < FULL_STRENGTH_ELO; ++elo) {
        const Weakening next = weakeningAt(elo);
        EXPECT_GT(next.lines, 1) << elo;
        EXPECT_GE(next.depth, previous.depth) << elo;
        EXPECT_LE(next.randomCentipawns, previous.randomCentipawns) << elo;
        previous = next;
    }
}

// Draws the choice many times among lines a pawn, a minor piece and a queen behind the best.
std::vector<int> choiceCounts(int randomCentipawns) {
    const int scores[] = {50, 40, -50, -250, -850};
    std::vector<int> counts(5, 0);
    ChoiceRandom random(7);
    for (int draw = 0; draw < 2000; ++draw) {
        ++counts[chooseWeakenedLine(scores, 5, randomCentipawns, random)];
    }
    return counts;
}

TEST(WeakenedChoice, SmallLossesAreCommonAndNoneBeyondTheRandomRange) {
    const std::vector<int> narrow = choiceCounts(1);
    EXPECT_EQ(narrow[0], 2000);
    const std::vector<int> wide = choiceCounts(weakeningAt(MIN_PLAYING_ELO).randomCentipawns);
    EXPECT_GT(wide[1], 200);      // ten centipawns behind: often
    EXPECT_LT(wide[2], wide[1]);  // a pawn behind: less often
    EXPECT_LT(wide[3], wide[2]);  // a piece behind: rarely, if ever
    EXPECT_EQ(wide[4], 0);        // a queen behind: never
    EXPECT_GT(wide[0], wide[1]);
}

TEST(WeakenedChoice, SameSeedDrawsTheSameSequence) {
    ChoiceRandom first(12345);
    ChoiceRandom second(999);
    second.seed(12345);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(first.below(1000), second.below(1000)) << i;
}

class WeakenedSearch : public SearchFixture {
protected:
    // The moves the search plays from the start position, one move per side for plies plies.
    std::vector<std::string> playFromStart(std::uint64_t seed, int elo, int plies) {
        search->seedChoice(seed);
        search->silence();
        Board board;
        std::vector<std::string> moves;
        SearchLimits limits = SearchLimits::toDepth(MAX_SEARCH_DEPTH);
        limits.settings.limitStrength = true;
        limits.settings.uciElo = elo;
        for (int ply = 0; ply < plies; ++ply) {
            search->search(board, limits);
            moves.push_back(moveOf(search->lastAnswer()));
            if (board.playLegalMoves(moves.back()) != 1) break;
        }
        return moves;
    }

    static std::string moveOf(const std::string& answer) {
        const std::string move = answer.substr(std::string("bestmove ").size());
        return move.substr(0, move.find(' '));
    }
};

TEST_F(WeakenedSearch, SameSeedPlaysTheSameMovesAndAnotherSeedOtherMoves) {
    const std::vector<std::string> first = playFromStart(42, MIN_PLAYING_ELO, 16);
    restart();
    EXPECT_EQ(playFromStart(42, MIN_PLAYING_ELO, 16), first);
    restart();
    EXPECT_NE(playFromStart(43, MIN_PLAYING_ELO, 16), first);
}

// On the clock with a budget of an hour, every setting answers with a legal move by its depth
// bound; the answer is the first reported line's move, and no line beyond MultiPV is reported.
TEST_F(WeakenedSearch, AnswersByItsDepthBoundReportingOnlyTheLinesAskedFor) {
    for (const int elo : {MIN_PLAYING_ELO, 1600, 1850}) {
        restart();
        search->seedChoice(elo);
        SearchLimits limits = SearchLimits::onClock(LONG_CLOCK_MS);
        limits.settings.limitStrength = true;
        limits.settings.uciElo = elo;
        const std::vector<std::string> lines =
            linesOf(searchWith(boardFromFen(MIDDLE_GAME), limits));
        ASSERT_GE(lines.size(), 3u) << elo;
        const std::string& answer = lines.back();
        const std::string& finalLine = lines[lines.size() - 3];
        ASSERT_EQ(answer.rfind("bestmove ", 0), 0u) << elo;
        const std::string move = answer.substr(9, answer.find(' ', 9) - 9);
        EXPECT_EQ(boardFromFen(MIDDLE_GAME).playLegalMoves(move), 1) << elo << " " << move;
        EXPECT_NE(finalLine.find(" multipv 1 "), std::string::npos) << finalLine;
        EXPECT_NE(finalLine.find(" pv " + move), std::string::npos) << finalLine;
        EXPECT_NE(finalLine.find("info depth " + std::to_string(weakeningAt(elo).depth) + " "),
                  std::string::npos)
            << finalLine;
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find(" multipv 2 "), std::string::npos) << elo << ": " << line;
        }
    }
}

// Helpers would fill the table from deeper than a weakened search may look; it searches alone, so
// its strength does not depend on the thread count.
TEST_F(WeakenedSearch, SearchesAloneWhateverTheThreadCount) {
    const int elo = (MIN_PLAYING_ELO + FULL_STRENGTH_ELO) / 2;
    std::uint64_t nodes[2] = {};
    std::string answers[2];
    const int threadCounts[] = {1, 4};
    for (int i = 0; i < 2; ++i) {
        restart();
        ThreadPool pool;
        pool.resize(threadCounts[i]);
        pool.mainWorker().seedChoice(5);
        pool.mainWorker().silence();
        SearchLimits limits = SearchLimits::toDepth(MAX_SEARCH_DEPTH);
        limits.settings.limitStrength = true;
        limits.settings.uciElo = elo;
        pool.search(boardFromFen(MIDDLE_GAME), limits, table.get(), &stop);
        nodes[i] = pool.totalNodes();
        answers[i] = pool.mainWorker().lastAnswer();
    }
    EXPECT_EQ(nodes[1], nodes[0]);
    EXPECT_EQ(answers[1], answers[0]);
}

// A short match at a fixed node count per move: the bottom setting against full strength, both
// colours from a few openings. Drawn-out games are judged by the full-strength side's own score.
class WeakestAgainstFull : public ::testing::Test {
protected:
    static constexpr std::uint64_t NODES_PER_MOVE = 2000;
    static constexpr int MAX_PLIES = 120;
    static constexpr int DECISIVE_CP = 300;

    // Points of the full-strength side: 1 for a win, 0.5 for a draw.
    double playGame(const std::string& opening, bool fullIsWhite) {
        Board board;
        board.playLegalMoves(opening);
        for (int ply = 0; ply < MAX_PLIES; ++ply) {
            if (board.countLegalMoves() == 0) {
                if (!board.inCheck(board.sideToMove)) return 0.5;
                const bool whiteMated = board.sideToMove == WHITE;
                return whiteMated != fullIsWhite ? 1.0 : 0.0;
            }
            if (board.isDraw()) return 0.5;
            const bool fullToMove = (board.sideToMove == WHITE) == fullIsWhite;
            SearchWorker& mover = fullToMove ? *full : *weakest;
            SearchLimits limits;
            limits.mode = NODES;
            limits.nodes = NODES_PER_MOVE;
            limits.settings.limitStrength = !fullToMove;
            limits.settings.uciElo = MIN_PLAYING_ELO;
            mover.search(board, limits);
            const std::string& answer = mover.lastAnswer();
            const std::string move = answer.substr(9, answer.find(' ', 9) - 9);
            if (board.playLegalMoves(move) != 1) return fullToMove ? 0.0 : 1.0;
        }
        const int score = full->getScore();
        return score > DECISIVE_CP ? 1.0 : score < -DECISIVE_CP ? 0.0 : 0.5;
    }

    void SetUp() override {
        std::string failure;
        fullTable = TranspositionTable::create(4, failure);
        weakTable = TranspositionTable::create(4, failure);
        ASSERT_TRUE(fullTable && weakTable) << failure;
        full = std::make_unique<SearchWorker>();
        weakest = std::make_unique<SearchWorker>();
        full->attach(fullTable.get(), nullptr);
        weakest->attach(weakTable.get(), nullptr);
        full->silence();
        weakest->silence();
        weakest->seedChoice(2024);
    }

    std::unique_ptr<TranspositionTable> fullTable;
    std::unique_ptr<TranspositionTable> weakTable;
    std::unique_ptr<SearchWorker> full;
    std::unique_ptr<SearchWorker> weakest;
};

TEST_F(WeakestAgainstFull, LosesClearlyOnTheSameNodeBudget) {
    const char* const openings[] = {"e2e4 e7e5", "d2d4 d7d5"};
    double fullPoints = 0;
    int games = 0;
    for (const char* opening : openings) {
        for (const bool fullIsWhite : {true, false}) {
            fullPoints += playGame(opening, fullIsWhite);
            ++games;
        }
    }
    EXPECT_GE(fullPoints, 0.75 * games) << fullPoints << " of " << games;
}

}  // namespace
