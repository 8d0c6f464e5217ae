// Syzygy table files as a SyzygyPath folder holds them, checked before the probing library may
// open them.
//
// The library (Fathom) refuses a file whose size is not 16 more than a multiple of 64 and, at the
// first probe, one whose first four bytes are not the magic number of its kind. It trusts
// everything else: a file cut short at such a size is read past its end, the contents of another
// table under a table's name fail its assertions, a symbol tree that overwritten bytes have turned
// into a cycle overflows its stack, and a code, an index entry or a block length gone wrong sends
// it outside its arrays or the file. So each file is checked here against its name and against its
// own header: the magic number, the pieces its header lists (those of the name), the order of its
// piece groups, its length, which must be exactly what the header's sizes add up to, its symbol
// trees (no cycle, no symbol outside, no value the library cannot look up), its codes (every
// code names a symbol), its sparse indexes and block lengths (every position lands in a block),
// its distance maps, and the last blocks of the file (none decodes past its end, whatever bytes
// it holds). A byte changed inside the compressed data can then only make the library read wrong
// values, within the file.
#pragma once

#include <cstdint>
#include <string>

enum class TableKind { WIN_DRAW_LOSS, DISTANCE_TO_ZERO };

// The material of a table's name such as "KRPvKR": counts by colour (0 for the side named first)
// and piece kind (PAWN ... KING, as in core/types.h).
struct TableMaterial {
    int counts[2][6] = {};
    int pieces = 0;

    bool hasPawns() const { return counts[0][0] + counts[1][0] > 0; }
};

// The largest tables the library reads have seven pieces.
constexpr int MAX_TABLE_PIECES = 7;

// Reads a file name such as "KRPvKR.rtbw": the material and the kind. False for a name the library
// would not look for: another extension, letters other than KQRBNP, not one king a side, pieces
// out of order, the weaker side named first, or more than MAX_TABLE_PIECES pieces.
bool parseTableFileName(const std::string& fileName, TableMaterial& material, TableKind& kind);

// Why the file at path cannot be handed to the library; empty when it is sound as far as its
// header tells.
std::string tableFileFault(const std::string& path, const TableMaterial& material, TableKind kind);
