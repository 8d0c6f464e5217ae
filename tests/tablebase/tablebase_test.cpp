// The endgame tables: which files are taken and which refused, the lines a load answers with, and
// probes and root rankings checked against the tables' own verdicts (as the fathom command of
// Debian's fathom package gives them for the same positions).
#include "tablebase/tablebase.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <set>
#include <thread>

#include "core/platform.h"
#include "search/search_test_support.h"
#include "support/syzygy_tables.h"
#include "tablebase/tablebase_files.h"

namespace {

// Each test starts and ends with no tables to probe, so that no other test searches with them.
class TablebaseTest : public SyzygyTablesTest {
protected:
    void TearDown() override { tablebase::load(NO_TABLEBASE_PATH); }
};

using SyzygyTableFileTest = SyzygyTablesTest;

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

// Pieces by square (a1 first) as FEN letters, ' ' where a square is empty.
using Squares = std::array<char, 64>;

Squares emptySquares() {
    Squares squares;
    squares.fill(' ');
    return squares;
}

// The placement field of a FEN.
std::string placementOf(const Squares& squares) {
    std::string placement;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char piece = squares[rank * 8 + file];
            if (piece == ' ') {
                ++empty;
                continue;
            }
            if (empty > 0) placement += std::to_string(empty);
            placement += piece;
            empty = 0;
        }
        if (empty > 0) placement += std::to_string(empty);
        if (rank > 0) placement += '/';
    }
    return placement;
}

TEST(TableFileNameTest, NamesTheLibraryLooksForAreRead) {
    struct Case {
        const char* name;
        bool read;
    };
    const Case cases[] = {
        {"KRPvKR.rtbw", true},  {"KBvKN.rtbz", true},  {"KPvKP.rtbw", true},
        {"KQRvKR.rtbz", true},  {"KNvKB.rtbw", false}, {"KRvKRP.rtbw", false},
        {"KPRvKR.rtbw", false}, {"KRvK.txt", false},   {"KXvK.rtbw", false},
        {"RKvK.rtbw", false},   {"KRvKR", false},      {"KQQQQQvKR.rtbw", false},
    };
    for (const Case& c : cases) {
        TableMaterial material;
        TableKind kind;
        EXPECT_EQ(parseTableFileName(c.name, material, kind), c.read) << c.name;
    }
    TableMaterial material;
    TableKind kind;
    ASSERT_TRUE(parseTableFileName("KRPvKR.rtbz", material, kind));
    EXPECT_EQ(kind, TableKind::DISTANCE_TO_ZERO);
    EXPECT_EQ(material.pieces, 5);
    EXPECT_EQ(material.counts[0][ROOK], 1);
    EXPECT_EQ(material.counts[0][PAWN], 1);
    EXPECT_EQ(material.counts[1][ROOK], 1);
    EXPECT_EQ(material.counts[1][PAWN], 0);
}

