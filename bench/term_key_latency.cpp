// What one arrow key costs on a real terminal: the time until its effect
// shows, the program's time on a CPU and its system calls.
//
//   bench_term_key_latency [--files N] [--keys K] [--in DIR]
//       N files in the listed directory (10000), K keys in each run (200)
//
// Each program runs in a private tmux (its own -L socket), 100 columns by 35
// rows, in the same directory of N empty files, half of them named as 8.3
// names ("f00000.txt") and half by names that 8.3 mode shows by an alias
// ("f00001 notes.txt"):
//  - palvern in 8.3 mode and in long-name mode (LongNames in [OPTIONS] of
//    its PALVERN.INI), on a prefix of its own whose drive D is the directory;
//  - nnn and mc, when installed, as the yardsticks;
//  - the terminal demo (tests/programs/term_demo) with the focus in its list
//    box of 20 lines, the list box alone.
// Two runs of K keys each:
//  - move: Down and Up in turn, so that the caret moves within the page and
//    nothing scrolls;
//  - scroll: Down K times from the bottom of the first page, so that each
//    key scrolls the list by a line (not for the demo, whose list is short).
// For each run:
//  - ms: each key from send-keys to the program's first write after it, as
//    tmux tells its client in control mode (%output), median and p90; one
//    such client sends the keys, each once the program has written nothing
//    for 5 ms. (Polling capture-pane instead would time tmux rendering each
//    program's screen, which costs more for a screen of many colours than
//    for a plain one.)
//  - cpu: the program's time on a CPU (/proc/PID/schedstat) over the run, per
//    key, less what it spends idle (measured after the run) for as long;
//  - calls: the program's system calls over the same keys counted by
//    `strace -f -c` (when installed) in a run of its own, per key, less
//    those of as long a time idle.
// The build directory is found from PALVERN_BUILD_DIR, else the directory
// above this program's own (build/bench/..); another build's (an older
// commit's) palvern is measured by pointing PALVERN_BUILD_DIR at it. Nothing outside a scratch
// directory is touched: HOME, the prefix and the tmux server are the bench's;
// the scratch directory is made in /tmp (or DIR) and removed at the end.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/tmux_control.h"
#include "tests/e2e/tmux_session.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench::ControlClient;
using e2e::Clock;
using e2e::TmuxSession;
using Ms = std::chrono::duration<double, std::milli>;
using namespace std::chrono_literals;

std::string Quoted(const fs::path& path) { return e2e::shellQuoted(path.string()); }

// A program to measure: the shell line that runs it in its pane (ending in
// exec, so that the pane's process is the program), the text that shows it
// is ready, and the keys that bring the focus to its list.
struct Program {
    std::string name;
    std::string command;
    std::string ready;
    std::vector<std::string> prepare;
    bool scrolls = true;  // its list is long enough for the scroll run
};

struct Figures {
    double median = -1;
    double p90 = -1;
    double cpuMs = -1;
    double calls = -1;
};

// The process's time on a CPU in milliseconds, over all its threads.
double CpuMs(pid_t pid) {
    const double seconds = bench::ThreadTimes(pid).cpuSeconds;
    return seconds < 0 ? -1 : seconds * 1000;
}

bool Traced(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atol(line.c_str() + 10) != 0;
    return false;
}

// `strace -f -c` attached to a process for as long as it lives.
class SyscallCount {
public:
    SyscallCount(pid_t pid, const fs::path& output) : m_output(output) {
        const std::vector<std::string> args = {"strace", "-f", "-c", "-o", output.string(), "-p", std::to_string(pid)};
        std::vector<char*> argv = bench::ArgvOf(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_strace, "strace", &actions, nullptr, argv.data(), environ) != 0)
            m_strace = -1;
        posix_spawn_file_actions_destroy(&actions);
        m_attached = m_strace > 0 && e2e::pollUntil([&] { return Traced(pid); }, 5s);
    }
    ~SyscallCount() { stop(); }
    SyscallCount(const SyscallCount&) = delete;
    SyscallCount& operator=(const SyscallCount&) = delete;

    bool attached() const { return m_attached; }

    // Detaches and returns the number of calls counted; -1 when none could be.
    long stop() {
        if (m_strace <= 0)
            return -1;
        kill(m_strace, SIGINT);
        if (!e2e::pollUntil([&] { return waitpid(m_strace, nullptr, WNOHANG) == m_strace; }, 5s)) {
            kill(m_strace, SIGKILL);
            waitpid(m_strace, nullptr, 0);
        }
        m_strace = -1;
        if (!m_attached)
            return -1;
        // The summary's last line: "100.00 seconds usecs/call calls [errors]
        // total"; no table at all when no call was made.
        std::ifstream in(m_output);
        long calls = 0;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
            if (w.size() >= 5 && w.back() == "total")
                calls = std::atol(w[3].c_str());
        }
        return calls;
    }

