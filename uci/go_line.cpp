#include "uci/go_line.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <vector>

#include "uci/string_util.h"

namespace {

// The clock parameters of a go line, each followed by its number.
constexpr const char* CLOCK_KEYWORDS[] = {"wtime", "btime", "winc", "binc", "movestogo"};

bool isClockKeyword(const std::string& word) {
    return std::any_of(std::begin(CLOCK_KEYWORDS), std::end(CLOCK_KEYWORDS),
                       [&word](const char* keyword) { return word == keyword; });
}

long whiteTimeOf(const std::string& line) {
    return toLong(substringBetween(line, "wtime ", " "));
}

long whiteIncrementOf(const std::string& line) {
    return toLong(substringBetween(line, "winc ", " "));
}

long blackTimeOf(const std::string& line) {
    return toLong(substringBetween(line, "btime ", " "));
}

long blackIncrementOf(const std::string& line) {
    return toLong(substringAfter(line, "binc "));
}

// GUIs that play a level by depth or nodes send both clocks as 0 beside it ("go depth 8 wtime 0
// btime 0"): such a line asks for no clock at all. With an increment beside the zero clocks it is
// a clock that gives each move its increment (Knights' "wtime 0 btime 0 winc 2000 binc 2000
// movestogo 1").
bool givesClock(const std::string& line) {
    return contains(line, "wtime") && (whiteTimeOf(line) != 0 || blackTimeOf(line) != 0 ||
                                       whiteIncrementOf(line) != 0 || blackIncrementOf(line) != 0);
}

// The line without its clock parameters and their numbers, to be read as if they were not there.
std::string withoutClockParameters(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    std::string rest;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (isClockKeyword(words[i])) {
            if (i + 1 < words.size() && isWholeNumber(words[i + 1])) ++i;
            continue;
        }
        rest += (rest.empty() ? "" : " ") + words[i];
    }
    return rest;
}

std::uint64_t nodeCountOf(const std::string& text) {
    return static_cast<std::uint64_t>(std::max(0L, toLong(text)));
}

// The depth, node count and mate a clock line gives beside its clock, each after its keyword
// anywhere on the line; a limit the line does not give keeps its field as it was.
void readLimitsBesideClock(const std::string& line, SearchLimits& limits) {
    static const std::string DEPTH_MARKER = " depth ";
    static const std::string NODES_MARKER = " nodes ";
    static const std::string MATE_MARKER = " mate ";
    limits.clockDepth = contains(line, DEPTH_MARKER);
    if (limits.clockDepth) limits.depth = toInt(substringAfter(line, DEPTH_MARKER));
    limits.clockNodes = contains(line, NODES_MARKER);
    if (limits.clockNodes) limits.nodes = nodeCountOf(substringAfter(line, NODES_MARKER));
    limits.clockMate = contains(line, MATE_MARKER);
    if (limits.clockMate) limits.mate = toInt(substringAfter(line, MATE_MARKER));
}

// "searchmoves" and the legal moves after it go into moves; the rest of the line is returned
// without them, to be read by the go rules as if they were not there.
std::string takeSearchMoves(const std::string& line, const LegalMoveFinder& legalMove,
                            std::vector<Move>& moves) {
    static const std::string MARKER = " searchmoves";
    moves.clear();
    const std::size_t at = line.find(MARKER);
    if (at == std::string::npos) return line;
    std::string rest = line.substr(0, at);
    std::istringstream tokens(line.substr(at + MARKER.size()));
    bool listing = true;
    for (std::string token; tokens >> token;) {
        Move move;
        listing = listing && moves.size() < MAX_MOVES && legalMove(token, move);
        if (listing) {
            moves.push_back(move);
        } else {
            rest += " " + token;
        }
    }
    return rest;
}

}  // namespace

// The first matching rule decides the kind of search. A line that gives a clock (wtime with either
// clock or either increment not 0) is a clock search, whose parameters and the depth, node count
// and mate it may give beside them are read wherever they stand; a line with both clocks and both
// increments at 0 is read as if it carried no clock parameters. Any other keyword counts only as
// the first parameter ("go depth", "go movestogo", "go movetime", "go nodes", "go mate",
// "go infinite", then "go searchmoves" and "go ponder"); a line that matches none searches to
// depth 1. Fields a rule does not read keep the values of the line before.
SearchLimits readGoLine(const std::string& goLine, const SearchLimits& previous,
                        const LegalMoveFinder& legalMove) {
    SearchLimits limits = previous;
    const bool searchMovesFirst = contains(goLine, "go searchmoves");
    std::string line = takeSearchMoves(goLine, legalMove, limits.searchMoves);
    const bool onClock = givesClock(line);
    // A line whose clocks and increments are all 0 is read as if it carried no clock parameters.
    if (!onClock && contains(line, "wtime")) line = withoutClockParameters(line);
    // First matching rule only; apart from the clock's parameters and the limits a clock line
    // gives beside them, a keyword counts only as the first parameter.
    if (onClock) {
        limits.mode = CLOCK;
        limits.whiteTime = whiteTimeOf(line);
        limits.whiteIncrement = whiteIncrementOf(line);
        limits.blackTime = blackTimeOf(line);
        limits.blackIncrement = blackIncrementOf(line);
        limits.movesToGo = toInt(substringAfter(line, "movestogo "));
        readLimitsBesideClock(line, limits);
    } else if (contains(line, "go depth")) {
        limits.mode = DEPTH;
        limits.depth = toInt(substringAfter(line, "go depth "));
    } else if (contains(line, "go movestogo")) {
        limits.mode = MOVES_TO_GO;
        limits.movesToGo = toInt(substringAfter(line, "go movestogo "));
    } else if (contains(line, "go movetime")) {
        limits.mode = MOVE_TIME;
        limits.moveTime = toLong(substringAfter(line, "go movetime "));
    } else if (contains(line, "go nodes")) {
        limits.mode = NODES;
        limits.nodes = nodeCountOf(substringAfter(line, "go nodes "));
    } else if (contains(line, "go mate")) {
        limits.mode = MATE;
        limits.mate = toInt(substringAfter(line, "go mate "));
    } else if (contains(line, "go infinite")) {
        limits.mode = INFINITE;
    } else if (searchMovesFirst) {
        limits.mode = SEARCH_MOVES;
    } else if (contains(line, "go ponder")) {
        limits.mode = INFINITE;
    } else {
        limits.mode = DEPTH;
        limits.depth = 1;
    }
    limits.ponder = contains(line, "ponder");
    return limits;
}
