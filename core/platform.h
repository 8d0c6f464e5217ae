// What the engine asks of the operating system, behind one interface: the rest of the tree names
// no system call and tests no system. platform_posix.cpp serves Linux and the other POSIX
// systems, platform_windows.cpp Windows, platform_wasm.cpp the WebAssembly build (a browser's Web
// Worker, or Node); each compiles to nothing on the systems it does not serve. The input of a
// program with standard streams is read in platform_console.cpp. The clocks are declared in
// core/processor_clock.h and implemented there too.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace platform {

// The processors this process may run on (its affinity), at least 1.
int usableProcessors();

// Large memory is aligned to this size when it is at least as large, so that the system can back
// it with large pages.
constexpr std::size_t LARGE_PAGE_BYTES = 2 * 1024 * 1024;

// bytes of zeroed memory, backed by large pages where the system gives them; nullptr when the
// system refuses, with its reason in failure. Nothing is written to it: the system's fresh pages
// are already zero, so memory never used costs nothing.
void* allocateLargeZeroed(std::size_t bytes, std::string& failure);
// Gives back memory of allocateLargeZeroed, by its address and size.
void releaseLarge(void* start, std::size_t bytes);

// A file mapped for reading. opened tells whether it could be opened, plainFile whether it is a
// file of data (not a folder, a device or a named pipe, which is opened without waiting for a
// writer and never read); bytes is null (and length 0) when it is empty or cannot be mapped.
class MappedFile {
public:
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool opened = false;
    bool plainFile = false;
    const unsigned char* bytes = nullptr;
    std::size_t length = 0;
};

// What tells the file at path from another, and from itself before it changed: its identity on
// the system, its size and its modification time, as text; empty when it cannot be read.
std::string fileState(const std::string& path);

// While one lives, whatever is written on standard error goes nowhere (it is not kept).
class SilencedStandardError {
public:
    SilencedStandardError();
    ~SilencedStandardError();
    SilencedStandardError(const SilencedStandardError&) = delete;
    SilencedStandardError& operator=(const SilencedStandardError&) = delete;

private:
    int saved = -1;
};

// Odd files for the tests of what the engine refuses: a folder, and a named pipe (a FIFO, whose
// reader waits for a writer). False when the system cannot make one; Windows folders hold no
// named pipes.
bool makeFolder(const std::string& path);
bool makeNamedPipe(const std::string& path);

enum class FolderListing { LISTED, MISSING, NOT_A_FOLDER, UNREADABLE };

// The names of the entries of a folder (files and folders alike), in the system's order.
FolderListing listFolder(const std::string& folder, std::vector<std::string>& names);

// What separates the folders of a path list (SyzygyPath): ':' as in PATH, ';' on Windows, whose
// paths hold a ':' after the drive letter.
char pathListSeparator();

// A new folder in the temporary folder that only this user may enter, its name starting with
// prefix; empty when none can be made.
std::string makePrivateFolder(const std::string& prefix);
// Makes link a name by which the file at target opens, without copying it; false when the system
// refuses.
bool linkFile(const std::string& target, const std::string& link);
void removeFile(const std::string& path);
void removeFolder(const std::string& path);

// Standard input and output pass bytes unchanged: no line end is translated on the way.
void useBinaryStandardStreams();

// Whether the engine may start threads besides the one that runs the command loop. Only the
// WebAssembly build for pages that are not cross-origin isolated has none: there the command loop
// runs every search itself.
bool threadsAvailable();

// The next line of the engine's input without its line end: standard input, or in a browser the
// lines the page posts. Waits until one arrives; false at the end of input.
bool readInputLine(std::string& line);

// Without threads the input is delivered only while the engine lets its host in. A search calls
// this now and then: it lets the host deliver what waits and appends the lines that arrived
// meanwhile to arrived, without waiting for any; false once the input has ended. Where the
// command loop reads the input beside the search there is nothing to let in: it returns true at
// once.
bool pollInput(std::deque<std::string>& arrived);

}  // namespace platform
