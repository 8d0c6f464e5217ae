/*
 * Sends setoption lines through the UCI command path as text and checks what they leave behind:
 * the stored option text, the size and identity of the transposition table, the thread count and
 * the playing strength. The fixture builds a fresh option set before a test, but the command
 * reader and the search controller are singletons, so table, threads and strength carry over from
 * one test to the next. Tests therefore set the values they depend on first, and several put
 * changed options back at the end. One test also runs a real search, to have a filled table to
 * clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uci/search_controller.h"
#include "uci/uci.h"

namespace {

constexpr unsigned long BUCKETS_PER_MB = 16384;  // 64-byte buckets

// Tests share one process-wide engine, so they must run one after another, never side by side in
// threads.
class SetOption : public ::testing::Test {
protected:
    // The old options are released before new ones are installed. This renews only the option
    // texts; it is no reset of the controller.
    void SetUp() override {
        uci.releaseOptions();
        uci.setOptions(engineOptions());
    }

    // The same two steps as the program's command loop, parse and then execute, with the line
    // handed over directly instead of read from standard input. A "go" may return while its search
    // is still running on the worker thread.
    void run(const std::string& line) {
        uci.parseCommand(line);
        uci.execute();
    }

    // 1 MB holds 1048576 / 64 = 16384 buckets, so 65536 buckets read as 4. The division drops any
    // remainder, and a table under 1 MB would read as 0.
    unsigned long tableMegabytes() const {
        return controller.currentTable()->bucketCount / BUCKETS_PER_MB;
    }

    Uci& uci = Uci::instance();
    SearchController& controller = SearchController::instance();
};

struct HashCase {
    std::string line;
    unsigned long expectedMb;
};

TEST_F(SetOption, HashGivesTheLargestPowerOfTwoWithinTheOptionsRange) {
    // The order matters: the line without a value expects the 1 MB that the line before it left.
    // 100 gives 64 because the next power, 128, would exceed it; 3 gives 2 in the same way; 0 and
    // the negative numbers are raised to the minimum of 1.
    const HashCase cases[] = {
        {"setoption name Hash value 64", 64},
        {"setoption name Hash value 100", 64},
        {"setoption name Hash value 3", 2},
        {"setoption name Hash value 0", 1},
        {"setoption name Hash", 1},
        {"setoption name Hash value -5", 1},
        {"setoption name Hash value -99999999999999999999", 1},
        {"setoption name Hash value  16", 16},
        {"setoption name Hash value 128", 128},
    };
    for (const HashCase& c : cases) {
        run(c.line);
        EXPECT_EQ(tableMegabytes(), c.expectedMb) << c.line;
    }
}

TEST_F(SetOption, StoresTheNumberHeldToTheRangeButTheUciReplyKeepsTheDefault) {
    run("setoption name Hash value 64");
    const UciOption hash = uci.copyOption("Hash");
    EXPECT_EQ(hash.getValue(), "64");
    EXPECT_EQ(hash.describe(), "option name Hash type spin default 128 min 1 max 4096");
    // Pairs of the text sent and the text stored. The stored form is the plain number: 999 is cut
    // to 64, -3 raised to 1, and the leading zeros, plus sign and trailing blank disappear.
    const std::string cases[][2] = {{"999", "64"}, {"-3", "1"}, {"007", "7"}, {"+2 ", "2"}};
    for (const auto& c : cases) {
        run("setoption name MultiPV value " + c[0]);
        EXPECT_EQ(uci.copyOption("MultiPV").getValue(), c[1]) << c[0];
    }
    run("setoption name MultiPV value 1");
}

// The protocol makes names case-blind; hosts such as Scid send "MultiPv".
TEST_F(SetOption, NamesMatchInAnyCaseButWhole) {
    // Two different sizes, so that the second check cannot pass on the table the first line made.
    run("setoption name hash value 4");
    EXPECT_EQ(tableMegabytes(), 4u);
    run("setoption name HASH value 2");
    EXPECT_EQ(tableMegabytes(), 2u);
    run("setoption name multipv value 3");
    EXPECT_EQ(uci.copyOption("MultiPV").getValue(), "3");
    run("setoption name move OVERHEAD value 40");
    EXPECT_EQ(uci.copyOption("Move Overhead").getValue(), "40");
    const TranspositionTable* before = controller.currentTable();
    // One name longer than Hash, one line lacking the word "name", and one name that is only the
    // beginning of Hash: a prefix match in either direction would show.
    for (const char* line : {"setoption name Hashes value 64", "setoption Hash value 64",
                             "setoption name Has value 64"}) {
        run(line);
        EXPECT_EQ(controller.currentTable(), before) << line;
    }
    // The 2 comes from the "HASH" line above; the refused lines asked for 64 and must not have
    // stored it either.
    EXPECT_EQ(uci.copyOption("Hash").getValue(), "2");
    run("setoption name multipv value 1");
    run("setoption name move overhead value 0");
}

TEST_F(SetOption, CheckValuesAreReadInAnyCase) {
    for (const char* value : {"True", "TRUE", "true", "true "}) {
        run(std::string("setoption name Ponder value ") + value);
        EXPECT_EQ(uci.copyOption("Ponder").getValue(), "true") << value;
    }
}

// Only true and false are check values: anything else leaves the option's value as it was.
TEST_F(SetOption, ACheckValueThatIsNeitherTrueNorFalseLeavesTheOptionAsItWas) {
    // Starting from false makes any text wrongly taken as true visible, including "truefalse",
    // which merely begins with a valid word.
    run("setoption name Ponder value false");
    for (const char* value : {"yes", "on", "1", "maybe", "truefalse"}) {
        run(std::string("setoption name Ponder value ") + value);
        EXPECT_EQ(uci.copyOption("Ponder").getValue(), "false") << value;
    }
    run("setoption name Ponder value true");
}

// A typo in a GUI's field must not change the engine's memory or strength: a spin value that is
// not a whole number leaves the option as it was.
TEST_F(SetOption, ASpinValueThatIsNoWholeNumberLeavesTheOptionAsItWas) {
    run("setoption name Hash value 8");
    run("setoption name Skill Level value 10");
    const TranspositionTable* before = controller.currentTable();
    // Strength is checked as the search settings hold it, beside the option's text, since the two
    // are kept separately.
    const int elo = controller.settings().playingElo();
    // Many of these begin with digits that a lenient reader would accept: "8MB" as 8 would go
    // unnoticed in Hash, which is already 8, but would move Skill Level from 10 to 8.
    for (const char* value : {"abc", "1e3", "5.5", "8MB", "- 5", "+", "0x10", "12 13"}) {
        for (const char* name : {"Hash", "Skill Level", "MultiPV", "Move Overhead"}) {
            run(std::string("setoption name ") + name + " value " + value);
        }
        EXPECT_EQ(uci.copyOption("Hash").getValue(), "8") << value;
        EXPECT_EQ(controller.currentTable(), before) << value;
        EXPECT_EQ(uci.copyOption("Skill Level").getValue(), "10") << value;
        EXPECT_EQ(controller.settings().playingElo(), elo) << value;
        // This test gives MultiPV and Move Overhead no valid value, so 1 and 0 are what the fresh
        // options of SetUp hold.
        EXPECT_EQ(uci.copyOption("MultiPV").getValue(), "1") << value;
        EXPECT_EQ(uci.copyOption("Move Overhead").getValue(), "0") << value;
    }
    // The blank a GUI may leave after the number does not count.
    run("setoption name Hash value 4 ");
    EXPECT_EQ(tableMegabytes(), 4u);
    run("setoption name Skill Level value 20");
}

// Numbers beyond every range, beyond 64 bits too, are held to the option's range.
TEST_F(SetOption, NumbersOutOfRangeAreHeldToTheRange) {
    struct Case {
        std::vector<std::string> lines;
        int elo;
    };
    const std::string huge = "99999999999999999999999";
    const Case cases[] = {
        {{"setoption name Skill Level value -" + huge}, MIN_PLAYING_ELO},
        {{"setoption name Skill Level value " + huge}, UNLIMITED_ELO},
        {{"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value -" + huge},
         MIN_PLAYING_ELO},
        {{"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value " + huge},
         UNLIMITED_ELO},
    };
    // Both strength options are reset before a case, because a limit left on by one case would
    // decide the result of the next. UCI_Elo needs no reset here: the cases that switch the limit
    // on also set it.
    for (const Case& c : cases) {
        run("setoption name UCI_LimitStrength value false");
        run("setoption name Skill Level value 20");
        for (const std::string& line : c.lines) run(line);
        EXPECT_EQ(controller.settings().playingElo(), c.elo) << c.lines.back();
    }
    run("setoption name UCI_LimitStrength value false");
    run("setoption name UCI_Elo value 1350");
    run("setoption name Skill Level value 20");
}

TEST_F(SetOption, ThreadsIsStoredAndTouchesNothingElse) {
    run("setoption name Hash value 4");
    const TranspositionTable* before = controller.currentTable();
    run("setoption name Threads value 4");
    // Only the count is checked, as no helper thread need exist yet: the pool is resized when a
    // search starts.
    EXPECT_EQ(controller.threadCount(), 4);
    EXPECT_EQ(uci.copyOption("Threads").getValue(), "4");
    EXPECT_EQ(controller.currentTable(), before);
    EXPECT_EQ(tableMegabytes(), 4u);
}

TEST_F(SetOption, PonderIsOnlyStored) {
    run("setoption name Ponder value false");
    EXPECT_EQ(uci.copyOption("Ponder").getValue(), "false");
}

// A request takes its copy of the strength settings when its "go" is queued, so a change reaches
// later searches and not one already waiting.
TEST_F(SetOption, StrengthOptionsSetThePlayingEloOfLaterSearches) {
    struct Case {
        std::vector<std::string> lines;
        int elo;
    };
    // With the limit on, UCI_Elo decides and overrides Skill Level: level 0 with 1800 gives 1800.
    // With it off, UCI_Elo has no effect and Skill Level decides. "True" alone gives the minimum
    // because the reset below has put UCI_Elo at 1350.
    const Case cases[] = {
        {{}, UNLIMITED_ELO},
        {{"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1500"},
         1500},
        {{"setoption name UCI_LimitStrength value TRUE", "setoption name UCI_Elo value 1500"},
         1500},
        {{"setoption name UCI_LimitStrength value True"}, MIN_PLAYING_ELO},
        {{"setoption name UCI_LimitStrength value yes"}, UNLIMITED_ELO},
        {{"setoption name UCI_Elo value 1500"}, UNLIMITED_ELO},
        {{"setoption name Skill Level value 0"}, MIN_PLAYING_ELO},
        {{"setoption name Skill Level value 0", "setoption name UCI_LimitStrength value true",
          "setoption name UCI_Elo value 1800"},
         1800},
        {{"setoption name UCI_LimitStrength value true",
          "setoption name UCI_LimitStrength value "
          "FALSE"},
         UNLIMITED_ELO},
    };
    for (const Case& c : cases) {
        run("setoption name UCI_LimitStrength value false");
        run("setoption name UCI_Elo value 1350");
        run("setoption name Skill Level value 20");
        for (const std::string& line : c.lines) run(line);
        // The first case has no lines, and back() on an empty vector is undefined.
        EXPECT_EQ(controller.settings().playingElo(), c.elo)
            << (c.lines.empty() ? "" : c.lines.back());
    }
}

// The root itself is never stored, its children are.
int storedChildrenOfStart(const TranspositionTable& table) {
    Board board;
    MoveIterator moves;
    board.generateAllMoves(moves, board.sideToMove);
    int stored = 0;
    for (std::size_t i = 0; i < moves.list->count; ++i) {
        UndoRecord undo;
        // The child is looked up by its own key, and the move is then taken back so that the next
        // one starts from the root again.
        board.makeMove(moves.list->moves[i], undo);
        HashEntry entry{};
        if (table.probe(board.getKey(), 1, entry)) ++stored;
        board.unmakeMove(undo);
    }
    return stored;
}

TEST_F(SetOption, ClearHashEmptiesTheTableTheLastSearchFilled) {
    run("setoption name Hash value 1");
    controller.position().setStartPosition();
    run("go depth 4");
    // The search may run on the worker thread; reading the table before it is idle would race with
    // its writes.
    controller.waitUntilIdle();
    // Without stored entries here, finding none after the clear would prove nothing, so the test
    // ends at once if the search left none.
    ASSERT_GT(storedChildrenOfStart(*controller.currentTable()), 0);

    run("setoption name Clear Hash");
    EXPECT_EQ(storedChildrenOfStart(*controller.currentTable()), 0);
    EXPECT_EQ(uci.copyOption("Clear Hash").getValue(), "");
}

// An option line without a value, or without a name, changes nothing: above all not the table.
TEST_F(SetOption, ALineWithoutAValueLeavesTheOptionAndTheTableAlone) {
    run("setoption name Hash value 8");
    run("setoption name Threads value 3");
    const TranspositionTable* before = controller.currentTable();
    // The value is missing in three ways: no "value" word, nothing after it, and only a blank
    // after it. Threads is included so that a missing number is checked on an option that does not
    // touch the table.
    for (const char* line : {"setoption name Hash", "setoption name Hash value",
                             "setoption name Hash value ", "setoption name Threads"}) {
        run(line);
        EXPECT_EQ(controller.currentTable(), before) << line;
        EXPECT_EQ(uci.copyOption("Hash").getValue(), "8") << line;
        EXPECT_EQ(uci.copyOption("Threads").getValue(), "3") << line;
        EXPECT_EQ(controller.threadCount(), 3) << line;
    }
}

TEST_F(SetOption, ALineWithoutANameIsRefused) {
    run("setoption name Hash value 4");
    const TranspositionTable* before = controller.currentTable();
    // The name is missing because the line ends early or because "value" stands where the name
    // should begin; extra blanks must not be taken for a name.
    for (const char* line :
         {"setoption", "setoption name", "setoption name ", "setoption value 4",
          "setoption name value 4", "setoption name  value 4", "setoption  name   value"}) {
        run(line);
        EXPECT_EQ(controller.currentTable(), before) << line;
        EXPECT_EQ(uci.copyOption("Hash").getValue(), "4") << line;
    }
}

TEST_F(SetOption, CopyOfAnUnknownOptionIsEmpty) {
    // "Hashes" extends a real name, so a lookup by prefix would find Hash instead of returning -1.
    // copyOption must cope with that -1 and still return an option.
    for (const char* name : {"", "Nothing", "Hashes"}) {
        EXPECT_EQ(uci.findOption(name), -1) << name;
        EXPECT_EQ(uci.copyOption(name).getName(), "") << name;
        EXPECT_EQ(uci.copyOption(name).getValue(), "") << name;
    }
}

}  // namespace
