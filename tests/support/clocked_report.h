// The report lines a search prints only once it has run long enough: the root move it starts
// ("info currmove ...") and the progress of a long pass (an "info depth ... nodes ..." line without
// a score). They come by the wall clock, so a slow build on a busy host prints them where a fast
// one does not; tests that compare two searches' reports leave them out.
#pragma once

#include <string>

inline bool isClockedReport(const std::string& line) {
    const bool startsWithCurrentMove = line.rfind("info currmove ", 0) == 0;
    const bool passProgress = line.rfind("info depth ", 0) == 0 &&
                              line.find(" nodes ") != std::string::npos &&
                              line.find(" score ") == std::string::npos;
    return startsWithCurrentMove || passProgress;
}