// The header walk must land exactly on the end of every sound table, with and without pawns, with
// one or two sides to move and with distance maps; otherwise it would refuse good tables.
TEST_F(SyzygyTableFileTest, EverySoundTableIsTaken) {
    const std::string folder = syzygyTablesFolder();
    int checked = 0;
    std::vector<std::string> names;
    ASSERT_EQ(platform::listFolder(folder, names), platform::FolderListing::LISTED);
    for (const std::string& name : names) {
        TableMaterial material;
        TableKind kind;
        if (!parseTableFileName(name, material, kind)) continue;
        EXPECT_EQ(tableFileFault(folder + "/" + name, material, kind), "") << name;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no tables in " << folder;
}

// What the library would take (a file cut to a length it accepts, another table's contents) is
// refused as firmly as what it refuses itself.
TEST_F(SyzygyTableFileTest, DamagedTablesAreRefusedWithTheReason) {
    struct Case {
        const char* source;
        const char* target;
        TableDamage damage;
        const char* fault;
    };
    const Case cases[] = {
        {"KRPvKR.rtbw", "KRPvKR.rtbw", TableDamage::ZERO_BYTES, "it is empty"},
        {"KRPvKR.rtbw", "KRPvKR.rtbw", TableDamage::CUT_ANYWHERE,
         "its length is not that of a table"},
        {"KRPvKR.rtbw", "KRPvKR.rtbw", TableDamage::CUT_TO_A_TABLE_LENGTH,
         "shorter than its header"},
        {"KQvKR.rtbz", "KQvKR.rtbz", TableDamage::CUT_TO_A_TABLE_LENGTH, "shorter than its header"},
        {"KRvK.rtbw", "KRvK.rtbw", TableDamage::WRONG_MAGIC, "wrong magic number"},
        {"KRvK.rtbw", "KRvK.rtbz", TableDamage::NONE, "wrong magic number"},
        {"KQvK.rtbw", "KRvK.rtbw", TableDamage::NONE, "other pieces than its name"},
        {"KPvK.rtbw", "KRvK.rtbw", TableDamage::NONE, "other material than its name"},
        {"KQRvKR.rtbw", "KRRvKR.rtbw", TableDamage::NONE, "other pieces than its name"},
        // The library would recurse without end through a cycle of the symbol tree, and follow an
        // index entry past the blocks.
        {"KQvKR.rtbw", "KQvKR.rtbw", TableDamage::OVERWRITTEN_EARLY, "its symbol tree is damaged"},
        {"KQvKR.rtbw", "KQvKR.rtbw", TableDamage::OVERWRITTEN_LATER, "its index is damaged"},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        copyTable(c.source, folder.path, c.target, c.damage);
        TableMaterial material;
        TableKind kind;
        ASSERT_TRUE(parseTableFileName(c.target, material, kind));
        const std::string fault = tableFileFault(folder.path + "/" + c.target, material, kind);
        EXPECT_NE(fault.find(c.fault), std::string::npos)
            << c.source << " as " << c.target << ": \"" << fault << "\"";
    }
}

// What is no file under a table's name is refused without being read: a named pipe would make the
// first read wait forever, and a folder maps to nothing.
void expectRefusedAsNoFile(const std::string& folder, const std::string& name) {
    TableMaterial material;
    TableKind kind;
    ASSERT_TRUE(parseTableFileName(name, material, kind));
    EXPECT_EQ(tableFileFault(folder + "/" + name, material, kind), "it is not a file") << name;
}

TEST(TableFileTest, AFolderUnderATableNameIsRefused) {
    TemporaryFolder folder;
    const std::string subfolder = folder.path + "/KRvK.rtbw";
    ASSERT_TRUE(platform::makeFolder(subfolder));
    expectRefusedAsNoFile(folder.path, "KRvK.rtbw");
    platform::removeFolder(subfolder);
}

TEST(TableFileTest, ANamedPipeUnderATableNameIsRefusedWithoutBeingRead) {
    TemporaryFolder folder;
    if (!platform::makeNamedPipe(folder.path + "/KQvK.rtbw")) {
        GTEST_SKIP() << "this system's folders hold no named pipes";
    }
    expectRefusedAsNoFile(folder.path, "KQvK.rtbw");
}

TEST_F(TablebaseTest, LoadingTheTablesCountsThem) {
    const std::vector<std::string> lines = tablebase::load(syzygyTablesFolder());
    EXPECT_EQ(lines, std::vector<std::string>{"info string Found 40 tablebases (up to 5 pieces)"});
    EXPECT_EQ(tablebase::largestPieces(), 5);
    // A cleared path unloads them and says so with its count.
    const std::string onlySeparator(1, platform::pathListSeparator());
    for (const std::string& cleared :
         {std::string(NO_TABLEBASE_PATH), std::string(), onlySeparator}) {
        tablebase::load(syzygyTablesFolder());
        EXPECT_EQ(tablebase::load(cleared),
                  std::vector<std::string>{"info string Found 0 tablebases"})
            << cleared;
        EXPECT_EQ(tablebase::largestPieces(), 0) << cleared;
    }
}

TEST_F(TablebaseTest, FoldersThatHoldNoTablesAreNamed) {
    TemporaryFolder empty;
    copyTable("KRvK.rtbw", empty.path, "notes.txt", TableDamage::NONE);
    const std::string file = empty.path + "/notes.txt";
    const std::string separator(1, platform::pathListSeparator());
    const std::vector<std::string> lines =
        tablebase::load("/no/such/folder" + separator + file + separator + empty.path);
    EXPECT_TRUE(contains(lines, "no folder /no/such/folder")) << lines.front();
    EXPECT_TRUE(contains(lines, file + " is not a folder"));
    EXPECT_TRUE(contains(lines, "no tables in " + empty.path));
    EXPECT_EQ(lines.back(), "info string Found 0 tablebases");
    EXPECT_EQ(tablebase::largestPieces(), 0);
}

// The refused tables are named and the others still load: the library then reads only those.
TEST_F(TablebaseTest, RefusedTablesAreNamedAndTheRestLoad) {
    TemporaryFolder folder;
    copyTable("KRvK.rtbw", folder.path, "KRvK.rtbw", TableDamage::CUT_TO_A_TABLE_LENGTH);
    copyTable("KQvK.rtbw", folder.path, "KQvK.rtbw", TableDamage::ZERO_BYTES);
    copyTable("KBNvK.rtbw", folder.path, "KBNvK.rtbw", TableDamage::NONE);
    const std::vector<std::string> lines = tablebase::load(folder.path);
    EXPECT_TRUE(contains(lines, "Refused table " + folder.path + "/KRvK.rtbw"));
    EXPECT_TRUE(contains(lines, "Refused table " + folder.path + "/KQvK.rtbw"));
    EXPECT_EQ(lines.back(), "info string Found 1 tablebases (up to 4 pieces)");
    TablebaseOutcome outcome;
    EXPECT_FALSE(tablebase::probeOutcome(boardFromFen("8/8/8/8/8/2k5/8/KR6 w - - 0 1"), outcome));
    ASSERT_TRUE(tablebase::probeOutcome(boardFromFen("8/8/8/8/8/k7/8/K1N1B3 w - - 0 1"), outcome));
    EXPECT_EQ(outcome, TablebaseOutcome::WIN);
}

// Bytes changed inside the compressed data pass every check, since only decompressing would tell:
// the probes then give whatever the data says, but never crash or read outside the file.
TEST_F(TablebaseTest, ScrambledDataIsProbedWithoutHarm) {
    TemporaryFolder folder;
    for (const char* name : {"KQvK.rtbw", "KRvK.rtbw", "KQvKR.rtbz"}) {
        copyTable(name, folder.path, name, TableDamage::NONE);
    }
    copyTable("KQvKR.rtbw", folder.path, "KQvKR.rtbw", TableDamage::OVERWRITTEN_HALFWAY);
    EXPECT_EQ(tablebase::load(folder.path).back(),
              "info string Found 3 tablebases (up to 4 pieces)");
    // The black king on every square it may stand on beside a1 king, d1 queen and b2 rook.
    int probed = 0;
    for (int square = 0; square < 64; ++square) {
        Squares squares = emptySquares();
        squares[A1] = 'K';
        squares[D1] = 'Q';
        squares[B2] = 'r';
        if (squares[square] == ' ') squares[square] = 'k';
        const std::string placement = placementOf(squares);
        Board board;
        if (!board.loadFen(placement + " w - - 0 1") || !board.isPlayable()) continue;
        TablebaseOutcome outcome;
        probed += tablebase::probeOutcome(board, outcome) ? 1 : 0;
    }
    EXPECT_GT(probed, 0);
}

// The material's pieces (white those named first) dropped on squares drawn from state; false
// when one falls on a taken square, or a pawn on the first or last rank.
bool dropPieces(const TableMaterial& material, std::uint64_t& state, Squares& squares) {
    constexpr const char* LETTERS = "pnbrqk";
    for (int side = 0; side < 2; ++side) {
        for (int kind = PAWN; kind <= KING; ++kind) {
            for (int n = 0; n < material.counts[side][kind]; ++n) {
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                const int square = static_cast<int>(state >> 58);
                const int rank = square / 8;
                if (squares[square] != ' ' || (kind == PAWN && (rank == 0 || rank == 7))) {
                    return false;
                }
                const char letter = LETTERS[kind];
                squares[square] = side == 0 ? static_cast<char>(std::toupper(letter)) : letter;
            }
        }
    }
    return true;
}

// Playable positions of the material, as many as wanted (fewer when too few are found), the sides
// to move taking turns.
std::vector<Board> positionsOf(const TableMaterial& material, int wanted, std::uint64_t& state) {
    std::vector<Board> positions;
    for (int tries = 0; static_cast<int>(positions.size()) < wanted && tries < 250 * wanted;
         ++tries) {
        Squares squares = emptySquares();
        if (!dropPieces(material, state, squares)) continue;
        Board board;
        const char* side = positions.size() % 2 == 0 ? " w - - 0 1" : " b - - 0 1";
        if (board.loadFen(placementOf(squares) + side) && board.isPlayable()) {
            positions.push_back(board);
        }
    }
    return positions;
}

// A few positions of every win/draw/loss table in the folder.
std::vector<Board> positionsOfEveryTable(const std::string& folder) {
    constexpr int POSITIONS_PER_TABLE = 4;
    std::vector<Board> positions;
    std::uint64_t state = 12345;
    std::vector<std::string> names;
    platform::listFolder(folder, names);
    for (const std::string& name : names) {
        TableMaterial material;
        TableKind kind;
        if (parseTableFileName(name, material, kind) && kind == TableKind::WIN_DRAW_LOSS) {
            for (const Board& board : positionsOf(material, POSITIONS_PER_TABLE, state)) {
                positions.push_back(board);
            }
        }
    }
    return positions;
}

// The outcome of each position (-1 where the probe found none), probed from the first-th on and
// round to the start again.
std::vector<int> probedOutcomes(const std::vector<Board>& positions, std::size_t first) {
    std::vector<int> outcomes(positions.size(), -1);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::size_t at = (first + i) % positions.size();
        TablebaseOutcome outcome;
        if (tablebase::probeOutcome(positions[at], outcome))
            outcomes[at] = static_cast<int>(outcome);
    }
    return outcomes;
}