private:
    fs::path m_output;
    pid_t m_strace = -1;
    bool m_attached = false;
};

bool HaveCommand(const std::string& name) { return e2e::run({"sh", "-c", "command -v " + name}).status == 0; }

class Session {
public:
    // How long the program is watched idle, for what it spends without keys.
    static constexpr auto kIdle = 3s;

    Session(const Program& program, const TmuxSession::Options& options)
        : m_tmux(program.command, options), m_program(program) {}

    bool start() {
        if (!m_tmux.started() || !m_tmux.waitForText(m_program.ready, 120s))
            return false;
        m_control.emplace(m_tmux, ControlClient::Output::Watched);
        m_pid = m_tmux.panePid();
        if (!m_control->ready() || m_pid <= 0)
            return false;
        for (const std::string& name : m_program.prepare) {
            quiet();
            key(name);
        }
        return true;
    }

    void key(const std::string& name) { m_control->command("send-keys -t S " + name); }

    // Presses each key in turn and waits for the program to write; the
    // milliseconds of each, and the whole run's. Empty when a key brought
    // no output within 2 s.
    std::vector<double> press(const std::vector<std::string>& keys, double& wholeMs) {
        std::vector<double> times;
        quiet();
        const auto runStart = Clock::now();
        for (const std::string& name : keys) {
            const auto start = Clock::now();
            key(name);
            if (!m_control->waitForOutput(2s))
                return {};
            times.push_back(Ms(Clock::now() - start).count());
            // The rest of what the key wrote is not the next key's answer.
            quiet();
        }
        wholeMs = Ms(Clock::now() - runStart).count();
        return times;
    }

    // Waits until the program has written nothing for a few milliseconds.
    void quiet() {
        while (m_control->waitForOutput(5ms)) {
        }
    }

    Figures measure(const std::vector<std::string>& keys, const fs::path& scratch) {
        Figures f;
        const double count = static_cast<double>(keys.size());
        quiet();
        double wholeMs = 0;
        const double cpuBefore = CpuMs(m_pid);
        std::vector<double> times = press(keys, wholeMs);
        const double cpuKeys = CpuMs(m_pid) - cpuBefore;
        if (times.empty()) {
            std::fprintf(stderr, "%s: a key brought no output\n", m_program.name.c_str());
            return f;
        }
        quiet();
        const double idleBefore = CpuMs(m_pid);
        std::this_thread::sleep_for(kIdle);
        const double cpuIdle = (CpuMs(m_pid) - idleBefore) * wholeMs / Ms(kIdle).count();
        std::sort(times.begin(), times.end());
        f.median = times[times.size() / 2];
        f.p90 = times[std::min(times.size() - 1, times.size() * 9 / 10)];
        f.cpuMs = std::max(0.0, cpuKeys - cpuIdle) / count;
        if (!HaveCommand("strace"))
            return f;
        // The same keys once more, each of the same kind as in the first run
        // (a move pair ends where it began; the list has lines enough to
        // scroll on).
        long withKeys = -1;
        {
            SyscallCount traced(m_pid, scratch / "strace-keys.txt");
            if (!traced.attached())
                std::fprintf(stderr, "%s: strace did not attach\n", m_program.name.c_str());
            else if (press(keys, wholeMs).empty())
                std::fprintf(stderr, "%s: a key brought no output under strace\n", m_program.name.c_str());
            else
                withKeys = traced.stop();
        }
        quiet();
        SyscallCount idle(m_pid, scratch / "strace-idle.txt");
        if (withKeys < 0 || !idle.attached())
            return f;
        std::this_thread::sleep_for(kIdle);
        const long idleCalls = idle.stop();
        if (idleCalls >= 0)
            f.calls = std::max(0.0, static_cast<double>(withKeys) - idleCalls * wholeMs / Ms(kIdle).count()) / count;
        return f;
    }

private:
    TmuxSession m_tmux;
    Program m_program;
    std::optional<ControlClient> m_control;
    pid_t m_pid = -1;
};

void PrintRow(const std::string& program, const char* run, const Figures& f) {
    auto figure = [](double value) {
        char text[16];
        if (value < 0)
            std::snprintf(text, sizeof text, "%8s", "-");
        else
            std::snprintf(text, sizeof text, "%8.2f", value);
        return std::string(text);
    };
    std::printf("%-14s %-7s %s %s %s %s\n", program.c_str(), run, figure(f.median).c_str(), figure(f.p90).c_str(),
                figure(f.cpuMs).c_str(), figure(f.calls).c_str());
    std::fflush(stdout);
}

