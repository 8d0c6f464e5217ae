// The engine program: start-up, the command loop and an orderly shutdown. It reads no arguments,
// files or environment; everything arrives on standard input.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include "core/output.h"
#include "core/startup.h"
#include "uci/engine_info.h"
#include "uci/search_controller.h"
#include "uci/uci.h"
#include "uci/uci_option.h"

namespace {

// The default of the Threads option: a thread for every processor this process may run on, up to
// the option's maximum. A host that pins the engine to some cores (taskset, a tournament manager's
// affinity setting, a container's cpuset) gets no more threads than it gave cores; where the
// affinity cannot be read, the online processors count.
int usableProcessorCount() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const long usable = sched_getaffinity(0, sizeof(allowed), &allowed) == 0
                            ? CPU_COUNT(&allowed)
                            : sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<int>(std::clamp<long>(usable, 1, MAX_THREADS));
}

// A GUI reads the engine through a pipe: no answer may wait in a buffer, so output is unbuffered
// and every line is flushed whole. Input is read in blocks through the C++ stream's own buffer: a
// read from a pipe returns what has arrived without waiting for more, and only the command loop
// reads standard input, so this delays nothing while it saves the system call per byte (and the
// C library's locking per character) that every long move list would otherwise cost.
void setUpStandardStreams() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::ios::sync_with_stdio(false);
    std::cout.rdbuf()->pubsetbuf(nullptr, 0);
}

}  // namespace

int main() {
    setUpStandardStreams();
    initFoundationTables();
    SearchController& controller = SearchController::instance();
    Uci& uci = Uci::instance();
    const int defaultThreads = usableProcessorCount();
    uci.setOptions(engineOptions(defaultThreads));
    controller.setThreads(defaultThreads);
    writeLine(banner);

    UciCommand command = NONE;
    while (command != QUIT) {
        command = uci.readCommand();
        uci.execute();
    }

    // The search must be over before the table and the options it might read are released.
    controller.shutdown();
    uci.releaseOptions();
    controller.releaseTable();
    return 0;
}
