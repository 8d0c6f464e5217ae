// The scored lines a single-line search shows, through the real program: each says something new
// (its depths, score or moves differ from the line before), and the last report, which repeats a
// line with the counts of the whole search, never goes back to a shallower depth than a line
// already shown, also when the search is stopped in the middle of an iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "support/syzygy_tables.h"
#include "uci/string_util.h"

namespace {

// White to move wins a rook (Qxg1) into king and queen against king, which the tables know as won:
// from the sixth iteration on the window around the search's own score is far below the tables'
// win, so each iteration first fails high on Qxg1 in one widened window after another.
const std::string TABLEBASE_WIN = "position fen 8/8/8/8/8/2k5/8/KQ4r1 w - - 0 1";
const std::string MIDDLEGAME =
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const std::string QUEEN_AGAINST_KING = "position fen 8/8/8/4k3/8/8/8/3QK3 w - - 0 1";
const std::string ROOK_ENDING = "position fen 1r4k1/8/p7/4N3/7P/4R3/5PPK/2r5 b - - 0 1";

// A scored line as it reads without its counts: the depths line before it, then the score and the
// moves.
struct Statement {
    int depth;
    std::string text;
};

std::string withoutCounts(const std::string& line) {
    const std::size_t counts = line.find(" time ");
    const std::size_t moves = line.find(" pv ");
    if (counts == std::string::npos || moves == std::string::npos) return line;
    return line.substr(0, counts) + line.substr(moves);
}

// The statements of the scored lines of a search, in order; the last is the final report's.
std::vector<Statement> statementsOf(const std::vector<std::string>& lines) {
    std::vector<Statement> statements;
    std::string depthsLine;
    for (const std::string& line : lines) {
        if (line.find(" score ") == std::string::npos) {
            if (startsWith(line, "info depth ") && line.find(" nodes ") == std::string::npos) {
                depthsLine = line;
            }
            continue;
        }
        statements.push_back(
            Statement{static_cast<int>(fieldOf(line, "depth")), depthsLine + withoutCounts(line)});
    }
    return statements;
}

struct SearchCase {
    const std::string* position;
    bool tablebases;
    const char* go;
};

void setUp(Engine& engine, const SearchCase& c) {
    engine.send("setoption name Threads value 1");
    if (c.tablebases) engine.send("setoption name SyzygyPath value " + syzygyTablesFolder());
    engine.syncWithReady();
    engine.send(*c.position);
}

TEST(ShownLines, EachSaysSomethingNew) {
    const SearchCase cases[] = {
        {&TABLEBASE_WIN, true, "go depth 14"},       {&TABLEBASE_WIN, false, "go depth 14"},
        {&MIDDLEGAME, false, "go depth 10"},         {&QUEEN_AGAINST_KING, true, "go depth 16"},
        {&QUEEN_AGAINST_KING, false, "go depth 16"},
    };
    for (const SearchCase& c : cases) {
        if (c.tablebases && syzygyTablesSkipped()) continue;
        Engine engine;
        setUp(engine, c);
        const std::vector<Statement> statements = statementsOf(engine.search(c.go));
        ASSERT_GE(statements.size(), 2u) << *c.position;
        // The last report repeats the line it answers from; every line before it is new.
        int repeated = 0;
        std::string firstRepeated;
        for (std::size_t i = 1; i + 1 < statements.size(); ++i) {
            if (statements[i].text != statements[i - 1].text) continue;
            if (repeated++ == 0) firstRepeated = statements[i].text;
        }
        EXPECT_EQ(repeated, 0) << *c.position << (c.tablebases ? " with tables" : "")
                               << ", first repeated: " << firstRepeated;
    }
}

// Stopped in the middle of an iteration that has shown a line, the search answers from the
// iteration before; its last report still says the depth reached. An infinite search is stopped
// once it has shown a line of the eighth iteration, a move-time search ends by itself.
TEST(ShownLines, TheLastReportNeverGoesBackInDepth) {
    const SearchCase cases[] = {
        {&TABLEBASE_WIN, true, "go infinite"},
        {&MIDDLEGAME, false, "go infinite"},
        {&TABLEBASE_WIN, true, "go movetime 400"},
    };
    for (const SearchCase& c : cases) {
        if (c.tablebases && syzygyTablesSkipped()) continue;
        Engine engine;
        setUp(engine, c);
        std::vector<std::string> lines;
        if (std::string(c.go) == "go infinite") {
            engine.send(c.go);
            lines = engine.readUntilPrefix("info depth 8 score ");
            const std::vector<std::string> rest = engine.search("stop");
            lines.insert(lines.end(), rest.begin(), rest.end());
        } else {
            lines = engine.search(c.go);
        }
        const std::vector<Statement> statements = statementsOf(lines);
        ASSERT_GE(statements.size(), 2u) << *c.position << ", " << c.go;
        int deepest = 0;
        for (std::size_t i = 0; i + 1 < statements.size(); ++i) {
            deepest = std::max(deepest, statements[i].depth);
        }
        EXPECT_EQ(statements.back().depth, deepest) << *c.position << ", " << c.go;
    }
}

// The first move of a line as a report shows it.
std::string firstMoveOf(const std::string& line) {
    const std::string moves = substringAfter(line, " pv ");
    return moves.substr(0, moves.find(' '));
}

// A one-thread search of a fixed node count stops at the same node every time: these stop in the
// middle of an iteration that has already shown a new best move (Rc2 in the rook ending at
// depth 10, Bxa6 in the middlegame at depth 6), while the answer comes from the iteration before.
// The last report must still show the line played, at the depth reached.
TEST(ShownLines, TheLastReportShowsTheLinePlayed) {
    const SearchCase cases[] = {
        {&ROOK_ENDING, false, "go nodes 620220"},
        {&MIDDLEGAME, false, "go nodes 110033"},
    };
    for (const SearchCase& c : cases) {
        Engine engine;
        setUp(engine, c);
        const std::vector<std::string> lines = engine.search(c.go);
        const std::vector<Statement> statements = statementsOf(lines);
        ASSERT_GE(statements.size(), 2u) << *c.position << ", " << c.go;
        const std::string answer = bestMoveOf(lines.back());
        const Statement& last = statements.back();
        const Statement& before = statements[statements.size() - 2];
        // The case still shows what it is for: the line before the last report is of another move.
        ASSERT_NE(firstMoveOf(before.text), answer)
            << *c.position << ", " << c.go << ": the node count no longer stops the search after "
            << "a new best move of an unfinished iteration; find one that does";
        EXPECT_EQ(firstMoveOf(last.text), answer)
            << *c.position << ", " << c.go << ": " << last.text;
        EXPECT_EQ(last.depth, before.depth) << *c.position << ", " << c.go;
    }
}

// Stopped in the middle of an iteration that has already shown a line of the move played (Bxa6 in
// the middlegame, at depths 5 and 7, with another score than the iteration before gave it), the
// last report repeats that line: its score and moves, not the shallower iteration's under the
// deeper depth.
TEST(ShownLines, TheLastReportRepeatsADeeperLineOfTheMovePlayed) {
    const SearchCase cases[] = {
        {&MIDDLEGAME, false, "go nodes 51676"},
        {&MIDDLEGAME, false, "go nodes 146704"},
    };
    for (const SearchCase& c : cases) {
        Engine engine;
        setUp(engine, c);
        const std::vector<std::string> lines = engine.search(c.go);
        const std::vector<Statement> statements = statementsOf(lines);
        ASSERT_GE(statements.size(), 2u) << c.go;
        const Statement& before = statements[statements.size() - 2];
        // The case still shows what it is for: the deeper line shown is of the move played.
        ASSERT_EQ(firstMoveOf(before.text), bestMoveOf(lines.back()))
            << c.go << ": the node count no longer stops the search after a line of the move "
            << "played in an unfinished iteration; find one that does";
        EXPECT_EQ(statements.back().text, before.text) << c.go;
    }
}

}  // namespace
