// The parallel search through the real program: searches with several threads answer exactly
// once however they are ended, and changing Threads between or during searches loses and doubles
// nothing (quitting during one is among the concurrency tests). Meant for the ThreadSanitizer build
// as much as for the others: a data race there ends the engine with a non-zero status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

// Generous: only a search that ignores the stop comes near it.
constexpr int STOP_WAIT_MS = 20000;

void setThreads(Engine& engine, int threads) {
    engine.send("setoption name Threads value " + std::to_string(threads));
}

// Thousands of short searches, each stopped, with the thread count, the table size, the game
// and the position changing in between, some of them while a search runs.
TEST(Threads, StressOfSearchesStoppedWhileOptionsAndGamesChange) {
    const char* goLines[] = {"go infinite", "go depth 30", "go movetime 50000",
                             "go wtime 100000 btime 100000", "go ponder"};
    const char* positions[] = {
        "position startpos", "position startpos moves e2e4 c7c5 g1f3",
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
    const int cycles = 2000;
    Engine engine;
    setThreads(engine, 4);
    for (int i = 0; i < cycles; ++i) {
        engine.send(positions[i % 4]);
        engine.send(goLines[i % 5]);
        if (i % 7 == 0) engine.send("setoption name Threads value " + std::to_string(1 + i % 4));
        if (i % 50 == 0) engine.send("setoption name Hash value " + std::to_string(1 + i % 3));
        if (i % 31 == 0) engine.send("ucinewgame");
        if (i % 97 == 0) engine.send("setoption name Clear Hash");
        engine.send(i % 2 == 0 ? "stop" : "ponderhit");
    }
    int seen = 0;
    const std::vector<std::string> lines = engine.readUntil([&](const std::string& line) {
        if (isBestMoveLine(line)) ++seen;
        return seen == cycles;
    });
    EXPECT_EQ(countBestMoves(lines), cycles);
    EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0);
    engine.send("quit");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

struct StopCase {
    const char* go;
    const char* stop;
};

// Eight threads deep in a search: the answer follows the stop at once, and only one comes.
TEST(Threads, EightThreadsAnswerSoonAfterTheStop) {
    const StopCase cases[] = {
        {"go infinite", "stop"},
        {"go ponder", "ponderhit"},
        {"go movetime 1000000", "stop"},
        {"go wtime 1000000 btime 1000000", "stop"},
    };
    Engine engine;
    setThreads(engine, 8);
    engine.send(
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    for (const StopCase& c : cases) {
        engine.send(c.go);
        // Deep enough that every helper is at work.
        const std::vector<std::string> early = engine.readUntil(
            [](const std::string& line) { return startsWith(line, "info depth 6 "); });
        ASSERT_FALSE(early.empty()) << c.go;
        EXPECT_EQ(countBestMoves(early), 0) << c.go;
        engine.send(c.stop);
        const std::vector<std::string> rest = engine.readUntil(isBestMoveLine, STOP_WAIT_MS);
        ASSERT_FALSE(rest.empty()) << c.go;
        EXPECT_TRUE(isWholeBestMoveLine(rest.back())) << c.go << ": " << rest.back();
        EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0) << c.go;
    }
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

}  // namespace
