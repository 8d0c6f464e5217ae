/*
 * Runs the platform layer and the processor clocks against the real system: processor count,
 * clocks, large zeroed memory, file mapping, folder listing, and links in private folders. Tests
 * that need files make a ScratchFolder, check that its path is not empty, and then create entries
 * through it. Each path handed out is recorded, so the destructor can clear up even when an ASSERT
 * leaves the test early. Failures are checked through the results the calls give: a null pointer
 * with a reason, an unopened mapping, or a listing status.
 */
#include "core/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/processor_clock.h"

namespace {

// A private folder of the test's own, removed with the files the test named in it.
class ScratchFolder {
public:
    ScratchFolder() : path(platform::makePrivateFolder("galvorin-platform-test-")) {}
    // The files go first, because the folder is to be empty when its own removal is asked for. An
    // empty path means no folder was made, so there is none to remove.
    ~ScratchFolder() {
        for (const std::string& file : files) platform::removeFile(file);
        if (!path.empty()) platform::removeFolder(path);
    }

    std::string write(const std::string& name, const std::string& contents) {
        const std::string file = named(name);
        // The temporary stream closes at the end of this statement, so the contents are written
        // out before the caller gets the path. Binary mode keeps line endings as given.
        std::ofstream(file, std::ios::binary) << contents;
        return file;
    }
    // Only records the path for removal and creates nothing, which lets a test make the entry
    // itself, as with a link. The result is a copy, so it stays valid when a later push_back moves
    // the vector's strings.
    std::string named(const std::string& name) {
        files.push_back(path + "/" + name);
        return files.back();
    }

    const std::string path;

private:
    std::vector<std::string> files;
};

std::string contentsOf(const platform::MappedFile& file) {
    // The explicit length keeps zero bytes inside the contents, where a plain C string would stop
    // at the first.
    return std::string(reinterpret_cast<const char*>(file.bytes), file.length);
}

TEST(Processors, AtLeastOneIsUsable) {
    EXPECT_GE(platform::usableProcessors(), 1);
}

TEST(Clocks, TheWallClockCountsTimeSlept) {
    const std::int64_t before = wallTimeMicros();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Only a lower bound is checked, since a sleep may last longer than asked but not shorter.
    EXPECT_GE(wallTimeMicros() - before, 30000);
}

// Busy work until the thread's processor clock has moved on, bounded so that a clock that never
// moves fails instead of hanging; the program's clock counts the thread's time too, give or take a
// step of the coarser of the two (Windows counts processor time in steps of 10 to 16 ms).
TEST(Clocks, TheProcessorClocksCountWork) {
    constexpr std::int64_t CLOCK_STEP_MICROS = 20000;
    const std::int64_t threadBefore = threadProcessorTimeMicros();
    const std::int64_t programBefore = processorTimeMicros();
    const std::int64_t giveUp = wallTimeMicros() + 10000000;
    // Being volatile, the sum must really be computed, so the compiler cannot drop the loop that
    // uses up processor time.
    volatile std::uint64_t sink = 0;
    while (threadProcessorTimeMicros() - threadBefore < 50000 && wallTimeMicros() < giveUp) {
        for (int i = 0; i < 100000; ++i) sink = sink + static_cast<std::uint64_t>(i);
    }
    const std::int64_t threadSpent = threadProcessorTimeMicros() - threadBefore;
    EXPECT_GE(threadSpent, 50000);
    // With 50000 spent by the thread, the program's clock must show at least 30000.
    EXPECT_GE(processorTimeMicros() - programBefore, threadSpent - CLOCK_STEP_MICROS);
}

TEST(LargeMemory, ComesZeroedAndAlignedForLargePages) {
    const std::size_t sizes[] = {64, platform::LARGE_PAGE_BYTES, 3 * platform::LARGE_PAGE_BYTES};
    for (const std::size_t bytes : sizes) {
        std::string failure;
        void* memory = platform::allocateLargeZeroed(bytes, failure);
        ASSERT_NE(memory, nullptr) << bytes << ": " << failure;
        const unsigned char* start = static_cast<const unsigned char*>(memory);
        EXPECT_TRUE(std::all_of(start, start + bytes, [](unsigned char b) { return b == 0; }));
        if (bytes >= platform::LARGE_PAGE_BYTES) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % platform::LARGE_PAGE_BYTES, 0u);
        }
        // Writing the last byte shows that the block is writable to its full length, not just
        // readable as zeros.
        static_cast<unsigned char*>(memory)[bytes - 1] = 1;
        platform::releaseLarge(memory, bytes);
    }
}