// The library sets a table up at its first probe. Threads that reach fresh tables at once, two by
// two at each starting point, must each get the verdicts one thread gets: the set-up of a table
// is done once, and the other threads wait for it (the library of Debian's binary package leaves
// that lock out, and its threads then read tables half set up).
TEST_F(TablebaseTest, ThreadsReachingFreshTablesAtOnceGetTheVerdictsOfOne) {
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 6;
    const std::string folder = syzygyTablesFolder();
    const std::vector<Board> positions = positionsOfEveryTable(folder);
    ASSERT_GT(positions.size(), 100u);
    tablebase::load(folder);
    const std::vector<int> alone = probedOutcomes(positions, 0);
    EXPECT_EQ(std::count(alone.begin(), alone.end(), -1), 0);
    for (int round = 0; round < ROUNDS; ++round) {
        // Another spelling of the folder is another set for the library: every table is fresh.
        tablebase::load(round % 2 == 0 ? folder + "/." : folder);
        std::atomic<int> waiting{THREADS};
        std::vector<std::vector<int>> found(THREADS);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&, t]() {
                --waiting;
                while (waiting.load() > 0) std::this_thread::yield();
                found[t] = probedOutcomes(positions, positions.size() * (t / 2) / (THREADS / 2));
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < THREADS; ++t) EXPECT_EQ(found[t], alone) << "thread " << t;
    }
}

