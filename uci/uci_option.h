// The engine's UCI options as one table of rows: an option's kind, range, default and the action
// that applies a new value. An option that shapes a search is its row in engineOptions(), its
// SearchSettings field and its use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "search/search_limits.h"
#include "search/strength.h"
#include "search/transposition_table.h"

// The default and the range of a spin option.
struct SpinRange {
    int defaultValue;
    int min;
    int max;
};

constexpr int MAX_MOVE_OVERHEAD_MS = 5000;

inline constexpr SpinRange HASH_RANGE{DEFAULT_HASH_MB, MIN_HASH_MB, MAX_HASH_MB};
// The Threads range, whose default is a thread for every processor this process may run on, up
// to the maximum. A host that pins the engine to some cores (taskset, a tournament manager's
// affinity setting, a container's cpuset) gets no more threads than it gave cores; where the
// affinity cannot be read, the online processors count.
SpinRange threadsRange();
inline constexpr bool PONDER_DEFAULT = true;
inline constexpr bool CHESS960_DEFAULT = false;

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
    // A spin option, whose action gets each new value held to the range.
    static UciOption spin(const std::string& name, const SpinRange& range,
                          const std::function<void(int value)>& setter);
    // A check option, whose action gets each new value, true or false.
    static UciOption check(const std::string& name, bool defaultValue,
                           const std::function<void(bool on)>& setter = {});

    // The option's line of the "uci" reply, without line end. It shows the default, not the
    // current value.
    std::string describe() const;

    // Option names are matched without regard to case, as the protocol asks.
    bool isNamed(const std::string& text) const;
    const std::string& getName() const { return name; }
    const std::string& getValue() const { return value; }
    const std::string& getDefaultValue() const { return defaultValue; }
    UciOptionType getType() const { return type; }

    // "setoption": a button acts whatever the line says; a string option takes any value, also an
    // empty one; any other option takes a value that is not empty. The value is stored and applied.
    // A spin option takes only a whole number (an optional sign and digits), held to its range,
    // and a check option only true or false in any case; given anything else, either says on an
    // info line that it keeps its value.
    void set(const std::string& text);

private:
    std::string name;
    UciOptionType type = STRING;
    // Kept as text: a spin option's as the number held to its range, which is what its action gets,
    // a check option's in small letters, since its value is matched without regard to case, any
    // other as "setoption" sent it.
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
inline constexpr const char* OPTION_SHOW_WDL = "UCI_ShowWDL";
inline constexpr const char* OPTION_SYZYGY_PATH = "SyzygyPath";
inline constexpr const char* OPTION_SYZYGY_PROBE_DEPTH = "SyzygyProbeDepth";
inline constexpr const char* OPTION_SYZYGY_RULE50 = "Syzygy50MoveRule";
inline constexpr const char* OPTION_SYZYGY_PROBE_LIMIT = "SyzygyProbeLimit";

// The options in the order of the "uci" reply, each acting on the search controller.
std::vector<UciOption> engineOptions();
