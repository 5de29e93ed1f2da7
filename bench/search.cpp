// How long FIND and WHEREIS keep a person waiting, against the host's tools.
//
//   bench_search [--files 200] [--megabytes 1] [--dirs 1000] [--entries 100] [--sparse-gib 20] [--runs 3]
//                [--in DIR]
//
// FIND: `files` text files of `megabytes` MB each (lines of about 60
// characters, one line in a thousand holding the word searched for), as the
// current directory of drive D; SearchFilesForText against
// `grep -F -n -r WORD DIR` (case-sensitive) and `grep -F -i -n -r` (the
// default, ignoring case), the page cache warm.
// WHEREIS: a tree of `dirs` directories of `entries` files each (100,000
// entries by default) as drive E; WalkDriveForName for a rare name (one file
// in a hundred directories) and for a wildcard that one file in ten matches,
// against `find DIR -name PATTERN`.
// FIND in a sparse file: one file of `sparse-gib` GiB, holes but for a head
// of text and a line holding the word at 8 and at 16 GiB (where it is that
// long), as the current directory of drive F; only its data should cost.
// Both run in this process on a front-end with an in-memory screen, with
// ShareTime off (FAST) and on (SAFE: the messages are dispatched every few
// milliseconds between files or entries; this front-end has no terminal to
// look at, so the real program in a terminal pays a little more for them).
// Best of `runs`. Nothing outside the scratch directory is touched; it is
// made in /tmp or in the directory --in names.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "platform/api.h"
#include "platform/dos/prefix.h"
#include "search/name_search.h"
#include "search/search_results.h"
#include "search/text_search.h"
#include "tests/support/data_ranges.h"

namespace {

namespace fs = std::filesystem;
using bench::Now;
using bench::QuietFrontEnd;
using bench::Ratio;
using bench::Timing;
using Seconds = std::chrono::duration<double>;

// Text files of words; every thousandth line holds "needle".
void MakeTextFiles(const fs::path& dir, int files, int megabytes) {
    fs::create_directories(dir);
    static const char* const kWords[] = {"alpha",  "bravo",   "charlie", "delta",  "echo",   "foxtrot", "golf",
                                         "hotel",  "india",   "juliet",  "kilo",   "lima",   "mike",    "november",
                                         "oscar",  "papa",    "quebec",  "romeo",  "sierra", "tango",   "uniform",
                                         "victor", "whiskey", "xray",    "yankee", "zulu"};
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    const std::size_t size = static_cast<std::size_t>(megabytes) << 20;
    for (int f = 0; f < files; ++f) {
        std::string text;
        text.reserve(size + 128);
        int line = 0;
        while (text.size() < size) {
            std::string row;
            while (row.size() < 50 + next() % 20) {
                row += kWords[next() % 26];
                row += ' ';
            }
            if (++line % 1000 == 0)
                row += "needle ";
            row.back() = '\n';
            text += row;
        }
        char name[32];
        std::snprintf(name, sizeof name, "t%03d.txt", f);
        const int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            continue;
        if (write(fd, text.data(), text.size()) < 0) {
        }
        close(fd);
    }
}

// `dirs` directories of `entries` files; every hundredth directory holds a
// target.txt among them.
void MakeTree(const fs::path& root, int dirs, int entries) {
    fs::create_directories(root);
    for (int d = 0; d < dirs; ++d) {
        char dir[32];
        std::snprintf(dir, sizeof dir, "d%04d", d);
        const fs::path at = root / dir;
        fs::create_directory(at);
        for (int f = 0; f < entries; ++f) {
            char name[32];
            if (f == 0 && d % 100 == 0)
                std::snprintf(name, sizeof name, "target.txt");
            else
                std::snprintf(name, sizeof name, "f%04d.%s", f, f % 10 == 3 ? "c" : "dat");
            const int fd = open((at / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0)
                close(fd);
        }
    }
}

// A file of `gib` GiB of holes but for a head of text and a line holding
// "needle" at 8 and 16 GiB; false when it cannot be made or its file system
// keeps no holes.
bool MakeSparseText(const fs::path& file, int gib) {
    constexpr off_t kGiB = off_t{1} << 30;
    std::string head;
    for (int i = 0; i < 40; ++i)
        head += "a line of the head of a sparse file\n";
    std::vector<std::pair<off_t, std::string>> pieces{{0, head}};
    for (const off_t at : {8 * kGiB, 16 * kGiB})
        if (at < gib * kGiB - 64)
            pieces.emplace_back(at, "\nthe needle\n");
    fs::create_directories(file.parent_path());
    return MakeSparseFile(file, gib * kGiB, pieces) && DataRanges(file).size() == pieces.size();
}

HWND MakeList() {
    return CreateWindow("LISTBOX", "", WS_POPUP | LBS_SORT | LBS_USETABSTOPS | LBS_NOTIFY, 0, 0, 72 * 8, 16 * 16, 0, 0,
                        0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    int files = 200, megabytes = 1, dirs = 1000, entries = 100, sparseGib = 20, runs = 3;
    std::string scratchIn = "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](int& out) { out = std::max(1, std::atoi(argv[++i])); };
        if (a == "--files" && i + 1 < argc)
            number(files);
        else if (a == "--megabytes" && i + 1 < argc)
            number(megabytes);
        else if (a == "--dirs" && i + 1 < argc)
            number(dirs);
        else if (a == "--entries" && i + 1 < argc)
            number(entries);
        else if (a == "--sparse-gib" && i + 1 < argc)
            number(sparseGib);
        else if (a == "--runs" && i + 1 < argc)
            number(runs);
        else if (a == "--in" && i + 1 < argc)
            scratchIn = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: %s [--files N] [--megabytes N] [--dirs N] [--entries N] [--sparse-gib N] [--runs N] "
                         "[--in DIR]\n",
                         argv[0]);
            return 2;
        }
    }

