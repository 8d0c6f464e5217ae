// The Syzygy tables the tests probe: every 3- and 4-piece table and five 5-piece ones (KQRvKR,
// KRBvKR, KRNvKR, KRPvKR, KRRvKR), laid out beside the project as CI lays it out
// (../shared/syzygy from the project's root) unless GALVORIN_SYZYGY_TABLES names another folder.
// They are never copied into the tree; a test that damages a table copies it into a temporary
// folder first.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/platform.h"

inline std::string syzygyTablesPlace() {
    const char* chosen = std::getenv("GALVORIN_SYZYGY_TABLES");
    return chosen != nullptr && *chosen != '\0' ? chosen : GALVORIN_SYZYGY_TABLES;
}

inline bool syzygyTablesPresent() {
    return std::ifstream(syzygyTablesPlace() + "/KQvKR.rtbw").good();
}

// The folder of the tables; a test that needs them fails, naming where it looked, when it is not
// there.
inline std::string syzygyTablesFolder() {
    const std::string folder = syzygyTablesPlace();
    EXPECT_TRUE(syzygyTablesPresent())
        << "the Syzygy tables are not at " << folder << " (see the README's Test section)";
    return folder;
}

// Whether a test goes without the tables: they are missing and this is not CI (CI=true), which
// must have them, so that there a test that needs them runs and fails. The first time it is so, a
// note says what to fetch.
inline bool syzygyTablesSkipped() {
    const char* ci = std::getenv("CI");
    if (syzygyTablesPresent() || (ci != nullptr && std::string(ci) == "true")) return false;
    static bool said = false;
    if (!said) {
        std::cerr << "No Syzygy tables at " << syzygyTablesPlace()
                  << ": the tests that probe them are skipped. They need every 3- and 4-piece "
                     "table and KQRvKR, KRBvKR, KRNvKR, KRPvKR and KRRvKR (.rtbw and .rtbz) from a "
                     "public Syzygy mirror; see the README's Test section.\n";
        said = true;
    }
    return true;
}

// The fixture of the tests that need the tables throughout.
class SyzygyTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (syzygyTablesSkipped()) GTEST_SKIP() << "no Syzygy tables";
    }
};

// A folder of its own under the system's temporary folder, its name starting with prefix, removed
// with what it holds.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "galvorin-test-")
        : path(platform::makePrivateFolder(prefix)) {
        EXPECT_FALSE(path.empty()) << "no temporary folder could be made";
    }
    ~TemporaryFolder() {
        std::vector<std::string> names;
        platform::listFolder(path, names);
        for (const std::string& name : names) {
            if (name != "." && name != "..") platform::removeFile(path + "/" + name);
        }
        platform::removeFolder(path);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string path;
};

inline std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

// Damaged copies of tables, as a disk or a download may leave them.
enum class TableDamage {
    NONE,
    ZERO_BYTES,
    CUT_ANYWHERE,
    CUT_TO_A_TABLE_LENGTH,
    WRONG_MAGIC,
    // 300 bytes overwritten with a fixed pattern, from 1%, 10% and half of the file on.
    OVERWRITTEN_EARLY,
    OVERWRITTEN_LATER,
    OVERWRITTEN_HALFWAY,
};

inline void overwrite(std::vector<char>& bytes, std::size_t from) {
    constexpr std::size_t LENGTH = 300;
    for (std::size_t i = from; i < from + LENGTH && i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 167 + 13) & 0xFF);
    }
}

// A copy of the table file source (a name in the tables' folder) in folder under the name
// target, damaged as asked.
inline void copyTable(const std::string& source, const std::string& folder,
                      const std::string& target, TableDamage damage) {
    std::vector<char> bytes = fileBytes(syzygyTablesFolder() + "/" + source);
    switch (damage) {
        case TableDamage::NONE:
            break;
        case TableDamage::ZERO_BYTES:
            bytes.clear();
            break;
        case TableDamage::CUT_ANYWHERE:
            bytes.resize(bytes.size() / 2 + 7);
            break;
        case TableDamage::CUT_TO_A_TABLE_LENGTH:
            // A length the probing library accepts: 16 more than a multiple of 64.
            bytes.resize(bytes.size() - 64);
            break;
        case TableDamage::WRONG_MAGIC:
            bytes[0] = static_cast<char>(bytes[0] ^ 0xFF);
            break;
        case TableDamage::OVERWRITTEN_EARLY:
            overwrite(bytes, bytes.size() / 100);
            break;
        case TableDamage::OVERWRITTEN_LATER:
            overwrite(bytes, bytes.size() / 10);
            break;
        case TableDamage::OVERWRITTEN_HALFWAY:
            overwrite(bytes, bytes.size() / 2);
            break;
    }
    writeFileBytes(folder + "/" + target, bytes);
}
