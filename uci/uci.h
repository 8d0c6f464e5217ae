// The command interpreter: reads the protocol one line at a time and carries out the command its
// first word names (exactly, case included).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "uci/uci_option.h"

enum UciCommand : std::int32_t {
    NONE = 0,
    QUIT = 1,
    UCI = 2,
    UCINEWGAME = 3,
    ISREADY = 4,
    POSITION = 5,
    SETOPTION = 6,
    GO = 7,
    STOP = 8,
    PERFT = 9,
    PONDERHIT = 10,
    TEST = 11,
    UNKNOWN = 12
};

class Uci {
public:
    static Uci& instance();

    // The options the "uci" reply lists and "setoption" sets.
    void setOptions(std::vector<UciOption> table);
    void releaseOptions();

    // Reads one line of input (see platform::readInputLine), or the first line held back during a
    // search; the end of input reads as "quit".
    UciCommand readCommand();
    // The input poll of a search that the command loop runs itself, where the platform gives no
    // threads: it answers each line as the command loop beside a search would.
    static void serveDuringSearch();
    // Recognises a line as readCommand does, without reading it.
    UciCommand parseCommand(const std::string& line);
    // Carries out the command last read or parsed.
    void execute();

    // Index of the first option of this name, in any case, or -1.
    int findOption(const std::string& name) const;
    // A copy of the registered option with this name; an empty option when there is none.
    UciOption copyOption(const std::string& name) const;

    const std::string& getCurrentLine() const { return currentLine; }

private:
    Uci() = default;

    void writeIdentification() const;
    void handlePosition();
    void handleGo();
    void handlePerft();
    void handleSetOption();
    void handleNewGame();
    void handleStop();
    void handleTest();

    UciCommand command = UNKNOWN;
    std::string currentLine;
    std::vector<UciOption> options;
    // The lines that arrived during a search run by the command loop and wait for its end.
    std::deque<std::string> heldLines;
    std::int64_t lastInputPollMicros = 0;
};