    const std::optional<fs::path> made = bench::MakeScratch(scratchIn);
    if (!made)
        return 1;
    const fs::path scratch = *made;
    const fs::path texts = scratch / "texts";
    const fs::path tree = scratch / "tree";
    std::printf("making %d files of %d MB and a tree of %d x %d entries in %s\n", files, megabytes, dirs, entries,
                scratch.c_str());
    std::fflush(stdout);
    MakeTextFiles(texts, files, megabytes);
    MakeTree(tree, dirs, entries);
    const fs::path sparseDir = scratch / "sparse";
    const bool sparseMade = MakeSparseText(sparseDir / "sparse.txt", sparseGib);
    sync();
    const fs::path prefix = scratch / "prefix";
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(prefix / "drive_c" / "WINDOWS");
    fs::create_symlink("../drive_c", prefix / "dosdevices" / "c:");
    fs::create_symlink(texts, prefix / "dosdevices" / "d:");
    fs::create_symlink(tree, prefix / "dosdevices" / "e:");
    fs::create_symlink(sparseDir, prefix / "dosdevices" / "f:");
    setenv("PALVERN_PREFIX", prefix.c_str(), 1);
    platform::dos::reset_services();

    QuietFrontEnd frontEnd;
    platform::setCurrentFrontEnd(&frontEnd);
    Shell.StatusLine = CreateWindow("static", "", WS_POPUP, 0, 0, 53 * 8, 16, 0, 0, 0, nullptr);

    // FIND in D:\.
    dos_chdrive(4);
    dos_chdir("D:\\");
    const std::string textDir = texts.string();
    const fs::path toolOutput = scratch / "tool-output.txt";
    bench::RunWithOutput({"grep", "-F", "-n", "-r", "needle", textDir}, toolOutput);  // the cache warm for all
    Timing findSensitive, findFolded, findSafe, grepSensitive, grepFolded;
    int findLines = 0;
    for (int run = 0; run < runs; ++run) {
        struct Variant {
            Timing* timing;
            int caseSensitive;
            int shareTime;
        };
        for (const Variant& v : {Variant{&findSensitive, 1, 0}, Variant{&findFolded, 0, 0}, Variant{&findSafe, 0, 1}}) {
            UserSettings.FindCaseSensitive = static_cast<std::int16_t>(v.caseSensitive);
            UserSettings.ShareTime = static_cast<std::int16_t>(v.shareTime);
            HWND list = MakeList();
            char target[] = "needle";
            BeginSearch();
            const double t0 = Now();
            SearchFilesForText(list, target);
            v.timing->add(Now() - t0);
            findLines = SearchMatchCount;
            DestroyWindow(list);
        }
        double t0 = Now();
        bench::RunWithOutput({"grep", "-F", "-n", "-r", "needle", textDir}, toolOutput);
        grepSensitive.add(Now() - t0);
        t0 = Now();
        bench::RunWithOutput({"grep", "-F", "-i", "-n", "-r", "needle", textDir}, toolOutput);
        grepFolded.add(Now() - t0);
    }
    const double megabytesTotal = static_cast<double>(files) * megabytes;

