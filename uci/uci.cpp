#include "uci/uci.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <sstream>
#include <utility>

#include "board/board.h"
#include "core/output.h"
#include "uci/engine_info.h"
#include "uci/search_controller.h"
#include "uci/string_util.h"

namespace {

// The command words in the order of their codes. "unknow" is listed only to give UNKNOWN a word;
// a line starting with it is answered like any other unrecognised line.
constexpr const char* COMMAND_WORDS[] = {
    "none", "quit", "uci",   "ucinewgame", "isready", "position", "setoption",
    "go",   "stop", "perft", "ponderhit",  "test",    "unknow",
};
static_assert(sizeof(COMMAND_WORDS) / sizeof(COMMAND_WORDS[0]) == UNKNOWN + 1,
              "one word for every command code");

UciCommand commandOfWord(const std::string& word) {
    for (int code = NONE; code <= UNKNOWN; ++code) {
        if (word == COMMAND_WORDS[code]) return static_cast<UciCommand>(code);
    }
    return UNKNOWN;
}

// The clock parameters of a go line, each followed by its number.
constexpr const char* CLOCK_KEYWORDS[] = {"wtime", "btime", "winc", "binc", "movestogo"};

bool isClockKeyword(const std::string& word) {
    return std::any_of(std::begin(CLOCK_KEYWORDS), std::end(CLOCK_KEYWORDS),
                       [&word](const char* keyword) { return word == keyword; });
}

long whiteTimeOf(const std::string& line) {
    return toLong(substringBetween(line, "wtime ", " "));
}

long blackTimeOf(const std::string& line) {
    return toLong(substringBetween(line, "btime ", " "));
}

// GUIs that play a level by depth or nodes send both clocks as 0 beside it ("go depth 8 wtime 0
// btime 0 winc 2000 binc 2000 movestogo 1"): such a line asks for no clock at all.
bool givesClock(const std::string& line) {
    return contains(line, "wtime") && (whiteTimeOf(line) != 0 || blackTimeOf(line) != 0);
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

}  // namespace

Uci& Uci::instance() {
    static Uci* const interpreter = new Uci();
    return *interpreter;
}

void Uci::setOptions(std::vector<UciOption> table) {
    options = std::move(table);
}

void Uci::releaseOptions() {
    options.clear();
}

UciCommand Uci::readCommand() {
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    parseCommand(read ? line : std::string());
    if (!read) command = QUIT;
    return command;
}

UciCommand Uci::parseCommand(const std::string& line) {
    currentLine = line;
    // Hosts that end lines with CR LF or separate words by tabs mean the same as with blanks.
    dropCarriageReturn(currentLine);
    blankTabs(currentLine);
    collapseBlanks(currentLine);
    command = commandOfWord(currentLine.substr(0, currentLine.find(' ')));
    return command;
}

int Uci::execute() {
    if (command > TEST) {
        writeLine("Unknown command(" + currentLine + "). ");
        return 1;
    }
    switch (command) {
        case UCI:
            writeIdentification();
            break;
        case ISREADY:
            writeLine("readyok");
            break;
        case QUIT:
        case STOP:
            handleStop();
            break;
        case PONDERHIT:
            SearchController::instance().signalPonderHit();
            break;
        case UCINEWGAME:
            handleNewGame();
            break;
        case POSITION:
            handlePosition();
            break;
        case SETOPTION:
            handleSetOption();
            break;
        case GO:
            handleGo();
            break;
        case PERFT:
            handlePerft();
            break;
        case TEST:
            handleTest();
            break;
        case NONE:
        case UNKNOWN:
            break;
    }
    return 1;
}

void Uci::writeIdentification() const {
    writeLine(std::string("id name ") + ENGINE_NAME + " " + ENGINE_VERSION);
    writeLine(std::string("id author ") + ENGINE_AUTHOR);
    for (const UciOption& option : options) writeLine(option.describe());
    writeLine("uciok");
}

int Uci::findOption(const std::string& name) const {
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].isNamed(name)) return static_cast<int>(i);
    }
    return -1;
}

