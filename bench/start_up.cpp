// Start-up and idle costs of the real palvern, in a private tmux (100 by
// 35) on a prefix of its own, in a directory of a few files:
//  - start-up: from starting the program to its first frame (its
//    "Contains:" line), best of --runs;
//  - system calls of the start-up: the program run under `strace -f`, its
//    calls counted until it first waits for input with a timeout, which it
//    does only once the first frame is out (needs strace; skipped without);
//  - idle: over --idle-seconds with the clock panel running, the time on a
//    CPU and the number of times the scheduler ran it (wake-ups), from
//    /proc/PID/schedstat.
//
//   build/bench/bench_start_up [--files N] [--runs R] [--idle-seconds S]
//
// PALVERN_BUILD_DIR names another build to measure.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/tmux_control.h"
#include "tests/e2e/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using bench::ControlClient;
using e2e::Clock;
using e2e::TmuxSession;
using namespace std::chrono_literals;

std::string Quoted(const fs::path& path) { return e2e::shellQuoted(path.string()); }

// The calls in an `strace -f -o` record before the program first waits
// for input with a timeout (a poll whose last argument is not 0); -1 when
// it never does.
long CallsBeforeFirstWait(const fs::path& record) {
    std::ifstream in(record);
    long calls = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" resumed>") != std::string::npos || line.find("+++ ") != std::string::npos
            || line.find("--- ") != std::string::npos)
            continue;
        const std::size_t poll = line.find(" poll(");
        if (poll != std::string::npos) {
            const std::size_t close = line.find(") ", poll);
            const std::size_t comma = line.rfind(", ", close);
            if (close != std::string::npos && comma != std::string::npos
                && line.substr(comma + 2, close - comma - 2) != "0")
                return calls;
        }
        ++calls;
    }
    return -1;
}

bool HaveProgram(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int files = 10;
    int runs = 5;
    int idleSeconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (a == "--files" && value > 0)
            files = value;
        else if (a == "--runs" && value > 0)
            runs = value;
        else if (a == "--idle-seconds" && value > 0)
            idleSeconds = value;
    }
    const std::optional<fs::path> built = bench::BuiltProgram(argv[0], "palvern");
    if (!built)
        return 1;
    const fs::path palvern = *built;
    if (!e2e::haveTmux()) {
        std::fprintf(stderr, "tmux is needed\n");
        return 1;
    }
    const auto scratch = bench::MakeScratch();
    if (!scratch)
        return 1;
    const fs::path root = *scratch;
    const fs::path prefix = root / "prefix";
    const fs::path home = root / "home";
    const fs::path dir = root / "dir";
    fs::create_directories(home);
    fs::create_directories(dir);
    for (int i = 0; i < files; ++i)
        std::ofstream(dir / ("file" + std::to_string(i) + ".txt")) << "text\n";

    std::signal(SIGPIPE, SIG_IGN);
    TmuxSession tmux("exec cat", TmuxSession::Options{});
    alarm(0);
    std::error_code ignored;
    std::optional<ControlClient> attached;
    if (tmux.started()) {
        e2e::pollUntil([&] { return !tmux.display("#{pane_pid}").empty(); }, 10s);
        for (int i = 0; i < 10 && !(attached && attached->ready()); ++i)
            attached.emplace(tmux);
    }
    if (!attached || !attached->ready()) {
        std::fprintf(stderr, "no tmux client in control mode\n");
        fs::remove_all(root, ignored);
        return 1;
    }
    ControlClient& control = *attached;
    const auto start = [&](const std::string& wrapper) {
        const std::string command = "cd " + Quoted(dir) + " && exec env HOME=" + Quoted(home)
                                    + " PALVERN_PREFIX=" + Quoted(prefix) + " " + wrapper + Quoted(palvern);
        const auto at = Clock::now();
        control.command("respawn-pane -k -t S " + e2e::shellQuoted(command));
        return at;
    };
    const auto shown = [&] {
        return control.command("capture-pane -p -t S").value_or("").find("Contains:") != std::string::npos;
    };
    const auto pid = [&] {
        return static_cast<pid_t>(std::atol(control.command("display -p -t S '#{pane_pid}'").value_or("0").c_str()));
    };

    // The first start makes the prefix; it is not counted. What it made
    // is then left for longer than the two seconds in which the layer
    // trusts no time of a file changed just before, as a prefix in use
    // would be.
    start("");
    if (!e2e::pollUntil(shown, 20s)) {
        std::fprintf(stderr, "palvern did not start\n");
        fs::remove_all(root, ignored);
        return 1;
    }
    std::this_thread::sleep_for(3s);

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto from = start("");
        if (e2e::pollUntil(shown, 20s))
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - from).count());
    }
    std::printf("%-44s %10s\n", "", "palvern");
    if (times.empty())
        std::printf("%-44s %10s\n", "start-up to first frame, ms (best)", "n/a");
    else
        std::printf("%-44s %10.2f\n", "start-up to first frame, ms (best)",
                    *std::min_element(times.begin(), times.end()));

    if (HaveProgram("strace")) {
        const fs::path record = root / "strace.txt";
        start("strace -f -o " + Quoted(record) + " ");
        const bool up = e2e::pollUntil(shown, 20s);
        std::this_thread::sleep_for(300ms);
        start("");
        e2e::pollUntil(shown, 20s);
        std::printf("%-44s %10ld\n", "system calls to first frame", up ? CallsBeforeFirstWait(record) : -1L);
    } else {
        std::printf("%-44s %10s\n", "system calls to first frame (no strace)", "n/a");
    }

    // The program runs as the pane's own process (exec), so its pid is the pane's.
    const pid_t program = pid();
    std::this_thread::sleep_for(1s);
    const bench::ProcessTimes before = bench::ThreadTimes(program);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const bench::ProcessTimes after = bench::ThreadTimes(program);
    if (before.cpuSeconds < 0 || after.cpuSeconds < 0) {
        std::printf("%-44s %10s\n", "idle", "n/a");
    } else {
        char what[64];
        std::snprintf(what, sizeof what, "idle CPU over %d s, ms", idleSeconds);
        std::printf("%-44s %10.2f\n", what, (after.cpuSeconds - before.cpuSeconds) * 1000);
        std::snprintf(what, sizeof what, "idle wake-ups over %d s", idleSeconds);
        std::printf("%-44s %10lld\n", what, after.timeslices - before.timeslices);
    }
    control.command("respawn-pane -k -t S 'exec cat'");
    fs::remove_all(root, ignored);
    return 0;
}