    // WHEREIS over E:.
    dos_chdrive(5);
    dos_chdir("E:\\");
    const std::string treeDir = tree.string();
    bench::RunWithOutput({"find", treeDir, "-name", "target.txt"}, toolOutput);
    struct WhereCase {
        const char* pattern;
        const char* findPattern;
        Timing fast, safe, find;
        int found = 0;
    };
    WhereCase cases[] = {{"TARGET.TXT", "target.txt", {}, {}, {}}, {"*.C", "*.c", {}, {}, {}}};
    for (int run = 0; run < runs; ++run) {
        for (WhereCase& c : cases) {
            for (const bool safe : {false, true}) {
                UserSettings.ShareTime = safe ? 1 : 0;
                HWND list = MakeList();
                BeginSearch();
                const double t0 = Now();
                WalkDriveForName(list, c.pattern, "E:\\");
                (safe ? c.safe : c.fast).add(Now() - t0);
                c.found = SearchMatchCount;
                DestroyWindow(list);
            }
            const double t0 = Now();
            bench::RunWithOutput({"find", treeDir, "-name", c.findPattern}, toolOutput);
            c.find.add(Now() - t0);
        }
    }

    // FIND in F:\, the sparse file.
    Timing findSparse;
    int sparseLines = 0;
    if (sparseMade) {
        dos_chdrive(6);
        dos_chdir("F:\\");
        UserSettings.FindCaseSensitive = 0;
        UserSettings.ShareTime = 0;
        for (int run = 0; run < runs; ++run) {
            HWND list = MakeList();
            char target[] = "needle";
            BeginSearch();
            const double t0 = Now();
            SearchFilesForText(list, target);
            findSparse.add(Now() - t0);
            sparseLines = SearchMatchCount;
            DestroyWindow(list);
        }
    }

    std::printf("%-34s %9s %9s %9s\n", "", "seconds", "MB/s", "vs tool");
    auto findRow = [&](const char* name, const Timing& t, const Timing& tool) {
        std::printf("%-34s %9.3f %9.0f %9s\n", name, t.best, megabytesTotal / t.best, Ratio(tool.best, t.best).c_str());
    };
    findRow("FIND case-sensitive FAST", findSensitive, grepSensitive);
    findRow("FIND ignoring case FAST", findFolded, grepFolded);
    findRow("FIND ignoring case SAFE", findSafe, grepFolded);
    findRow("grep -F -n -r", grepSensitive, grepSensitive);
    findRow("grep -F -i -n -r", grepFolded, grepFolded);
    std::printf("(FIND's \"vs tool\" is its throughput as a share of grep's; %d lines found)\n", findLines);
    char sparseName[64];
    std::snprintf(sparseName, sizeof sparseName, "FIND %d GiB sparse file FAST", sparseGib);
    if (sparseMade)
        std::printf("%-34s %9.6f\n(%d lines found)\n", sparseName, findSparse.best, sparseLines);
    else
        std::printf("%-34s (skipped: the file system of %s keeps no holes)\n", sparseName, scratch.c_str());
    for (const WhereCase& c : cases) {
        char name[64];
        std::snprintf(name, sizeof name, "WHERE %s FAST", c.pattern);
        std::printf("%-34s %9.3f %9s %9s\n", name, c.fast.best, "", Ratio(c.fast.best, c.find.best).c_str());
        std::snprintf(name, sizeof name, "WHERE %s SAFE", c.pattern);
        std::printf("%-34s %9.3f %9s %9s\n", name, c.safe.best, "", Ratio(c.safe.best, c.find.best).c_str());
        std::snprintf(name, sizeof name, "find -name %s", c.findPattern);
        std::printf("%-34s %9.3f\n", name, c.find.best);
        std::printf("(%d files found)\n", c.found);
    }
    std::printf("(WHERE's \"vs tool\" is its time as a multiple of find's)\n");

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