UciOption Uci::copyOption(const std::string& name) const {
    const int index = findOption(name);
    return index < 0 ? UciOption() : options[index];
}

void Uci::handleStop() {
    SearchController::instance().requestStop();
}

void Uci::handleNewGame() {
    SearchController::instance().newGame();
}

void Uci::handleTest() {
    runBoardSelfTests();
}

// ---- position, go, perft ----

void Uci::handlePosition() {
    static const std::string START_WITH_MOVES = "position startpos moves ";
    static const std::string FEN_MARKER = "position fen ";
    static const std::string MOVES_MARKER = " moves ";
    SearchController& controller = SearchController::instance();
    if (contains(currentLine, START_WITH_MOVES)) {
        controller.playMovesFromStart(substringAfter(currentLine, START_WITH_MOVES));
    } else if (contains(currentLine, FEN_MARKER)) {
        const std::string text = substringAfter(currentLine, FEN_MARKER);
        const std::size_t movesAt = text.find(MOVES_MARKER);
        if (movesAt == std::string::npos) {
            controller.setFen(text, std::string());
        } else {
            controller.setFen(text.substr(0, movesAt), substringAfter(text, MOVES_MARKER));
        }
    } else if (contains(currentLine, "position startpos")) {
        controller.setStartPosition();
    }
}

// "searchmoves" and the legal moves after it go into moves; the rest of the line is returned
// without them, to be read by the go rules as if they were not there.
std::string Uci::takeSearchMoves(std::vector<Move>& moves) const {
    static const std::string MARKER = " searchmoves";
    moves.clear();
    const std::size_t at = currentLine.find(MARKER);
    if (at == std::string::npos) return currentLine;
    std::string rest = currentLine.substr(0, at);
    std::istringstream tokens(currentLine.substr(at + MARKER.size()));
    bool listing = true;
    for (std::string token; tokens >> token;) {
        Move move;
        listing = listing && moves.size() < MAX_MOVES &&
                  SearchController::instance().findLegalMove(token, move);
        if (listing) {
            moves.push_back(move);
        } else {
            rest += " " + token;
        }
    }
    return rest;
}

void Uci::handleGo() {
    SearchController& controller = SearchController::instance();
    SearchLimits limits = controller.lastGoLimits();
    const bool searchMovesFirst = contains(currentLine, "go searchmoves");
    std::string line = takeSearchMoves(limits.searchMoves);
    const bool onClock = givesClock(line);
    // A line whose clocks are both 0 is read as if it carried no clock parameters.
    if (!onClock && contains(line, "wtime")) line = withoutClockParameters(line);
    // First matching rule only; apart from the clock's parameters and the limits a clock line
    // gives beside them, a keyword counts only as the first parameter.
    if (onClock) {
        limits.mode = CLOCK;
        limits.whiteTime = whiteTimeOf(line);
        limits.whiteIncrement = toLong(substringBetween(line, "winc ", " "));
        limits.blackTime = blackTimeOf(line);
        limits.blackIncrement = toLong(substringAfter(line, "binc "));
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
    controller.startSearch(limits);
}

void Uci::handlePerft() {
    SearchController::instance().runPerft(toInt(substringAfter(currentLine, "perft ")));
}

// ---- setoption ----

// A line without a name is refused; a line without a value changes no option's value, so only a
// button acts on it. A name that matches no option is ignored.
void Uci::handleSetOption() {
    static const std::string NAME_MARKER = "setoption name ";
    if (!contains(currentLine, NAME_MARKER)) return;
    const std::string name = substringBetween(currentLine, NAME_MARKER, " value");
    const std::string value = substringAfter(currentLine, "value ");
    const int index = findOption(name);
    if (index < 0) return;
    try {
        options[index].set(value);
    } catch (const std::exception& e) {
        writeLine(std::string("Exception(Uci): ") + e.what());
    }
}