void MakeFiles(const fs::path& dir, int count) {
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, i % 2 ? "f%05d notes.txt" : "f%05d.txt", i);
        std::ofstream(dir / name);
    }
}

// A copy of the PALVERN.INI that a first start wrote, with LongNames as
// asked.
void WriteNameMode(const fs::path& from, const fs::path& to, bool longNames) {
    std::ifstream in(from);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("\nLongNames=");
    if (at != std::string::npos)
        text.replace(at + 1, text.find('\n', at + 1) - at - 1, longNames ? "LongNames=1" : "LongNames=0");
    fs::create_directories(to.parent_path());
    std::ofstream(to) << text;
}

}  // namespace

int main(int argc, char** argv) {
    int files = 10000;
    int keys = 200;
    std::string scratchIn = "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc && std::atoi(argv[i + 1]) > 0;
        if (a == "--in" && i + 1 < argc)
            scratchIn = argv[++i];
        else if (a == "--files" && value)
            files = std::atoi(argv[++i]);
        else if (a == "--keys" && value)
            keys = std::max(2, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--files N] [--keys K] [--in DIR]\n", argv[0]);
            return 2;
        }
    }
    const std::optional<fs::path> palvern = bench::BuiltProgram(argv[0], "palvern");
    const std::optional<fs::path> demo = bench::BuiltProgram(argv[0], "tests/programs/term_demo");
    if (!palvern || !demo)
        return 1;
    if (!e2e::haveTmux()) {
        std::fprintf(stderr, "tmux is needed\n");
        return 1;
    }
    const std::optional<fs::path> made = bench::MakeScratch(scratchIn);
    if (!made)
        return 1;
    const fs::path root = *made;
    const fs::path dir = root / "files";
    const fs::path home = root / "home";
    fs::create_directories(home / ".config");
    fs::create_directories(home / ".local");
    MakeFiles(dir, files);

    TmuxSession::Options options;
    options.env["HOME"] = home.string();
    options.env["XDG_CONFIG_HOME"] = (home / ".config").string();
    options.env["XDG_DATA_HOME"] = (home / ".local").string();
    options.env["PALVERN_PREFIX"] = (root / "demo-prefix").string();

    // Palvern's prefixes: a first start writes the default PALVERN.INI, which
    // each name mode then gets a copy of.
    auto palvernIn = [&](const fs::path& prefix) {
        return "cd " + Quoted(dir) + " && exec env PALVERN_PREFIX=" + Quoted(prefix) + " " + Quoted(*palvern);
    };
    bench::MakePrefixWithDriveD(root / "first", dir);
    {
        TmuxSession first(palvernIn(root / "first"), options);
        if (!first.waitForText("Contains:", 120s)) {
            std::fprintf(stderr, "palvern did not start\n");
            return 1;
        }
    }
    std::vector<Program> programs;
    for (bool longNames : {false, true}) {
        const fs::path prefix = root / (longNames ? "long" : "short");
        bench::MakePrefixWithDriveD(prefix, dir);
        WriteNameMode(root / "first" / "drive_c" / "WINDOWS" / "palvern.ini",
                      prefix / "drive_c" / "WINDOWS" / "palvern.ini", longNames);
        programs.push_back({longNames ? "palvern long" : "palvern 8.3", palvernIn(prefix), "Contains:", {}});
    }
    if (HaveCommand("nnn"))
        programs.push_back({"nnn", "cd " + Quoted(dir) + " && exec nnn", "f00000", {}});
    if (HaveCommand("mc"))
        programs.push_back({"mc", "cd " + Quoted(dir) + " && exec mc -u", "f00000", {}});
    programs.push_back({"term_demo", "exec " + Quoted(*demo), "Ready", {"Tab", "Down"}, false});

    std::vector<std::string> move;
    for (int i = 0; i < keys; ++i)
        move.push_back(i % 2 ? "Up" : "Down");
    const std::vector<std::string> scroll(static_cast<std::size_t>(keys), "Down");

    std::printf("%d files, %d keys a run; ms: key to the first output; cpu: ms a key; calls: system calls a key%s\n",
                files, keys, HaveCommand("strace") ? "" : " (strace not installed)");
    std::printf("%-14s %-7s %8s %8s %8s %8s\n", "program", "run", "median", "p90", "cpu", "calls");
    for (const Program& program : programs) {
        Session session(program, options);
        if (!session.start()) {
            std::printf("%-14s did not start\n", program.name.c_str());
            continue;
        }
        PrintRow(program.name, "move", session.measure(move, root));
        if (!program.scrolls)
            continue;
        // To the bottom of the first page: from there each Down scrolls.
        for (int i = 0; i < 40; ++i)
            session.key("Down");
        PrintRow(program.name, "scroll", session.measure(scroll, root));
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
