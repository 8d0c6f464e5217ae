// The engine program: start-up, the command loop and an orderly shutdown. It reads no arguments,
// files or environment; everything arrives on standard input.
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

// The default of the Threads option: a thread for every processor, up to the option's maximum.
int onlineProcessorCount() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<int>(std::clamp<long>(online, 1, MAX_THREADS));
}

// A GUI reads the engine through a pipe: nothing may wait in a buffer, in either direction.
void unbufferStandardStreams() {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::cout.rdbuf()->pubsetbuf(nullptr, 0);
    std::cin.rdbuf()->pubsetbuf(nullptr, 0);
}

}  // namespace

int main() {
    unbufferStandardStreams();
    initFoundationTables();
    SearchController& controller = SearchController::instance();
    Uci& uci = Uci::instance();
    const int defaultThreads = onlineProcessorCount();
    const std::vector<UciOption*> options = createEngineOptions(defaultThreads);
    uci.setOptions(options);
    controller.threads = defaultThreads;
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
