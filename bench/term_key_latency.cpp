// How long a key takes to show its effect on a real terminal.
//
//   bench_term_key_latency [samples]
//
// Starts the terminal demo (tests/programs/term_demo) in a private tmux,
// moves the focus to its list box and then, for each sample, sends Down or Up
// with send-keys and polls capture-pane until the pane differs from before.
// The same is measured for mc in the same kind of tmux when it is installed,
// as the yardstick. Each poll runs a tmux client, so the figures include
// that cost for both programs alike.
//
// The build directory is found from PALVERN_BUILD_DIR, else the directory
// above this program's own (build/bench/..). Nothing outside a scratch
// directory is touched: HOME, the prefix and the tmux server are the bench's.
#include "bench/bench_support.h"
#include "tests/e2e/tmux_session.h"

#include <algorithm>
#include <cstdio>

namespace {

using e2e::Clock;
using e2e::TmuxSession;
using Ms = std::chrono::duration<double, std::milli>;

struct Figures {
    double median = 0;
    double p90 = 0;
    double best = 0;
    int samples = 0;
};

Figures summarise(std::vector<double> times) {
    Figures f;
    if (times.empty())
        return f;
    std::sort(times.begin(), times.end());
    f.samples = static_cast<int>(times.size());
    f.median = times[times.size() / 2];
    f.p90 = times[std::min(times.size() - 1, times.size() * 9 / 10)];
    f.best = times.front();
    return f;
}

// Sends Down and Up in turn and times each until the capture changes.
std::vector<double> measure(TmuxSession& tmux, int samples) {
    std::vector<double> times;
    std::string before = tmux.capture();
    for (int i = 0; i < samples; ++i) {
        auto start = Clock::now();
        tmux.sendKeys({i % 2 == 0 ? "Down" : "Up"});
        std::string now;
        do {
            now = tmux.capture();
        } while (now == before && Clock::now() - start < std::chrono::seconds(5));
        times.push_back(Ms(Clock::now() - start).count());
        before = now;
    }
    return times;
}

void print(const char* what, const Figures& f) {
    std::printf("%-10s %8.2f %8.2f %8.2f %8d\n", what, f.median, f.p90, f.best, f.samples);
}

}  // namespace

int main(int argc, char** argv) {
    int samples = argc > 1 ? std::max(2, std::atoi(argv[1])) : 40;
    const std::optional<std::filesystem::path> demo = bench::BuiltProgram(argv[0], "tests/programs/term_demo");
    if (!demo)
        return 1;
    e2e::TempDir scratch;
    std::filesystem::create_directories(scratch.path() / "files");
    for (int i = 0; i < 30; ++i)
        std::ofstream(scratch.path() / "files" / ("file" + std::to_string(i) + ".txt")) << i;

    TmuxSession::Options options;
    options.env["HOME"] = scratch.path().string();
    options.env["PALVERN_PREFIX"] = (scratch.path() / "prefix").string();
    options.env["XDG_CONFIG_HOME"] = (scratch.path() / ".config").string();
    options.env["XDG_DATA_HOME"] = (scratch.path() / ".local").string();

    std::printf("key to changed capture, milliseconds\n%-10s %8s %8s %8s %8s\n", "program", "median", "p90", "best",
                "samples");
    {
        TmuxSession tmux(e2e::shellQuoted(demo->string()), options);
        if (!tmux.waitForText("Ready")) {
            std::fprintf(stderr, "the demo did not start\n");
            return 1;
        }
        tmux.sendKeys({"Tab"});
        tmux.waitForText("Item");
        print("term_demo", summarise(measure(tmux, samples)));
    }
    if (e2e::run({"sh", "-c", "command -v mc"}).status == 0) {
        TmuxSession tmux("cd " + e2e::shellQuoted((scratch.path() / "files").string()) + " && mc -u", options);
        if (tmux.waitForText("file29.txt"))
            print("mc", summarise(measure(tmux, samples)));
        else
            std::printf("mc         did not start\n");
    } else {
        std::printf("mc         not installed\n");
    }
    return 0;
}
