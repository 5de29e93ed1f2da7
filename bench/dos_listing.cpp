// Lists a directory of many entries through find first / find next, as the
// file list does (names, attributes, dates and sizes), and times `ls -f -l`
// of the same directory in the same run.
//
//   bench_dos_listing [N] [--long]
//                              N entries (default 100000), and 10000 to
//                              show how the time grows; --long lists in
//                              long-name mode as well, against 8.3 mode
//
// The directory lives in a temporary prefix that is removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "platform/dos/dos.h"
#include "platform/dos/prefix.h"

// Each size goes through run: fill creates the files with plain POSIX calls under the prefix's
// drive_c, then the same directory is read as a C: path by the DOS calls and as a host path by a
// spawned ls. Both timers keep the fastest of three passes, and run prints the figures and their
// ratio. The order matters: main puts the new prefix in use before the first DOS call, and sets
// g_compareLongNames before the first run.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Half the names are legal short names, half need aliases; every tenth file
// is hidden through the stored attributes.
void fill(const fs::path& directory, int count) {
    fs::create_directories(directory);
    for (int i = 0; i < count; ++i) {
        // Odd numbers give names such as F0000001.TXT, which stay within eight characters before
        // the dot up to 9999999.
        char name[64];
        if (i % 2)
            std::snprintf(name, sizeof name, "F%07d.TXT", i);
        else
            std::snprintf(name, sizeof name, "Document number %d.html", i);
        const fs::path file = directory / name;
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(file.c_str());
            std::exit(1);
        }
        // Every seventh file holds its own name, so number 0 is 22 bytes long and sizes in the
        // listing differ; the rest stay empty.
        if (i % 7 == 0)
            (void)!write(fd, name, std::char_traits<char>::length(name));
        // Multiples of ten are even, so the files given the attribute all have long names. The
        // length 4 leaves out the terminating zero.
        if (i % 10 == 0)
            fsetxattr(fd, "user.DOSATTRIB", "0x22", 4, 0);
        close(fd);
    }
}

// One listing; returns a checksum so that nothing is left out.
unsigned long list_once(const char* pattern, int* entries) {
    unsigned long sum = 0;
    int count = 0;
    dos_find_t entry;
    // The attribute mask asks for hidden entries too, without which the files marked in fill would
    // be passed over. Any nonzero result ends the loop, so a failed first call gives zero entries
    // and a sum of 0.
    for (int r = dos_findfirst(pattern, DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_SUBDIR, &entry); r == 0;
         r = dos_findnext(&entry)) {
        sum += entry.attrib + entry.wr_date + entry.wr_time + entry.size + static_cast<unsigned char>(entry.name[0]);
        ++count;
    }
    *entries = count;
    return sum;
}

// The count and checksum left in the outputs are those of the last pass, while the returned time
// is the smallest of the three.
double time_listing(const char* pattern, int* entries, unsigned long* checksum) {
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        *checksum = list_once(pattern, entries);
        best = std::min(best, milliseconds_since(start));
    }
    return best;
}

// The figure covers starting the process, its work and its exit. Output goes to /dev/null, so no
// terminal or pipe slows it. A failed start returns -1, which run prints with a ratio of 0.00.
double time_ls(const fs::path& directory) {
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const std::string path = directory.string();
        char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-f"), const_cast<char*>("-l"),
                        const_cast<char*>(path.c_str()), nullptr};
        const auto start = Clock::now();
        pid_t child = 0;
        if (posix_spawnp(&child, "ls", &actions, nullptr, argv, environ) != 0) {
            std::fprintf(stderr, "cannot run ls\n");
            return -1;
        }
        int status = 0;
        waitpid(child, &status, 0);
        best = std::min(best, milliseconds_since(start));
        posix_spawn_file_actions_destroy(&actions);
    }
    return best;
}

bool g_compareLongNames = false;

void run(const fs::path& drive, int count) {
    std::string name = "L";
    name += std::to_string(count);
    const fs::path directory = drive / name;
    const auto fillStart = Clock::now();
    fill(directory, count);
    const double fillTime = milliseconds_since(fillStart);

    // A count of 10000 gives C:\L10000\*.*, the directory made above as L10000 in drive_c.
    const std::string pattern = "C:\\" + name + "\\*.*";
    int entries = 0;
    unsigned long checksum = 0;
    list_once(pattern.c_str(), &entries);  // warm the caches for both
    const double listing = time_listing(pattern.c_str(), &entries, &checksum);
    const double ls = time_ls(directory);
    if (g_compareLongNames) {
        // The mode is set back to 0 after the timing, so that a following run takes its 8.3 figure
        // in 8.3 mode. The untimed listing in between keeps first-pass costs out of the long-name
        // figure.
        dos_setlongnames(1);
        int longEntries = 0;
        unsigned long longChecksum = 0;
        list_once(pattern.c_str(), &longEntries);
        const double longListing = time_listing(pattern.c_str(), &longEntries, &longChecksum);
        dos_setlongnames(0);
        std::printf("%7d entries: 8.3 mode %8.1f ms, long-name mode %8.1f ms (%d listed)   ratio %.2f\n", count,
                    listing, longListing, longEntries, listing > 0 ? longListing / listing : 0.0);
    }
    std::printf("%7d entries (made in %.0f ms): find first/next %8.1f ms (%.2f us an entry, %d listed)   "
                "ls -f -l %8.1f ms   ratio %.2f\n",
                count, fillTime, listing, listing * 1000.0 / count, entries, ls, ls > 0 ? listing / ls : 0.0);
    fs::remove_all(directory);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100000;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--long")
            g_compareLongNames = true;
        else
            count = std::max(1, std::atoi(argv[i]));
    }
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/palvern-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    if (!bench::UseNewPrefix(root / "prefix"))
        return 1;
    const fs::path drive = root / "prefix" / "drive_c";
    std::printf("Listing a directory through find first / find next, against ls -f -l (best of 3 runs)\n");
    if (count != 10000)
        run(drive, 10000);
    run(drive, count);
    std::error_code ec;
    // With an error code passed in, a failed removal does not throw after the results are printed.
    fs::remove_all(root, ec);
    return 0;
}
