// Copies one large file with CopyOneFile in FAST and in SAFE mode, and with
// `cp` in the same run, each best of five with the page cache warm. The
// three take turns, round after round, so that a busy moment of the machine
// weighs on all of them.
//
//   bench_copy_file [MiB] [--in DIR] [--rounds N]
//       MiB: the file's size (default 1024); N: rounds (default 5)
//
// In SAFE mode a 10 ms timer runs beside the copy, and the longest gap
// between two of its ticks is reported: that is how long a key or the clock
// waits at most while the copy runs. The file lives in a scratch directory
// in /tmp (or DIR), which is removed at the end.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "fileops/copy_engine.h"
#include "platform/api.h"
#include "platform/dos/prefix.h"
#include "platform/user/front_end.h"

namespace {

namespace fs = std::filesystem;
using bench::QuietFrontEnd;
using bench::RunQuietly;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One way of copying the file, timed.
struct Contender {
    const char* label;
    std::function<bool()> copy;
    double best = 1e30;
};

// Runs the contenders in turn, `rounds` times over, so that what else the
// machine does in a moment weighs on all of them alike; each keeps its best.
void BestOfRounds(int rounds, std::vector<Contender>& contenders, const std::function<void()>& before) {
    for (int round = 0; round < rounds; ++round) {
        for (Contender& c : contenders) {
            before();
            const auto start = Clock::now();
            if (!c.copy()) {
                std::fprintf(stderr, "%s: a copy failed\n", c.label);
                std::exit(1);
            }
            c.best = std::min(c.best, SecondsSince(start));
        }
    }
}

bool RunCp(const fs::path& from, const fs::path& to) { return RunQuietly({"cp", from.string(), to.string()}) == 0; }

Clock::time_point g_lastTick;
double g_longestGap = 0;

void Tick(HWND, UINT, UINT, DWORD) {
    const auto now = Clock::now();
    g_longestGap = std::max(g_longestGap, std::chrono::duration<double, std::milli>(now - g_lastTick).count());
    g_lastTick = now;
}

}  // namespace

int main(int argc, char** argv) {
    long mebibytes = 1024;
    int rounds = 5;
    std::string scratchIn = "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--in" && i + 1 < argc)
            scratchIn = argv[++i];
        else if (a == "--rounds" && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            rounds = std::atoi(argv[++i]);
        else if (std::atol(a.c_str()) > 0)
            mebibytes = std::atol(a.c_str());
        else {
            std::fprintf(stderr, "usage: %s [MiB] [--in DIR] [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    const std::optional<fs::path> made = bench::MakeScratch(scratchIn);
    if (!made)
        return 1;
    const fs::path root = *made;
    if (!bench::UseNewPrefix(root / "prefix"))
        return 1;
    const fs::path drive = root / "prefix" / "drive_c";
    const fs::path source = drive / "source.dat";
    const fs::path copy = drive / "copy.dat";
    if (!bench::WriteBigFile(source, mebibytes)) {
        std::perror("write");
        return 1;
    }

    QuietFrontEnd frontEnd;
    platform::setCurrentFrontEnd(&frontEnd);
    Shell.MainWindow = CreateWindow("static", "", WS_POPUP, 0, 0, 80, 16, 0, 0, 0, nullptr);

    const auto removeCopy = [&] {
        std::error_code ignored;
        fs::remove(copy, ignored);
    };
    const auto engineCopy = [] { return CopyOneFile(Shell.MainWindow, "C:\\SOURCE.DAT", "C:\\COPY.DAT") == 0; };
    RunCp(source, copy);  // the page cache holds the source from here on
    removeCopy();

    const double bytes = static_cast<double>(mebibytes) * 1024 * 1024;
    SetTimer(0, 0, 10, Tick);
    double longestGap = 0;
    std::vector<Contender> contenders = {
        {"cp", [&] { return RunCp(source, copy); }},
        {"FAST",
         [&] {
             UserSettings.ShareTime = 0;
             return engineCopy();
         }},
        {"SAFE",
         [&] {
             UserSettings.ShareTime = 1;
             g_lastTick = Clock::now();
             g_longestGap = 0;
             const bool done = engineCopy();
             longestGap = std::max(longestGap, g_longestGap);
             return done;
         }},
    };
    BestOfRounds(rounds, contenders, removeCopy);
    if (fs::file_size(copy) != fs::file_size(source))
        std::fprintf(stderr, "the copy has the wrong size\n");

    std::printf("Copying a %ld MiB file, best of %d, page cache warm, in %s\n", mebibytes, rounds, scratchIn.c_str());
    const double cp = contenders[0].best;
    for (const Contender& c : contenders) {
        std::printf("  %-12s %7.3f s  %7.0f MiB/s", c.label, c.best, bytes / c.best / 1048576);
        if (&c != &contenders[0])
            std::printf("  %.2fx cp's throughput", cp / c.best);
        std::printf("\n");
    }
    std::printf("  SAFE: longest wait of a 10 ms timer during the copies %.1f ms\n", longestGap);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
