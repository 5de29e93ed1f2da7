// How long deleting and measuring a large directory tree take.
//
//   bench_delete_tree [--dirs 1000] [--files 100] [--runs 3] [--in DIR]
//
// Makes a tree of `dirs` directories of `files` files each (100,000 files in
// 1,000 directories by default, each file a few hundred bytes), as drive D
// of a private prefix, and measures, best of `runs`:
//  - RemoveTree of the tree against `rm -r` of an identical copy, each on a
//    freshly made tree, in FAST mode (ShareTime off) and in SAFE mode
//    (ShareTime on: the messages are dispatched every few milliseconds
//    between entries);
//  - MeasureTree of the tree against `du -s` of it, the page cache warm.
// RemoveTree and MeasureTree run in this process on a front-end with an
// in-memory screen, with the status line they write into; it has no
// terminal to look at between entries, so the real program in a terminal
// pays a little more for its SAFE walks. Nothing outside
// the scratch directory is touched. The scratch directory is made in /tmp,
// or in the directory given with --in (a tmpfs such as /dev/shm takes the
// disk out of the figures).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "fileops/delete_tree.h"
#include "platform/api.h"
#include "platform/dos/prefix.h"
#include "platform/user/front_end.h"

namespace {

namespace fs = std::filesystem;
using bench::Now;
using bench::QuietFrontEnd;
using bench::Ratio;
using bench::RunQuietly;
using bench::Timing;

// `dirs` directories of `files` files each, written with the host calls so
// that making the tree costs as little as it can.
void MakeTree(const fs::path& root, int dirs, int files) {
    fs::create_directories(root);
    const std::string contents(300, 'x');
    for (int d = 0; d < dirs; ++d) {
        char dir[32];
        std::snprintf(dir, sizeof dir, "d%04d", d);
        const fs::path at = root / dir;
        fs::create_directory(at);
        for (int f = 0; f < files; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "f%04d.dat", f);
            const int fd = open((at / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0)
                continue;
            const std::size_t length = 100 + static_cast<std::size_t>((d + f) % 200);
            if (write(fd, contents.data(), length) < 0) {
            }
            close(fd);
        }
    }
    // The disk's share of the cost is the same for every contender.
    sync();
}

}  // namespace

int main(int argc, char** argv) {
    int dirs = 1000;
    int files = 100;
    int runs = 3;
    std::string scratchIn = "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dirs" && i + 1 < argc) {
            dirs = std::atoi(argv[++i]);
        } else if (a == "--files" && i + 1 < argc) {
            files = std::atoi(argv[++i]);
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--in" && i + 1 < argc) {
            scratchIn = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--dirs N] [--files N] [--runs N] [--in DIR]\n", argv[0]);
            return 2;
        }
    }

    const std::optional<bench::ScratchDrive> made = bench::MakeScratchDriveD(scratchIn);
    if (!made)
        return 1;
    const fs::path scratch = made->scratch;
    const fs::path disk = made->disk;

    QuietFrontEnd frontEnd;
    platform::setCurrentFrontEnd(&frontEnd);
    Shell.StatusLine = CreateWindow("static", "", WS_POPUP, 0, 0, 53 * 8, 16, 0, 0, 0, nullptr);
    dos_chdrive(4);
    dos_chdir("D:\\");

    Timing removeFast, removeSafe, rm, measureFast, measureSafe, du;
    bool complete = true;
    TreeMeasure measured;
    std::printf("tree: %d directories of %d files in %s\n", dirs, files, scratch.c_str());
    for (int run = 0; run < runs; ++run) {
        for (const bool safe : {false, true}) {
            MakeTree(disk / "tree", dirs, files);
            UserSettings.ShareTime = safe ? 1 : 0;
            const double t0 = Now();
            const TreeRemoval left = RemoveTree("TREE");
            (safe ? removeSafe : removeFast).add(Now() - t0);
            complete = complete && left.Complete() && !fs::exists(disk / "tree");
        }
        MakeTree(disk / "copy", dirs, files);
        const double t0 = Now();
        RunQuietly({"rm", "-r", (disk / "copy").string()});
        rm.add(Now() - t0);
    }

    MakeTree(disk / "tree", dirs, files);
    RunQuietly({"du", "-s", (disk / "tree").string()});  // the cache warm for both
    for (int run = 0; run < std::max(runs, 5); ++run) {
        for (const bool safe : {false, true}) {
            UserSettings.ShareTime = safe ? 1 : 0;
            TreeMeasure measure;
            const double t0 = Now();
            MeasureTree("TREE", measure);
            (safe ? measureSafe : measureFast).add(Now() - t0);
            measured = measure;
        }
        const double t0 = Now();
        RunQuietly({"du", "-s", (disk / "tree").string()});
        du.add(Now() - t0);
    }

    std::printf("%-28s %9s %9s\n", "", "seconds", "vs tool");
    std::printf("%-28s %9.3f %9s\n", "RemoveTree FAST", removeFast.best, Ratio(removeFast.best, rm.best).c_str());
    std::printf("%-28s %9.3f %9s\n", "RemoveTree SAFE", removeSafe.best, Ratio(removeSafe.best, rm.best).c_str());
    std::printf("%-28s %9.3f\n", "rm -r", rm.best);
    std::printf("%-28s %9.3f %9s\n", "MeasureTree FAST", measureFast.best, Ratio(measureFast.best, du.best).c_str());
    std::printf("%-28s %9.3f %9s\n", "MeasureTree SAFE", measureSafe.best, Ratio(measureSafe.best, du.best).c_str());
    std::printf("%-28s %9.3f\n", "du -s", du.best);
    std::printf("measured: %lu files, %lu subdirectories, %llu bytes, %lu unreadable; removals %s\n", measured.Files,
                measured.Subdirectories, static_cast<unsigned long long>(measured.Bytes), measured.Unreadable,
                complete ? "complete" : "INCOMPLETE");

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return complete ? 0 : 1;
}
