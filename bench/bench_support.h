// What the benchmarks share: a scratch directory of their own, the prefix the
// layer works on inside it, a clock, host commands run with their output
// thrown away, and a front-end with an in-memory screen and no input, for
// the program's windows to draw into.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/prefix.h"
#include "platform/user/front_end.h"

extern char** environ;

namespace bench {

// A new directory `parent`/palvern-bench-XXXXXX; none (and the reason on
// stderr) when it cannot be made.
inline std::optional<std::filesystem::path> MakeScratch(const std::string& parent = "/tmp") {
    std::string pattern = parent + "/palvern-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}

// Points the layer at the prefix in `prefix`.
inline void UsePrefix(const std::filesystem::path& prefix) {
    setenv("PALVERN_PREFIX", prefix.c_str(), 1);
    platform::dos::reset_services();
}

// Points the layer at a new prefix in `prefix`, made as a first start makes
// it (drive C in prefix/drive_c); false, and the reason on stderr, when it
// cannot be made.
inline bool UseNewPrefix(const std::filesystem::path& prefix) {
    UsePrefix(prefix);
    if (!platform::dos::ensure_prefix().ok()) {
        std::fprintf(stderr, "cannot make the prefix in %s\n", prefix.parent_path().c_str());
        return false;
    }
    return true;
}

// Makes a prefix in `prefix` whose only drives are C (with its Windows
// directory) and D, the directory `driveD`; links that are there already
// are left as they are.
inline void MakePrefixWithDriveD(const std::filesystem::path& prefix, const std::filesystem::path& driveD) {
    std::filesystem::create_directories(prefix / "dosdevices");
    std::filesystem::create_directories(prefix / "drive_c" / "WINDOWS");
    std::error_code ignored;
    std::filesystem::create_symlink("../drive_c", prefix / "dosdevices" / "c:", ignored);
    std::filesystem::create_symlink(driveD, prefix / "dosdevices" / "d:", ignored);
}

// A scratch directory (MakeScratch) with a prefix in it whose drive D is its
// disk/ folder, and the layer pointed at that prefix.
struct ScratchDrive {
    std::filesystem::path scratch;
    std::filesystem::path disk;
};

inline std::optional<ScratchDrive> MakeScratchDriveD(const std::string& parent) {
    const std::optional<std::filesystem::path> made = MakeScratch(parent);
    if (!made)
        return std::nullopt;
    ScratchDrive drive{*made, *made / "disk"};
    std::filesystem::create_directories(drive.disk);
    MakePrefixWithDriveD(drive.scratch / "prefix", drive.disk);
    UsePrefix(drive.scratch / "prefix");
    return drive;
}

// Seconds on the steady clock.
inline double Now() {
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A program's process: its CPU time and wake-ups over all its threads.
// Both from each thread's schedstat: the time on a CPU in nanoseconds (utime
// and stime come in ticks of 10 ms, too coarse for a start of a few
// milliseconds) and the count of timeslices, each one a wake-up. A thread
// that has ended is gone from /proc/PID/task, though, and its time with it:
// the process's utime and stime keep it (CpuSecondsSinceStart).
struct ProcessTimes {
    double cpuSeconds = -1;  // -1 when the process is gone
    long long timeslices = 0;
};

// utime and stime of the whole process, ended threads included.
inline double TickedCpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(end + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // After the name: state is field 3, utime field 14, stime field 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            utime = std::strtoull(field.c_str(), nullptr, 10);
        if (number == 15)
            stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline ProcessTimes ThreadTimes(pid_t pid) {
    ProcessTimes times;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long ns = 0, waited = 0, slices = 0;
        if (schedstat >> ns >> waited >> slices) {
            times.cpuSeconds = std::max(times.cpuSeconds, 0.0) + static_cast<double>(ns) / 1e9;
            times.timeslices += static_cast<long long>(slices);
        }
    }
    return times;
}

// The CPU time a process has had since it started: that of its threads
// now, or its utime and stime when those are more. The differences of the
// keys and idle rows take ThreadTimes alone, whose nanoseconds the ticks
// would swallow.
inline double CpuSecondsSinceStart(pid_t pid) {
    const double live = ThreadTimes(pid).cpuSeconds;
    return live < 0 ? live : std::max(live, TickedCpuSeconds(pid));
}

// The argv of `args` for posix_spawn: views of the strings, which must
// outlive it, and the null that ends it.
inline std::vector<char*> ArgvOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Runs argv (looked up on PATH, as words, never through a shell) with stdout
// into the file `output` and stderr on /dev/null; returns the exit status,
// -1 when it did not start or did not exit.
inline int RunWithOutput(const std::vector<std::string>& args, const std::filesystem::path& output) {
    std::vector<char*> argv = ArgvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same with stdout on /dev/null.
inline int RunQuietly(const std::vector<std::string>& args) { return RunWithOutput(args, "/dev/null"); }

// A new file of `mebibytes` MiB of a pattern that no file system compresses
// away; false when it cannot be written whole.
inline bool WriteBigFile(const std::filesystem::path& path, long mebibytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 31 + i / 4093);
    bool written = true;
    for (long i = 0; i < mebibytes && written; ++i)
        written = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    return close(fd) == 0 && written;
}

// The best of several timings of one thing, in seconds.
struct Timing {
    double best = 1e30;
    void add(double seconds) { best = std::min(best, seconds); }
};

// a / b as "1.23x".
inline std::string Ratio(double a, double b) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", b > 0 ? a / b : 0.0);
    return text;
}

// The program `relative` (a path below the build directory) that a bench
// runs; none, and the reason on stderr, when it is not built. The build
// directory is PALVERN_BUILD_DIR, else the one above the bench's own
// (build/bench/..), made absolute, since the programs start elsewhere.
inline std::optional<std::filesystem::path> BuiltProgram(const char* argv0, const std::string& relative) {
    const char* dir = std::getenv("PALVERN_BUILD_DIR");
    const std::filesystem::path build =
        dir ? std::filesystem::absolute(dir) : std::filesystem::absolute(argv0).parent_path().parent_path();
    const std::filesystem::path program = build / relative;
    if (!std::filesystem::exists(program)) {
        std::fprintf(stderr, "%s is not built\n", program.c_str());
        return std::nullopt;
    }
    return program;
}

class QuietFrontEnd : public platform::FrontEnd {
public:
    platform::CellSize size() const override { return {100, 35}; }
    void present(platform::CellScreen& screen) override { screen.clearChanged(); }
    std::optional<platform::InputEvent> waitInput(std::optional<platform::Clock::time_point>) override {
        return std::nullopt;
    }
    platform::Clock::time_point now() const override { return platform::Clock::now(); }
    void beep() override {}
};

}  // namespace bench
