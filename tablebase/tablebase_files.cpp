#include "tablebase/tablebase_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
// The library counts a position within its span in an int, from minus half the span on.
constexpr unsigned MIN_SPAN_BITS = 1;
constexpr unsigned MAX_SPAN_BITS = 30;
// It decodes from a 64-bit window that it refills 32 bits at a time: no code may be longer.
constexpr unsigned MAX_CODE_BITS = 32;
// The largest win/draw/loss value a leaf may hold (a win, stored as 2 more than the library's +2):
// the library indexes its own arrays by it.
constexpr unsigned MAX_WDL_VALUE = 4;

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
    // The code lengths, and where the first symbol of each length is given.
    unsigned shortestCode = 0;
    unsigned longestCode = 0;
    std::size_t firstSymbolsAt = 0;
    // Where the symbol tree, the sparse index, the block lengths and the blocks start in the file,
    // and the entries of the tree and the index.
    std::size_t treeAt = 0;
    unsigned symbols = 0;
    std::size_t sparseAt = 0;
    std::uint64_t sparseEntries = 0;
    std::size_t lengthsAt = 0;
    std::size_t dataAt = 0;
    // Of each symbol, the values it stands for less one, as the library counts them (in a byte),
    // and the largest value of a leaf.
    std::vector<unsigned char> symbolValues;
    unsigned largestLeafValue = 0;
};

// How the library decodes a table's blocks: the least code of each length, as it computes them.
struct CodeTable {
    unsigned shortest = 0;
    std::vector<std::uint64_t> leastCode;  // by length less shortest
    std::vector<unsigned> firstSymbol;
};

// A symbol of the tree: a pair of earlier symbols, or a leaf, whose right half is all ones.
constexpr std::size_t SYMBOL_BYTES = 3;
constexpr unsigned LEAF_SYMBOL = 0xFFF;
constexpr unsigned MAX_SYMBOLS = 4096;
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
    bool symbolTreeIsSound(SubTable& table) const;
    CodeTable codeTableOf(const SubTable& table) const;
    bool codesAreSound(const SubTable& table, const CodeTable& codes) const;
    bool blockWalksStayInside(const SubTable& table) const;
    bool blockDecodesInside(const SubTable& table, const CodeTable& codes,
                            std::uint64_t block) const;
    bool lastBlocksDecodeInside(const SubTable& table, const CodeTable& codes) const;
    bool distanceMapsHoldEveryValue() const;
    std::uint64_t littleEndian(std::size_t at, std::size_t length) const;
    std::uint64_t bigEndian(std::size_t at, std::size_t length) const;

    const unsigned char* bytes;
    HeaderReader reader;
    std::size_t fileLength;
    const TableMaterial& material;
    TableKind kind;
    SubTable tables[PAWN_FILES][2];
    // The distance-to-zero maps: where they end, and the bytes of one entry.
    std::size_t mapsEnd = 0;
    std::size_t mapEntryBytes = 1;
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
            SubTable& table = tables[file][side];
            if (table.singleValue) continue;
            table.lengthsAt = reader.position();
            reader.skip(2 * (table.blocks + table.padding));
        }
    }
    for (int file = 0; file < files; ++file) {
        for (int side = 0; side < sides; ++side) {
            SubTable& table = tables[file][side];
            if (table.singleValue) continue;
            reader.alignTo(DATA_ALIGNMENT);
            table.dataAt = reader.position();
            reader.skip(table.blocks << table.blockSizeBits);
        }
    }
    // The data is padded to a multiple of 64 bytes, also where a short block or no data ends it.
    reader.alignTo(DATA_ALIGNMENT);
    if (reader.overrun) return "it is shorter than its header claims";
    reader.skip(CHECKSUM_LENGTH);
    if (reader.overrun) return "it is shorter than its header claims";
    if (reader.position() != fileLength) return "it is longer than its header claims";
    // The library follows the symbol tree by recursion, the codes into the tree, the sparse
    // index into the block lengths and the blocks, and decodes a block until it has counted its
    // values, all without a bound: a cycle or a symbol beyond the tree, a code beyond the
    // symbols, a walk beyond the blocks, or a block whose bytes would decode past the end of the
    // file would overflow its stack or read outside the file; a win/draw/loss value beyond a win,
    // or a distance beyond the maps, outside its own arrays or the file. What bytes changed
    // inside the blocks can do then is give wrong values.
    for (int file = 0; file < files; ++file) {
        for (int side = 0; side < sides; ++side) {
            SubTable& table = tables[file][side];
            if (table.singleValue) continue;
            if (!symbolTreeIsSound(table)) return "its symbol tree is damaged";
            const CodeTable codes = codeTableOf(table);
            if (!codesAreSound(table, codes)) return "its codes are damaged";
            if (!blockWalksStayInside(table)) return "its index is damaged";
            if (!lastBlocksDecodeInside(table, codes)) return "its data is damaged";
        }
    }
    if (kind == TableKind::DISTANCE_TO_ZERO && !distanceMapsHoldEveryValue()) {
        return "its distance maps are damaged";
    }
    return std::string();
}

