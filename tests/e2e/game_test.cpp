// Whole games through the real program, with Debian's stockfish as the referee of legality: it
// lists the legal moves of every position the game reaches ("go perft 1"), and every move and
// every ponder move the engine names must be among them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

class Referee {
public:
    Referee(const std::string& startPosition, bool chess960)
        : process(stockfishOptions()), start(startPosition) {
        process.send("uci");
        process.readUntilPrefix("uciok");
        if (chess960) process.send("setoption name UCI_Chess960 value true");
    }

    // The legal moves after the moves played from the start position.
    std::set<std::string> legalMoves(const std::string& moves) {
        process.send("position " + start + " moves " + moves);
        process.send("go perft 1");
        std::set<std::string> legal;
        for (const std::string& line : process.readUntilPrefix("Nodes searched:")) {
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos && isMoveText(line.substr(0, colon))) {
                legal.insert(line.substr(0, colon));
            }
        }
        return legal;
    }

private:
    EngineProcess process;
    std::string start;
};

struct GameCase {
    const char* name;
    long moveTimeMs;  // 0: play on the clock
    long startMs;
    long incrementMs;
    int threads;
    std::string start = "startpos";  // the text after "position"
    bool chess960 = false;
    int limitedElo = 0;  // UCI_Elo with UCI_LimitStrength; 0: full strength
};

std::string goLine(const GameCase& game, const long clock[2]) {
    if (game.moveTimeMs > 0) return "go movetime " + std::to_string(game.moveTimeMs);
    const std::string increment = std::to_string(game.incrementMs);
    return "go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) +
           " winc " + increment + " binc " + increment;
}

TEST(Game, EveryMoveOfAGameAgainstItselfIsLegal) {
    ASSERT_EQ(access(STOCKFISH.c_str(), X_OK), 0)
        << STOCKFISH << " is missing: the test script installs Debian's stockfish package";
    constexpr int PLIES = 40;
    // The helpers of a parallel search share the table with the main search, so the moves it
    // finds there come from other threads' boards as well.
    const GameCase games[] = {
        {"move time", 20, 0, 0, 1, "startpos", false},
        {"clock with increment", 0, 2000, 20, 1, "startpos", false},
        {"four threads on the clock", 0, 2000, 20, 4, "startpos", false},
        // Chess960 starts where castling leaves the king on g1, or takes the rook over b1.
        {"Chess960 on the clock", 0, 2000, 20, 1,
         "fen bqnbnrkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBNRKR w HFhf - 0 1", true},
        {"Chess960 with the king on b", 20, 0, 0, 1,
         "fen rkbbqnnr/pppppppp/8/8/8/8/PPPPPPPP/RKBBQNNR w HAha - 0 1", true},
        // A weakened search plays a line other than its best, with that line's ponder move.
        {"limited strength, four threads on the clock", 0, 2000, 20, 4, "startpos", false, 1500},
    };
    for (const GameCase& game : games) {
        Referee referee(game.start, game.chess960);
        Engine engine;
        engine.send("setoption name Threads value " + std::to_string(game.threads));
        if (game.chess960) engine.send("setoption name UCI_Chess960 value true");
        if (game.limitedElo > 0) {
            engine.send("setoption name UCI_LimitStrength value true");
            engine.send("setoption name UCI_Elo value " + std::to_string(game.limitedElo));
        }
        engine.send("ucinewgame");
        std::string moves;
        long clock[2] = {game.startMs, game.startMs};
        for (int ply = 0; ply < PLIES; ++ply) {
            const std::set<std::string> legal = referee.legalMoves(moves);
            engine.send("position " + game.start + " moves " + moves);
            const std::vector<std::string> lines = engine.search(goLine(game, clock));
            ASSERT_FALSE(lines.empty()) << game.name << ", ply " << ply;
            const std::string& answer = lines.back();
            ASSERT_TRUE(isWholeBestMoveLine(answer)) << answer;
            if (legal.empty()) {
                EXPECT_EQ(answer, "bestmove (none)") << game.name << ", ply " << ply;
                break;
            }
            const std::string best = bestMoveOf(answer);
            ASSERT_EQ(legal.count(best), 1u)
                << game.name << ", ply " << ply << ": " << best << " after \"" << moves << "\"";
            moves += (moves.empty() ? "" : " ") + best;
            const std::string ponder = ponderMoveOf(answer);
            if (!ponder.empty()) {
                EXPECT_EQ(referee.legalMoves(moves).count(ponder), 1u)
                    << game.name << ", ply " << ply << ": ponder " << ponder << " after \"" << moves
                    << "\"";
            }
            // A simple clock: each side loses a tenth of its time per move and gains the
            // increment, so that budgets are drawn from a shrinking clock.
            long& own = clock[ply % 2];
            own = own - own / 10 + game.incrementMs;
        }
        engine.send("quit");
        EXPECT_EQ(engine.waitForExit(), 0) << game.name << ": " << engine.errorOutput();
    }
}

}  // namespace
