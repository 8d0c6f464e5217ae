#include "uci/uci_option.h"

#include <cctype>

#include "search/search_limits.h"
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
    return {
        new UciOption(OPTION_HASH, SPIN, hashText, hashText, MIN_HASH_MB, MAX_HASH_MB, ""),
        new UciOption(OPTION_THREADS, SPIN, threadsText, threadsText, 1, MAX_THREADS, ""),
        new UciOption(OPTION_PONDER, CHECK, "true", "true"),
        new UciOption(OPTION_CLEAR_HASH, BUTTON, "", ""),
        new UciOption(OPTION_MULTI_PV, SPIN, "1", "1", 1, MAX_MULTI_PV, ""),
        new UciOption(OPTION_CHESS960, CHECK, "false", "false"),
    };
}

bool readCheckValue(const std::string& text, bool& value) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != "true" && lower != "false") return false;
    value = lower == "true";
    return true;
}