TEST(LargeMemory, AnImpossibleSizeIsRefusedWithAReason) {
    std::string failure;
    // Rounding this size up to a whole page would wrap round to 0, so a request that looks tiny
    // after rounding must be refused too.
    EXPECT_EQ(platform::allocateLargeZeroed(SIZE_MAX - 1, failure), nullptr);
    EXPECT_FALSE(failure.empty());
}

TEST(MappedFile, ReadsTheFileAsWritten) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    // The length of 14 carries the string past its embedded zero and takes in the literal's own
    // terminator as the last byte.
    const std::string bytes("table\r\n\0\x1a end", 14);
    const platform::MappedFile file(scratch.write("whole", bytes));
    EXPECT_TRUE(file.opened);
    EXPECT_EQ(contentsOf(file), bytes);

    const platform::MappedFile empty(scratch.write("empty", ""));
    // An empty file has no bytes to point at, so only opened tells it from a missing one.
    EXPECT_TRUE(empty.opened);
    EXPECT_EQ(empty.bytes, nullptr);
    EXPECT_EQ(empty.length, 0u);

    const platform::MappedFile missing(scratch.path + "/missing");
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(missing.bytes, nullptr);
}

TEST(Folders, AreListedOrTheReasonNamed) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string file = scratch.write("KQvK.rtbw", "x");
    scratch.write("KRvK.rtbz", "y");
    std::vector<std::string> names;
    ASSERT_EQ(platform::listFolder(scratch.path, names), platform::FolderListing::LISTED);
    EXPECT_EQ(std::count(names.begin(), names.end(), "KQvK.rtbw"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "KRvK.rtbz"), 1);

    EXPECT_EQ(platform::listFolder(file, names), platform::FolderListing::NOT_A_FOLDER);
    EXPECT_EQ(platform::listFolder(scratch.path + "/none", names),
              platform::FolderListing::MISSING);
}

// The private folder hands the probing library only the files linked into it: a link reads as
// its target, and the folder goes once its links are removed.
TEST(PrivateFolder, LinksReadAsTheirTargetsAndAllIsRemoved) {
    ScratchFolder tables;
    ASSERT_FALSE(tables.path.empty());
    const std::string target = tables.write("KQvK.rtbw", "the table's bytes");
    std::string folder;
    {
        ScratchFolder links;
        ASSERT_FALSE(links.path.empty());
        folder = links.path;
        // Naming the link before making it means it is removed even if a later assertion ends the
        // test.
        const std::string link = links.named("KQvK.rtbw");
        ASSERT_TRUE(platform::linkFile(target, link));
        const platform::MappedFile linked(link);
        EXPECT_EQ(contentsOf(linked), "the table's bytes");
        std::vector<std::string> names;
        ASSERT_EQ(platform::listFolder(folder, names), platform::FolderListing::LISTED);
        EXPECT_EQ(std::count(names.begin(), names.end(), "KQvK.rtbw"), 1);
    }
    std::vector<std::string> names;
    EXPECT_EQ(platform::listFolder(folder, names), platform::FolderListing::MISSING);
    // Removing a link must leave its target untouched.
    const platform::MappedFile kept(target);
    EXPECT_EQ(contentsOf(kept), "the table's bytes");
}

TEST(PrivateFolder, EachIsNew) {
    ScratchFolder first;
    // Both folders exist at the same time, so the second cannot reuse a name the first has given
    // up.
    ScratchFolder second;
    ASSERT_FALSE(first.path.empty());
    EXPECT_NE(first.path, second.path);
}

}  // namespace
