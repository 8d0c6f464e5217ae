/*
 * Starts a child program with its three standard streams on pipes and exchanges text lines with it
 * under deadlines. Reading, writing and waiting for exit share one routine, pump, which polls the
 * pipes and appends what arrives to two text buffers; whole lines are then cut from the output
 * buffer. A descriptor of -1 means that pipe is closed, and a pid of -1 that no child is left to
 * reap. Because writing also pumps, replies that arrive during a long send wait in the buffer for
 * the next read.
 */
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t READ_CHUNK = 65536;
constexpr int REAP_POLL_MS = 10;
// Reported when the affinity call fails as well as when the program cannot be executed.
constexpr int EXEC_FAILED_STATUS = 127;
constexpr int SIGNAL_STATUS_BASE = 128;

// Rounds down to whole milliseconds, so a deadline 0.9 ms away already counts as reached; never
// negative, which poll would take as an endless wait.
int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Reads what is there; false when the writer has closed its end.
bool drainInto(int fd, std::string& buffer) {
    // One read per call: anything beyond the chunk stays in the pipe, and the next poll reports it
    // at once.
    char chunk[READ_CHUNK];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
        buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
    // An interrupted or empty read leaves the pipe open; end of file and other errors make the
    // caller close it.
    return got < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

std::string engineProgram() {
    const char* program = std::getenv("GALVORIN_ENGINE");
    // A variable set to the empty string counts as unset.
    return program != nullptr && *program != '\0' ? program : GALVORIN_BINARY;
}

std::vector<std::string> engineLauncher() {
    std::vector<std::string> words;
    const char* launcher = std::getenv("GALVORIN_ENGINE_LAUNCHER");
    std::istringstream command(launcher != nullptr ? launcher : "");
    for (std::string word; command >> word;) words.push_back(word);
    return words;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

EngineProcess::EngineProcess() {
    start(Options());
}

EngineProcess::EngineProcess(const Options& options) {
    start(options);
}

EngineProcess::~EngineProcess() {
    closeFd(inputFd);
    closeFd(outputFd);
    closeFd(errorFd);
    // A reaped child has pid -1 and is skipped, since its number may by then belong to another
    // process.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void EngineProcess::start(const Options& options) {
    // A child that has ended must fail the test through its output, not kill the test program.
    signal(SIGPIPE, SIG_IGN);
    int toChild[2], fromChild[2], errorsFromChild[2];
    // Close-on-exec drops the original descriptors in the program, while the dup2 copies on 0, 1
    // and 2 survive. Otherwise the child would hold a write end of its own input pipe and never
    // see end of input.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0 ||
        pipe2(errorsFromChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create pipes");
    }
    // Built before the fork: the child only calls what is safe between fork and exec.
    std::vector<char*> argv;
    for (const std::string& word : options.launcher)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& argument : options.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        dup2(errorsFromChild[1], STDERR_FILENO);
        // Set after the fork, so the limit binds the child and not the test program.
        if (options.addressSpaceLimit != 0) {
            const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (!options.processors.empty()) {
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            for (const int processor : options.processors) CPU_SET(processor, &allowed);
            if (sched_setaffinity(0, sizeof(allowed), &allowed) != 0) _exit(EXEC_FAILED_STATUS);
        }
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(EXEC_FAILED_STATUS);
    }
    // The parent must drop its copies of the child's ends: while it held a write end, reading the
    // output would never reach end of file.
    close(toChild[0]);
    close(fromChild[1]);
    close(errorsFromChild[1]);
    inputFd = toChild[1];
    outputFd = fromChild[0];
    errorFd = errorsFromChild[0];
    // Only input is non-blocking: a full pipe then gives EAGAIN, which lets sendText pump output
    // instead of stalling.
    fcntl(inputFd, F_SETFL, fcntl(inputFd, F_GETFL) | O_NONBLOCK);
}

bool EngineProcess::pump(int waitMs, bool wantWritable) {
    pollfd fds[3];
    nfds_t count = 0;
    // Points at the members themselves, so closing through an entry also marks the member as -1.
    int* sources[3];
    for (int* fd : {&outputFd, &errorFd}) {
        if (*fd < 0) continue;
        fds[count] = pollfd{*fd, POLLIN, 0};
        sources[count++] = fd;
    }
    if (wantWritable && inputFd >= 0) {
        fds[count] = pollfd{inputFd, POLLOUT, 0};
        sources[count++] = &inputFd;
    }
    if (count == 0) return false;
    if (poll(fds, count, waitMs) < 0) return errno == EINTR;
    for (nfds_t i = 0; i < count; ++i) {
        int& fd = *sources[i];
        // Writability only ends the wait; sendText does the writing. A hang-up without data also
        // sets revents, and the read then finds end of file.
        if (&fd == &inputFd || fds[i].revents == 0) continue;
        std::string& buffer = &fd == &outputFd ? outputText : errorText;
        if (!drainInto(fd, buffer)) closeFd(fd);
    }
    return outputFd >= 0 || errorFd >= 0;
}

void EngineProcess::send(const std::string& line) {
    sendText(line + "\n");
}

void EngineProcess::sendText(const std::string& data) {
    std::size_t written = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(DEFAULT_WAIT_MS);
    while (written < data.size() && inputFd >= 0) {
        const ssize_t n = write(inputFd, data.data() + written, data.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;  // the child has gone
        // The child reads slower than we write: keep its output flowing meanwhile, so that
        // neither side waits on a full pipe.
        if (msLeft(deadline) == 0) return;
        pump(msLeft(deadline), true);
    }
}

void EngineProcess::closeInput() {
    closeFd(inputFd);
}

bool EngineProcess::takeBufferedLine(std::string& line) {
    const std::size_t end = outputText.find('\n');
    if (end == std::string::npos) return false;
    line = outputText.substr(0, end);
    outputText.erase(0, end + 1);
    return true;
}

// Buffered lines come first, so they are returned even with no time left or after the output
// closed. An unfinished last line stays for remainingLines.
bool EngineProcess::readLine(std::string& line, int waitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (!takeBufferedLine(line)) {
        if (outputFd < 0 || msLeft(deadline) == 0) return false;
        pump(msLeft(deadline));
    }
    return true;
}

std::vector<std::string> EngineProcess::readUntil(
    const std::function<bool(const std::string&)>& done, int waitMs) {
    // One deadline covers all the lines, so a child that keeps printing cannot extend the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    std::vector<std::string> lines;
    std::string line;
    while (readLine(line, msLeft(deadline))) {
        lines.push_back(line);
        if (done(line)) break;
    }
    return lines;
}

std::vector<std::string> EngineProcess::readUntilPrefix(const std::string& prefix, int waitMs) {
    return readUntil([&](const std::string& line) { return startsWith(line, prefix); }, waitMs);
}

std::vector<std::string> EngineProcess::syncWithReady(int waitMs) {
    send("isready");
    std::vector<std::string> lines =
        readUntil([](const std::string& line) { return line == "readyok"; }, waitMs);
    // After a timeout or end of output the last line is an ordinary one and is kept.
    if (!lines.empty() && lines.back() == "readyok") lines.pop_back();
    return lines;
}

int EngineProcess::waitForExit(int waitMs) {
    closeInput();
    return reap(waitMs);
}

int EngineProcess::waitForExitWithInputOpen(int waitMs) {
    return reap(waitMs);
}

int EngineProcess::reap(int waitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    // Drains both streams before waiting, since a child blocked on a full pipe could not exit.
    while (msLeft(deadline) > 0 && pump(msLeft(deadline))) {
    }
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (msLeft(deadline) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
            return -1;
        }
        usleep(REAP_POLL_MS * 1000);
    }
    pid = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
    return WIFSIGNALED(status) ? SIGNAL_STATUS_BASE + WTERMSIG(status) : -1;
}

std::vector<std::string> EngineProcess::remainingLines() {
    std::vector<std::string> lines;
    std::string line;
    while (takeBufferedLine(line)) lines.push_back(line);
    // Text after the last line end counts as a line too: "a\nbc" gives "a" and "bc".
    if (!outputText.empty()) lines.push_back(outputText);
    outputText.clear();
    return lines;
}
