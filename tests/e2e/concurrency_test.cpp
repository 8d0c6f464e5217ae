// The command loop and the search thread together: commands that arrive while a search runs or
// is just ending. Whatever the timing, every "go" is answered by exactly one bestmove, nothing
// hangs and the program ends with status 0. These tests are meant for the ThreadSanitizer build
// as much as for the others; a data race there ends the engine with a non-zero status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

// Reads until count bestmove lines have arrived; every line must be one whole protocol line.
std::vector<std::string> readBestMoves(Engine& engine, int count) {
    int seen = 0;
    std::vector<std::string> lines = engine.readUntil([&](const std::string& line) {
        if (isBestMoveLine(line)) ++seen;
        return seen == count;
    });
    for (const std::string& line : lines) {
        const bool known =
            startsWith(line, "info ") || startsWith(line, "readyok") || isWholeBestMoveLine(line);
        EXPECT_TRUE(known) << "unexpected line: " << line;
    }
    return lines;
}

// Many short searches, each stopped before it can end by itself, with the next "position"
// arriving before the stopped search has answered.
TEST(Concurrency, RapidPositionGoStopCyclesEachGetOneBestMove) {
    const char* goLines[] = {"go infinite",        "go depth 40",
                             "go movetime 100000", "go wtime 100000 btime 100000",
                             "go ponder",          "go movestogo 5"};
    const char* positions[] = {"position startpos", "position startpos moves e2e4 e7e5 g1f3",
                               "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
                               "position fen 4k3/8/8/8/8/8/8/8 w - - 0 1"};
    const int cycles = 2000;
    Engine engine;
    for (int i = 0; i < cycles; ++i) {
        engine.send(positions[i % 4]);
        engine.send(goLines[i % 6]);
        engine.send("stop");
    }
    EXPECT_EQ(countBestMoves(readBestMoves(engine, cycles)), cycles);
    EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0);
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

TEST(Concurrency, StopRightAfterGoEndsEveryKindOfSearch) {
    const char* goLines[] = {"go infinite",
                             "go ponder",
                             "go depth 60",
                             "go movetime 1000000",
                             "go wtime 1000000 btime 1000000",
                             "go ponder wtime 1000 btime 1000"};
    Engine engine;
    for (const char* go : goLines) {
        for (const char* stop : {"stop", "ponderhit"}) {
            engine.send(go);
            engine.send(stop);
            EXPECT_EQ(countBestMoves(readBestMoves(engine, 1)), 1) << go << ", " << stop;
            EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0) << go << ", " << stop;
        }
    }
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

TEST(Concurrency, IsReadyIsAnsweredDuringASearch) {
    Engine engine;
    engine.send("go infinite");
    EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0);
    engine.send("uci");
    const std::vector<std::string> reply =
        engine.readUntil([](const std::string& line) { return line == "uciok"; });
    EXPECT_EQ(countBestMoves(reply), 0);
    engine.send("stop");
    EXPECT_EQ(countBestMoves(readBestMoves(engine, 1)), 1);
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

// The table must not be replaced under a search that is still finishing, and perft must count
// the position it was given.
TEST(Concurrency, SetOptionAndPerftRightAfterStop) {
    Engine engine;
    for (int round = 0; round < 20; ++round) {
        engine.send("position startpos moves e2e4 e7e5");
        engine.send("go infinite");
        engine.send("stop");
        engine.send("setoption name Hash value " + std::to_string(1 + round % 3));
        engine.send("setoption name Clear Hash");
        engine.send("position startpos");
        engine.send("perft 3");
        const std::vector<std::string> lines = engine.syncWithReady();
        EXPECT_EQ(countBestMoves(lines), 1);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "info Finished perft: 8902");
    }
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

