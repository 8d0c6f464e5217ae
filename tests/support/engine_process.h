// Drives a UCI program through pipes, as a GUI does: lines go to its standard input, lines of its
// standard output come back one at a time, and its standard error is collected on the side.
// Every wait is bounded, so a program that hangs fails the test instead of stalling the suite;
// the bounds are generous and never measure speed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

constexpr int DEFAULT_WAIT_MS = 120000;

// The engine under test: the build's own program, or the program that GALVORIN_ENGINE names, run
// through the command that GALVORIN_ENGINE_LAUNCHER names (its words split at blanks), as the test
// command runs these tests against the programs of the cross builds.
std::string engineProgram();
std::vector<std::string> engineLauncher();

class EngineProcess {
public:
    struct Options {
        std::string program = engineProgram();
        // The command that runs the program, before its name: an emulator for a program of
        // another system or processor (Wine, QEMU); empty to run it directly.
        std::vector<std::string> launcher = engineLauncher();
        // The program's arguments after its name.
        std::vector<std::string> arguments;
        // When non-zero, the child's address space is limited to this many bytes, so that an
        // allocation failure can be provoked.
        unsigned long long addressSpaceLimit = 0;
        // When not empty, the only processors the child may run on, as a tournament manager's
        // affinity setting or taskset leaves them.
        std::vector<int> processors;
    };

    EngineProcess();
    explicit EngineProcess(const Options& options);
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;
    // A child still running is killed.
    ~EngineProcess();

    // Writes the line and its line end.
    void send(const std::string& line);
    // Writes the text as it is.
    void sendText(const std::string& text);
    void closeInput();

    // The next whole line of standard output; false at end of output or when none came in time.
    bool readLine(std::string& line, int waitMs = DEFAULT_WAIT_MS);
    // Lines up to and including the first one for which done is true; the last element is that
    // line unless the output ended or the wait ran out first.
    std::vector<std::string> readUntil(const std::function<bool(const std::string&)>& done,
                                       int waitMs = DEFAULT_WAIT_MS);
    std::vector<std::string> readUntilPrefix(const std::string& prefix,
                                             int waitMs = DEFAULT_WAIT_MS);
    // Sends "isready" and returns every line before "readyok" (which is not included).
    std::vector<std::string> syncWithReady(int waitMs = DEFAULT_WAIT_MS);

    // Closes standard input if still open, collects the remaining output and returns the exit
    // status; -1 when the child did not end in time (it is then killed), or 128 + signal number
    // when a signal ended it.
    int waitForExit(int waitMs = DEFAULT_WAIT_MS);
    // The same without closing standard input: the child must end by itself.
    int waitForExitWithInputOpen(int waitMs = DEFAULT_WAIT_MS);
    // Every output line not yet returned by readLine, after waitForExit.
    std::vector<std::string> remainingLines();
    const std::string& errorOutput() const { return errorText; }
    pid_t processId() const { return pid; }

private:
    void start(const Options& options);
    // Moves whatever the child has written into the buffers, waiting at most waitMs for
    // something to arrive. False when nothing can arrive any more.
    bool pump(int waitMs, bool wantWritable = false);
    bool takeBufferedLine(std::string& line);
    int reap(int waitMs);

    pid_t pid = -1;
    int inputFd = -1;
    int outputFd = -1;
    int errorFd = -1;
    std::string outputText;
    std::string errorText;
};

bool startsWith(const std::string& text, const std::string& prefix);