// Bytes overwritten anywhere in a table, in its header or its compressed data: the table is
// refused, or its probes give whatever the bytes say, but no probe may crash or read outside the
// file (the sanitizer builds stop at once when one does). Sixteen bytes at each of many places
// through each file, a distance-to-zero table beside its sound win/draw/loss one.
TEST_F(TablebaseTest, OverwrittenBytesAnywhereAreRefusedOrProbedWithoutHarm) {
    constexpr int PLACES = 64;
    constexpr int OVERWRITTEN = 16;
    constexpr int POSITIONS = 400;
    for (const std::string name : {"KQvKR.rtbw", "KQvKP.rtbw", "KRvKB.rtbz", "KPvKP.rtbz"}) {
        TableMaterial material;
        TableKind kind;
        ASSERT_TRUE(parseTableFileName(name, material, kind));
        std::uint64_t state = 99;
        const std::vector<Board> positions = positionsOf(material, POSITIONS, state);
        const std::vector<char> sound = fileBytes(syzygyTablesFolder() + "/" + name);
        for (int place = 0; place < PLACES; ++place) {
            TemporaryFolder folder;
            std::vector<char> bytes = sound;
            const std::size_t from = bytes.size() * place / PLACES;
            for (std::size_t at = from; at < from + OVERWRITTEN && at < bytes.size(); ++at) {
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                bytes[at] = static_cast<char>(state >> 56);
            }
            writeFileBytes(folder.path + "/" + name, bytes);
            if (kind == TableKind::DISTANCE_TO_ZERO) {
                const std::string wdl = name.substr(0, name.size() - 1) + "w";
                copyTable(wdl, folder.path, wdl, TableDamage::NONE);
            }
            tablebase::load(folder.path);
            for (const Board& board : positions) {
                TablebaseOutcome outcome;
                std::vector<tablebase::RankedRootMove> ranked;
                if (kind == TableKind::WIN_DRAW_LOSS) {
                    tablebase::probeOutcome(board, outcome);
                } else {
                    tablebase::rankRootMoves(board, true, ranked);
                }
            }
        }
    }
}

