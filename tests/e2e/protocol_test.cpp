// The command loop as a GUI meets it: banner, identification, readiness, unrecognised lines and
// the ways the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "support/option_lines.h"
#include "uci/uci_option.h"

namespace {

// Uses EngineProcess directly, because Engine would already have read the banner that must show up
// among the remaining lines.
TEST(Startup, BannerIsTheOnlyOutputWhenInputEndsAtOnce) {
    EngineProcess engine;
    engine.closeInput();
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
    EXPECT_EQ(engine.remainingLines(), std::vector<std::string>{BANNER_LINE});
    EXPECT_EQ(engine.errorOutput(), "");
}

TEST(Startup, BannerComesBeforeAnyReply) {
    EngineProcess engine;
    // The command is sent before anything is read, so the reply cannot owe its second place to the
    // test having waited for the banner.
    engine.send("isready");
    std::string line;
    ASSERT_TRUE(engine.readLine(line));
    EXPECT_EQ(line, BANNER_LINE);
    ASSERT_TRUE(engine.readLine(line));
    EXPECT_EQ(line, "readyok");
}

// The uci reply of a program started on the given processors (all of the test's own when empty).
std::vector<std::string> uciReply(const std::vector<int>& processors = {}) {
    EngineProcess::Options options;
    options.processors = processors;
    Engine engine(options);
    // The trailing blanks are deliberate: the command must be recognised with them.
    engine.send("uci   ");
    const std::vector<std::string> reply =
        engine.readUntil([](const std::string& l) { return l == "uciok"; });
    // An empty list shows that nothing follows uciok.
    EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{});
    return reply;
}

TEST(UciCommand, IdentifiesTheEngineAndListsItsOptions) {
    // The engine runs on the processors of the test.
    std::vector<std::string> expected = {"id name Galvorin 0.7 ZE", "id author Quintaro"};
    // The default is worked out in the test's own process, so it matches only while the engine may
    // use the same processors.
    for (const std::string& line : expectedOptionLines(threadsRange().defaultValue)) {
        expected.push_back(line);
    }
    expected.push_back("uciok");
    EXPECT_EQ(uciReply(), expected);
}

// A host that pins the engine to some cores gets a thread for each of them by default, not one
// for every processor of the machine.
TEST(UciCommand, DefaultThreadsAreTheProcessorsTheEngineMayRunOn) {
    // One processor must give a default of 1 thread, two a default of 2.
    const std::vector<int> masks[] = {{0}, {0, 1}};
    for (const std::vector<int>& mask : masks) {
        const std::vector<std::string> reply = uciReply(mask);
        ASSERT_GE(reply.size(), 4u);
        EXPECT_EQ(reply[3], expectedOptionLines(static_cast<int>(mask.size()))[1]);
    }
}

TEST(UciCommand, StillShowsTheDefaultsAfterOptionsChanged) {
    Engine engine;
    engine.send("setoption name Hash value 16");
    engine.send("setoption name Ponder value false");
    engine.send("setoption name MultiPV value 5");
    engine.send("setoption name Move Overhead value 300");
    engine.send("setoption name UCI_Chess960 value true");
    engine.send("uci");
    const std::vector<std::string> reply =
        engine.readUntil([](const std::string& l) { return l == "uciok"; });
    // Every line as a fresh program gives it, whatever the options' order.
    EXPECT_EQ(reply, uciReply());
}

struct UnknownCase {
    std::string sent;
    std::string reply;
};

// Each run of blanks and tabs becomes one blank, even at the start, so "  uci" turns into " uci"
// and is no longer the command. Just one carriage return is taken off the end: "uci\r\r" keeps
// one. Case counts as well, which makes "UCI" unknown. All cases share one engine, so an unknown
// line must not disturb the one after it.
TEST(UnknownCommand, IsRepeatedAfterTidyingTheBlanks) {
    const UnknownCase cases[] = {
        {"", "Unknown command(). "},
        {"  uci", "Unknown command( uci). "},
        {"UCI", "Unknown command(UCI). "},
        {"hello\r", "Unknown command(hello). "},
        {"uci\r\r", "Unknown command(uci\r). "},
        {"unknow", "Unknown command(unknow). "},
        {"isready?", "Unknown command(isready?). "},
        {"\tgo\tdepth 1", "Unknown command( go depth 1). "},
        {"hello   there  world", "Unknown command(hello there world). "},
    };
    Engine engine;
    for (const UnknownCase& c : cases) {
        engine.send(c.sent);
        EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{c.reply}) << c.sent;
    }
}

TEST(RecognisedCommand, WritesNothingOfItsOwn) {
    const char* silent[] = {
        "none",
        "none of this matters",
        "stop",
        "ponderhit",
        "ucinewgame",
        "position startpos",
        "position startpos moves e2e4 e7e5",
        "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "position",
        "position nonsense",
        "setoption name Ponder value false",
        "setoption name Threads value 3",
        "setoption name hash value 64",
        "setoption name Hash value 2",
        "setoption name Clear Hash",
    };
    Engine engine;
    for (const char* line : silent) {
        engine.send(line);
        EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{}) << line;
    }
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

