#include "uci/string_util.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>

#include "core/output.h"

// Only the blank counts as a separator here: the command reader turns tabs into blanks and drops
// the carriage return of a CR LF line end before anything is parsed. Only lists of words are split
// into words, by their own readers: the moves of "position" and "searchmoves" and a FEN's fields.
namespace {

constexpr char BLANK = ' ';
constexpr char TAB = '\t';
constexpr char CARRIAGE_RETURN = '\r';

void reportException(const std::exception& e) {
    writeLine(std::string("Exception(StringUtil): ") + e.what());
}

// Forms a result that could only fail on allocation; the failure is reported, not passed on.
template <typename Former>
std::string formSafely(Former former) {
    try {
        return former();
    } catch (const std::exception& e) {
        reportException(e);
        return std::string();
    }
}

}  // namespace

void collapseBlanks(std::string& text) {
    std::string collapsed;
    collapsed.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The last blank of a run is the one kept, since a blank is skipped while another follows.
        // At the final character the bound stops the look ahead.
        const bool nextIsBlank = i + 1 < text.size() && text[i + 1] == BLANK;
        if (text[i] == BLANK && nextIsBlank) continue;
        collapsed += text[i];
    }
    text.swap(collapsed);
}

void blankTabs(std::string& text) {
    std::replace(text.begin(), text.end(), TAB, BLANK);
}

void dropCarriageReturn(std::string& text) {
    if (!text.empty() && text.back() == CARRIAGE_RETURN) text.pop_back();
}

void dropTrailingBlank(std::string& text) {
    if (!text.empty() && text.back() == BLANK) text.pop_back();
}

std::string intToString(int number) {
    return std::to_string(number);
}

std::string substringAfter(const std::string& text, const std::string& marker) {
    return formSafely([&]() {
        const std::size_t at = text.find(marker);
        if (at == std::string::npos) return std::string();
        return text.substr(at + marker.size());
    });
}

std::string substringBetween(const std::string& text, const std::string& start,
                             const std::string& end) {
    return formSafely([&]() {
        const std::size_t startAt = text.find(start);
        if (startAt == std::string::npos) return std::string();
        const std::size_t from = startAt + start.size();
        // The end marker is searched from the beginning, not behind the start marker: an end
        // marker found before the start means "to the end of the line".
        const std::size_t endAt = text.find(end);
        // An end marker overlapping the start marker also lands before from, where endAt - from
        // would wrap around. In "name Hash value 16" with "name " and " value", from is 5 and
        // endAt 9, giving the four characters "Hash".
        if (endAt == std::string::npos || endAt < from) return text.substr(from);
        return text.substr(from, endAt - from);
    });
}

long toLong(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

int toInt(const std::string& text) {
    // Clamping happens in long, before the cast can lose bits: with a 64-bit long, 3000000000
    // becomes 2147483647.
    return static_cast<int>(std::clamp<long>(toLong(text), INT_MIN, INT_MAX));
}

bool isWholeNumber(const std::string& text) {
    const std::size_t digitsFrom = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // The size test rejects an empty text and a lone sign, for which all_of would see no
    // characters and return true.
    return text.size() > digitsFrom &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digitsFrom), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool contains(const std::string& text, const std::string& token) {
    return text.find(token) != std::string::npos;
}

int charToDigit(char c) {
    return c - '0';
}

namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string asciiLowercase(const std::string& text) {
    return formSafely([&text]() {
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
        return lower;
    });
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // Sizes are compared first because std::equal would otherwise read past the end of a shorter
    // b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}
