// One UCI option: its kind, current value and default, written in the reply to "uci". Values are
// kept as text, exactly as "setoption" sent them; whoever applies an option reads the number
// from the text and holds it to what the engine can use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum UciOptionType : std::int32_t { STRING = 0, SPIN = 1, COMBO = 2, CHECK = 3, BUTTON = 4 };

class UciOption {
public:
    UciOption() = default;
    UciOption(const std::string& name, UciOptionType type, const std::string& value,
              const std::string& defaultValue, int min, int max, const std::string& vars);
    UciOption(const std::string& name, UciOptionType type, const std::string& value,
              const std::string& defaultValue);
    UciOption(const UciOption&) = default;
    UciOption& operator=(const UciOption&) = default;
    virtual ~UciOption() = default;

    // The option's line of the "uci" reply, without line end. It shows the default, not the
    // current value.
    std::string describe() const;

    const std::string& getName() const { return name; }
    const std::string& getValue() const { return value; }
    const std::string& getDefaultValue() const { return defaultValue; }
    void setValue(const std::string& text) { value = text; }

private:
    std::string name;
    UciOptionType type = STRING;
    std::string value;
    std::string defaultValue;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::string vars;
};

// The names under which the engine's options are registered and applied.
inline constexpr const char* OPTION_HASH = "Hash";
inline constexpr const char* OPTION_THREADS = "Threads";
inline constexpr const char* OPTION_PONDER = "Ponder";
inline constexpr const char* OPTION_CLEAR_HASH = "Clear Hash";
inline constexpr const char* OPTION_MULTI_PV = "MultiPV";
inline constexpr const char* OPTION_LIMIT_STRENGTH = "UCI_LimitStrength";
inline constexpr const char* OPTION_ELO = "UCI_Elo";
inline constexpr const char* OPTION_SKILL_LEVEL = "Skill Level";

constexpr int DEFAULT_HASH_MB = 128;
constexpr int MIN_HASH_MB = 1;
constexpr int MAX_HASH_MB = 4096;
constexpr int MAX_THREADS = 8;

// The options in the order of the "uci" reply, created with new; the caller hands them to
// Uci, which owns them from then on.
std::vector<UciOption*> createEngineOptions(int threadsDefault);