TEST(Quit, EndsTheProgramWithStatusZeroAndIgnoresTheRestOfItsLine) {
    Engine engine;
    engine.send("quit extra words");
    // This line comes after quit and must get no readyok, which the empty remainder below
    // confirms.
    engine.send("isready");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
    EXPECT_EQ(engine.remainingLines(), std::vector<std::string>{});
}

TEST(EndOfInput, EndsTheProgramLikeQuit) {
    Engine engine;
    engine.send("uci");
    engine.send("isready");
    // A position command prints nothing, so readyok must still be the last line, and the commands
    // sent before the input closed must have been carried out.
    engine.send("position startpos moves d2d4");
    engine.closeInput();
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
    const std::vector<std::string> lines = engine.remainingLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "readyok");
}

TEST(EndOfInput, ALastLineWithoutLineEndIsStillCarriedOut) {
    Engine engine;
    // sendText adds no line end, unlike send. No quit is sent, so the program ends here through
    // the end of its input, and the word after isready must not matter.
    engine.sendText("isready now");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
    EXPECT_EQ(engine.remainingLines(), std::vector<std::string>{"readyok"});
}

// A long game sends its whole move list with every move: the engine must read its input in
// blocks, not one system call per byte.
TEST(Input, IsReadInBlocks) {
    std::string moves;
    // Both knights go out and back, so every round returns to the start position and the list can
    // grow to 600 legal moves.
    for (int i = 0; i < 150; ++i) moves += " g1f3 g8f6 f3g1 f6g8";
    const std::string line = "position startpos moves" + moves;
    std::string text;
    for (int i = 0; i < 40; ++i) text += line + "\n";
    Engine engine;
    // Waiting for readyok first keeps the reads of the start-up out of the count.
    EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{});
    const long long before = processCounter(engine.processId(), "io", "syscr");
    ASSERT_GE(before, 0) << "no read counter in /proc";
    engine.sendText(text);
    // The readyok proves that all the text has been consumed before the counter is read again.
    EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{});
    const long long reads = processCounter(engine.processId(), "io", "syscr") - before;
    // A line is 23 + 150 * 20 = 3023 characters, 3024 with its line end, so 40 of them make 120960
    // bytes and the limit is 1890 reads. Reading byte by byte would need about 64 times as many.
    EXPECT_LT(reads, static_cast<long long>(text.size() / 64)) << text.size() << " bytes";
    engine.send("perft 1");
    // The start position has 20 legal moves, so this count fits the long move lists having been
    // played to their end.
    EXPECT_EQ(engine.readUntilPrefix("info Finished perft: ").back(), "info Finished perft: 20");
}

// A perft far deeper than any count that could finish runs on like any long count; its recursion
// must not overflow the stack first.
TEST(Perft, AnEndlessDepthCountsOnInsteadOfCrashing) {
    constexpr int RUNNING_MS = 1000;
    for (const char* depth : {"100000", "99999999999999999999"}) {
        Engine engine;
        engine.send(std::string("perft ") + depth);
        EXPECT_EQ(engine.readUntilPrefix("info Executing perft").size(), 1u) << depth;
        // Still counting after a second: the wait ends by killing it (-1), not by its crash.
        EXPECT_EQ(engine.waitForExitWithInputOpen(RUNNING_MS), -1) << depth;
    }
}

// The GUI's user learns in one line why a setoption changed nothing (a typo in a spin or check
// field, a name the engine does not have), and clearing SyzygyPath is answered with its count.
TEST(SetOption, ASettingThatChangesNothingSaysSoOnOneInfoLine) {
    const std::string cases[][2] = {
        {"setoption name Hash value abc", "info string Hash stays 128: abc is not a whole number"},
        {"setoption name Skill Level value 5.5",
         "info string Skill Level stays 20: 5.5 is not a whole number"},
        {"setoption name UCI_ShowWDL value yes",
         "info string UCI_ShowWDL stays false: yes is not true or false"},
        {"setoption name UCI_ShowWDL value on",
         "info string UCI_ShowWDL stays false: on is not true or false"},
        {"setoption name Ponder value 1", "info string Ponder stays true: 1 is not true or false"},
        {"setoption name UCI_Chess960 value maybe",
         "info string UCI_Chess960 stays false: maybe is not true or false"},
        {"setoption name NoSuchOption value 3", "info string unknown option NoSuchOption ignored"},
        {"setoption name NoSuchButton", "info string unknown option NoSuchButton ignored"},
        {"setoption name SyzygyPath value <empty>", "info string Found 0 tablebases"},
        {"setoption name SyzygyPath value", "info string Found 0 tablebases"},
    };
    Engine engine;
    for (const auto& c : cases) {
        engine.send(c[0]);
        EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{c[1]}) << c[0];
    }
    // A check value that was refused left the option as it was.
    engine.send("setoption name UCI_ShowWDL value TRUE");
    EXPECT_EQ(engine.syncWithReady(), std::vector<std::string>{});
    engine.send("position startpos");
    const std::vector<std::string> lines = engine.search("go depth 1");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(" wdl ") != std::string::npos;
    }));
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

}  // namespace
