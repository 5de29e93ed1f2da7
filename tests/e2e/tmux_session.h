// A program in a real terminal: a private tmux server with one session, and
// the calls that drive it (send-keys, capture-pane, resize, display).
//
// Each TmuxSession starts its own server on a socket name of its own (tmux
// -L), so tests never meet a person's tmux or each other, and kills that
// server when it goes. Nothing sleeps for a fixed time: waitFor polls the
// pane until what it waits for shows or its deadline passes.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/test_prefix.h"

namespace e2e {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct RunResult {
    int status = -1;  // the exit status, or -1 when the program could not run
    std::string output;
};

// Runs argv (no shell) with extra environment variables, waits, and returns
// its standard output.
inline RunResult run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {}) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDIN_FILENO);
        for (auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::unsetenv("TMUX");
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    RunResult result;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The test's temporary directory (with its guard), removed with everything
// in it at the end; the programs in tmux get its prefix/ through their own
// environment.
class TempDir {
public:
    TempDir() : m_prefix("e2e") {}
    const std::filesystem::path& path() const { return m_prefix.root(); }

private:
    TestPrefix m_prefix;
};

// The pids whose parent is `parent`.
inline std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return children;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent)
            children.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return children;
}

// `text` as one word of a shell line (and of a tmux command): in single
// quotes, a quote inside it closed, escaped and opened again.
inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Where the tests find the built programs.
inline std::filesystem::path buildDirectory() {
    const char* dir = std::getenv("PALVERN_BUILD_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

inline bool haveTmux() { return run({"tmux", "-V"}).status == 0; }

// Asks `holds` again and again until it is true; false once `limit` has
// passed. It yields between the questions instead of sleeping.
inline bool pollUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    do {
        if (holds())
            return true;
        std::this_thread::yield();
    } while (Clock::now() < end);
    return false;
}

class TmuxSession {
public:
    struct Options {
        int cols = 100;
        int rows = 35;
        std::map<std::string, std::string> env;
        std::string extraConfig;
    };

    // Starts `command` (given to sh by tmux) in a new detached session.
    TmuxSession(const std::string& command, const Options& options) : m_env(options.env) {
        static int counter = 0;
        m_socket = "pv-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        m_config = m_dir.path() / "tmux.conf";
        std::ofstream config(m_config);
        config << "set -g default-terminal tmux-256color\n"
                  "set -s extended-keys on\n"
                  "set -s escape-time 0\n"
                  "set -g remain-on-exit on\n"
                  "set -g status off\n"
               << options.extraConfig;
        config.close();
        m_env.emplace("LANG", "C.UTF-8");
        auto result = tmux({"-f", m_config.string(), "new-session", "-d", "-s", "S", "-x", std::to_string(options.cols),
                            "-y", std::to_string(options.rows), command});
        m_started = result.status == 0;
    }

    ~TmuxSession() {
        tmux({"kill-server"});
        // tmux leaves the socket file of a killed server behind.
        const char* base = std::getenv("TMUX_TMPDIR");
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(base && *base ? base : "/tmp")
                                    / ("tmux-" + std::to_string(::getuid())) / m_socket,
                                ignored);
    }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return m_started; }
    const std::filesystem::path& directory() const { return m_dir.path(); }
    // The server's socket name and its configuration file, for a client
    // that attaches from another terminal.
    const std::string& socketName() const { return m_socket; }
    const std::filesystem::path& configFile() const { return m_config; }

    RunResult tmux(std::vector<std::string> args) const {
        args.insert(args.begin(), {"tmux", "-u", "-L", m_socket});
        return run(args, m_env);
    }

    // The pane's text, one line per row, without colours.
    std::string capture() const { return tmux({"capture-pane", "-p", "-t", "S"}).output; }
    // The pane's text with its colours and attributes as escape sequences.
    std::string captureWithColours() const { return tmux({"capture-pane", "-p", "-e", "-t", "S"}).output; }
    std::vector<std::string> lines() const {
        std::vector<std::string> rows;
        std::istringstream in(capture());
        for (std::string line; std::getline(in, line);)
            rows.push_back(line);
        return rows;
    }

    // A tmux format of the pane: "#{alternate_on}", "#{pane_pid}" ...
    std::string display(const std::string& format) const {
        std::string out = tmux({"display-message", "-p", "-t", "S", format}).output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

    // Keys by tmux's names ("Enter", "S-Enter", "C-S-d", "M-f", "Down").
    void sendKeys(const std::vector<std::string>& keys) const {
        std::vector<std::string> args{"send-keys", "-t", "S"};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }
    // Bytes as they are, as if the terminal sent them.
    void sendBytes(const std::string& bytes) const { tmux({"send-keys", "-t", "S", "-l", bytes}); }
    // An SGR mouse report for the 0-based cell: press or release of a button
    // code (0 left, 2 right, 64/65 wheel; add 4 Shift, 16 Ctrl).
    void mouse(int code, int col, int row, bool press = true) const { sendBytes(mouseReport(code, col, row, press)); }
    void click(int col, int row, int code = 0) const {
        mouse(code, col, row, true);
        mouse(code, col, row, false);
    }
    // Two left clicks in one write, well inside the double-click time.
    void doubleClick(int col, int row) const {
        const std::string click = mouseReport(0, col, row, true) + mouseReport(0, col, row, false);
        sendBytes(click + click);
    }
    static std::string mouseReport(int code, int col, int row, bool press) {
        return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1)
               + (press ? "M" : "m");
    }

    void resize(int cols, int rows) const {
        tmux({"resize-window", "-t", "S", "-x", std::to_string(cols), "-y", std::to_string(rows)});
    }

    // Polls the capture until the predicate holds; false at the deadline.
    bool waitFor(const std::function<bool(const std::string&)>& holds, std::chrono::milliseconds limit = 10s) const {
        return pollUntil([&] { return holds(capture()); }, limit);
    }
    bool waitForText(const std::string& text, std::chrono::milliseconds limit = 10s) const {
        return waitFor([&](const std::string& screen) { return screen.find(text) != std::string::npos; }, limit);
    }
    bool waitForDisplay(const std::string& format, const std::string& value,
                        std::chrono::milliseconds limit = 10s) const {
        return pollUntil([&] { return display(format) == value; }, limit);
    }

    pid_t panePid() const { return static_cast<pid_t>(std::atol(display("#{pane_pid}").c_str())); }

private:
    TempDir m_dir;
    std::filesystem::path m_config;
    std::string m_socket;
    std::map<std::string, std::string> m_env;
    bool m_started = false;
};

}  // namespace e2e
