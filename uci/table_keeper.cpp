#include "uci/table_keeper.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "core/output.h"
#include "core/platform.h"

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
    startMapping();
}

TableKeeper::~TableKeeper() {
    waitUntilMapped();
}

// The thread is detached and tells by its future when the table is mapped, so that a process that
// ends without waiting for it (a test that never releases the table) leaves no thread unjoined.
void TableKeeper::startMapping() {
    TranspositionTable* fresh = table.get();
    if (platform::threadsAvailable()) {
        std::packaged_task<void()> mapping([fresh]() { fresh->mapAllPages(); });
        mapped = mapping.get_future();
        try {
            std::thread(std::move(mapping)).detach();
            return;
        } catch (const std::system_error&) {
            mapped = std::future<void>();
        }
    }
    // Without a thread to spare, the table is mapped before the command goes on.
    fresh->mapAllPages();
}

void TableKeeper::waitUntilMapped() {
    if (mapped.valid()) mapped.get();
}

void TableKeeper::resize(long requestedMb) {
    waitUntilMapped();
    // The old table goes first, so that its memory is there for the new one.
    table.reset();
    std::string failure;
    for (long size = requestedMb;; size /= 2) {
        table = TranspositionTable::create(size, failure);
        if (table) {
            if (size != requestedMb) {
                writeLine("info string " + failure + "; Hash is " + std::to_string(size) + " MB");
            }
            startMapping();
            return;
        }
        if (size <= MIN_HASH_MB) exitOnAllocationFailure(failure);
    }
}

void TableKeeper::clear() {
    waitUntilMapped();
    table->clear();
}

void TableKeeper::release() {
    waitUntilMapped();
    table.reset();
}
