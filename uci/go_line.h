// The reading of a "go" line: a pure function of the line, the limits of the go line before and
// the position's legal moves, so that the rules can be tested without a search.
#pragma once

#include <functional>
#include <string>

#include "core/types.h"
#include "search/search_limits.h"

// The legal move of the current position that a text stands for; false when there is none.
using LegalMoveFinder = std::function<bool(const std::string& text, Move& move)>;

// The limits of the go line (blanks already collapsed); previous are the limits of the go line
// before.
SearchLimits readGoLine(const std::string& line, const SearchLimits& previous,
                        const LegalMoveFinder& legalMove);
