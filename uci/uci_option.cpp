#include "uci/uci_option.h"

#include <algorithm>
#include <utility>

#include "core/output.h"
#include "core/platform.h"
#include "tablebase/tablebase.h"
#include "uci/search_controller.h"
#include "uci/string_util.h"

namespace {

// A spin value is a whole number; the blank a GUI may leave behind it does not count.
bool isSpinValue(std::string text) {
    // The text is a copy, so the caller's value keeps its blank. "16 " passes and "16" followed by
    // two blanks does not.
    dropTrailingBlank(text);
    return isWholeNumber(text);
}

// A check value as it is stored: in small letters, without the blank a GUI may leave behind it.
std::string checkWord(std::string text) {
    dropTrailingBlank(text);
    return asciiLowercase(text);
}

bool isCheckValue(const std::string& text) {
    const std::string word = checkWord(text);
    return word == "true" || word == "false";
}

// What a value of the type must be when text is not one, for the info line that refuses it; null
// when text is a value of the type.
const char* expectedFormUnlessValue(UciOptionType type, const std::string& text) {
    if (type == SPIN && !isSpinValue(text)) return "a whole number";
    if (type == CHECK && !isCheckValue(text)) return "true or false";
    return nullptr;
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

// For kinds that have no range or choices. A spin option built this way would have every value
// clamped to 0.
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
            // The choices are appended unaltered, so vars must already hold them in the form the
            // reply needs.
            return line + "combo default " + defaultValue + "  " + vars;
        case CHECK:
            return line + "check default " + defaultValue;
        case BUTTON:
            return line + "button ";
    }
    // Every listed type returns inside the switch; this is reached only by a type value outside
    // the enumeration.
    return line;
}

bool UciOption::isNamed(const std::string& text) const {
    return equalIgnoringCase(name, text);
}

void UciOption::set(const std::string& text) {
    if (type != BUTTON) {
        if (text.empty() && type != STRING) return;
        // A typo in a GUI's field must not change the engine's memory or strength unseen.
        if (const char* form = expectedFormUnlessValue(type, text)) {
            writeLine("info string " + name + " stays " + value + ": " + text + " is not " + form);
            return;
        }
        value = type == SPIN    ? intToString(std::clamp<int>(toInt(text), min, max))
                : type == CHECK ? checkWord(text)
                                : text;
    }
    if (action) action(value);
}

// The setter is copied into the action and called without a test, so unlike the one for check it
// must not be empty.
UciOption UciOption::spin(const std::string& name, const SpinRange& range,
                          const std::function<void(int value)>& setter) {
    // The stored value is already held to the range: it reads back exactly.
    return UciOption(name, SPIN, intToString(range.defaultValue), range.min, range.max,
                     std::string(), [setter](const std::string& held) { setter(toInt(held)); });
}

// set stores a check option's value only when it is true or false, in small letters.
UciOption UciOption::check(const std::string& name, bool defaultValue,
                           const std::function<void(bool on)>& setter) {
    Action action;
    if (setter) action = [setter](const std::string& held) { setter(held == "true"); };
    return UciOption(name, CHECK, defaultValue ? "true" : "false", std::move(action));
}

// Where the platform gives no threads, one is all there is.
SpinRange threadsRange() {
    const int usable = platform::usableProcessors();
    const int most = platform::threadsAvailable() ? MAX_SEARCH_THREADS : 1;
    return SpinRange{std::clamp(usable, 1, most), 1, most};
}

std::vector<UciOption> engineOptions() {
    SearchController& controller = SearchController::instance();
    SearchSettings& settings = controller.settings();
    const SearchSettings defaults;
    std::vector<UciOption> options{
        UciOption::spin(OPTION_HASH, HASH_RANGE,
                        [&controller](int mb) { controller.resizeTable(mb); }),
        UciOption::spin(OPTION_THREADS, threadsRange(),
                        [&controller](int count) { controller.setThreads(count); }),
        UciOption::check(OPTION_PONDER, PONDER_DEFAULT),
        {OPTION_CLEAR_HASH, BUTTON, "",
         [&controller](const std::string&) { controller.clearTable(); }},
        UciOption::spin(OPTION_MULTI_PV, {defaults.multiPv, 1, MAX_MULTI_PV},
                        [&settings](int lines) { settings.multiPv = lines; }),
        UciOption::spin(OPTION_MOVE_OVERHEAD,
                        {static_cast<int>(defaults.moveOverheadMs), 0, MAX_MOVE_OVERHEAD_MS},
                        [&settings](int ms) { settings.moveOverheadMs = ms; }),
        UciOption::check(OPTION_CHESS960, CHESS960_DEFAULT,
                         [&controller](bool on) { controller.position().setChess960(on); }),
        UciOption::check(OPTION_LIMIT_STRENGTH, defaults.limitStrength,
                         [&settings](bool on) { settings.limitStrength = on; }),
        UciOption::spin(OPTION_ELO, {defaults.uciElo, MIN_PLAYING_ELO, FULL_STRENGTH_ELO},
                        [&settings](int elo) { settings.uciElo = elo; }),
        UciOption::spin(OPTION_SKILL_LEVEL, {defaults.skillLevel, 0, MAX_SKILL_LEVEL},
                        [&settings](int level) { settings.skillLevel = level; }),
        UciOption::check(OPTION_SHOW_WDL, defaults.showWdl,
                         [&settings](bool on) { settings.showWdl = on; }),
    };
    // A build that cannot probe tables offers no options for them.
    if (tablebase::probingAvailable()) {
        std::vector<UciOption> tableOptions{
            {OPTION_SYZYGY_PATH, STRING, NO_TABLEBASE_PATH,
             [&controller](const std::string& paths) { controller.setTablebasePath(paths); }},
            UciOption::spin(OPTION_SYZYGY_PROBE_DEPTH,
                            {defaults.tablebase.probeDepth, 1, MAX_TABLEBASE_PROBE_DEPTH},
                            [&settings](int depth) { settings.tablebase.probeDepth = depth; }),
            UciOption::check(OPTION_SYZYGY_RULE50, defaults.tablebase.useRule50,
                             [&settings](bool on) { settings.tablebase.useRule50 = on; }),
            UciOption::spin(OPTION_SYZYGY_PROBE_LIMIT,
                            {defaults.tablebase.probeLimit, 0, MAX_TABLE_PIECES},
                            [&settings](int pieces) { settings.tablebase.probeLimit = pieces; }),
        };
        options.insert(options.end(), tableOptions.begin(), tableOptions.end());
    }
    return options;
}
