#include "tablebase/tablebase_files.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "core/platform.h"
#include "core/types.h"

namespace {

// ---- Names ----

constexpr const char* WDL_SUFFIX = ".rtbw";
constexpr const char* DTZ_SUFFIX = ".rtbz";
constexpr std::size_t SUFFIX_LENGTH = 5;
// The letters of a side after its king, strongest first: a table's name lists them in this order.
constexpr const char* PIECE_LETTERS = "QRBNP";
constexpr int LETTER_KINDS[] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};

bool endsWith(const std::string& text, const char* suffix) {
    const std::size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// The strength ranks of a side's letters after its king (0 for a queen), or false when the side
// is not a king followed by pieces in order.
bool readSide(const std::string& side, std::string& ranks) {
    if (side.empty() || side[0] != 'K') return false;
    ranks.clear();
    for (std::size_t i = 1; i < side.size(); ++i) {
        const char* letter = std::strchr(PIECE_LETTERS, side[i]);
        if (side[i] == '\0' || letter == nullptr) return false;
        const char rank = static_cast<char>(letter - PIECE_LETTERS);
        if (!ranks.empty() && rank < ranks.back()) return false;
        ranks += rank;
    }
    return true;
}

// The library names a table with the side of more pieces first and, between sides of as many,
// the one with the stronger pieces.
bool strongerSideFirst(const std::string& first, const std::string& second) {
    if (first.size() != second.size()) return first.size() > second.size();
    return first <= second;
}

// ---- The file ----

using platform::MappedFile;

// Reads the header forward; a read beyond the end of the file marks the reader as overrun and
// reads zeros, so that the walk ends and the caller learns the file is short.
class HeaderReader {
public:
    HeaderReader(const unsigned char* fileBytes, std::size_t fileLength)
        : bytes(fileBytes), length(fileLength) {}

    unsigned byte() {
        if (at >= length) {
            overrun = true;
            return 0;
        }
        return bytes[at++];
    }
    unsigned word() {
        const unsigned low = byte();
        return low | byte() << 8;
    }
    std::uint64_t doubleWord() {
        const std::uint64_t low = word();
        return low | static_cast<std::uint64_t>(word()) << 16;
    }
    // Positions are counted in 64 bits, so that no size a header claims can wrap them.
    void skip(std::uint64_t count) {
        if (count > length - at) {
            overrun = true;
            at = length;
            return;
        }
        at += static_cast<std::size_t>(count);
    }
    void alignTo(std::size_t alignment) {
        const std::size_t remainder = at % alignment;
        if (remainder != 0) skip(alignment - remainder);
    }
    std::size_t position() const { return at; }

    bool overrun = false;

private:
    const unsigned char* bytes;
    std::size_t length;
    std::size_t at = 0;
};

// ---- The header ----

constexpr unsigned char WDL_MAGIC[] = {0x71, 0xE8, 0x23, 0x5D};
constexpr unsigned char DTZ_MAGIC[] = {0xD7, 0x66, 0x0C, 0xA5};
constexpr std::size_t MAGIC_LENGTH = 4;
// A table file ends with a checksum of this many bytes after its data, whose blocks start and whose
// padded end falls on a multiple of 64 bytes; the library refuses a length that is not so.
constexpr std::size_t CHECKSUM_LENGTH = 16;
constexpr std::size_t DATA_ALIGNMENT = 64;

constexpr unsigned HEADER_SPLIT = 1;  // a win/draw/loss table for each side to move
constexpr unsigned HEADER_PAWNS = 2;  // a table for each pawn file a ... d
constexpr int PAWN_FILES = 4;

constexpr unsigned PAIRS_SINGLE_VALUE = 0x80;
constexpr unsigned PAIRS_MAPPED = 0x02;  // distance-to-zero values go through a map
constexpr unsigned PAIRS_WIDE_MAP = 0x10;
constexpr int MAP_COUNT = 4;
constexpr unsigned MAX_BLOCK_SIZE_BITS = 31;
constexpr unsigned MAX_SPAN_BITS = 63;

// The encodings of the leading group: two kings, or two kings and a piece when some piece is the
// only one of its kind and colour; with pawns, the leading pawns (leadingPawnPlacements).
constexpr std::uint64_t KING_PAIR_PLACEMENTS = 462;
constexpr std::uint64_t KING_PAIR_AND_PIECE_PLACEMENTS = 31332;
constexpr int PAWN_SQUARES = 48;

std::uint64_t binomial(int n, int k) {
    if (k < 0 || k > n) return 0;
    std::uint64_t result = 1;
    for (int i = 1; i <= k; ++i) result = result * static_cast<std::uint64_t>(n - k + i) / i;
    return result;
}

// The squares left to the other leading pawns when the first one stands on a square of files a
// ... d (or its mirror on e ... h): the pawn squares are numbered from a2 outward, file by file.
std::array<int, 64> pawnSquaresBeyond() {
    std::array<int, 64> beyond{};
    int available = PAWN_SQUARES - 1;
    for (int file = 0; file < PAWN_FILES; ++file) {
        for (int rank = 1; rank <= 6; ++rank) {
            const int square = rank * 8 + file;
            beyond[square] = available--;
            beyond[square ^ 7] = available--;
        }
    }
    return beyond;
}

// The placements of count leading pawns whose first stands on the file.
std::uint64_t leadingPawnPlacements(int count, int file) {
    static const std::array<int, 64> beyond = pawnSquaresBeyond();
    std::uint64_t placements = 0;
    for (int rank = 1; rank <= 6; ++rank)
        placements += binomial(beyond[rank * 8 + file], count - 1);
    return placements;
}

// Piece codes of a table header: 1 ... 6 for pawn ... king of the side named first, 9 ... 14 for
// the other side's.
constexpr unsigned HEADER_PIECE_CODE_OF_KIND[] = {1, 2, 3, 4, 5, 6};
constexpr unsigned HEADER_SECOND_SIDE = 8;

bool uniquePieceInMaterial(const TableMaterial& material) {
    for (const auto& side : material.counts) {
        for (int kind = PAWN; kind < KING; ++kind) {
            if (side[kind] == 1) return true;
        }
    }
    return false;
}

// One encoded table of the file (a side to move, and a pawn file): its pieces and how its
// positions are indexed and compressed.
struct SubTable {
    unsigned pieces[MAX_TABLE_PIECES] = {};
    unsigned order[2] = {};
    std::uint64_t positions = 0;
    bool singleValue = false;
    unsigned flags = 0;
    unsigned blockSizeBits = 0;
    unsigned spanBits = 0;
    unsigned padding = 0;
    std::uint64_t blocks = 0;
    // Where the symbol tree and the sparse index start in the file, and their entries.
    std::size_t treeAt = 0;
    unsigned symbols = 0;
    std::size_t sparseAt = 0;
    std::uint64_t sparseEntries = 0;
};

// A symbol of the tree: a pair of earlier symbols, or a leaf, whose right half is all ones.
constexpr std::size_t SYMBOL_BYTES = 3;
constexpr unsigned LEAF_SYMBOL = 0xFFF;
// A sparse index entry: the block of its span's middle position (four bytes), then its offset.
constexpr std::size_t SPARSE_ENTRY_BYTES = 6;

class HeaderCheck {
public:
    HeaderCheck(const MappedFile& file, const TableMaterial& tableMaterial, TableKind tableKind)
        : bytes(file.bytes),
          reader(file.bytes, file.length),
          fileLength(file.length),
          material(tableMaterial),
          kind(tableKind) {}

    std::string fault();

private:
    std::string readPieces();
    std::string countPositions(SubTable& table, int file) const;
    bool readPairs(SubTable& table);
    void skipDistanceMaps();
    bool piecesMatchName(const SubTable& table) const;
    bool symbolTreeIsSound(const SubTable& table) const;
    bool sparseIndexIsSound(const SubTable& table) const;
    std::uint64_t littleEndian(std::size_t at, std::size_t length) const;

    const unsigned char* bytes;
    HeaderReader reader;
    std::size_t fileLength;
    const TableMaterial& material;
    TableKind kind;
    SubTable tables[PAWN_FILES][2];
    int files = 1;
    int sides = 1;
    bool pawnsOnBothSides = false;
};

std::string HeaderCheck::fault() {
    const unsigned char* magic = kind == TableKind::WIN_DRAW_LOSS ? WDL_MAGIC : DTZ_MAGIC;
    for (std::size_t i = 0; i < MAGIC_LENGTH; ++i) {
        if (reader.byte() != magic[i]) return "it is not a table of its kind (wrong magic number)";
    }
    const unsigned layout = reader.byte();
    if (((layout & HEADER_PAWNS) != 0) != material.hasPawns()) {
        return "its header describes other material than its name";
    }
    files = material.hasPawns() ? PAWN_FILES : 1;
    sides = kind == TableKind::WIN_DRAW_LOSS && (layout & HEADER_SPLIT) != 0 ? 2 : 1;
    pawnsOnBothSides = material.counts[0][PAWN] > 0 && material.counts[1][PAWN] > 0;
    const std::string piecesFault = readPieces();
    if (!piecesFault.empty()) return piecesFault;
    reader.alignTo(2);
    for (int file = 0; file < files; ++file) {
        for (int side = 0; side < sides; ++side) {
            if (!readPairs(tables[file][side])) return "its header is damaged";
        }
    }
    if (kind == TableKind::DISTANCE_TO_ZERO) skipDistanceMaps();
    // The sparse indexes, six bytes per span; the block lengths, two bytes per block; the data.
    for (int file = 0; file < files; ++file) {
        for (int side = 0; side < sides; ++side) {
            SubTable& table = tables[file][side];
            if (table.singleValue) continue;
            const std::uint64_t span = std::uint64_t{1} << table.spanBits;
            table.sparseAt = reader.position();
            table.sparseEntries = (table.positions + span - 1) / span;
            reader.skip(SPARSE_ENTRY_BYTES * table.sparseEntries);
        }
    }
    for (int file = 0; file < files; ++file) {
        for (int side = 0; side < sides; ++side) {
            const SubTable& table = tables[file][side];
            if (!table.singleValue) reader.skip(2 * (table.blocks + table.padding));
        }
    }
    for (int file = 0; file < files; ++file) {
        for (int side = 0; side < sides; ++side) {
            const SubTable& table = tables[file][side];
            if (table.singleValue) continue;
            reader.alignTo(DATA_ALIGNMENT);
            reader.skip(table.blocks << table.blockSizeBits);
        }
    }
    // The data is padded to a multiple of 64 bytes, also where a short block or no data ends it.
    reader.alignTo(DATA_ALIGNMENT);
    if (reader.overrun) return "it is shorter than its header claims";
    reader.skip(CHECKSUM_LENGTH);
    if (reader.overrun) return "it is shorter than its header claims";
    if (reader.position() != fileLength) return "it is longer than its header claims";
    // The library follows the symbol tree by recursion and the sparse index into the block
    // lengths without a bound: a cycle or a symbol beyond the tree, or an entry beyond the
    // blocks, would overflow its stack or read outside the file.
    for (int file = 0; file < files; ++file) {
        for (int side = 0; side < sides; ++side) {
            const SubTable& table = tables[file][side];
            if (table.singleValue) continue;
            if (!symbolTreeIsSound(table)) return "its symbol tree is damaged";
            if (!sparseIndexIsSound(table)) return "its index is damaged";
        }
    }
    return std::string();
}

std::uint64_t HeaderCheck::littleEndian(std::size_t at, std::size_t length) const {
    std::uint64_t value = 0;
    for (std::size_t i = length; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

// Every pair names symbols of the tree, and no symbol is made of itself, however far down: a
// depth-first walk that meets a symbol still open on its path has found a cycle.
bool HeaderCheck::symbolTreeIsSound(const SubTable& table) const {
    enum Mark : unsigned char { UNSEEN, OPEN, DONE };
    std::vector<Mark> marks(table.symbols, UNSEEN);
    std::vector<std::pair<unsigned, int>> path;  // a symbol and the halves of it walked
    for (unsigned root = 0; root < table.symbols; ++root) {
        if (marks[root] != UNSEEN) continue;
        marks[root] = OPEN;
        path.emplace_back(root, 0);
        while (!path.empty()) {
            auto& [symbol, walked] = path.back();
            const std::size_t at = table.treeAt + SYMBOL_BYTES * symbol;
            const unsigned halves[2] = {bytes[at] | (bytes[at + 1] & 0xFu) << 8,
                                        bytes[at + 1] >> 4 | static_cast<unsigned>(bytes[at + 2])
                                                                 << 4};
            if (halves[1] == LEAF_SYMBOL || walked == 2) {
                marks[symbol] = DONE;
                path.pop_back();
                continue;
            }
            const unsigned next = halves[walked++];
            if (next >= table.symbols || marks[next] == OPEN) return false;
            if (marks[next] == UNSEEN) {
                marks[next] = OPEN;
                path.emplace_back(next, 0);
            }
        }
    }
    return true;
}

bool HeaderCheck::sparseIndexIsSound(const SubTable& table) const {
    for (std::uint64_t entry = 0; entry < table.sparseEntries; ++entry) {
        const std::size_t at = table.sparseAt + SPARSE_ENTRY_BYTES * entry;
        if (littleEndian(at, 4) >= table.blocks + table.padding) return false;
    }
    return true;
}

std::string HeaderCheck::readPieces() {
    for (int file = 0; file < files; ++file) {
        const unsigned leading = reader.byte();
        const unsigned remaining = pawnsOnBothSides ? reader.byte() : 0xFF;
        for (int side = 0; side < sides; ++side) {
            const unsigned shift = side == 0 ? 0 : 4;
            tables[file][side].order[0] = leading >> shift & 0xF;
            tables[file][side].order[1] = remaining >> shift & 0xF;
        }
        for (int i = 0; i < material.pieces; ++i) {
            const unsigned code = reader.byte();
            for (int side = 0; side < sides; ++side) {
                tables[file][side].pieces[i] = side == 0 ? code & 0xF : code >> 4;
            }
        }
        if (reader.overrun) return "it is shorter than its header claims";
        for (int side = 0; side < sides; ++side) {
            SubTable& table = tables[file][side];
            if (!piecesMatchName(table)) return "its header lists other pieces than its name";
            const std::string orderFault = countPositions(table, file);
            if (!orderFault.empty()) return orderFault;
        }
    }
    return std::string();
}

bool HeaderCheck::piecesMatchName(const SubTable& table) const {
    int counts[2][6] = {};
    for (int i = 0; i < material.pieces; ++i) {
        const unsigned code = table.pieces[i];
        const int side = code & HEADER_SECOND_SIDE ? 1 : 0;
        const unsigned kindCode = code & ~HEADER_SECOND_SIDE;
        if (kindCode < HEADER_PIECE_CODE_OF_KIND[PAWN] ||
            kindCode > HEADER_PIECE_CODE_OF_KIND[KING])
            return false;
        ++counts[side][kindCode - HEADER_PIECE_CODE_OF_KIND[PAWN]];
    }
    return std::memcmp(counts, material.counts, sizeof counts) == 0;
}

// The positions of a table are the product of the placements of its piece groups: the leading
// group, the other side's pawns when both sides have some, and each run of like pieces on the
// squares still free. The order bytes say where each group stands in the index; each must name a
// group.
std::string HeaderCheck::countPositions(SubTable& table, int file) const {
    int groupLengths[MAX_TABLE_PIECES] = {1};
    int groups = 1;
    int leadingLeft = material.hasPawns() ? 0 : uniquePieceInMaterial(material) ? 3 : 2;
    for (int i = 1; i < material.pieces; ++i) {
        if (--leadingLeft > 0 || table.pieces[i] == table.pieces[i - 1]) {
            ++groupLengths[groups - 1];
        } else {
            groupLengths[groups++] = 1;
        }
    }
    const int fixedGroups = pawnsOnBothSides ? 2 : 1;
    if (table.order[0] >= static_cast<unsigned>(groups) ||
        (pawnsOnBothSides && table.order[1] >= static_cast<unsigned>(groups))) {
        return "its header orders its pieces impossibly";
    }
    if (material.hasPawns()) {
        table.positions = leadingPawnPlacements(groupLengths[0], file);
    } else {
        table.positions =
            groupLengths[0] == 3 ? KING_PAIR_AND_PIECE_PLACEMENTS : KING_PAIR_PLACEMENTS;
    }
    int freeSquares = 64 - groupLengths[0];
    if (pawnsOnBothSides) {
        table.positions *= binomial(PAWN_SQUARES - groupLengths[0], groupLengths[1]);
        freeSquares -= groupLengths[1];
    }
    for (int group = fixedGroups; group < groups; ++group) {
        table.positions *= binomial(freeSquares, groupLengths[group]);
        freeSquares -= groupLengths[group];
    }
    return std::string();
}

// The compression header of a table: its block and span sizes, its block count, and the symbol
// tables the library decodes with, skipped by their counts. False for sizes no table has.
bool HeaderCheck::readPairs(SubTable& table) {
    table.flags = reader.byte();
    if (table.flags & PAIRS_SINGLE_VALUE) {
        table.singleValue = true;
        reader.byte();
        return true;
    }
    table.blockSizeBits = reader.byte();
    table.spanBits = reader.byte();
    table.padding = reader.byte();
    table.blocks = reader.doubleWord();
    const unsigned longestSymbol = reader.byte();
    const unsigned shortestSymbol = reader.byte();
    if (table.blockSizeBits > MAX_BLOCK_SIZE_BITS || table.spanBits > MAX_SPAN_BITS ||
        longestSymbol < shortestSymbol) {
        return false;
    }
    reader.skip(2 * (longestSymbol - shortestSymbol + 1));
    table.symbols = reader.word();
    table.treeAt = reader.position();
    reader.skip(SYMBOL_BYTES * table.symbols + (table.symbols & 1));
    return true;
}

void HeaderCheck::skipDistanceMaps() {
    for (int file = 0; file < files; ++file) {
        const unsigned flags = tables[file][0].flags;
        if (tables[file][0].singleValue || !(flags & PAIRS_MAPPED)) continue;
        if (flags & PAIRS_WIDE_MAP) {
            reader.alignTo(2);
            for (int map = 0; map < MAP_COUNT; ++map) reader.skip(2 * std::uint64_t{reader.word()});
        } else {
            for (int map = 0; map < MAP_COUNT; ++map) reader.skip(reader.byte());
        }
    }
    reader.alignTo(2);
}

}  // namespace

bool parseTableFileName(const std::string& fileName, TableMaterial& material, TableKind& kind) {
    if (endsWith(fileName, WDL_SUFFIX)) {
        kind = TableKind::WIN_DRAW_LOSS;
    } else if (endsWith(fileName, DTZ_SUFFIX)) {
        kind = TableKind::DISTANCE_TO_ZERO;
    } else {
        return false;
    }
    const std::string name = fileName.substr(0, fileName.size() - SUFFIX_LENGTH);
    const std::size_t separator = name.find('v');
    if (separator == std::string::npos) return false;
    const std::string first = name.substr(0, separator);
    const std::string second = name.substr(separator + 1);
    std::string firstRanks, secondRanks;
    if (!readSide(first, firstRanks) || !readSide(second, secondRanks)) return false;
    if (!strongerSideFirst(firstRanks, secondRanks)) return false;
    material = TableMaterial();
    material.pieces = static_cast<int>(first.size() + second.size());
    if (material.pieces > MAX_TABLE_PIECES) return false;
    const std::string* ranks[2] = {&firstRanks, &secondRanks};
    for (int side = 0; side < 2; ++side) {
        material.counts[side][KING] = 1;
        for (const char rank : *ranks[side]) ++material.counts[side][LETTER_KINDS[int(rank)]];
    }
    return true;
}

std::string tableFileFault(const std::string& path, const TableMaterial& material, TableKind kind) {
    const MappedFile file(path);
    if (!file.opened) return "it cannot be read";
    // The library would wait forever to read a named pipe, or read a device without end.
    if (!file.plainFile) return "it is not a file";
    if (file.length == 0) return "it is empty";
    if (file.length % DATA_ALIGNMENT != CHECKSUM_LENGTH) return "its length is not that of a table";
    return HeaderCheck(file, material, kind).fault();
}
