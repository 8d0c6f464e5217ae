// Syzygy table files as a SyzygyPath folder holds them, checked against their name and their own
// header before the probing library, which trusts them, may open them.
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
