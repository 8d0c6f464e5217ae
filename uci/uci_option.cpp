#include "uci/uci_option.h"

#include <algorithm>
#include <utility>

#include "core/output.h"
#include "search/search_limits.h"
#include "search/strength.h"
#include "uci/search_controller.h"
#include "uci/string_util.h"

namespace {

// A spin value is a whole number; the blank a GUI may leave behind it does not count.
bool isSpinValue(std::string text) {
    dropTrailingBlank(text);
    return isWholeNumber(text);
}

}  // namespace

UciOption::UciOption(const std::string& optionName, UciOptionType optionType,
                     const std::string& defaultText, int lowest, int highest,
                     const std::string& comboText, Action onChange)
    : name(optionName),
      type(optionType),
      value(defaultText),
      defaultValue(defaultText),
      min(lowest),
      max(highest),
      vars(comboText),
      action(std::move(onChange)) {}

UciOption::UciOption(const std::string& optionName, UciOptionType optionType,
                     const std::string& defaultText, Action onChange)
    : UciOption(optionName, optionType, defaultText, 0, 0, std::string(), std::move(onChange)) {}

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

bool UciOption::isNamed(const std::string& text) const {
    return equalIgnoringCase(name, text);
}

void UciOption::set(const std::string& text) {
    if (type != BUTTON) {
        if (text.empty()) return;
        if (type == SPIN && !isSpinValue(text)) {
            // A typo in a GUI's field must not change the engine's memory or strength unseen.
            writeLine("info string " + name + " stays " + value + ": " + text +
                      " is not a whole number");
            return;
        }
        value = type == CHECK ? asciiLowercase(text) : text;
    }
    if (action) action(value);
}

namespace {

// The action of a check option: setter gets the value when it is true or false (set stores it in
// small letters); any other text leaves the setting as it was.
template <typename Setter>
UciOption::Action onCheckValue(Setter setter) {
    return [setter](const std::string& value) {
        if (value == "true" || value == "false") setter(value == "true");
    };
}

}  // namespace

std::vector<UciOption> engineOptions(int threadsDefault) {
    SearchController& controller = SearchController::instance();
    const std::string hashText = intToString(DEFAULT_HASH_MB);
    const std::string threadsText = intToString(threadsDefault);
    const std::string eloText = intToString(MIN_PLAYING_ELO);
    const std::string skillText = intToString(MAX_SKILL_LEVEL);
    return {
        {OPTION_HASH, SPIN, hashText, MIN_HASH_MB, MAX_HASH_MB, "",
         [&controller](const std::string& v) { controller.resizeTable(toInt(v)); }},
        {OPTION_THREADS, SPIN, threadsText, 1, MAX_THREADS, "",
         [&controller](const std::string& v) { controller.setThreads(toInt(v)); }},
        {OPTION_PONDER, CHECK, "true"},
        {OPTION_CLEAR_HASH, BUTTON, "",
         [&controller](const std::string&) { controller.clearTable(); }},
        {OPTION_MULTI_PV, SPIN, "1", 1, MAX_MULTI_PV, "",
         [&controller](const std::string& v) { controller.setMultiPv(toInt(v)); }},
        {OPTION_MOVE_OVERHEAD, SPIN, "0", 0, MAX_MOVE_OVERHEAD_MS, "",
         [&controller](const std::string& v) {
             controller.setMoveOverhead(std::clamp<long>(toLong(v), 0, MAX_MOVE_OVERHEAD_MS));
         }},
        {OPTION_CHESS960, CHECK, "false",
         onCheckValue([&controller](bool on) { controller.setChess960(on); })},
        {OPTION_LIMIT_STRENGTH, CHECK, "false",
         onCheckValue([&controller](bool on) { controller.setLimitStrength(on); })},
        {OPTION_ELO, SPIN, eloText, MIN_PLAYING_ELO, FULL_STRENGTH_ELO, "",
         [&controller](const std::string& v) { controller.setUciElo(toInt(v)); }},
        {OPTION_SKILL_LEVEL, SPIN, skillText, 0, MAX_SKILL_LEVEL, "",
         [&controller](const std::string& v) { controller.setSkillLevel(toInt(v)); }},
    };
}
