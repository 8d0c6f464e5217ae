// The transposition table's life between searches: made at start, made again at another size,
// cleared and released. The controller stops every search before it calls any of these.
#pragma once

#include <memory>

#include "search/transposition_table.h"

class TableKeeper {
public:
    // Ends the program when not even the smallest table can be had.
    explicit TableKeeper(long sizeMb);

    // "setoption name Hash", with a size within the option's range: when that much memory cannot
    // be had, successively halved sizes are tried down to one megabyte, and the engine says so on
    // an info line.
    void resize(long requestedMb);
    void clear() { table->clear(); }
    // At shutdown.
    void release() { table.reset(); }

    TranspositionTable* get() const { return table.get(); }

private:
    std::unique_ptr<TranspositionTable> table;
};
