// What the tests of the DOS and profile services share: a private prefix
// for each test, with HOME pointed at a private directory too, and a guard
// that fails a test that hangs.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/dos/prefix.h"

namespace platform::dos::testing {

namespace fs = std::filesystem;

inline std::string read_bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_bytes(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class TestPrefix : public ::testing::Test {
protected:
    void SetUp() override
    {
        signal(SIGALRM, [](int) {
            static const char message[] = "test took too long: stopped by its guard\n";
            (void)!write(2, message, sizeof message - 1);
            _exit(1);
        });
        alarm(60);
        char pattern[] = "/tmp/palvern-dos-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "home");
        save("PALVERN_PREFIX");
        save("HOME");
        setenv("PALVERN_PREFIX", prefix().c_str(), 1);
        setenv("HOME", home().c_str(), 1);
        m_oldDirectory = fs::current_path();
        reset_services();
        ASSERT_TRUE(ensure_prefix().ok());
        // Start on C:\, as a program started from drive C would.
        fs::current_path(drive_c());
        reset_services();
    }

    void TearDown() override
    {
        fs::current_path(m_oldDirectory);
        reset_services();
        std::error_code ec;
        // Give back every permission a test took away, so that all goes.
        for (auto it = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_root, ec);
        for (auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        alarm(0);
    }

    fs::path root() const { return m_root; }
    fs::path prefix() const { return m_root / "prefix"; }
    fs::path home() const { return m_root / "home"; }
    fs::path drive_c() const { return prefix() / "drive_c"; }
    fs::path windows() const { return drive_c() / "WINDOWS"; }

    // Adds drive `letter` with the host directory `target` (made if needed).
    void add_drive(char letter, const fs::path& target)
    {
        fs::create_directories(target);
        fs::create_directory_symlink(target, prefix() / "dosdevices" / (std::string(1, letter) + ":"));
    }

private:
    void save(const char* name)
    {
        const char* value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    fs::path m_root;
    fs::path m_oldDirectory;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace platform::dos::testing