TEST_F(TablebaseTest, ProbesGiveTheTablesVerdict) {
    tablebase::load(syzygyTablesFolder());
    struct Case {
        const char* fen;
        TablebaseOutcome outcome;
    };
    const Case cases[] = {
        {"8/8/8/8/8/2k5/8/KR6 w - - 0 1", TablebaseOutcome::WIN},
        {"8/8/8/4k3/8/8/8/KR6 b - - 0 1", TablebaseOutcome::LOSS},
        {"8/8/8/4k3/8/8/8/KB6 w - - 0 1", TablebaseOutcome::DRAW},
        {"8/8/8/8/3k4/8/3r4/K2Q4 w - - 0 1", TablebaseOutcome::WIN},
        // Taking en passant wins here, and any other move loses: the library must be told g3,
        // where the capture lands, not g4, where the board keeps the pawn that stepped two.
        {"8/8/8/8/5pP1/2K5/k7/8 b - g3 0 1", TablebaseOutcome::WIN},
    };
    for (const Case& c : cases) {
        TablebaseOutcome outcome;
        ASSERT_TRUE(tablebase::probeOutcome(boardFromFen(c.fen), outcome)) << c.fen;
        EXPECT_EQ(outcome, c.outcome) << c.fen;
    }
}

// The moves of the best rank are the moves that keep the best outcome: in this KR v K every move
// but the two rook moves that let the black king take the rook.
TEST_F(TablebaseTest, RootRankingKeepsExactlyTheWinningMoves) {
    tablebase::load(syzygyTablesFolder());
    std::vector<tablebase::RankedRootMove> ranked;
    ASSERT_TRUE(
        tablebase::rankRootMoves(boardFromFen("8/8/8/8/8/2k5/8/KR6 w - - 0 1"), true, ranked));
    EXPECT_EQ(ranked.size(), 14u);
    const int best =
        std::max_element(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            return a.rank < b.rank;
        })->rank;
    EXPECT_EQ(tablebase::outcomeOfRank(best, true), TablebaseOutcome::WIN);
    std::set<std::string> kept;
    for (const auto& entry : ranked) {
        if (entry.rank == best)
            kept.insert(std::string(squareName[entry.move.from]) + squareName[entry.move.to]);
    }
    const std::set<std::string> winning = {"a1a2", "b1c1", "b1d1", "b1e1", "b1f1", "b1g1",
                                           "b1h1", "b1b2", "b1b5", "b1b6", "b1b7", "b1b8"};
    EXPECT_EQ(kept, winning);
}

