#include "tablebase/tablebase.h"

#include <tbprobe.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "core/platform.h"
#include "tablebase/tablebase_files.h"

namespace {

// The library keeps one set of tables for the process, and some things it cannot do:
// - be started again after its tb_free (it writes into the memory that freed), so tb_free is
//   called only once, at the end of the program;
// - take a path list with an empty folder at an end (it counts one folder more than it keeps and
//   reads past its copy of the list), so it gets the folders joined anew;
// - unmap a table quietly: it writes "munmap: ..." on standard error for every table it unmaps,
//   also when that worked, whenever it is started again or freed.
// A tb_init with a path frees the set it had and takes the new one, whose tables are mapped and
// set up at their first probe, under the library's own lock (see docs/design.md).
//
// The set the library holds: the state of the files it was given (the folders, and the identity,
// size and time of each table file found in them), the lines its load answered, the largest
// win/draw/loss table in it and, when some table was refused, the private folder of links to the
// accepted ones that the library reads instead of the user's folders.
struct LibrarySet {
    std::string filesState;
    std::vector<std::string> answer;
    int largest = 0;
    std::string linkFolder;
    std::vector<std::string> links;
};
LibrarySet held;
bool libraryStarted = false;
// The largest table probed: the held set's while the last path named it, 0 after one that named
// no tables (the held set then stays with the library, unprobed, until another replaces it).
int probedLargest = 0;

std::vector<std::string> splitPathList(const std::string& pathList) {
    std::vector<std::string> folders;
    std::istringstream parts(pathList);
    for (std::string folder; std::getline(parts, folder, platform::pathListSeparator());) {
        if (!folder.empty()) folders.push_back(folder);
    }
    return folders;
}

std::string joinedPathList(const std::vector<std::string>& folders) {
    std::string joined;
    for (const std::string& folder : folders) {
        if (!joined.empty()) joined += platform::pathListSeparator();
        joined += folder;
    }
    return joined;
}

struct FoundTable {
    std::string name;
    std::string path;
    TableMaterial material;
    TableKind kind;
};

std::string filesStateOf(const std::vector<std::string>& folders,
                         const std::vector<FoundTable>& found) {
    std::string state = joinedPathList(folders);
    for (const FoundTable& table : found) {
        state += '\n' + table.path + ' ' + platform::fileState(table.path);
    }
    return state;
}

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

// The links go with the set they served, once the library holds another or none.
void removeLinks(const LibrarySet& set) {
    for (const std::string& link : set.links) platform::removeFile(link);
    if (!set.linkFolder.empty()) platform::removeFolder(set.linkFolder);
}

// A private folder with a link to each accepted file, noted in set; false when it cannot be made.
bool linkAccepted(const std::vector<FoundTable>& accepted, LibrarySet& set) {
    const std::string folder = platform::makePrivateFolder("galvorin-syzygy-");
    if (folder.empty()) return false;
    set.linkFolder = folder;
    for (const FoundTable& table : accepted) {
        const std::string link = folder + "/" + table.name;
        if (!platform::linkFile(table.path, link)) {
            removeLinks(set);
            set.linkFolder.clear();
            set.links.clear();
            return false;
        }
        set.links.push_back(link);
    }
    return true;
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

// The line that ends every answer to a path, with the count of win/draw/loss tables loaded.
std::string foundTablesLine(int winDrawLossTables) {
    return "info string Found " + std::to_string(winDrawLossTables) + " tablebases";
}

}  // namespace

namespace tablebase {

std::vector<std::string> load(const std::string& pathList) {
    std::vector<std::string> messages;
    probedLargest = 0;
    // A cleared path leaves no tables to probe, and says so by its count like any other.
    const std::vector<std::string> folders =
        pathList == NO_TABLEBASE_PATH ? std::vector<std::string>() : splitPathList(pathList);
    if (folders.empty()) return {foundTablesLine(0)};
    std::vector<FoundTable> found;
    for (const std::string& folder : folders) {
        for (FoundTable& table : tablesInFolder(folder, messages)) found.push_back(table);
    }
    // Hosts send every option again before each game: the same files keep the tables they gave.
    const std::string filesState = filesStateOf(folders, found);
    if (libraryStarted && filesState == held.filesState) {
        probedLargest = held.largest;
        return held.answer;
    }
    std::vector<FoundTable> accepted;
    std::set<std::string> names;
    bool refusedAny = false;
    int largest = 0;
    int winDrawLossTables = 0;
    for (const FoundTable& table : found) {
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
    LibrarySet set;
    std::string libraryPath = joinedPathList(folders);
    if (refusedAny && winDrawLossTables > 0) {
        if (linkAccepted(accepted, set)) {
            libraryPath = set.linkFolder;
        } else {
            messages.push_back("info string SyzygyPath: no folder for the accepted tables");
            winDrawLossTables = 0;
        }
    }
    // A set without win/draw/loss tables probes nothing; the library keeps what it held, unprobed.
    if (winDrawLossTables > 0) {
        bool started = false;
        {
            const platform::SilencedStandardError silenced;
            started = tb_init(libraryPath.c_str());
        }
        removeLinks(held);
        held = LibrarySet();
        libraryStarted = true;
        if (started) {
            set.largest = std::min(largest, static_cast<int>(TB_LARGEST));
            set.filesState = filesState;
            held = set;
        } else {
            removeLinks(set);
            winDrawLossTables = 0;
        }
    }
    std::string foundLine = foundTablesLine(winDrawLossTables);
    if (winDrawLossTables > 0 && held.largest > 0) {
        foundLine += " (up to " + std::to_string(held.largest) + " pieces)";
        probedLargest = held.largest;
    }
    messages.push_back(foundLine);
    // The same path sent again answers as this load did, whatever the largest table probed.
    if (libraryStarted && held.filesState == filesState) held.answer = messages;
    return messages;
}

// The end of the program: the library frees its tables, mappings and memory (no probe runs and
// no load follows), and the links are removed.
void release() {
    if (libraryStarted) {
        const platform::SilencedStandardError silenced;
        tb_free();
    }
    removeLinks(held);
    held = LibrarySet();
    libraryStarted = false;
    probedLargest = 0;
}

bool probingAvailable() {
    return true;
}

int largestPieces() {
    return probedLargest;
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

}  // namespace tablebase
