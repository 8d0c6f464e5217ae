#include "core/sliding_attacks.h"

#include <cstddef>

namespace {

// Rank and file step apart, so that insideBoard() can see a ray leave the side of the board. As a
// single square offset, +1 from h1 (7) would run on to a2 (8).
struct Direction {
    int rankStep;
    int fileStep;
};

using Directions = std::array<Direction, 4>;

// The order of the four rays has no effect, since walkRays() joins them into one set.
constexpr Directions ROOK_DIRECTIONS{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
constexpr Directions BISHOP_DIRECTIONS{{{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}};

constexpr bool insideBoard(int rank, int file) {
    return rank >= 0 && rank < 8 && file >= 0 && file < 8;
}

// Walks each ray from the square. A ray ends after the first occupied square it reaches; with
// edgesExcluded it also leaves out the last square before the board edge, which is what makes the
// relevant-occupancy mask: a piece on the edge square cannot block anything behind it.
constexpr Bitboard walkRays(int square, Bitboard occupancy, const Directions& directions,
                            bool edgesExcluded) {
    // The origin is never tested or added, because each ray starts one step away from it. A rook
    // on a1 with nothing in the way gets 14 squares; with edgesExcluded it gets a2 to a7 and b1 to
    // g1, which is 12.
    Bitboard attacks = 0;
    for (const Direction& d : directions) {
        int rank = square / 8 + d.rankStep;
        int file = square % 8 + d.fileStep;
        while (insideBoard(rank, file)) {
            // The edge is judged along the ray being walked, not by the square alone: for a rook
            // on a1, a4 lies on the a-file yet stays in the mask, and just a8 is dropped.
            const bool lastBeforeEdge = !insideBoard(rank + d.rankStep, file + d.fileStep);
            if (edgesExcluded && lastBeforeEdge) break;
            const Bitboard bit = Bitboard{1} << (8 * rank + file);
            attacks |= bit;
            // The test follows the |=, so the blocker itself counts as attacked whatever its
            // colour. Moved before it, captures would vanish from the set.
            if (occupancy & bit) break;
            rank += d.rankStep;
            file += d.fileStep;
        }
    }
    return attacks;
}

constexpr std::array<Bitboard, 64> relevantMasks(const Directions& directions) {
    std::array<Bitboard, 64> masks{};
    // An empty occupancy lets each ray run to the edge, so the mask holds every square where a
    // blocker could matter.
    for (int s = 0; s < 64; ++s) masks[s] = walkRays(s, 0, directions, true);
    return masks;
}

// One index bit per relevant square, read from the top of a 32-bit word.
constexpr std::array<int, 64> splitShifts(const std::array<Bitboard, 64>& masks) {
    // A rook on a1 has 12 relevant squares, so its shift is 32 - 12 = 20 and the index runs from 0
    // to 4095.
    std::array<int, 64> shifts{};
    for (int s = 0; s < 64; ++s) shifts[s] = 32 - __builtin_popcountll(masks[s]);
    return shifts;
}

// The index bits of each square's sub-table in this build's scheme.
constexpr std::array<int, 64> indexBits(const std::array<int, 64>& shifts,
                                        const std::array<int, 64>& splitShiftsOfKind) {
    // Both schemes give a rook on a1 12 bits (64 - 52, or 32 - 20). On a8 they differ: 64 - 53 =
    // 11 against 12, so the layout of the store depends on the build.
    std::array<int, 64> bits{};
    for (int s = 0; s < 64; ++s)
        bits[s] = SPLIT_SQUARE_SETS ? 32 - splitShiftsOfKind[s] : 64 - shifts[s];
    return bits;
}

constexpr std::size_t totalEntries(const std::array<int, 64>& bits) {
    // A square with b index bits owns 2^b entries, whether or not its magic reaches all of them.
    std::size_t total = 0;
    for (int b : bits) total += std::size_t{1} << b;
    return total;
}

template <std::size_t N>
constexpr std::array<Bitboard*, 64> subTables(Bitboard (&store)[N],
                                              const std::array<int, 64>& bits) {
    // Each sub-table starts where the previous one ends. For bishops a1 takes 6 bits, so b1 starts
    // at entry 64, and with its 5 bits c1 starts at 96. The widths must match the shifts used by
    // the lookup, or a square would write into its neighbour's entries.
    std::array<Bitboard*, 64> tables{};
    std::size_t offset = 0;
    for (int s = 0; s < 64; ++s) {
        tables[s] = store + offset;
        offset += std::size_t{1} << bits[s];
    }
    return tables;
}

}  // namespace

// A constexpr variable at namespace scope has internal linkage by default; the extern declarations
// in the included header are what let other sources link to this array and the ones below.
constexpr std::array<Bitboard, 64> rookMasks = relevantMasks(ROOK_DIRECTIONS);
constexpr std::array<Bitboard, 64> bishopMasks = relevantMasks(BISHOP_DIRECTIONS);

// Several rook squares on rank 8 use fewer index bits than they have relevant squares. Their
// shifts are correct only together with these magics, which send every two occupancies that share
// a table entry to the same attack set.
constexpr std::array<Bitboard, 64> rookMagics = {
    0x0080001020400080, 0x0040001000200040, 0x0080081000200080, 0x0080040800100080,
    0x0080020400080080, 0x0080010200040080, 0x0080008001000200, 0x0080002040800100,
    0x0000800020400080, 0x0000400020005000, 0x0000801000200080, 0x0000800800100080,
    0x0000800400080080, 0x0000800200040080, 0x0000800100020080, 0x0000800040800100,
    0x0000208000400080, 0x0000404000201000, 0x0000808010002000, 0x0000808008001000,
    0x0000808004000800, 0x0000808002000400, 0x0000010100020004, 0x0000020000408104,
    0x0000208080004000, 0x0000200040005000, 0x0000100080200080, 0x0000080080100080,
    0x0000040080080080, 0x0000020080040080, 0x0000010080800200, 0x0000800080004100,
    0x0000204000800080, 0x0000200040401000, 0x0000100080802000, 0x0000080080801000,
    0x0000040080800800, 0x0000020080800400, 0x0000020001010004, 0x0000800040800100,
    0x0000204000808000, 0x0000200040008080, 0x0000100020008080, 0x0000080010008080,
    0x0000040008008080, 0x0000020004008080, 0x0000010002008080, 0x0000004081020004,
    0x0000204000800080, 0x0000200040008080, 0x0000100020008080, 0x0000080010008080,
    0x0000040008008080, 0x0000020004008080, 0x0000800100020080, 0x0000800041000080,
    0x00FFFCDDFCED714A, 0x007FFCDDFCED714A, 0x003FFFCDFFD88096, 0x0000040810002101,
    0x0001000204080011, 0x0001000204000801, 0x0001000082000401, 0x0001FFFAABFAD1A2,
};

constexpr std::array<Bitboard, 64> bishopMagics = {
    0x0002020202020200, 0x0002020202020000, 0x0004010202000000, 0x0004040080000000,
    0x0001104000000000, 0x0000821040000000, 0x0000410410400000, 0x0000104104104000,
    0x0000040404040400, 0x0000020202020200, 0x0000040102020000, 0x0000040400800000,
    0x0000011040000000, 0x0000008210400000, 0x0000004104104000, 0x0000002082082000,
    0x0004000808080800, 0x0002000404040400, 0x0001000202020200, 0x0000800802004000,
    0x0000800400A00000, 0x0000200100884000, 0x0000400082082000, 0x0000200041041000,
    0x0002080010101000, 0x0001040008080800, 0x0000208004010400, 0x0000404004010200,
    0x0000840000802000, 0x0000404002011000, 0x0000808001041000, 0x0000404000820800,
    0x0001041000202000, 0x0000820800101000, 0x0000104400080800, 0x0000020080080080,
    0x0000404040040100, 0x0000808100020100, 0x0001010100020800, 0x0000808080010400,
    0x0000820820004000, 0x0000410410002000, 0x0000082088001000, 0x0000002011000800,
    0x0000080100400400, 0x0001010101000200, 0x0002020202000400, 0x0001010101000200,
    0x0000410410400000, 0x0000208208200000, 0x0000002084100000, 0x0000000020880000,
    0x0000001002020000, 0x0000040408020000, 0x0004040404040000, 0x0002020202020000,
    0x0000104104104000, 0x0000002082082000, 0x0000000020841000, 0x0000000000208800,
    0x0000000010020200, 0x0000000404080200, 0x0000040404040400, 0x0002020202020200,
};

// clang-format off
constexpr std::array<int, 64> rookShifts = {
    52, 53, 53, 53, 53, 53, 53, 52,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 53, 53, 53, 53, 53,
};

// Each shift is 64 minus the index bits: d4 has 9 relevant squares, hence 55 and 512 entries. A
// shift and its magic belong together and cannot be changed separately.
constexpr std::array<int, 64> bishopShifts = {
    58, 59, 59, 59, 59, 59, 59, 58,
    59, 59, 59, 59, 59, 59, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 59, 59, 59, 59, 59, 59,
    58, 59, 59, 59, 59, 59, 59, 58,
};
// clang-format on

// A 32-bit target would need three multiplies and a register pair for the 64-bit product. There
// each half of the relevant occupancy is multiplied by a 32-bit magic of its own and the top bits
// of the two products' exclusive or index the sub-table: two multiplies, one register. These magics
// were found by a random search over sparse pairs, one index bit per relevant square; the attack
// sets they look up are the same.
constexpr std::array<SplitMagic, 64> rookSplitMagics = {{
    {0xC0202010, 0x4A882100}, {0x00402010, 0x04600040}, {0x00801820, 0x48100082},
    {0x00801488, 0x000A1000}, {0x68810404, 0x08000884}, {0x00200152, 0x02940020},
    {0x00800201, 0x00230082}, {0x04010201, 0x000A8004}, {0x20804088, 0x00240046},
    {0x40004020, 0x10124842}, {0x01003022, 0x04084208}, {0x40008008, 0x00900238},
    {0x20882061, 0x00100801}, {0x20210404, 0x40800F20}, {0x0081000A, 0x00010094},
    {0x01010201, 0x01817002}, {0x08041201, 0x80828000}, {0x40202040, 0x12004260},
    {0x00864101, 0x20012010}, {0x00012201, 0x08420114}, {0x00040808, 0x04008050},
    {0x01000204, 0x06101824}, {0x00250602, 0x80020108}, {0x10800081, 0x31800130},
    {0x0A084101, 0x18208004}, {0x08810842, 0x22002880}, {0x08200031, 0x80106142},
    {0x90009042, 0x00280A00}, {0x00400822, 0x00049200}, {0x04080401, 0x50090C02},
    {0x8508080E, 0x01120009}, {0x06782041, 0x53000082}, {0x01800848, 0x00402000},
    {0x00110040, 0x0B002090}, {0x040100A2, 0x010010C0}, {0x41000811, 0x00404402},
    {0x00001188, 0x10110040}, {0x00008094, 0x90808200}, {0x0400058A, 0x01000100},
    {0x880010E1, 0x00400040}, {0x08802049, 0x20808000}, {0x30440088, 0x91080208},
    {0xA8080014, 0x80202004}, {0x22884031, 0x00808200}, {0x00208118, 0x84090100},
    {0x01048024, 0x02008104}, {0x00000409, 0x04410082}, {0x04009089, 0x04004040},
    {0x008A0691, 0x00205E00}, {0x00640445, 0x40008101}, {0x00802092, 0x04106080},
    {0x00002008, 0x00100680}, {0x20400806, 0x01012020}, {0x82004944, 0x88030040},
    {0x42010002, 0x40800502}, {0x00204011, 0xB0820808}, {0x808020C1, 0x80029041},
    {0x40008040, 0x114011A1}, {0x00024009, 0x00200017}, {0x00006870, 0x000C1101},
    {0x00801842, 0x00200412}, {0x18000639, 0x00010401}, {0x0001001A, 0x04440081},
    {0x30108883, 0x18404025},
}};

constexpr std::array<SplitMagic, 64> bishopSplitMagics = {{
    {0x80D20404, 0x040A4202}, {0x00440125, 0x25020040}, {0x00160414, 0x802A0000},
    {0x90141042, 0x22041830}, {0x40011040, 0x00002080}, {0x00290108, 0x0C1A0800},
    {0x00129805, 0x08090012}, {0xA1010068, 0x84024908}, {0x00084002, 0x88019100},
    {0x601C2008, 0x01004080}, {0x01113001, 0xA040C070}, {0x2000080A, 0x806A0420},
    {0x01503049, 0x88040103}, {0x8027008A, 0x04500001}, {0x10C40141, 0x81524200},
    {0x10001862, 0x03102830}, {0x08040053, 0x200AA184}, {0x0D201110, 0x04408488},
    {0x80300002, 0x50604100}, {0x04202102, 0x16004000}, {0x04322011, 0x01081400},
    {0x00486003, 0x10082200}, {0x69022805, 0x02238440}, {0x80110102, 0x148201C0},
    {0x00045040, 0x20200940}, {0x00501800, 0x0461024C}, {0x08004840, 0x0C080201},
    {0x00004050, 0x04090200}, {0x30040400, 0x00612000}, {0x01004124, 0x14101800},
    {0x02820410, 0x048C0300}, {0x00008208, 0x01010080}, {0x400A0208, 0x20102400},
    {0x2900C220, 0x20504420}, {0x050882C4, 0x02404414}, {0x08018218, 0x10040448},
    {0x44004892, 0x04100820}, {0x00200081, 0x00018048}, {0x20484809, 0x1000C110},
    {0x000900B5, 0x04006104}, {0x03033018, 0x21200400}, {0x00020330, 0x02282400},
    {0x00102241, 0x90000248}, {0x04018446, 0x84800810}, {0x0080A182, 0x12822900},
    {0x02089088, 0x00884640}, {0x40100408, 0x00420293}, {0x030A0845, 0xA0C42028},
    {0x0400442C, 0x24402004}, {0x80024082, 0x01100001}, {0x08004021, 0x09880013},
    {0x02000039, 0x18480200}, {0x01408808, 0x10A40000}, {0x000022A0, 0x01224080},
    {0x05101010, 0x21004200}, {0x08282401, 0x01590100}, {0x21062402, 0x00842002},
    {0x0100A022, 0x01042080}, {0x810401D2, 0x91388800}, {0x00011604, 0x20208800},
    {0x4B010044, 0x10060224}, {0x12010823, 0x04090200}, {0x02402802, 0x14920082},
    {0x00244410, 0x02002C20},
}};

// Derived from the masks, so these must be defined after them.
constexpr std::array<int, 64> rookSplitShifts = splitShifts(rookMasks);
constexpr std::array<int, 64> bishopSplitShifts = splitShifts(bishopMasks);

namespace {

constexpr std::array<int, 64> ROOK_INDEX_BITS = indexBits(rookShifts, rookSplitShifts);
constexpr std::array<int, 64> BISHOP_INDEX_BITS = indexBits(bishopShifts, bishopSplitShifts);
// The split scheme gives the rank-8 rook squares one bit per relevant square, where the 64-bit
// magics of a few of them make do with one bit fewer.
constexpr std::size_t ROOK_TABLE_ENTRIES = SPLIT_SQUARE_SETS ? 102400 : 96256;
// The same in both schemes, as the bishop shifts spend one bit per relevant square: 4 squares of
// 64 entries, 44 of 32, 12 of 128 and 4 of 512 make 5248.
constexpr std::size_t BISHOP_TABLE_ENTRIES = 5248;
// subTables() does no bounds check of its own; these two assertions guarantee that the last
// sub-table ends exactly at the end of its store.
static_assert(totalEntries(ROOK_INDEX_BITS) == ROOK_TABLE_ENTRIES);
static_assert(totalEntries(BISHOP_INDEX_BITS) == BISHOP_TABLE_ENTRIES);

Bitboard rookAttackStore[ROOK_TABLE_ENTRIES];
Bitboard bishopAttackStore[BISHOP_TABLE_ENTRIES];

// Multiplying by a single bit 2^i shifts this constant left by i, and its top six bits then differ
// for each i from 0 to 63. That makes them a perfect hash from a lone bit to its square.
constexpr Bitboard DE_BRUIJN = 0x07EDD5E59A4E28C2ULL;

// Inverts that hash by running it over all 64 bits: i = 0 leaves 1 in the top six bits, so
// index[1] = 0, and i = 1 leaves 3, so index[3] = 1.
constexpr std::array<int, 64> deBruijnIndex() {
    std::array<int, 64> index{};
    for (int i = 0; i < 64; ++i) index[((Bitboard{1} << i) * DE_BRUIJN) >> 58] = i;
    return index;
}

constexpr std::array<int, 64> DE_BRUIJN_INDEX = deBruijnIndex();

// The squares of a set in ascending order; returns how many there are.
int listSquares(Bitboard set, int (&squares)[12]) {
    // The array holds 12 squares, the most a mask contains (a rook in a corner); a larger set
    // would write past its end. An empty set returns 0.
    int count = 0;
    while (set) {
        // Isolates the lowest set bit: for 0b10100 this gives 0b100, square 2, and the next round
        // finds square 4.
        const Bitboard lowest = set & (0 - set);
        squares[count++] = DE_BRUIJN_INDEX[(lowest * DE_BRUIJN) >> 58];
        set ^= lowest;
    }
    return count;
}

// Stores the ray-walk attack set of every subset of the square's mask at the index the lookup
// reads it from.
template <typename RayWalk, typename Index>
void fillSubTable(int square, Bitboard mask, Bitboard* table, RayWalk rayAttacks, Index index) {
    // Bit j of the counter k stands for the j-th square of the mask, so counting to 2^n visits
    // each subset once: k = 5 puts blockers on bits[0] and bits[2]. With n = 0 the empty occupancy
    // alone would be stored.
    int bits[12];
    const int n = listSquares(mask, bits);
    for (unsigned k = 0; k < (1u << n); ++k) {
        Bitboard occupancy = 0;
        for (int j = 0; j < n; ++j)
            if (k & (1u << j)) occupancy |= Bitboard{1} << bits[j];
        // Where a magic maps two subsets to one entry, the later write repeats the earlier value,
        // since such subsets share an attack set. The index function is the one the lookup calls,
        // which keeps filling and reading in step.
        table[index(square, occupancy)] = rayAttacks(square, occupancy);
    }
}

}  // namespace

// The stores have static storage, so their addresses are constants and these pointers are valid
// before any start-up code runs; just the entries behind them wait for the fill.
constexpr std::array<Bitboard*, 64> rookAttackTable = subTables(rookAttackStore, ROOK_INDEX_BITS);
constexpr std::array<Bitboard*, 64> bishopAttackTable =
    subTables(bishopAttackStore, BISHOP_INDEX_BITS);

// Edge squares are included here, since a rook does attack them. The occupancy may be the full
// board or just its relevant part: a piece on a ray's last square changes nothing, as the ray ends
// there anyway.
Bitboard rookRayAttacks(int square, Bitboard occupancy) {
    return walkRays(square, occupancy, ROOK_DIRECTIONS, false);
}

Bitboard bishopRayAttacks(int square, Bitboard occupancy) {
    return walkRays(square, occupancy, BISHOP_DIRECTIONS, false);
}

// Depends on no other initialiser, and a second call would store the same values again. Each piece
// kind must be given its own mask, table, ray walk and index function together.
void initSlidingAttacks() {
    for (int s = 0; s < 64; ++s)
        fillSubTable(s, bishopMasks[s], bishopAttackTable[s], bishopRayAttacks, bishopIndex);
    for (int s = 0; s < 64; ++s)
        fillSubTable(s, rookMasks[s], rookAttackTable[s], rookRayAttacks, rookIndex);
}
