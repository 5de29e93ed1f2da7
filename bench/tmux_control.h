// A tmux client in control mode for the benchmarks that drive a real
// terminal: one client for the whole run, so that no poll pays for starting
// one.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/e2e/tmux_session.h"

extern char** environ;

namespace bench {

// A tmux client in control mode on the session's server, kept for the whole
// run: each command goes down one pipe and its answer comes back on the
// other, so that no poll pays for starting a client, which on a machine busy
// copying gigabytes can take longer than the program takes to answer.
class ControlClient {
public:
    // With Output::Watched the server tells of every write of the pane's
    // program (%output), and waitForOutput waits for the next one.
    enum class Output { Ignored, Watched };

    explicit ControlClient(const e2e::TmuxSession& tmux, Output output = Output::Ignored) {
        int down[2];
        int up[2];
        if (pipe2(down, O_CLOEXEC) != 0 || pipe2(up, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, down[0], 0);
        posix_spawn_file_actions_adddup2(&actions, up[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::vector<std::string> args = {
            "tmux", "-u", "-L", tmux.socketName(), "-f", tmux.configFile().string(), "-C", "attach", "-t", "S"};
        std::vector<char*> argv = bench::ArgvOf(args);
        const bool started = posix_spawnp(&m_pid, "tmux", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(down[0]);
        close(up[1]);
        m_to = down[1];
        m_from = up[0];
        // The answer to attaching comes first; a marker shows where it ends.
        m_ready = started && (output == Output::Watched || command("refresh-client -f no-output").has_value())
                  && SkipTo("display-message -p PV-READY", "PV-READY");
        m_outputs = 0;
    }
    ~ControlClient() {
        if (m_to >= 0)
            close(m_to);  // the client detaches at the end of its input
        if (m_from >= 0)
            close(m_from);
        // The server reads the client's input itself and does not always
        // notice its end; a client still there after a while is stopped.
        if (m_pid > 0
            && !e2e::pollUntil([&] { return waitpid(m_pid, nullptr, WNOHANG) == m_pid; }, std::chrono::seconds(2))) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    bool ready() const { return m_ready; }

    // The lines of a command's answer, joined with "\n"; none on an error.
    std::optional<std::string> command(const std::string& text) {
        const std::string line = text + "\n";
        if (write(m_to, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return std::nullopt;
        return NextAnswer();
    }

    // Reads until the pane's program has written since the last call (or,
    // the first time, since the client attached); false when it has not
    // within `limit`.
    bool waitForOutput(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_outputs == 0) {
            std::string line;
            if ((m_buffer.find('\n') == std::string::npos && !Readable(end)) || !ReadLine(line))
                return false;
            Notice(line);
        }
        m_outputs = 0;
        return true;
    }

private:
    void Notice(const std::string& line) {
        if (line.rfind("%output ", 0) == 0)
            ++m_outputs;
    }

    // Whether the server has written to the client before `end`.
    bool Readable(std::chrono::steady_clock::time_point end) const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd in{m_from, POLLIN, 0};
        return left.count() > 0 && poll(&in, 1, static_cast<int>(left.count())) > 0;
    }

    bool SkipTo(const std::string& text, const std::string& answer) {
        const std::string line = text + "\n";
        if (write(m_to, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return false;
        for (int i = 0; i < 16; ++i) {
            const std::optional<std::string> got = NextAnswer();
            if (got && *got == answer)
                return true;
        }
        return false;
    }

    // The next %begin ... %end block; notifications between blocks are
    // passed over.
    std::optional<std::string> NextAnswer() {
        std::string body;
        bool inside = false;
        for (std::string line; ReadLine(line);) {
            if (!inside) {
                inside = line.rfind("%begin ", 0) == 0;
                Notice(line);
                continue;
            }
            if (line.rfind("%end ", 0) == 0)
                return body;
            if (line.rfind("%error ", 0) == 0)
                return std::nullopt;
            body += body.empty() ? line : "\n" + line;
        }
        return std::nullopt;
    }

    bool ReadLine(std::string& line) {
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return true;
            }
            char chunk[65536];
            const ssize_t got = read(m_from, chunk, sizeof chunk);
            if (got <= 0)
                return false;
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    pid_t m_pid = -1;
    int m_to = -1;
    int m_from = -1;
    std::string m_buffer;
    bool m_ready = false;
    std::size_t m_outputs = 0;  // %output notifications not yet waited for
};

}  // namespace bench
