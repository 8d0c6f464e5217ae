#include "uci/uci.h"

#include <exception>
#include <utility>

#include "board/board.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/processor_clock.h"
#include "uci/engine_info.h"
#include "uci/go_line.h"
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

// Without threads, how often a search lets the host deliver input: often enough that "stop" and
// "isready" are answered without a wait a person notices, rarely enough that the search loses
// little of its time to the host's event loop.
constexpr std::int64_t INPUT_POLL_INTERVAL_MICROS = 10000;

// The commands that a search run by the command loop itself carries out as they arrive, as the
// command loop beside a search would at once.
bool servedDuringSearch(UciCommand command) {
    return command == ISREADY || command == STOP || command == PONDERHIT;
}

// The commands that end the running search before they are carried out.
bool stopsSearch(UciCommand command) {
    return command == STOP || command == QUIT || command == UCINEWGAME;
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
    bool read = !heldLines.empty();
    if (read) {
        line = std::move(heldLines.front());
        heldLines.pop_front();
    } else {
        read = platform::readInputLine(line);
    }
    parseCommand(read ? line : std::string());
    if (!read) command = QUIT;
    return command;
}

// Every few milliseconds the host may deliver what it has. "isready", "stop" and "ponderhit" are
// carried out at once; every other line is held back, in order, until the search has answered,
// and a "stop", "quit" or "ucinewgame" among them, or the end of input, ends the search first, as
// each would have ended it beside it.
void Uci::serveDuringSearch() {
    Uci& uci = instance();
    const std::int64_t now = wallTimeMicros();
    if (now - uci.lastInputPollMicros < INPUT_POLL_INTERVAL_MICROS) return;
    uci.lastInputPollMicros = now;
    // The end of input ends the program, which stops the search first.
    if (!platform::pollInput(uci.heldLines)) SearchController::instance().requestStop();
    if (uci.heldLines.empty()) return;
    // The search's own go line is the current one; it is back in place when the search returns.
    const std::string searchLine = uci.currentLine;
    const UciCommand searchCommand = uci.command;
    for (const std::string& line : uci.heldLines) {
        if (stopsSearch(uci.parseCommand(line))) SearchController::instance().requestStop();
    }
    while (!uci.heldLines.empty() && servedDuringSearch(uci.parseCommand(uci.heldLines.front()))) {
        uci.heldLines.pop_front();
        uci.execute();
    }
    uci.currentLine = searchLine;
    uci.command = searchCommand;
}

// Every handler parses its arguments from the current line, in which a CR LF line end is already
// cut to its line end, tabs are blanks and runs of blanks are collapsed.
UciCommand Uci::parseCommand(const std::string& line) {
    currentLine = line;
    // Hosts that end lines with CR LF or separate words by tabs mean the same as with blanks.
    dropCarriageReturn(currentLine);
    blankTabs(currentLine);
    collapseBlanks(currentLine);
    command = commandOfWord(currentLine.substr(0, currentLine.find(' ')));
    return command;
}

void Uci::execute() {
    if (command > TEST) {
        writeLine("Unknown command(" + currentLine + "). ");
        return;
    }
    switch (command) {
        case UCI:
            writeIdentification();
            break;
        case ISREADY:
            SearchController::instance().waitForTable();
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
    GamePosition& position = SearchController::instance().position();
    if (contains(currentLine, START_WITH_MOVES)) {
        position.playMovesFromStart(substringAfter(currentLine, START_WITH_MOVES));
    } else if (contains(currentLine, FEN_MARKER)) {
        const std::string text = substringAfter(currentLine, FEN_MARKER);
        const std::size_t movesAt = text.find(MOVES_MARKER);
        if (movesAt == std::string::npos) {
            position.setFen(text, std::string());
        } else {
            position.setFen(text.substr(0, movesAt), substringAfter(text, MOVES_MARKER));
        }
    } else if (contains(currentLine, "position startpos")) {
        position.setStartPosition();
    }
}

void Uci::handleGo() {
    SearchController& controller = SearchController::instance();
    controller.startSearch(readGoLine(currentLine, controller.lastGoLimits(),
                                      [&controller](const std::string& text, Move& move) {
                                          return controller.position().findLegalMove(text, move);
                                      }));
}

void Uci::handlePerft() {
    SearchController::instance().runPerft(toInt(substringAfter(currentLine, "perft ")));
}

// ---- setoption ----

// A line without a name is refused; a line without a value changes no option's value, so only a
// button acts on it. A name that matches no option is named on an info line, so that a GUI's
// user learns why the setting had no effect.
void Uci::handleSetOption() {
    static const std::string NAME_MARKER = "setoption name ";
    if (!contains(currentLine, NAME_MARKER)) return;
    const std::string name = substringBetween(currentLine, NAME_MARKER, " value");
    const std::string value = substringAfter(currentLine, "value ");
    if (name.empty()) return;
    const int index = findOption(name);
    if (index < 0) {
        writeLine("info string unknown option " + name + " ignored");
        return;
    }
    // A string option may be set to an empty value ("value" with nothing after it), but a line
    // without the word leaves it as it is.
    if (options[index].getType() == STRING && !contains(currentLine + " ", " value ")) return;
    try {
        options[index].set(value);
    } catch (const std::exception& e) {
        writeLine(std::string("Exception(Uci): ") + e.what());
    }
}
