// Protocol output. The command loop and the search thread both write to standard output; each
// line goes out whole, in one write under one lock, so lines of the two threads never interleave.
#pragma once

#include <string>

void writeLine(const std::string& line);
