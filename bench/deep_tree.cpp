// Measuring and removing a tree far deeper than a path can name.
//
//   bench_deep_tree [--levels 100000] [--name-length 1] [--descriptors 64] [--in DIR]
//
// Makes a chain of `levels` directories, each the only subdirectory of the
// one before, with names of `name-length` characters and a file of 1,024
// bytes at the bottom, as drive D of a private prefix; then, with the
// process allowed `descriptors` descriptors in all, runs MeasureTree and
// RemoveTree on it in this process, on a front-end with an in-memory screen
// and the status line they write into. It reports the time of each, the
// counts measured, whether the removal was complete, and how much the peak
// resident size grew over the walks. Nothing outside the scratch directory
// (in /tmp, or in the directory given with --in) is touched.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/bench_support.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "fileops/delete_tree.h"
#include "platform/api.h"
#include "platform/user/front_end.h"
#include "tests/support/directory_chain.h"

namespace {

namespace fs = std::filesystem;
using bench::Now;
using bench::QuietFrontEnd;

// The peak resident size so far, in KiB.
long PeakResidentKiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool LimitDescriptors(rlim_t limit) {
    struct rlimit now {};
    if (getrlimit(RLIMIT_NOFILE, &now) != 0)
        return false;
    now.rlim_cur = std::min(limit, now.rlim_max);
    return setrlimit(RLIMIT_NOFILE, &now) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int levels = 100000;
    int nameLength = 1;
    int descriptors = 64;
    std::string scratchIn = "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--levels" && i + 1 < argc) {
            levels = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--name-length" && i + 1 < argc) {
            nameLength = std::clamp(std::atoi(argv[++i]), 1, 255);
        } else if (a == "--descriptors" && i + 1 < argc) {
            descriptors = std::max(24, std::atoi(argv[++i]));
        } else if (a == "--in" && i + 1 < argc) {
            scratchIn = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--levels N] [--name-length N] [--descriptors N] [--in DIR]\n", argv[0]);
            return 2;
        }
    }

    const std::optional<bench::ScratchDrive> made = bench::MakeScratchDriveD(scratchIn);
    if (!made)
        return 1;
    const fs::path scratch = made->scratch;
    const fs::path disk = made->disk;

    const std::string tree = (disk / "tree").string();
    double t0 = Now();
    if (!MakeDirectoryChain(tree, std::string(static_cast<std::size_t>(nameLength), 'd'), levels, "bottom.txt",
                            std::string(1024, 'b'))) {
        std::fprintf(stderr, "cannot make the tree in %s\n", scratch.c_str());
        RemoveDirectoryChain(tree);
        fs::remove_all(scratch);
        return 1;
    }
    std::printf("tree: %d levels of %d-character names in %s, made in %.3f s\n", levels, nameLength, scratch.c_str(),
                Now() - t0);

    QuietFrontEnd frontEnd;
    platform::setCurrentFrontEnd(&frontEnd);
    Shell.StatusLine = CreateWindow("static", "", WS_POPUP, 0, 0, 53 * 8, 16, 0, 0, 0, nullptr);
    dos_chdrive(4);
    dos_chdir("D:\\");
    UserSettings.ShareTime = 0;
    if (!LimitDescriptors(static_cast<rlim_t>(descriptors))) {
        std::perror("setrlimit");
        return 1;
    }

    const long residentBefore = PeakResidentKiB();
    TreeMeasure measure;
    t0 = Now();
    MeasureTree("TREE", measure);
    const double measured = Now() - t0;
    t0 = Now();
    const TreeRemoval left = RemoveTree("TREE");
    const double removed = Now() - t0;
    const long residentGrowth = PeakResidentKiB() - residentBefore;

    const bool counted = measure.Subdirectories == static_cast<unsigned long>(levels) && measure.Files == 1
                         && measure.Bytes == 1024 && measure.Unreadable == 0;
    const bool complete = left.Complete() && !fs::exists(tree);
    std::printf("%-28s %9.3f s\n", "MeasureTree", measured);
    std::printf("%-28s %9.3f s\n", "RemoveTree", removed);
    std::printf("measured: %lu subdirectories, %lu files, %llu bytes, %lu unreadable (%s)\n", measure.Subdirectories,
                measure.Files, static_cast<unsigned long long>(measure.Bytes), measure.Unreadable,
                counted ? "right" : "WRONG");
    std::printf("removal: %s; %d descriptors allowed; peak resident size grew by %ld KiB\n",
                complete ? "complete" : "INCOMPLETE", descriptors, residentGrowth);

    RemoveDirectoryChain(tree);
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return counted && complete ? 0 : 1;
}
