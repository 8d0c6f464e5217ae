/*
 * Names files the way the engine program expects them, starts the engine past its banner and picks
 * moves, depths and counters out of its output. Text parsing is layered: a line is first
 * recognised by its "bestmove " prefix, then its move is cut out, then the move's form is checked.
 * The parsers keep no state, so they work on live lines as well as on stored transcripts.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "uci/string_util.h"

namespace {

bool engineIsWindowsProgram() {
    const std::string program = engineProgram();
    const std::string suffix = ".exe";
    // The size test comes first because the subtraction on an unsigned size would wrap for a name
    // shorter than the suffix.
    return program.size() > suffix.size() &&
           program.compare(program.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool engineIsEmulated() {
    return !engineLauncher().empty();
}

std::string engineFileName(const std::string& hostPath) {
    if (!engineIsWindowsProgram() || hostPath.empty()) return hostPath;
    // With a Windows program "/tmp/tb" becomes "Z:\tmp\tb".
    std::string name = "Z:" + hostPath;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

std::string enginePathList(const std::vector<std::string>& hostPaths) {
    const char separator = engineIsWindowsProgram() ? ';' : ':';
    std::string list;
    for (const std::string& path : hostPaths) {
        if (!list.empty()) list += separator;
        list += engineFileName(path);
    }
    return list;
}

Engine::Engine() : Engine(Options()) {}

Engine::Engine(const Options& options) : EngineProcess(options) {
    std::string first;
    // The banner must be consumed here, or the first read of a test would return it ahead of the
    // reply.
    EXPECT_TRUE(readLine(first)) << "no banner";
    EXPECT_EQ(first, BANNER_LINE);
}

std::vector<std::string> Engine::search(const std::string& goLine) {
    send(goLine);
    return readUntil(isBestMoveLine);
}

bool isBestMoveLine(const std::string& line) {
    return startsWith(line, "bestmove ");
}

bool isMoveText(const std::string& text) {
    auto inRange = [](char c, char low, char high) { return low <= c && c <= high; };
    // The size is tested first, so the four indexed characters exist.
    const bool squares = text.size() >= 4 && inRange(text[0], 'a', 'h') &&
                         inRange(text[1], '1', '8') && inRange(text[2], 'a', 'h') &&
                         inRange(text[3], '1', '8');
    if (!squares) return false;
    return text.size() == 4 ||
           (text.size() == 5 && std::string("nbrq").find(text[4]) != std::string::npos);
}

bool isWholeBestMoveLine(const std::string& line) {
    if (line == "bestmove (none)") return true;
    const std::string best = bestMoveOf(line);
    if (!isMoveText(best)) return false;
    // For "bestmove e2e4 ponder e7e5" the rest is " ponder e7e5", and skipping the 8 characters of
    // " ponder " leaves "e7e5". A lone trailing blank makes the line fail.
    const std::string rest = line.substr(std::string("bestmove ").size() + best.size());
    return rest.empty() || (startsWith(rest, " ponder ") && isMoveText(rest.substr(8)));
}

int countBestMoves(const std::vector<std::string>& lines) {
    int count = 0;
    for (const std::string& line : lines) count += isBestMoveLine(line) ? 1 : 0;
    return count;
}

int lastReportedDepth(const std::vector<std::string>& lines) {
    int depth = -1;
    for (const std::string& line : lines) {
        if (startsWith(line, "info depth ")) depth = toInt(substringAfter(line, "info depth "));
    }
    return depth;
}

std::string bestMoveOf(const std::string& line) {
    if (!isBestMoveLine(line)) return std::string();
    const std::string rest = substringAfter(line, "bestmove ");
    return rest.substr(0, rest.find(' '));
}

long long fieldOf(const std::string& line, const std::string& label) {
    // The blanks on both sides keep "depth" from matching inside "seldepth". A number must follow
    // the label, since stoll throws without one.
    const std::string marker = " " + label + " ";
    const std::string padded = line + " ";
    const std::size_t at = padded.find(marker);
    return at == std::string::npos ? -1 : std::stoll(padded.substr(at + marker.size()));
}

std::string withoutTimes(const std::string& line) {
    std::string masked = line;
    for (const std::string label : {"time ", "nps ", "Time: "}) {
        for (std::size_t at = masked.find(label); at != std::string::npos;
             at = masked.find(label, at + 1)) {
            const std::size_t from = at + label.size();
            std::size_t to = from;
            while (to < masked.size() && std::isdigit(static_cast<unsigned char>(masked[to]))) ++to;
            // Only digits are replaced, so "time 15 nps 900" becomes "time # nps #" and a label
            // without a number stays.
            if (to > from) masked.replace(from, to - from, "#");
        }
    }
    return masked;
}

long long processCounter(pid_t pid, const std::string& file, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    const std::string label = name + ":";
    for (std::string line; std::getline(in, line);) {
        // The colon in the label excludes longer counter names; stoll skips the padding before the
        // number and stops at a unit such as " kB".
        if (startsWith(line, label)) return std::stoll(line.substr(label.size()));
    }
    return -1;
}

std::string ponderMoveOf(const std::string& line) {
    const std::string rest = substringAfter(line, " ponder ");
    return rest.substr(0, rest.find(' '));
}
