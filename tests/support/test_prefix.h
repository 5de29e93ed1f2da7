// The private temporary directory of one test, and the guard that stops a
// test which hangs.
//
// A TestPrefix makes a fresh directory under the temporary directory and
// points PALVERN_PREFIX at its prefix/ and HOME at its home/, and drops the
// variables that lead to the person's desktop, tmux and printers, so that the layer's
// services, set up afresh on it, touch nothing outside. Everything it
// changes for the test (those variables, any the test sets through setEnv,
// the host working directory) comes back when it goes, and the directory is
// removed with every permission a test took away given back first. There is
// no fallback path: when no directory can be made the constructor throws,
// which fails the test.
//
// The guard is an alarm: a test still running after GuardSeconds is stopped
// with a message instead of hanging the run. It is armed by the first prefix
// of a test and disarmed when the last one goes.
#pragma once

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/dos/prefix.h"

class TestPrefix {
public:
    static constexpr unsigned GuardSeconds = 120;

    // `tag` names the test's kind in the directory's name, to tell whose a
    // directory left by a crash was.
    explicit TestPrefix(std::string_view tag = "test") {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / ("palvern-" + std::string(tag) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary directory from " + pattern);
        m_root = std::filesystem::canonical(pattern);
        std::filesystem::create_directories(home());
        m_savedDirectory = std::filesystem::current_path(ec);
        setEnv("PALVERN_PREFIX", prefix().string());
        setEnv("HOME", home().string());
        // The person's desktop and tmux are not the test's: nothing a test
        // copies may reach their clipboard, and no window opens in their tmux.
        for (const char* outside : {"DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE", "PRINTER", "LPDEST"})
            unsetEnv(outside);
        // Nor their printers: a print to the default queue finds no server
        // (a socket in this directory that nothing listens on), unless the
        // test starts one of its own and points CUPS_SERVER there.
        setEnv("CUPS_SERVER", (m_root / "no-print-server.sock").string());
        platform::dos::reset_services();
        armGuard();
    }

    ~TestPrefix() {
        std::error_code ec;
        if (!m_savedDirectory.empty())
            std::filesystem::current_path(m_savedDirectory, ec);
        platform::dos::reset_services();
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
        removeAll(m_root);
        disarmGuard();
    }

    TestPrefix(const TestPrefix&) = delete;
    TestPrefix& operator=(const TestPrefix&) = delete;

    // The test's own directory; a scratch place outside the prefix too.
    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path prefix() const { return m_root / "prefix"; }
    std::filesystem::path home() const { return m_root / "home"; }
    std::filesystem::path driveC() const { return prefix() / "drive_c"; }
    std::filesystem::path windows() const { return driveC() / "WINDOWS"; }

    // Sets (or with no value removes) an environment variable for the
    // test; its value from before comes back afterwards.
    void setEnv(const std::string& name, const std::optional<std::string>& value) {
        save(name);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    void unsetEnv(const std::string& name) { setEnv(name, std::nullopt); }

    // Writes a file (host path) with the given bytes, making its directory.
    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    void save(const std::string& name) {
        for (const auto& saved : m_saved)
            if (saved.first == name)
                return;
        const char* value = std::getenv(name.c_str());
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    static void removeAll(const std::filesystem::path& root) {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    static int& guardDepth() {
        static int depth = 0;
        return depth;
    }

    static void armGuard() {
        if (guardDepth()++ > 0)
            return;
        std::signal(SIGALRM, [](int) {
            static const char message[] = "test took too long: stopped by its guard\n";
            (void)!::write(2, message, sizeof message - 1);
            ::_exit(1);
        });
        ::alarm(GuardSeconds);
    }

    static void disarmGuard() {
        if (--guardDepth() == 0)
            ::alarm(0);
    }

    std::filesystem::path m_root;
    std::filesystem::path m_savedDirectory;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
