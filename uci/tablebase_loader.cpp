/*
 * Loads and releases the tables through the tablebase code, and queues late paths by ticket,
 * adding at the back and draining from the front.
 */
#include "uci/tablebase_loader.h"

#include <vector>

#include "core/output.h"
#include "tablebase/tablebase.h"

void TablebaseLoader::load(const std::string& pathList) {
    for (const std::string& line : tablebase::load(pathList)) writeLine(line);
}

void TablebaseLoader::release() {
    tablebase::release();
}

void TablebaseLoader::defer(const std::string& pathList, std::uint64_t afterTicket) {
    if (deferredAfter(afterTicket)) {
        deferred.back().pathList = pathList;
    } else {
        deferred.push_back(DeferredPath{afterTicket, pathList});
    }
}

bool TablebaseLoader::deferredAfter(std::uint64_t ticket) const {
    // Tickets strictly rise along the queue, so checking the last entry is enough.
    return !deferred.empty() && deferred.back().afterTicket >= ticket;
}

bool TablebaseLoader::takeDeferredBefore(std::uint64_t nextTicket, std::string& pathList) {
    bool taken = false;
    // With paths after tickets 3 and 5, nextTicket 5 takes only the first; 6 removes both and
    // returns the second.
    while (!deferred.empty() && deferred.front().afterTicket < nextTicket) {
        pathList = std::move(deferred.front().pathList);
        deferred.pop_front();
        taken = true;
    }
    return taken;
}
