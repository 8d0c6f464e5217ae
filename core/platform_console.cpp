// The input of a program with standard streams (every build but the WebAssembly one), on a
// system that gives it threads.
#if !defined(__EMSCRIPTEN__)

#include <iostream>

#include "core/platform.h"

namespace platform {

bool threadsAvailable() {
    return true;
}

bool readInputLine(std::string& line) {
    return static_cast<bool>(std::getline(std::cin, line));
}

// The command loop reads standard input on a thread of its own, beside every search.
bool pollInput(std::deque<std::string>&) {
    return true;
}

}  // namespace platform

#endif
