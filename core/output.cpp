/*
 * Writes one line, newline included, under a mutex.
 */
#include "core/output.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex outputMutex;
}

void writeLine(const std::string& line) {
    std::string whole = line;
    whole += '\n';
    std::lock_guard<std::mutex> lock(outputMutex);
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    // A piped stdout is usually fully buffered and would hold the line back.
    std::fflush(stdout);
}
