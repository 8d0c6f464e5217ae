// The transposition table's life between searches: made at start, made again at another size,
// cleared and released. The controller stops every search before it calls any of these.
//
// The system maps a new table's memory page by page as it is first written. Inside a search those
// faults cost the first moves their time (for 128 MB, up to a few hundred milliseconds where the
// kernel must first gather huge pages), so a thread of its own maps each new table whole while
// the GUI goes through its handshake, and whatever uses the table next waits for it to end. All
// calls come from the command thread.
#pragma once

#include <future>
#include <memory>

#include "search/transposition_table.h"

class TableKeeper {
public:
    // Ends the program when not even the smallest table can be had.
    explicit TableKeeper(long sizeMb);
    ~TableKeeper();
    TableKeeper(const TableKeeper&) = delete;
    TableKeeper& operator=(const TableKeeper&) = delete;

    // "setoption name Hash", with a size within the option's range: when that much memory cannot
    // be had, successively halved sizes are tried down to one megabyte, and the engine says so on
    // an info line.
    void resize(long requestedMb);
    void clear();
    // At shutdown.
    void release();
    // Returns once the table is mapped whole: "isready" and "go" wait here, so that no search's
    // clock pays for it.
    void waitUntilMapped();

    TranspositionTable* get() const { return table.get(); }

private:
    void startMapping();

    std::unique_ptr<TranspositionTable> table;
    std::future<void> mapped;  // ready once the table is mapped whole; invalid once waited for
};
