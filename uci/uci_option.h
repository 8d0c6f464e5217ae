// The engine's UCI options as one table: each row is an option's kind, range and default, written
// in the reply to "uci", and the action that applies a new value. Values are kept as text, exactly
// as "setoption" sent them (a check option's in small letters, since its value is matched without
// regard to case); whoever applies an option reads the number from the text and holds it to what
// the engine can use. Adding an option is one row of engineOptions().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "search/transposition_table.h"

enum UciOptionType : std::int32_t { STRING = 0, SPIN = 1, COMBO = 2, CHECK = 3, BUTTON = 4 };

class UciOption {
public:
    // Applies the option's value as stored; a button's action gets an empty text.
    using Action = std::function<void(const std::string& value)>;

    UciOption() = default;
    UciOption(const std::string& name, UciOptionType type, const std::string& defaultValue, int min,
              int max, const std::string& vars, Action action = Action());
    UciOption(const std::string& name, UciOptionType type, const std::string& defaultValue,
              Action action = Action());

    // The option's line of the "uci" reply, without line end. It shows the default, not the
    // current value.
    std::string describe() const;

    // Option names are matched without regard to case, as the protocol asks.
    bool isNamed(const std::string& text) const;
    const std::string& getName() const { return name; }
    const std::string& getValue() const { return value; }
    const std::string& getDefaultValue() const { return defaultValue; }
    UciOptionType getType() const { return type; }

    // "setoption": a button acts whatever the line says; any other option takes a value that is
    // not empty, stores it and applies it. A spin option takes only a whole number (an optional
    // sign and digits) and says on an info line that it keeps its value when given anything else.
    void set(const std::string& text);

private:
    std::string name;
    UciOptionType type = STRING;
    std::string value;
    std::string defaultValue;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::string vars;
    Action action;
};

// The names under which the engine's options are registered.
inline constexpr const char* OPTION_HASH = "Hash";
inline constexpr const char* OPTION_THREADS = "Threads";
inline constexpr const char* OPTION_PONDER = "Ponder";
inline constexpr const char* OPTION_CLEAR_HASH = "Clear Hash";
inline constexpr const char* OPTION_MULTI_PV = "MultiPV";
inline constexpr const char* OPTION_MOVE_OVERHEAD = "Move Overhead";
inline constexpr const char* OPTION_CHESS960 = "UCI_Chess960";
inline constexpr const char* OPTION_LIMIT_STRENGTH = "UCI_LimitStrength";
inline constexpr const char* OPTION_ELO = "UCI_Elo";
inline constexpr const char* OPTION_SKILL_LEVEL = "Skill Level";

constexpr int MAX_THREADS = MAX_SEARCH_THREADS;  // every thread a search can use
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;

// The options in the order of the "uci" reply, each acting on the search controller.
std::vector<UciOption> engineOptions(int threadsDefault);