// The ranking of the root that the search keeps: the best of the moves the go line allows, with
// the score of their outcome and the probes it took; nothing beyond the probe limit.
TEST_F(TablebaseTest, TheRootRankingKeepsTheBestOfTheAllowedMoves) {
    tablebase::load(syzygyTablesFolder());
    const Board board = boardFromFen("8/8/8/8/8/2k5/8/KR6 w - - 0 1");
    const auto textOf = [](const std::vector<Move>& moves) {
        std::set<std::string> texts;
        for (const Move& move : moves) texts.insert(moveToText(move));
        return texts;
    };
    const struct {
        std::vector<Move> allowed;
        std::set<std::string> best;
        int score;
    } cases[] = {
        {{moveOf("b1b3"), moveOf("b1b8")}, {"b1b8"}, tablebaseWinIn(0)},
        {{moveOf("b1b3"), moveOf("b1b4")}, {"b1b3", "b1b4"}, 0},
    };
    for (const auto& c : cases) {
        const tablebase::RootRanking ranking =
            tablebase::rankRoot(board, TablebaseSettings(), c.allowed);
        EXPECT_TRUE(ranking.root.ranked);
        EXPECT_EQ(textOf(ranking.bestMoves), c.best);
        EXPECT_EQ(ranking.root.score, c.score);
        EXPECT_EQ(ranking.root.hits, static_cast<std::uint64_t>(board.countLegalMoves()));
    }
    const tablebase::RootRanking everyMove = tablebase::rankRoot(board, TablebaseSettings(), {});
    EXPECT_EQ(everyMove.bestMoves.size(), 12u);
    TablebaseSettings twoPieces;
    twoPieces.probeLimit = 2;
    const tablebase::RootRanking beyond = tablebase::rankRoot(board, twoPieces, {});
    EXPECT_FALSE(beyond.root.ranked);
    EXPECT_TRUE(beyond.bestMoves.empty());
    EXPECT_EQ(beyond.root.hits, 0u);
}

// With 60 plies on the fifty-move counter, a win 56 plies from its next capture or pawn move comes
// too late: a draw under the rule, a win without it.
TEST_F(TablebaseTest, AWinBeyondTheFiftyMoveRuleIsADrawUnderIt) {
    tablebase::load(syzygyTablesFolder());
    const Board board = boardFromFen("8/8/8/8/8/k7/8/K1N1B3 w - - 60 80");
    for (const bool useRule50 : {true, false}) {
        std::vector<tablebase::RankedRootMove> ranked;
        ASSERT_TRUE(tablebase::rankRootMoves(board, useRule50, ranked));
        int best = ranked.front().rank;
        for (const auto& entry : ranked) best = std::max(best, entry.rank);
        EXPECT_EQ(tablebase::outcomeOfRank(best, useRule50),
                  useRule50 ? TablebaseOutcome::CURSED_WIN : TablebaseOutcome::WIN);
    }
}

}  // namespace
