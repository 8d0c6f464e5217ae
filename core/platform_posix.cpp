// The platform layer on Linux and the other POSIX systems.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/platform.h"
#include "core/processor_clock.h"

namespace {

// Widening tv_sec before the multiplication keeps the product in 64 bits, and the division drops
// the part below a microsecond: 2 s and 1999 ns give 2000001. A failed read leaves the zeroed
// struct, so the result is 0.
std::int64_t microsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

std::int64_t processorTimeMicros() {
    return microsOf(CLOCK_PROCESS_CPUTIME_ID);
}

std::int64_t threadProcessorTimeMicros() {
    return microsOf(CLOCK_THREAD_CPUTIME_ID);
}

std::int64_t wallTimeMicros() {
    return microsOf(CLOCK_MONOTONIC);
}

namespace platform {

int usableProcessors() {
    long usable = 0;
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // cpu_set_t has a fixed size; the call fails when the kernel's mask is larger, and usable then
    // stays 0 for the fallback below.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) usable = CPU_COUNT(&allowed);
#endif
    if (usable <= 0) usable = sysconf(_SC_NPROCESSORS_ONLN);
    return usable > 0 ? static_cast<int>(usable) : 1;
}

// The memory is mapped from the kernel, which hands out zeroed pages. For large pages the mapping
// is made a large page longer than asked, and the part before the first aligned address and after
// the block is given back; where the kernel declines to back the block with huge pages, it stays
// on ordinary ones.
void* allocateLargeZeroed(std::size_t bytes, std::string& failure) {
    const bool large = bytes >= LARGE_PAGE_BYTES;
    const std::size_t slack = large ? LARGE_PAGE_BYTES : 0;
    // Checked before the addition, since a wrapped sum would map far less than the caller asked
    // for.
    if (bytes > SIZE_MAX - slack) {
        failure = std::strerror(ENOMEM);
        return nullptr;
    }
    void* mapping =
        mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        failure = std::strerror(errno);
        return nullptr;
    }
    char* start = static_cast<char*>(mapping);
    if (large) {
        // An address 0x1ff000 past a 2 MiB boundary gives a head of 0x1000, leaving 0x1ff000 of
        // slack behind the block. The outer remainder turns a full 2 MiB into 0 when the address
        // is already aligned.
        const std::size_t head =
            (LARGE_PAGE_BYTES - reinterpret_cast<std::uintptr_t>(start) % LARGE_PAGE_BYTES) %
            LARGE_PAGE_BYTES;
        if (head != 0) munmap(start, head);
        if (slack != head) munmap(start + head + bytes, slack - head);
        start += head;
#if defined(MADV_HUGEPAGE)
        madvise(start, bytes, MADV_HUGEPAGE);
#endif
    }
    return start;
}

void releaseLarge(void* start, std::size_t bytes) {
    munmap(start, bytes);
}

MappedFile::MappedFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) return;
    struct stat status;
    // Asking the descriptor, not the path, ties type and size to the file that was opened, even if
    // the path is replaced meanwhile.
    plainFile = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    // mmap refuses a length of zero, and a 32-bit address space cannot hold every file size.
    if (plainFile && status.st_size > 0 && static_cast<std::uint64_t>(status.st_size) <= SIZE_MAX) {
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ,
                              MAP_PRIVATE, descriptor, 0);
        if (mapped != MAP_FAILED) {
            bytes = static_cast<const unsigned char*>(mapped);
            length = static_cast<std::size_t>(status.st_size);
        }
    }
    // The mapping outlives the descriptor closed next.
    opened = true;
    ::close(descriptor);
}

MappedFile::~MappedFile() {
    if (bytes != nullptr) ::munmap(const_cast<unsigned char*>(bytes), length);
}

// stat follows symbolic links, so a link yields its target's state. The nanoseconds are not padded
// (5 s and 7 ns read "5.7"): the text serves for comparing, not as a decimal number.
std::string fileState(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return std::string();
    return std::to_string(status.st_dev) + ' ' + std::to_string(status.st_ino) + ' ' +
           std::to_string(status.st_size) + ' ' + std::to_string(status.st_mtim.tv_sec) + '.' +
           std::to_string(status.st_mtim.tv_nsec);
}

// Redirects the descriptor itself, so the whole process is silenced, other threads included.
// Flushing first sends text already buffered to the real standard error. If any step fails, output
// stays visible.
SilencedStandardError::SilencedStandardError() {
    std::fflush(stderr);
    const int sink = ::open("/dev/null", O_WRONLY);
    if (sink < 0) return;
    saved = ::dup(STDERR_FILENO);
    if (saved >= 0 && ::dup2(sink, STDERR_FILENO) < 0) {
        ::close(saved);
        // Tells the destructor that there is nothing to restore.
        saved = -1;
    }
    ::close(sink);
}

SilencedStandardError::~SilencedStandardError() {
    if (saved < 0) return;
    // Must come before the descriptor is restored, or text buffered during the silence would
    // appear after all.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
}

bool makeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0;
}

bool makeNamedPipe(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// names is emptied first, so a failure leaves no old entries. Any failure of stat counts as
// MISSING, and the listing includes "." and "..".
FolderListing listFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0) return FolderListing::MISSING;
    if (!S_ISDIR(status.st_mode)) return FolderListing::NOT_A_FOLDER;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return FolderListing::UNREADABLE;
    while (const dirent* entry = ::readdir(listing)) names.push_back(entry->d_name);
    ::closedir(listing);
    return FolderListing::LISTED;
}

char pathListSeparator() {
    return ':';
}

std::string makePrivateFolder(const std::string& prefix) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary && *temporary ? temporary : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the six X in place, so pattern holds the real name afterwards, and creates
    // the folder with mode 0700.
    if (::mkdtemp(&pattern[0]) == nullptr) return std::string();
    return pattern;
}

// A relative target is resolved from the link's folder, not the working directory, and success
// does not show that target exists.
bool linkFile(const std::string& target, const std::string& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

void removeFile(const std::string& path) {
    ::unlink(path.c_str());
}

// rmdir takes only an empty folder, so its contents must be removed first; a failure goes
// unreported.
void removeFolder(const std::string& path) {
    ::rmdir(path.c_str());
}

// POSIX streams never translate line ends.
void useBinaryStandardStreams() {}

}  // namespace platform

#endif
