// Loading the Syzygy tables from the command side: the tables are replaced between searches,
// never while one runs, so a SyzygyPath that arrives during a search waits here until the run
// ends. The controller guards the waiting path with its queue's lock.
#pragma once

#include <string>

class TablebaseLoader {
public:
    // Loads the tables of pathList at once and writes the lines the load answers with. Called
    // only while no search runs.
    static void load(const std::string& pathList);
    // At shutdown.
    static void release();

    // Keeps pathList for the end of the run; a later one replaces it.
    void defer(const std::string& pathList);
    // The path that waits, if any, which then no longer waits.
    bool takeDeferred(std::string& pathList);

private:
    std::string deferredPath;
    bool pathDeferred = false;
};
