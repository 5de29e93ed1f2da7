// What the tests of the DOS and profile services share: a private prefix
// for each test (tests/support/test_prefix.h, with HOME private too and the
// guard that fails a test that hangs), set up by the DOS services.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/dos/host_changes.h"
#include "platform/dos/prefix.h"
#include "tests/support/test_prefix.h"

namespace platform::dos::testing {

namespace fs = std::filesystem;

inline std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_bytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Runs the clock that file times are taken against ahead while it lives.
class FileClockAhead {
public:
    explicit FileClockAhead(std::chrono::seconds ahead) : m_previous(set_file_clock_ahead(ahead)) {}
    ~FileClockAhead() { set_file_clock_ahead(m_previous); }
    FileClockAhead(const FileClockAhead&) = delete;
    FileClockAhead& operator=(const FileClockAhead&) = delete;

private:
    std::chrono::seconds m_previous;
};

// A fixture on a TestPrefix whose prefix the DOS services have set up, the
// host working directory on drive C (as a program started from drive C
// would have it).
class PrefixTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_prefix.emplace("dos-test");
        ASSERT_TRUE(ensure_prefix().ok());
        fs::current_path(drive_c());
        reset_services();
    }

    void TearDown() override { m_prefix.reset(); }

    fs::path root() const { return m_prefix->root(); }
    fs::path prefix() const { return m_prefix->prefix(); }
    fs::path home() const { return m_prefix->home(); }
    fs::path drive_c() const { return m_prefix->driveC(); }
    fs::path windows() const { return m_prefix->windows(); }

    // Adds drive `letter` with the host directory `target` (made if needed).
    void add_drive(char letter, const fs::path& target) {
        fs::create_directories(target);
        fs::create_directory_symlink(target, prefix() / "dosdevices" / (std::string(1, letter) + ":"));
    }

private:
    std::optional<::TestPrefix> m_prefix;
};

}  // namespace platform::dos::testing
