// Loading the Syzygy tables from the command side: the tables are replaced between searches,
// never while one runs. A SyzygyPath that arrives while searches run or wait waits here until
// every search asked for before it has answered, and is loaded before any asked for after it
// starts: like every other option, it applies to the searches asked for after its line. The
// controller guards the waiting paths with its queue's lock and names each search by its ticket.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class TablebaseLoader {
public:
    // Loads the tables of pathList at once and writes the lines the load answers with. Called
    // only while no search runs.
    static void load(const std::string& pathList);
    // At shutdown.
    static void release();

    // Keeps pathList, which came once the searches up to ticket afterTicket were asked for; it
    // replaces a path that came with no search asked for since.
    void defer(const std::string& pathList, std::uint64_t afterTicket);
    // Whether a path came after the search of the ticket was asked for.
    bool deferredAfter(std::uint64_t ticket) const;
    // The last of the paths that came before the search of nextTicket was asked for, which then no
    // longer wait (it replaces the others); false when none did.
    bool takeDeferredBefore(std::uint64_t nextTicket, std::string& pathList);

private:
    // In the order they came, each after a search asked for since the one before: as many as the
    // searches that wait, at most.
    struct DeferredPath {
        std::uint64_t afterTicket;
        std::string pathList;
    };
    std::deque<DeferredPath> deferred;
};
