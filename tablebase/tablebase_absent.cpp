// The tables of a build without the probing library (the browser build): none is ever loaded,
// so every probe finds nothing and every search goes on as with an empty SyzygyPath.
#include "tablebase/tablebase.h"

namespace tablebase {

std::vector<std::string> load(const std::string&) {
    return {};
}

void release() {}

bool probingAvailable() {
    return false;
}

int largestPieces() {
    return 0;
}

bool probeOutcome(const Board&, TablebaseOutcome&) {
    return false;
}

bool rankRootMoves(const Board&, bool, std::vector<RankedRootMove>& ranked) {
    ranked.clear();
    return false;
}

}  // namespace tablebase
