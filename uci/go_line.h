// The reading of a "go" line: a pure function of the line, the limits of the go line before and
// the position's legal moves, so that the rules can be tested without a search.
//
// The first matching rule decides the kind of search. A line that gives a clock (wtime with
// either clock or either increment not 0) is a clock search, whose parameters and the depth, node
// count and mate it may give beside them are read wherever they stand; a line with both clocks
// and both increments at 0 is read as if it carried no clock parameters. Any other keyword counts
// only as the first parameter ("go depth", "go movestogo", "go movetime", "go nodes", "go mate",
// "go infinite", then "go searchmoves" and "go ponder"); a line that matches none searches to
// depth 1. Fields a rule does not read keep the values of the line before.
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
