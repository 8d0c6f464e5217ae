#include "uci/table_keeper.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/output.h"

namespace {

[[noreturn]] void exitOnAllocationFailure(const std::string& failure) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::exit(1);
}

}  // namespace

TableKeeper::TableKeeper(long sizeMb) {
    std::string failure;
    table = TranspositionTable::create(sizeMb, failure);
    if (!table) exitOnAllocationFailure(failure);
}

void TableKeeper::resize(long requestedMb) {
    // The old table goes first, so that its memory is there for the new one.
    table.reset();
    std::string failure;
    for (long size = requestedMb;; size /= 2) {
        table = TranspositionTable::create(size, failure);
        if (table) {
            if (size != requestedMb) {
                writeLine("info string " + failure + "; Hash is " + std::to_string(size) + " MB");
            }
            return;
        }
        if (size <= MIN_HASH_MB) exitOnAllocationFailure(failure);
    }
}