std::uint64_t HeaderCheck::littleEndian(std::size_t at, std::size_t length) const {
    std::uint64_t value = 0;
    for (std::size_t i = length; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

std::uint64_t HeaderCheck::bigEndian(std::size_t at, std::size_t length) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < length; ++i) value = value << 8 | bytes[at + i];
    return value;
}

// Every pair names symbols of the tree, and no symbol is made of itself, however far down: a
// depth-first walk that meets a symbol still open on its path has found a cycle. On the way, each
// symbol's count of values is noted as the library keeps it, and the values of the leaves are
// held to what the library can look up.
bool HeaderCheck::symbolTreeIsSound(SubTable& table) const {
    enum Mark : unsigned char { UNSEEN, OPEN, DONE };
    std::vector<Mark> marks(table.symbols, UNSEEN);
    table.symbolValues.assign(table.symbols, 0);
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
            if (halves[1] == LEAF_SYMBOL) {
                // A win/draw/loss value is the leaf's first byte; a distance all of its left half.
                if (kind == TableKind::WIN_DRAW_LOSS && bytes[at] > MAX_WDL_VALUE) return false;
                table.largestLeafValue = std::max(table.largestLeafValue, halves[0]);
            }
            if (halves[1] == LEAF_SYMBOL || walked == 2) {
                if (halves[1] != LEAF_SYMBOL) {
                    table.symbolValues[symbol] = static_cast<unsigned char>(
                        table.symbolValues[halves[0]] + table.symbolValues[halves[1]] + 1);
                }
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

// The library's decoding table: from the first symbol of each code length it works out the least
// code of each length, longest first, in 64-bit arithmetic that may wrap.
CodeTable HeaderCheck::codeTableOf(const SubTable& table) const {
    CodeTable codes;
    codes.shortest = table.shortestCode;
    const unsigned lengths = table.longestCode - table.shortestCode + 1;
    codes.firstSymbol.resize(lengths);
    codes.leastCode.assign(lengths, 0);
    for (unsigned i = 0; i < lengths; ++i) {
        codes.firstSymbol[i] = static_cast<unsigned>(littleEndian(table.firstSymbolsAt + 2 * i, 2));
    }
    for (unsigned i = lengths - 1; i-- > 0;) {
        codes.leastCode[i] =
            (codes.leastCode[i + 1] + codes.firstSymbol[i] - codes.firstSymbol[i + 1]) / 2;
    }
    for (unsigned i = 0; i < lengths; ++i) codes.leastCode[i] <<= 64 - (codes.shortest + i);
    return codes;
}

// A 64-bit window decodes at the shortest length whose least code it reaches; every window that
// decodes at a length must name a symbol of the tree, whatever bytes a block holds.
bool HeaderCheck::codesAreSound(const SubTable& table, const CodeTable& codes) const {
    bool bounded = false;
    std::uint64_t below = 0;  // the windows at this length are below every shorter least code
    for (std::size_t i = 0; i < codes.leastCode.size(); ++i) {
        const std::uint64_t least = codes.leastCode[i];
        if (bounded && least >= below) continue;
        const std::uint64_t highest = bounded ? below - 1 : UINT64_MAX;
        const unsigned length = codes.shortest + static_cast<unsigned>(i);
        if (codes.firstSymbol[i] + ((highest - least) >> (64 - length)) >= table.symbols) {
            return false;
        }
        below = least;
        bounded = true;
    }
    return true;
}

// The library finds a position's value by its span's index entry: a block and the value's place
// from it, from which it walks the block lengths back or forth (the last entry may name a block
// of the padding after the table's blocks, whose lengths are there too). Every position of every
// span must land within the table's blocks. The entries' blocks never go back, so one pass counts
// the values before each.
bool HeaderCheck::blockWalksStayInside(const SubTable& table) const {
    const std::uint64_t span = std::uint64_t{1} << table.spanBits;
    std::uint64_t counted = 0;  // the values of the blocks before block counted
    std::uint64_t valuesBefore = 0;
    std::uint64_t totalValues = 0;
    for (std::uint64_t block = 0; block < table.blocks; ++block) {
        totalValues += littleEndian(table.lengthsAt + 2 * block, 2) + 1;
    }
    for (std::uint64_t entry = 0; entry < table.sparseEntries; ++entry) {
        const std::size_t at = table.sparseAt + SPARSE_ENTRY_BYTES * entry;
        const std::uint64_t block = littleEndian(at, 4);
        if (block >= table.blocks + table.padding || block < counted) return false;
        for (; counted < block; ++counted) {
            valuesBefore += littleEndian(table.lengthsAt + 2 * counted, 2) + 1;
        }
        const std::uint64_t first = entry * span;
        const std::uint64_t positions = std::min(span, table.positions - first);
        const std::int64_t lowest = static_cast<std::int64_t>(valuesBefore) +
                                    static_cast<std::int64_t>(littleEndian(at + 4, 2)) -
                                    static_cast<std::int64_t>(span / 2);
        if (lowest < 0 || static_cast<std::uint64_t>(lowest) + positions > totalValues) {
            return false;
        }
    }
    return true;
}

// Decodes the block as the library does for its last value, which reads the most of it: false
// when that would read past the end of the file.
bool HeaderCheck::blockDecodesInside(const SubTable& table, const CodeTable& codes,
                                     std::uint64_t block) const {
    constexpr std::size_t WINDOW_BYTES = 8;
    constexpr std::size_t REFILL_BYTES = 4;
    constexpr unsigned REFILL_BITS = 32;
    std::size_t at = table.dataAt + (block << table.blockSizeBits);
    if (at > fileLength || fileLength - at < WINDOW_BYTES) return false;
    std::uint64_t window = bigEndian(at, WINDOW_BYTES);
    at += WINDOW_BYTES;
    unsigned spentBits = 0;
    long valuesLeft = static_cast<long>(littleEndian(table.lengthsAt + 2 * block, 2));
    for (;;) {
        std::size_t i = 0;
        while (window < codes.leastCode[i]) ++i;
        const unsigned length = codes.shortest + static_cast<unsigned>(i);
        const std::uint64_t symbol =
            codes.firstSymbol[i] + ((window - codes.leastCode[i]) >> (64 - length));
        const long values = long{table.symbolValues[symbol]} + 1;
        if (valuesLeft < values) return true;
        valuesLeft -= values;
        window <<= length;
        spentBits += length;
        if (spentBits >= REFILL_BITS) {
            spentBits -= REFILL_BITS;
            if (fileLength - at < REFILL_BYTES) return false;
            window |= bigEndian(at, REFILL_BYTES) << spentBits;
            at += REFILL_BYTES;
        }
    }
}

// A block's decoding reads at most a code of the longest length for each of its values. Only the
// blocks that could read that far past the end of the file are decoded to see whether they do.
bool HeaderCheck::lastBlocksDecodeInside(const SubTable& table, const CodeTable& codes) const {
    constexpr std::uint64_t MAX_BLOCK_VALUES = 0x10000;
    const std::uint64_t reachOfAnyBlock = 8 + MAX_BLOCK_VALUES * MAX_CODE_BITS / 8;
    for (std::uint64_t block = table.blocks; block-- > 0;) {
        const std::uint64_t at = table.dataAt + (block << table.blockSizeBits);
        if (at + reachOfAnyBlock <= fileLength) break;
        const std::uint64_t values = littleEndian(table.lengthsAt + 2 * block, 2) + 1;
        const std::uint64_t reach = 8 + 4 * ((values * table.longestCode + 31) / 32);
        if (at + reach > fileLength && !blockDecodesInside(table, codes, block)) return false;
    }
    return true;
}

// A distance is looked up in a map by its value from the map's start: the largest leaf value must
// stay within the file past the end of the maps.
bool HeaderCheck::distanceMapsHoldEveryValue() const {
    unsigned largest = 0;
    for (int file = 0; file < files; ++file)
        largest = std::max(largest, tables[file][0].largestLeafValue);
    return mapsEnd + (std::size_t{largest} + 1) * mapEntryBytes <= fileLength;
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
        const unsigned value = reader.byte();
        return kind != TableKind::WIN_DRAW_LOSS || value <= MAX_WDL_VALUE;
    }
    table.blockSizeBits = reader.byte();
    table.spanBits = reader.byte();
    table.padding = reader.byte();
    table.blocks = reader.doubleWord();
    table.longestCode = reader.byte();
    table.shortestCode = reader.byte();
    if (table.blockSizeBits > MAX_BLOCK_SIZE_BITS || table.spanBits < MIN_SPAN_BITS ||
        table.spanBits > MAX_SPAN_BITS || table.shortestCode == 0 ||
        table.longestCode < table.shortestCode || table.longestCode > MAX_CODE_BITS) {
        return false;
    }
    table.firstSymbolsAt = reader.position();
    reader.skip(2 * (table.longestCode - table.shortestCode + 1));
    table.symbols = reader.word();
    table.treeAt = reader.position();
    reader.skip(SYMBOL_BYTES * table.symbols + (table.symbols & 1));
    // The library sets the tree up in a fixed array of symbols.
    return table.symbols < MAX_SYMBOLS;
}

void HeaderCheck::skipDistanceMaps() {
    for (int file = 0; file < files; ++file) {
        const unsigned flags = tables[file][0].flags;
        if (tables[file][0].singleValue || !(flags & PAIRS_MAPPED)) continue;
        if (flags & PAIRS_WIDE_MAP) {
            mapEntryBytes = 2;
            reader.alignTo(2);
            for (int map = 0; map < MAP_COUNT; ++map) reader.skip(2 * std::uint64_t{reader.word()});
        } else {
            for (int map = 0; map < MAP_COUNT; ++map) reader.skip(reader.byte());
        }
    }
    mapsEnd = reader.position();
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

// The library (Fathom) refuses a file whose size is not 16 more than a multiple of 64 and, at the
// first probe, one whose first four bytes are not the magic number of its kind. It trusts
// everything else: a file cut short at such a size is read past its end, the contents of another
// table under a table's name fail its assertions, a symbol tree that overwritten bytes have turned
// into a cycle overflows its stack, and a code, an index entry or a block length gone wrong sends
// it outside its arrays or the file. So each file is checked against its name and its own header:
// the magic number, the pieces its header lists (those of the name), the order of its piece
// groups, its length, which must be exactly what the header's sizes add up to, its symbol trees
// (no cycle, no symbol outside, no value the library cannot look up), its codes (every code names
// a symbol), its sparse indexes and block lengths (every position lands in a block), its distance
// maps, and the last blocks of the file (none decodes past its end, whatever bytes it holds). A
// byte changed inside the compressed data can then only make the library read wrong values,
// within the file.
std::string tableFileFault(const std::string& path, const TableMaterial& material, TableKind kind) {
    const MappedFile file(path);
    if (!file.opened) return "it cannot be read";
    // The library would wait forever to read a named pipe, or read a device without end.
    if (!file.plainFile) return "it is not a file";
    if (file.length == 0) return "it is empty";
    if (file.length % DATA_ALIGNMENT != CHECKSUM_LENGTH) return "its length is not that of a table";
    return HeaderCheck(file, material, kind).fault();
}
