// Copies one large file with CopyOneFile in FAST and in SAFE mode, and with
// `cp` in the same run, each best of five with the page cache warm.
//
//   bench_copy_file [MiB] [--in DIR]     MiB: the file's size (default 1024)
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

double BestOf(int runs, const std::function<void()>& before, const std::function<bool()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        before();
        const auto start = Clock::now();
        if (!work()) {
            std::fprintf(stderr, "a copy failed\n");
            std::exit(1);
        }
        best = std::min(best, SecondsSince(start));
    }
    return best;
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
    std::string scratchIn = "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--in" && i + 1 < argc)
            scratchIn = argv[++i];
        else if (std::atol(a.c_str()) > 0)
            mebibytes = std::atol(a.c_str());
        else {
            std::fprintf(stderr, "usage: %s [MiB] [--in DIR]\n", argv[0]);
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
    {
        const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31 + i / 4093);
        for (long i = 0; i < mebibytes; ++i) {
            if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
                std::perror("write");
                return 1;
            }
        }
        close(fd);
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
    const double cp = BestOf(5, removeCopy, [&] { return RunCp(source, copy); });
    UserSettings.ShareTime = 0;
    const double fast = BestOf(5, removeCopy, engineCopy);
    UserSettings.ShareTime = 1;
    SetTimer(0, 0, 10, Tick);
    double longestGap = 0;
    const double safe = BestOf(
        5,
        [&] {
            removeCopy();
            g_lastTick = Clock::now();
            g_longestGap = 0;
        },
        [&] {
            const bool done = engineCopy();
            longestGap = std::max(longestGap, g_longestGap);
            return done;
        });
    if (fs::file_size(copy) != fs::file_size(source))
        std::fprintf(stderr, "the copy has the wrong size\n");

    std::printf("Copying a %ld MiB file, best of 5, page cache warm, in %s\n", mebibytes, scratchIn.c_str());
    std::printf("  cp           %7.3f s  %7.0f MiB/s\n", cp, bytes / cp / 1048576);
    std::printf("  FAST (56 KB) %7.3f s  %7.0f MiB/s  %.2fx cp's throughput\n", fast, bytes / fast / 1048576,
                cp / fast);
    std::printf("  SAFE (8 KB)  %7.3f s  %7.0f MiB/s  %.2fx cp's throughput\n", safe, bytes / safe / 1048576,
                cp / safe);
    std::printf("  SAFE: longest wait of a 10 ms timer during the copies %.1f ms\n", longestGap);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
