#include "tablebase/tablebase.h"

#include <tbprobe.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "core/platform.h"
#include "core/score.h"
#include "tablebase/tablebase_files.h"

namespace {

// The rank the library gives a root move that wins within the fifty-move rule; a win beyond it
// ranks lower by the plies it needs more, down to this less 100 where the rule would still let it
// win, and losses mirror wins.
constexpr int WIN_RANK = 1000;
constexpr int WIN_WITHIN_RULE_RANK = WIN_RANK - 100;

// The set handed to the library: the largest table probed (0 for none) and, when some table was
// refused, the private folder of links to the accepted ones that the library reads instead of the
// user's folders.
//
// The library cannot be freed and loaded again (its tb_free followed by tb_init crashes, and so
// does a tb_init with an empty path followed by another), but a tb_init with a path replaces the
// tables it had. So tables are only ever replaced, or left loaded unprobed, and never freed: they
// go with the process.
struct LoadedSet {
    int largest = 0;
    std::string linkFolder;
    std::vector<std::string> links;
};
LoadedSet loaded;

std::vector<std::string> splitPathList(const std::string& pathList) {
    std::vector<std::string> folders;
    std::istringstream parts(pathList);
    for (std::string folder; std::getline(parts, folder, platform::pathListSeparator());) {
        if (!folder.empty()) folders.push_back(folder);
    }
    return folders;
}

struct FoundTable {
    std::string name;
    std::string path;
    TableMaterial material;
    TableKind kind;
};

// The table files of one folder by name, in the order of the folder's listing; a line in messages
// when the folder cannot be read or holds none.
std::vector<FoundTable> tablesInFolder(const std::string& folder,
                                       std::vector<std::string>& messages) {
    std::vector<FoundTable> found;
    std::vector<std::string> names;
    switch (platform::listFolder(folder, names)) {
        case platform::FolderListing::MISSING:
            messages.push_back("info string SyzygyPath: no folder " + folder);
            return found;
        case platform::FolderListing::NOT_A_FOLDER:
            messages.push_back("info string SyzygyPath: " + folder + " is not a folder");
            return found;
        case platform::FolderListing::UNREADABLE:
            messages.push_back("info string SyzygyPath: folder " + folder + " cannot be read");
            return found;
        case platform::FolderListing::LISTED:
            break;
    }
    for (const std::string& name : names) {
        FoundTable table;
        table.name = name;
        if (!parseTableFileName(table.name, table.material, table.kind)) continue;
        table.path = folder + "/" + table.name;
        found.push_back(table);
    }
    if (found.empty()) messages.push_back("info string SyzygyPath: no tables in " + folder);
    return found;
}

// The links go with the set they served; a table the library has open stays readable.
void removeLinks() {
    for (const std::string& link : loaded.links) platform::removeFile(link);
    if (!loaded.linkFolder.empty()) platform::removeFolder(loaded.linkFolder);
    loaded = LoadedSet();
}

// A private folder with a link to each accepted file; empty when it cannot be made.
std::string linkAccepted(const std::vector<FoundTable>& accepted) {
    const std::string folder = platform::makePrivateFolder("galvorin-syzygy-");
    if (folder.empty()) return folder;
    loaded.linkFolder = folder;
    for (const FoundTable& table : accepted) {
        const std::string link = folder + "/" + table.name;
        if (!platform::linkFile(table.path, link)) {
            removeLinks();
            return std::string();
        }
        loaded.links.push_back(link);
    }
    return folder;
}

// The library's arguments for a position.
struct ProbePosition {
    std::uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned enPassant;
    bool whiteToMove;
};

ProbePosition probePositionOf(const Board& board) {
    const auto both = [&board](int kind) {
        return board.pieceBitboard[pieceOf[WHITE][kind]] |
               board.pieceBitboard[pieceOf[BLACK][kind]];
    };
    // The board keeps the square of the pawn that has just stepped two; the library wants the
    // square behind it, where a capture en passant lands.
    const unsigned enPassant = board.enPassantSquare == NO_SQUARE
                                   ? 0
                                   : static_cast<unsigned>(lowestSquare(oneRankForward(
                                         board.sideToMove, squareBit[board.enPassantSquare])));
    return ProbePosition{board.colorBitboard[WHITE],
                         board.colorBitboard[BLACK],
                         both(KING),
                         both(QUEEN),
                         both(ROOK),
                         both(BISHOP),
                         both(KNIGHT),
                         both(PAWN),
                         enPassant,
                         board.sideToMove == WHITE};
}

// Whether the position has occurred twice since the last capture or pawn move.
bool repeatedSinceLastZeroing(const Board& board) {
    const int reach =
        std::min(board.halfMoveClock, std::min(board.moveCounter, KEY_HISTORY_SIZE - 1));
    for (int back = 0; back <= reach; ++back) {
        const Key key = board.historyAt(board.moveCounter - back);
        for (int earlier = back + 2; earlier <= reach; earlier += 2) {
            if (board.historyAt(board.moveCounter - earlier) == key) return true;
        }
    }
    return false;
}

int promotionKindOf(unsigned promotes) {
    switch (promotes) {
        case TB_PROMOTES_QUEEN:
            return QUEEN;
        case TB_PROMOTES_ROOK:
            return ROOK;
        case TB_PROMOTES_BISHOP:
            return BISHOP;
        case TB_PROMOTES_KNIGHT:
            return KNIGHT;
        default:
            return NO_KIND;
    }
}

// The legal move of the board that the library's move stands for; false for none.
bool legalMoveOf(const Board& board, TbMove tbMove, Move& move) {
    const int promotion = promotionKindOf(TB_MOVE_PROMOTES(tbMove));
    MoveIterator iterator;
    board.generateAllMoves(iterator, board.sideToMove);
    const KingSafety safety = board.kingSafety();
    const MoveList& list = *iterator.list;
    for (std::size_t i = 0; i < list.count; ++i) {
        const Move& candidate = list.moves[i];
        const int kind = candidate.promotion == EMPTY ? NO_KIND : pieceKind[candidate.promotion];
        if (candidate.from == static_cast<int>(TB_MOVE_FROM(tbMove)) &&
            candidate.to == static_cast<int>(TB_MOVE_TO(tbMove)) && kind == promotion &&
            board.isLegal(candidate, safety)) {
            move = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace tablebase {

std::vector<std::string> load(const std::string& pathList) {
    std::vector<std::string> messages;
    removeLinks();
    if (pathList == NO_TABLEBASE_PATH) return messages;
    const std::vector<std::string> folders = splitPathList(pathList);
    if (folders.empty()) return messages;
    std::vector<FoundTable> accepted;
    std::set<std::string> names;
    bool refusedAny = false;
    int largest = 0;
    int winDrawLossTables = 0;
    for (const std::string& folder : folders) {
        for (const FoundTable& table : tablesInFolder(folder, messages)) {
            // The library reads the first folder that holds a table.
            if (names.count(table.name)) continue;
            const std::string fault = tableFileFault(table.path, table.material, table.kind);
            if (!fault.empty()) {
                messages.push_back("info string Refused table " + table.path + ": " + fault);
                refusedAny = true;
                continue;
            }
            names.insert(table.name);
            accepted.push_back(table);
            if (table.kind == TableKind::WIN_DRAW_LOSS) {
                ++winDrawLossTables;
                largest = std::max(largest, table.material.pieces);
            }
        }
    }
    std::string libraryPath = pathList;
    if (refusedAny && winDrawLossTables > 0) {
        libraryPath = linkAccepted(accepted);
        if (libraryPath.empty()) {
            messages.push_back("info string SyzygyPath: no folder for the accepted tables");
            winDrawLossTables = 0;
        }
    }
    if (winDrawLossTables > 0 && tb_init(libraryPath.c_str())) {
        loaded.largest = std::min(largest, static_cast<int>(TB_LARGEST));
    } else {
        removeLinks();
        winDrawLossTables = 0;
    }
    std::string found = "info string Found " + std::to_string(winDrawLossTables) + " tablebases";
    if (loaded.largest > 0) found += " (up to " + std::to_string(loaded.largest) + " pieces)";
    messages.push_back(found);
    return messages;
}

// The library's own tb_free unmaps what it never mapped and says so on standard error, once for
// every table, at every exit; its mappings and memory go with the process anyway, so only the
// links are ours to remove.
void release() {
    removeLinks();
}

int largestPieces() {
    return loaded.largest;
}

bool probeOutcome(const Board& board, TablebaseOutcome& outcome) {
    const ProbePosition p = probePositionOf(board);
    const unsigned result = tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops,
                                         p.knights, p.pawns, 0, 0, p.enPassant, p.whiteToMove);
    if (result == TB_RESULT_FAILED) return false;
    outcome = static_cast<TablebaseOutcome>(result);
    return true;
}

bool rankRootMoves(const Board& board, bool useRule50, std::vector<RankedRootMove>& ranked) {
    ranked.clear();
    const ProbePosition p = probePositionOf(board);
    const auto rootMoves = std::make_unique<TbRootMoves>();
    const unsigned rule50 = static_cast<unsigned>(std::max(board.halfMoveClock, 0));
    bool ok = tb_probe_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                                p.pawns, rule50, 0, p.enPassant, p.whiteToMove,
                                repeatedSinceLastZeroing(board), useRule50, rootMoves.get()) != 0;
    if (!ok) {
        ok = tb_probe_root_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                               p.pawns, rule50, 0, p.enPassant, p.whiteToMove, useRule50,
                               rootMoves.get()) != 0;
    }
    if (!ok || rootMoves->size == 0) return false;
    for (unsigned i = 0; i < rootMoves->size && i < TB_MAX_MOVES; ++i) {
        RankedRootMove entry;
        if (!legalMoveOf(board, rootMoves->moves[i].move, entry.move)) return false;
        entry.rank = rootMoves->moves[i].tbRank;
        ranked.push_back(entry);
    }
    return true;
}

int probedPieces(const TablebaseSettings& settings) {
    return std::min(settings.probeLimit, loaded.largest);
}

SearchScore searchScoreOf(TablebaseOutcome outcome, int ply, bool useRule50) {
    switch (outcome) {
        case TablebaseOutcome::WIN:
            return SearchScore{tablebaseWinIn(ply), BOUND_LOWER};
        case TablebaseOutcome::CURSED_WIN:
            if (!useRule50) return SearchScore{tablebaseWinIn(ply), BOUND_LOWER};
            break;
        case TablebaseOutcome::BLESSED_LOSS:
            if (!useRule50) return SearchScore{tablebaseLossIn(ply), BOUND_UPPER};
            break;
        case TablebaseOutcome::LOSS:
            return SearchScore{tablebaseLossIn(ply), BOUND_UPPER};
        case TablebaseOutcome::DRAW:
            break;
    }
    return SearchScore{0, BOUND_EXACT};
}

RootRanking rankRoot(const Board& board, const TablebaseSettings& settings,
                     const std::vector<Move>& searchMoves) {
    RootRanking ranking;
    const bool useRule50 = settings.useRule50;
    std::vector<RankedRootMove> ranked;
    if (!holds(board, probedPieces(settings)) || !rankRootMoves(board, useRule50, ranked)) {
        return ranking;
    }
    ranking.root.hits = ranked.size();
    const auto forbidden = [&searchMoves](const RankedRootMove& entry) {
        return !searchMoves.empty() &&
               std::none_of(searchMoves.begin(), searchMoves.end(), [&entry](const Move& listed) {
                   return identicalMove(listed, entry.move);
               });
    };
    ranked.erase(std::remove_if(ranked.begin(), ranked.end(), forbidden), ranked.end());
    if (ranked.empty()) return ranking;
    int best = ranked.front().rank;
    for (const RankedRootMove& entry : ranked) best = std::max(best, entry.rank);
    for (const RankedRootMove& entry : ranked) {
        if (entry.rank == best) ranking.bestMoves.push_back(entry.move);
    }
    ranking.root.ranked = true;
    ranking.root.score = searchScoreOf(outcomeOfRank(best, useRule50), 0, useRule50).score;
    return ranking;
}

TablebaseOutcome outcomeOfRank(int rank, bool useRule50) {
    const int winBound = useRule50 ? WIN_WITHIN_RULE_RANK : 1;
    if (rank >= winBound) return TablebaseOutcome::WIN;
    if (rank > 0) return TablebaseOutcome::CURSED_WIN;
    if (rank == 0) return TablebaseOutcome::DRAW;
    if (rank > -winBound) return TablebaseOutcome::BLESSED_LOSS;
    return TablebaseOutcome::LOSS;
}

}  // namespace tablebase
