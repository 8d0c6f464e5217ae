#include "uci/uci_option.h"

#include "search/search_limits.h"
#include "search/strength.h"
#include "uci/string_util.h"

UciOption::UciOption(const std::string& optionName, UciOptionType optionType,
                     const std::string& initialValue, const std::string& defaultText, int lowest,
                     int highest, const std::string& comboText)
    : name(optionName),
      type(optionType),
      value(initialValue),
      defaultValue(defaultText),
      min(lowest),
      max(highest),
      vars(comboText) {}

UciOption::UciOption(const std::string& optionName, UciOptionType optionType,
                     const std::string& initialValue, const std::string& defaultText)
    : UciOption(optionName, optionType, initialValue, defaultText, 0, 0, std::string()) {}

std::string UciOption::describe() const {
    std::string line = "option name " + name + " type ";
    switch (type) {
        case STRING:
            return line + "string default " + defaultValue;
        case SPIN:
            return line + "spin default " + defaultValue + " min " + intToString(min) + " max " +
                   intToString(max);
        case COMBO:
            return line + "combo default " + defaultValue + "  " + vars;
        case CHECK:
            return line + "check default " + defaultValue;
        case BUTTON:
            return line + "button ";
    }
    return line;
}

std::vector<UciOption*> createEngineOptions(int threadsDefault) {
    const std::string hashText = intToString(DEFAULT_HASH_MB);
    const std::string threadsText = intToString(threadsDefault);
    const std::string eloText = intToString(MIN_PLAYING_ELO);
    const std::string skillText = intToString(MAX_SKILL_LEVEL);
    return {
        new UciOption(OPTION_HASH, SPIN, hashText, hashText, MIN_HASH_MB, MAX_HASH_MB, ""),
        new UciOption(OPTION_THREADS, SPIN, threadsText, threadsText, 1, MAX_THREADS, ""),
        new UciOption(OPTION_PONDER, CHECK, "true", "true"),
        new UciOption(OPTION_CLEAR_HASH, BUTTON, "", ""),
        new UciOption(OPTION_MULTI_PV, SPIN, "1", "1", 1, MAX_MULTI_PV, ""),
        new UciOption(OPTION_LIMIT_STRENGTH, CHECK, "false", "false"),
        new UciOption(OPTION_ELO, SPIN, eloText, eloText, MIN_PLAYING_ELO, FULL_STRENGTH_ELO, ""),
        new UciOption(OPTION_SKILL_LEVEL, SPIN, skillText, skillText, 0, MAX_SKILL_LEVEL, ""),
    };
}
