// The engine program: start-up, the command loop and an orderly shutdown. Everything arrives on
// standard input (in the browser build, as the page's messages); the only files it reads are the
// endgame tables that SyzygyPath names (when it refuses some, it links the others from a folder of
// its own in the temporary folder, TMPDIR). The one argument it knows is "bench", for testing
// frameworks that build the engine and check its signature before they play it (OpenBench does): it
// runs the benchmark's fixed-depth searches and ends with the line "<nodes> nodes <rate> nps"
// instead of starting the command loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_searches.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/startup.h"
#include "uci/engine_info.h"
#include "uci/search_controller.h"
#include "uci/uci.h"
#include "uci/uci_option.h"

namespace {

// The exit status of a call with arguments the program does not know.
constexpr int USAGE_STATUS = 2;

// A GUI reads the engine through a pipe: no answer may wait in a buffer, so output is unbuffered
// and every line is flushed whole. Input is read in blocks through the C++ stream's own buffer: a
// read from a pipe returns what has arrived without waiting for more, and only the command loop
// reads standard input, so this delays nothing while it saves the system call per byte (and the C
// library's locking per character) that every long move list would otherwise cost.
void setUpStandardStreams() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::ios::sync_with_stdio(false);
    std::cout.rdbuf()->pubsetbuf(nullptr, 0);
}

int playUci() {
    setUpStandardStreams();
    initFoundationTables();
    SearchController& controller = SearchController::instance();
    Uci& uci = Uci::instance();
    uci.setOptions(engineOptions());
    writeLine(banner);
    if (!platform::threadsAvailable()) {
        // A browser page without cross-origin isolation gives the engine no threads, so the page
        // knows why Threads offers only one.
        writeLine(
            "info string no threads here (the page is not cross-origin isolated): "
            "searching on one thread");
        SearchWorker::setInputPoll(&Uci::serveDuringSearch);
    }

    UciCommand command = NONE;
    while (command != QUIT) {
        command = uci.readCommand();
        uci.execute();
    }

    // The search must be over before the table and the options it might read are released.
    controller.shutdown();
    uci.releaseOptions();
    controller.releaseTable();
    controller.releaseTablebases();
    return 0;
}

// The benchmark's searches with their per-position lines, then the total in the form a testing
// framework reads from the end of the output.
int bench() {
    initFoundationTables();
    BenchTally tally;
    if (!runBenchSearches(tally)) return 1;
    writeLine(std::to_string(tally.count) + " nodes " + std::to_string(tally.rate()) + " nps");
    return 0;
}

}  // namespace

// Both standard streams pass bytes unchanged in every mode, so that a line ends in LF alone on
// every system (as a testing framework reads the benchmark's last line too), and a CR that a GUI
// sends before the LF reaches the command reader, which drops it.
int main(int argc, char** argv) {
    platform::useBinaryStandardStreams();
    // The command loop ends the program through exit rather than by returning: in the browser
    // build without threads, main goes on after each wait for input as a callback of the worker's
    // event loop, where a returned status would reach no one.
    if (argc == 1) std::exit(playUci());
    if (argc == 2 && std::strcmp(argv[1], "bench") == 0) return bench();
    std::fprintf(stderr, "%s: unknown arguments; usage: %s [bench]\n", argv[0], argv[0]);
    return USAGE_STATUS;
}
