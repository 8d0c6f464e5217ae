// The platform layer on Windows. Paths are passed to the system's narrow (ANSI) functions, as the
// probing library opens the tables: both then find the same file for the same SyzygyPath.
#if defined(_WIN32)

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/platform.h"
#include "core/processor_clock.h"

namespace {

// FILETIME counts in steps of 100 ns.
constexpr std::int64_t FILETIME_STEPS_PER_MICRO = 10;

std::int64_t microsOf(const FILETIME& time) {
    const std::uint64_t steps =
        static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    return static_cast<std::int64_t>(steps) / FILETIME_STEPS_PER_MICRO;
}

std::int64_t userAndKernelMicros(const FILETIME& kernel, const FILETIME& user) {
    return microsOf(kernel) + microsOf(user);
}

// The system's text for its last error, without the line end it carries.
std::string lastErrorText() {
    const DWORD error = GetLastError();
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof(text), nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "system error " + std::to_string(error) : message;
}

// Large pages need the user's right to lock pages in memory, which Windows grants only to those an
// administrator named and even then enables in no process by itself. Asked once, at the first
// large block: the answer does not change while the program runs.
bool largePagesAllowed() {
    static const bool allowed = [] {
        if (GetLargePageMinimum() == 0) return false;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            return false;
        }
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        bool enabled = LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege",
                                             &privileges.Privileges[0].Luid) &&
                       AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                       GetLastError() == ERROR_SUCCESS;
        CloseHandle(token);
        return enabled;
    }();
    return allowed;
}

// Large pages come aligned to their own size and committed; a block on them is a whole number
// of large pages.
void* allocateOnLargePages(std::size_t bytes) {
    const std::size_t page = GetLargePageMinimum();
    if (page == 0 || bytes > SIZE_MAX - page) return nullptr;
    const std::size_t rounded = (bytes + page - 1) / page * page;
    return VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES,
                        PAGE_READWRITE);
}

}  // namespace

std::int64_t processorTimeMicros() {
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return 0;
    return userAndKernelMicros(kernel, user);
}

std::int64_t threadProcessorTimeMicros() {
    FILETIME creation, exit, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) return 0;
    return userAndKernelMicros(kernel, user);
}

std::int64_t wallTimeMicros() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER perSecond;
        QueryPerformanceFrequency(&perSecond);
        return static_cast<std::int64_t>(perSecond.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Whole seconds and the rest apart, so that the product cannot overflow on a long uptime.
    const std::int64_t count = now.QuadPart;
    return count / frequency * 1000000 + count % frequency * 1000000 / frequency;
}

namespace platform {

// The mask holds the processors of the process's group, at most 64.
int usableProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return __builtin_popcountll(static_cast<unsigned long long>(process));
    }
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return active > 0 ? static_cast<int>(active) : 1;
}

// Committed memory comes zeroed. Without large pages the block is reserved a large page longer than
// asked and only its aligned part committed; it is released by the reservation it lies in.
void* allocateLargeZeroed(std::size_t bytes, std::string& failure) {
    const bool large = bytes >= LARGE_PAGE_BYTES;
    if (large && largePagesAllowed()) {
        if (void* memory = allocateOnLargePages(bytes)) return memory;
    }
    const std::size_t slack = large ? LARGE_PAGE_BYTES : 0;
    if (bytes > SIZE_MAX - slack) {
        failure = "the size exceeds the address space";
        return nullptr;
    }
    char* reserved =
        static_cast<char*>(VirtualAlloc(nullptr, bytes + slack, MEM_RESERVE, PAGE_NOACCESS));
    if (reserved == nullptr) {
        failure = lastErrorText();
        return nullptr;
    }
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(reserved);
    const std::size_t head =
        large ? (LARGE_PAGE_BYTES - address % LARGE_PAGE_BYTES) % LARGE_PAGE_BYTES : 0;
    void* start = VirtualAlloc(reserved + head, bytes, MEM_COMMIT, PAGE_READWRITE);
    if (start == nullptr) {
        failure = lastErrorText();
        VirtualFree(reserved, 0, MEM_RELEASE);
    }
    return start;
}

void releaseLarge(void* start, std::size_t) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(start, &region, sizeof(region)) != 0) {
        VirtualFree(region.AllocationBase, 0, MEM_RELEASE);
    }
}