// A GUI sends these only between searches; if one arrives during an infinite search the
// search is ended rather than left to block the command loop.
TEST(Concurrency, TableCommandsAndNewGameDuringAnInfiniteSearchDoNotHang) {
    const char* commands[] = {"ucinewgame", "setoption name Hash value 2",
                              "setoption name Clear Hash"};
    Engine engine;
    for (const char* command : commands) {
        engine.send("go infinite");
        engine.send(command);
        const std::vector<std::string> lines = engine.syncWithReady();
        EXPECT_EQ(countBestMoves(lines), 1) << command;
    }
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

TEST(Concurrency, AGoDuringASearchIsQueuedNotLost) {
    Engine engine;
    engine.send("go infinite");
    engine.send("go depth 2");
    engine.send("go depth 1");
    engine.send("stop");
    EXPECT_EQ(countBestMoves(readBestMoves(engine, 3)), 3);
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

struct EndCase {
    const char* name;
    bool quitCommand;
    int threads;
};

// With one thread and with eight, whose helpers must all be ended too; the second search is asked
// for with another thread count while the first runs.
TEST(Concurrency, QuitAndEndOfInputDuringAnInfiniteSearchEndCleanly) {
    const EndCase cases[] = {{"quit", true, 1},
                             {"end of input", false, 1},
                             {"quit, eight threads", true, 8},
                             {"end of input, eight threads", false, 8}};
    for (const EndCase& c : cases) {
        Engine engine;
        engine.send("setoption name Threads value " + std::to_string(c.threads));
        engine.send("position startpos moves d2d4");
        engine.send("go infinite");
        engine.send("setoption name Threads value 3");
        engine.send("go ponder");
        if (c.quitCommand) engine.send("quit");
        EXPECT_EQ(engine.waitForExit(), 0) << c.name << ": " << engine.errorOutput();
        EXPECT_EQ(countBestMoves(engine.remainingLines()), 2) << c.name;
    }
}

// Resident memory of the engine in kilobytes.
long long residentKb(const Engine& engine) {
    return processCounter(engine.processId(), "status", "VmRSS");
}

// A host that floods the engine with go lines behind a running search must not be able to grow
// its memory with them; every go is still answered, and in order.
TEST(Concurrency, AFloodOfGoLinesBehindASearchKeepsMemoryBounded) {
    constexpr int FLOOD = 100000;
    // Far below what a queued copy of the position per go line takes (8 KB each, 800 MB), far
    // above any bounded queue.
    constexpr long long GROWTH_LIMIT_KB = 100 * 1024;
    Engine engine;
    // A new game clears the table, which writes every byte of it. The table's pages are resident
    // by the first go anyway, but ThreadSanitizer's shadow of a byte only once the byte is
    // written, and the search's stores would count as growth.
    engine.send("ucinewgame");
    engine.send("position startpos moves e2e4");
    engine.send("go infinite");
    EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0);
    const long long before = residentKb(engine);
    ASSERT_GT(before, 0) << "no memory counter in /proc";
    std::string flood;
    for (int i = 0; i < FLOOD; ++i) flood += "go infinite\n";
    engine.sendText(flood);
    EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0);
    EXPECT_LT(residentKb(engine) - before, GROWTH_LIMIT_KB);
    engine.send("stop");
    EXPECT_EQ(countBestMoves(readBestMoves(engine, FLOOD + 1)), FLOOD + 1);
    EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0);
    EXPECT_GT(engine.search("go depth 2").size(), 1u);
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

// Go lines for ever new positions cannot share anything; past a bound of waiting searches the
// earlier ones are stopped, and each still answers for its own position.
TEST(Concurrency, ManyQueuedSearchesOfDifferentPositionsEachAnswerForTheirOwn) {
    const std::string positions[] = {"position startpos moves e2e4", "position startpos"};
    const int requests = 500;
    Engine engine;
    for (int i = 0; i < requests; ++i) {
        engine.send(positions[i % 2]);
        engine.send("go infinite");
    }
    engine.send("stop");
    std::vector<std::string> answers;
    for (const std::string& line : readBestMoves(engine, requests)) {
        if (isBestMoveLine(line)) answers.push_back(bestMoveOf(line));
    }
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(requests));
    for (int i = 0; i < requests; ++i) {
        // Black answers e2e4, White moves in the start position.
        const char rank = answers[i][1];
        EXPECT_TRUE(i % 2 == 0 ? rank >= '7' : rank <= '2') << i << ": " << answers[i];
    }
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

}  // namespace
