// Helpers shared by the tests that drive the engine program through its pipes.
#pragma once

#include <string>
#include <vector>

#include "support/engine_process.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif

// The engine under test runs under an emulator (see engineLauncher): limits set on the child
// process bind the emulator, not the program.
bool engineIsEmulated();
// A file or folder of the host as the engine under test names it, and a list of them as
// SyzygyPath takes it. A Windows program (an .exe, run under Wine) sees the host's files on drive
// Z: and separates the folders of a list by ';'. An empty name stays empty, as an empty folder of
// a list.
std::string engineFileName(const std::string& hostPath);
std::string enginePathList(const std::vector<std::string>& hostPaths);

inline const std::string BANNER_LINE = "Galvorin, a chess engine by Quintaro. ";

// Debian's stockfish, which the tests that play whole games start beside the engine: as the referee
// of the legal moves, or as an opponent. The test command installs it.
inline const std::string STOCKFISH = "/usr/games/stockfish";
inline EngineProcess::Options stockfishOptions() {
    EngineProcess::Options options;
    options.program = STOCKFISH;
    options.launcher.clear();
    return options;
}

// An engine whose banner has been read.
class Engine : public EngineProcess {
public:
    Engine();
    explicit Engine(const Options& options);
    // Sends the line and returns everything up to and including the bestmove line.
    std::vector<std::string> search(const std::string& goLine);
};

bool isBestMoveLine(const std::string& line);
// Coordinate text of a move: e2e4, e7e8q.
bool isMoveText(const std::string& text);
// "bestmove (none)", or "bestmove " with a move and optionally " ponder " with a move, and
// nothing else.
bool isWholeBestMoveLine(const std::string& line);
int countBestMoves(const std::vector<std::string>& lines);
// The depth of the last "info depth N" line, -1 when there is none.
int lastReportedDepth(const std::vector<std::string>& lines);
// The move after "bestmove " (up to the next blank); empty when the line is no bestmove line.
std::string bestMoveOf(const std::string& line);
std::string ponderMoveOf(const std::string& line);
// The number behind " label " in the line, -1 when the label is missing.
long long fieldOf(const std::string& line, const std::string& label);
// The line with the number behind each "time ", "nps " and "Time: " replaced by "#": times and
// rates differ from run to run.
std::string withoutTimes(const std::string& line);
// A counter of the process's kernel accounting in /proc/<pid>/io or /proc/<pid>/status, such as
// "syscr" (read system calls) or "VmHWM" (peak resident kilobytes); -1 when it cannot be read.
long long processCounter(pid_t pid, const std::string& file, const std::string& name);
