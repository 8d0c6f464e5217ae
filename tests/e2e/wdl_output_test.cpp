// The UCI_ShowWDL field through the real program: with the option on, every line with a score
// carries "wdl W D L" right after the score and its bound, three whole per mille numbers summing to
// 1000, in single-line, parallel and MultiPV searches; mates and dead draws give certain chances, a
// level score even ones; and with the option off the output is exactly what it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "support/clocked_report.h"

namespace {

const char* const POSITIONS[] = {
    "position startpos",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
};

struct Chances {
    std::string score;
    int win;
    int draw;
    int loss;
};

// Where " wdl W D L" starts in a scored line, and its chances: the field must follow the score and
// its bound, if any, and come before the counts. npos for a line without a well-formed field.
std::size_t fieldOf(const std::string& line, Chances& chances) {
    std::istringstream words(line.substr(line.find(" score ") + 1));
    std::string word, kind, value, next;
    words >> word >> kind >> value >> next;
    if (kind != "cp" && kind != "mate") return std::string::npos;
    if (next == "lowerbound" || next == "upperbound") words >> next;
    if (next != "wdl") return std::string::npos;
    std::string after;
    if (!(words >> chances.win >> chances.draw >> chances.loss >> after)) return std::string::npos;
    if (after != "time" && after != "nodes") return std::string::npos;
    chances.score = kind + " " + value;
    return line.find(" wdl ");
}

// The chances of each line with a score; a scored line without a well-formed field fails.
std::vector<Chances> chancesOf(const std::vector<std::string>& lines) {
    std::vector<Chances> found;
    for (const std::string& line : lines) {
        if (line.find(" score ") == std::string::npos) continue;
        Chances chances{};
        const bool wellFormed = fieldOf(line, chances) != std::string::npos;
        EXPECT_TRUE(wellFormed) << line;
        if (!wellFormed) continue;
        EXPECT_EQ(chances.win + chances.draw + chances.loss, 1000) << line;
        found.push_back(chances);
    }
    return found;
}

// The line without its " wdl W D L" field.
std::string withoutField(const std::string& line) {
    if (line.find(" score ") == std::string::npos) return line;
    Chances chances{};
    const std::size_t start = fieldOf(line, chances);
    if (start == std::string::npos) return line;
    // From the blank after "wdl", past the blank after each of the three numbers.
    std::size_t end = start + std::string(" wdl").size();
    for (int number = 0; number < 3; ++number) end = line.find(' ', end + 1);
    return line.substr(0, start) + line.substr(end);
}

void setOption(Engine& engine, const std::string& name, const std::string& value) {
    engine.send("setoption name " + name + " value " + value);
}

struct SearchCase {
    const char* name;
    int threads;
    int multiPv;
    const char* go;
};

TEST(WdlOutput, EveryScoredLineCarriesTheField) {
    const SearchCase cases[] = {
        {"one thread", 1, 1, "go depth 9"},
        {"four threads", 4, 1, "go depth 10"},
        {"MultiPV 3", 1, 3, "go depth 8"},
        {"four threads, MultiPV 4", 4, 4, "go movetime 300"},
    };
    Engine engine;
    setOption(engine, "UCI_ShowWDL", "true");
    for (const SearchCase& c : cases) {
        setOption(engine, "Threads", std::to_string(c.threads));
        setOption(engine, "MultiPV", std::to_string(c.multiPv));
        for (const char* position : POSITIONS) {
            engine.send(position);
            const std::vector<std::string> lines = engine.search(c.go);
            EXPECT_FALSE(chancesOf(lines).empty()) << c.name << ", " << position;
        }
    }
    engine.send("quit");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errorOutput();
}

// Mating and being mated are certain, and so is the draw of a position that neither side has the
// material to win, whatever its move number; a level score that material can still win keeps the
// model's even chances.
TEST(WdlOutput, CertainOutcomesAndLevelScores) {
    struct Case {
        const char* position;
        const char* scorePrefix;
        bool certain;  // the chances below, else only a win as likely as a loss
        int win;
        int draw;
        int loss;
    };
    const Case cases[] = {
        {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "mate ", true, 1000, 0, 0},
        {"position fen k7/8/1K6/8/8/8/8/7R b - - 0 1", "mate -", true, 0, 0, 1000},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "cp 0", true, 0, 1000, 0},
        {"position fen 8/8/8/4k3/8/8/2N5/4K3 w - - 0 1", "cp 0", true, 0, 1000, 0},
        {"position fen 4k3/8/8/3n4/8/8/2B5/4K3 b - - 0 60", "cp 0", true, 0, 1000, 0},
        {"position fen 4k3/3nn3/8/8/8/8/3NN3/4K3 w - - 0 1", "cp 0", false, 0, 0, 0},
    };
    // One thread: the level score is exactly 0 only in a search that no helper's timing moves.
    Engine engine;
    setOption(engine, "Threads", "1");
    setOption(engine, "UCI_ShowWDL", "true");
    for (const Case& c : cases) {
        engine.send(c.position);
        const std::vector<Chances> found = chancesOf(engine.search("go depth 8"));
        ASSERT_FALSE(found.empty()) << c.position;
        const Chances& last = found.back();
        EXPECT_TRUE(startsWith(last.score, c.scorePrefix)) << c.position << ": " << last.score;
        if (c.certain) {
            EXPECT_EQ(last.win, c.win) << c.position;
            EXPECT_EQ(last.draw, c.draw) << c.position;
            EXPECT_EQ(last.loss, c.loss) << c.position;
        } else {
            EXPECT_EQ(last.win, last.loss) << c.position;
            EXPECT_GT(last.win, 0) << c.position;
        }
    }
}

// With the option off nothing changes; with it on, only the field is added to the same lines.
TEST(WdlOutput, OffLeavesTheOutputAsItWas) {
    for (const char* position : POSITIONS) {
        std::vector<std::string> transcripts[2];
        for (int on = 0; on < 2; ++on) {
            Engine engine;
            setOption(engine, "Threads", "1");
            setOption(engine, "MultiPV", "2");
            if (on) setOption(engine, "UCI_ShowWDL", "true");
            engine.send(position);
            for (const std::string& line : engine.search("go depth 8")) {
                if (isClockedReport(line)) continue;
                transcripts[on].push_back(withoutField(withoutTimes(line)));
            }
            if (!on) {
                for (const std::string& line : transcripts[on]) {
                    EXPECT_EQ(line.find(" wdl "), std::string::npos) << line;
                }
            }
        }
        EXPECT_EQ(transcripts[1], transcripts[0]) << position;
    }
}

}  // namespace
