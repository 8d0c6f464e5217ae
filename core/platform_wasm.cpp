// The platform layer of the WebAssembly build, which runs in a browser's Web Worker or under Node.
// Its other half, core/platform_wasm_host.js, is the JavaScript around the module: it hands the
// page's messages (or the lines of standard input under Node) to the input queue below and
// carries every output line back as one message.
//
// Two builds come from the same sources. With threads (emscripten's pthreads on
// SharedArrayBuffer, for cross-origin isolated pages and Node) the command loop runs on a thread
// of its own and waits on the queue, while the worker's own thread stays free to receive
// messages. Without threads the command loop runs on the worker's only thread; waiting for input
// and letting the host in during a search unwind to the worker's event loop (emscripten's
// Asyncify) and resume when the host has delivered.
#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#if defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten/threading.h>

#include <condition_variable>
#endif

#include "core/platform.h"
#include "core/processor_clock.h"

namespace {

// The lines the host has delivered and not yet read, and whether its input has ended.
struct InputQueue {
    std::mutex mutex;
#if defined(__EMSCRIPTEN_PTHREADS__)
    std::condition_variable arrived;
#endif
    std::deque<std::string> lines;
    bool ended = false;

    bool take(std::string& line) {
        if (lines.empty()) return false;
        line = std::move(lines.front());
        lines.pop_front();
        return true;
    }
};

InputQueue& inputQueue() {
    static InputQueue* const queue = new InputQueue();
    return *queue;
}

#if !defined(__EMSCRIPTEN_PTHREADS__)
// Resumes when the host has delivered a message (or the end of input).
EM_ASYNC_JS(void, awaitHostInput, (), { await Module['galvorinHost'].nextInput(); });
// Resumes after the host has run whatever waited in its event loop.
EM_ASYNC_JS(void, letHostRun, (), { await Module['galvorinHost'].yieldToEvents(); });
#endif

}  // namespace

// The host's side of the input queue, called by core/platform_wasm_host.js on the worker's own
// thread: one line without its line end, or the end of input.
extern "C" {
EMSCRIPTEN_KEEPALIVE void galvorin_input_line(const char* text) {
    InputQueue& queue = inputQueue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.lines.emplace_back(text);
    }
#if defined(__EMSCRIPTEN_PTHREADS__)
    queue.arrived.notify_one();
#endif
}

EMSCRIPTEN_KEEPALIVE void galvorin_input_end() {
    InputQueue& queue = inputQueue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.ended = true;
    }
#if defined(__EMSCRIPTEN_PTHREADS__)
    queue.arrived.notify_one();
#endif
}
}

// A browser has no processor-time clock; the worker's wall clock (performance.now, in
// microseconds and never jumping) stands in for all three. The engine's time is wall time there
// anyway: a tab shares the processor with the page, and the budget is what the player's clock
// sees.
std::int64_t processorTimeMicros() {
    return wallTimeMicros();
}

std::int64_t threadProcessorTimeMicros() {
    return wallTimeMicros();
}

std::int64_t wallTimeMicros() {
    return static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
}

namespace platform {

#if defined(__EMSCRIPTEN_PTHREADS__)
bool threadsAvailable() {
    return true;
}

// navigator.hardwareConcurrency in a browser, the processor count under Node.
int usableProcessors() {
    const int count = emscripten_num_logical_cores();
    return count > 0 ? count : 1;
}

bool readInputLine(std::string& line) {
    InputQueue& queue = inputQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.arrived.wait(lock, [&queue]() { return !queue.lines.empty() || queue.ended; });
    return queue.take(line);
}

bool pollInput(std::deque<std::string>&) {
    return true;
}
#else
bool threadsAvailable() {
    return false;
}

int usableProcessors() {
    return 1;
}

bool readInputLine(std::string& line) {
    InputQueue& queue = inputQueue();
    while (queue.lines.empty() && !queue.ended) awaitHostInput();
    return queue.take(line);
}

bool pollInput(std::deque<std::string>& arrived) {
    letHostRun();
    InputQueue& queue = inputQueue();
    for (std::string line; queue.take(line);) arrived.push_back(std::move(line));
    return !queue.ended;
}
#endif

// The module's memory grows on demand up to its fixed ceiling (see CMakeLists.txt): a block the
// allocator cannot have within it is refused. The allocator may hand out memory it had before,
// so the block is cleared here.
void* allocateLargeZeroed(std::size_t bytes, std::string& failure) {
    const std::size_t alignment =
        bytes >= LARGE_PAGE_BYTES ? LARGE_PAGE_BYTES : alignof(std::max_align_t);
    const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    void* block = rounded >= bytes ? std::aligned_alloc(alignment, rounded) : nullptr;
    if (block == nullptr) {
        failure = "the browser gives the engine no more memory";
        return nullptr;
    }
    std::memset(block, 0, bytes);
    return block;
}

void releaseLarge(void* start, std::size_t) {
    std::free(start);
}

// The build has no file system of its own (the page has no files to give it): nothing opens, no
// folder exists, and nothing can be made.
MappedFile::MappedFile(const std::string&) {}

MappedFile::~MappedFile() {}

std::string fileState(const std::string&) {
    return std::string();
}

// SilencedStandardError is not defined here: only the glue of the probing library uses it, and
// this build compiles tablebase_absent.cpp in its place.

FolderListing listFolder(const std::string&, std::vector<std::string>& names) {
    names.clear();
    return FolderListing::MISSING;
}

char pathListSeparator() {
    return ':';
}

std::string makePrivateFolder(const std::string&) {
    return std::string();
}

bool linkFile(const std::string&, const std::string&) {
    return false;
}

void removeFile(const std::string&) {}

void removeFolder(const std::string&) {}

void useBinaryStandardStreams() {}

}  // namespace platform

#endif