MappedFile::MappedFile(const std::string& path) {
    // A folder opens only with a flag of its own; it is there, and no file.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        opened = true;
        return;
    }
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    opened = true;
    plainFile = GetFileType(file) == FILE_TYPE_DISK;
    LARGE_INTEGER size;
    if (plainFile && GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
        static_cast<std::uint64_t>(size.QuadPart) <= SIZE_MAX) {
        // The view keeps the mapping alive after both handles are closed.
        const HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping != nullptr) {
            const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
            if (view != nullptr) {
                bytes = static_cast<const unsigned char*>(view);
                length = static_cast<std::size_t>(size.QuadPart);
            }
            CloseHandle(mapping);
        }
    }
    CloseHandle(file);
}

MappedFile::~MappedFile() {
    if (bytes != nullptr) UnmapViewOfFile(bytes);
}

// The volume and the file's index on it name the file as the device and inode do on POSIX. Opened
// for no access, so that a file another program holds open is read all the same; the flag lets a
// folder be opened too.
std::string fileState(const std::string& path) {
    const HANDLE file =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    BY_HANDLE_FILE_INFORMATION information;
    const bool read = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!read) return std::string();
    const auto wide = [](DWORD high, DWORD low) {
        return std::to_string(static_cast<std::uint64_t>(high) << 32 | low);
    };
    return std::to_string(information.dwVolumeSerialNumber) + ' ' +
           wide(information.nFileIndexHigh, information.nFileIndexLow) + ' ' +
           wide(information.nFileSizeHigh, information.nFileSizeLow) + ' ' +
           wide(information.ftLastWriteTime.dwHighDateTime,
                information.ftLastWriteTime.dwLowDateTime);
}

SilencedStandardError::SilencedStandardError() {
    std::fflush(stderr);
    const int sink = _open("NUL", _O_WRONLY);
    if (sink < 0) return;
    saved = _dup(_fileno(stderr));
    if (saved >= 0 && _dup2(sink, _fileno(stderr)) < 0) {
        _close(saved);
        saved = -1;
    }
    _close(sink);
}

SilencedStandardError::~SilencedStandardError() {
    if (saved < 0) return;
    std::fflush(stderr);
    _dup2(saved, _fileno(stderr));
    _close(saved);
}

bool makeFolder(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool makeNamedPipe(const std::string&) {
    return false;
}

FolderListing listFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FolderListing::MISSING;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FolderListing::NOT_A_FOLDER;
    WIN32_FIND_DATAA entry;
    const HANDLE listing = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return FolderListing::UNREADABLE;
    do {
        names.push_back(entry.cFileName);
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return FolderListing::LISTED;
}

char pathListSeparator() {
    return ';';
}

// The user's temporary folder is the user's own; a folder made in it inherits that. The name joins
// the process, the performance counter and a count, so that it is new also where an earlier
// process of the same number left a folder behind (Windows removes no file that a program still
// holds open, nor the folder that holds it); a name already taken is passed over.
std::string makePrivateFolder(const std::string& prefix) {
    char temporary[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof(temporary), temporary);
    if (length == 0 || length > MAX_PATH) return std::string();
    static std::atomic<unsigned> made{0};
    constexpr unsigned ATTEMPTS = 100;
    for (unsigned tried = 0; tried < ATTEMPTS; ++tried) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        const std::string folder = std::string(temporary) + prefix +
                                   std::to_string(GetCurrentProcessId()) + "-" +
                                   std::to_string(now.QuadPart) + "-" + std::to_string(made++);
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::string();
}

// A symbolic link needs the right to make them, which Windows gives an ordinary user only in
// developer mode; a hard link needs none, but only within one volume. Wine reports a symbolic link
// made that it has not made, so the link is looked for before it counts.
bool linkFile(const std::string& target, const std::string& link) {
    constexpr DWORD ALLOW_UNPRIVILEGED = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (CreateSymbolicLinkA(link.c_str(), target.c_str(), ALLOW_UNPRIVILEGED) &&
        GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    return CreateHardLinkA(link.c_str(), target.c_str(), nullptr) != 0;
}

void removeFile(const std::string& path) {
    DeleteFileA(path.c_str());
}

void removeFolder(const std::string& path) {
    RemoveDirectoryA(path.c_str());
}

// Text mode would write CR LF for every LF, read CR LF as LF and take a Ctrl-Z byte for the end of
// input: the protocol's bytes pass as they are.
void useBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform

#endif
