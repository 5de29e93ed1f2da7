// How long the file list takes to list a large directory.
//
//   bench_refresh_file_list [--counts 10000,100000] [--no-tmux] [--palvern PATH] [--in DIR]
//                           [--long-names]
//
// For each count it makes a scratch directory of that many files and
// measures, best of three:
//  - `ls -f -l` of the directory, as the yardstick of reading it at all;
//  - RefreshFileList(1) in this process, on the headless front-end, with the
//    directory as the current directory of drive D of a private prefix;
//  - DirectorySignature of the unchanged directory (what regaining the
//    focus costs), and after one file was touched;
//  - with tmux, best of three: the real palvern started in the directory
//    until its summary line shows, and mc (when installed) until it shows the first file, once
//    with the directory in one panel (the other an empty directory) and once
//    in both, as mc starts in a directory; for each, the resident memory
//    once it shows, less what it holds in an empty directory, per file.
// With --long-names the files are named half as 8.3 names ("f000000.txt")
// and half as long names that 8.3 mode shows by an alias ("Report
// 000001.txt"), and both name modes are measured side by side: for each, in
// a child process of its own (so that its CPU time and peak memory are its
// own), RefreshFileList(1) best of three (CPU time by getrusage, all its
// threads), with the child's peak resident memory and what it still holds
// after the last refresh, each less what it held before the first; with tmux, the real
// palvern in each mode (LongNames in [OPTIONS] of its PALVERN.INI, the
// window at its default size in both) as above.
// Nothing outside the scratch directory is touched: the prefix, HOME and the
// tmux server are the bench's own. The scratch directory is made in /tmp, or
// in the directory given with --in (a tmpfs such as /dev/shm makes the
// million files of a growth run in seconds where a busy disk takes minutes).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "filepanel/file_list.h"
#include "platform/api.h"
#include "platform/dos/prefix.h"
#include "platform/user/front_end.h"

namespace {

namespace fs = std::filesystem;
using bench::Now;
using bench::QuietFrontEnd;
using bench::RunQuietly;

double BestOf(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        double t0 = Now();
        work();
        best = std::min(best, Now() - t0);
    }
    return best;
}

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

bool Have(const char* program) { return RunQuietly({"sh", "-c", "command -v \"$1\"", "sh", program}) == 0; }

void DrivePrefixFile(const fs::path& path) { std::ofstream(path) << "x"; }

// With mixedNames, odd files have long names that need an alias in 8.3 mode.
void MakeFiles(const fs::path& dir, int count, bool mixedNames) {
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, mixedNames && i % 2 ? "Report %06d.txt" : "f%06d.txt", i);
        std::ofstream(dir / name) << std::string(static_cast<std::size_t>(i % 200), 'x');
    }
}

// A program's time to show a directory in tmux and the resident kilobytes
// it holds then.
struct Shown {
    double seconds = 0;
    long residentKb = 0;
};

// One name mode's refresh, measured in a child process.
struct ModeFigures {
    double wall = 0;
    double cpu = 0;
    long peakKb = 0;    // the child's peak resident memory
    long beforeKb = 0;  // its resident memory before the first refresh
    long heldKb = 0;    // and after the last one, what the list keeps
    std::optional<Shown> palvern;
    long palvernBaseKb = 0;
};

struct Figures {
    int count = 0;
    std::optional<ModeFigures> shortMode;
    std::optional<ModeFigures> longMode;
    double ls = 0;
    double refresh = 0;
    double signatureUnchanged = 0;
    double signatureChanged = 0;
    std::optional<Shown> palvern;
    std::optional<Shown> mcOnce;
    std::optional<Shown> mcTwice;
    long palvernBaseKb = 0;
    long mcBaseKb = 0;
};

long ResidentKb(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Starts `command` in a fresh tmux server and returns the seconds until the
// pane shows `text`, with the pane's process's resident memory at that
// time, or none after the deadline.
std::optional<Shown> TimeInTmux(const std::string& server, const fs::path& dir, const std::vector<std::string>& command,
                                const std::string& text, double deadline) {
    RunQuietly({"tmux", "-L", server, "kill-server"});
    double t0 = Now();
    // tmux reads -c as a format, so the directory goes to a small shell as
    // a plain argument instead, and the command as words after it.
    std::vector<std::string> args = {"tmux",
                                     "-L",
                                     server,
                                     "-f",
                                     "/dev/null",
                                     "new-session",
                                     "-d",
                                     "-s",
                                     "bench",
                                     "-x",
                                     "100",
                                     "-y",
                                     "35",
                                     "-c",
                                     "/",
                                     "--",
                                     "sh",
                                     "-c",
                                     "cd -- \"$1\" && shift && exec \"$@\"",
                                     "sh",
                                     dir.string()};
    args.insert(args.end(), command.begin(), command.end());
    if (RunQuietly(args) != 0)
        return std::nullopt;
    std::optional<Shown> result;
    while (Now() - t0 < deadline) {
        std::string screen = Capture("tmux -L " + server + " capture-pane -p -t bench 2>/dev/null");
        if (screen.find(text) != std::string::npos) {
            result = Shown{Now() - t0, 0};
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (result) {
        // Settled: what the program keeps, not what it held on the way.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::string pid = Capture("tmux -L " + server + " display-message -p -t bench '#{pane_pid}' 2>/dev/null");
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r'))
            pid.pop_back();
        result->residentKb = ResidentKb(pid);
    }
    RunQuietly({"tmux", "-L", server, "kill-server"});
    return result;
}

// The best of `runs` starts: a busy machine makes single starts vary.
std::optional<Shown> BestInTmux(int runs, const std::string& server, const fs::path& dir,
                                const std::vector<std::string>& command, const std::string& text, double deadline) {
    std::optional<Shown> best;
    for (int i = 0; i < runs; ++i) {
        std::optional<Shown> shown = TimeInTmux(server, dir, command, text, deadline);
        if (shown && (!best || shown->seconds < best->seconds))
            best = shown;
    }
    return best;
}

std::vector<std::string> PalvernCommand(const std::string& palvern, const fs::path& prefix) {
    return {"env", "PALVERN_PREFIX=" + prefix.string(), palvern};
}

std::vector<std::string> McCommand(const fs::path& scratch, const fs::path& left, const fs::path& right) {
    fs::path home = scratch / "home";
    fs::create_directories(home);
    return {"env",
            "HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "XDG_DATA_HOME=" + (home / ".local").string(),
            "TERM=screen",
            "mc",
            "-u",
            left.string(),
            right.string()};
}

// User and system time of every thread of this process.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// In a child process: the layer and the settings in the name mode, then
// RefreshFileList(1) of drive D best of three; none when the child failed.
std::optional<ModeFigures> MeasureModeInChild(bool longNames) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        close(pipeEnds[0]);
        UserSettings.LongNames = longNames ? 1 : 0;
        ApplyNameMode();
        dos_chdrive(4);
        dos_chdir("D:\\");
        ModeFigures m;
        m.beforeKb = ResidentKb(std::to_string(getpid()));
        m.wall = m.cpu = 1e30;
        for (int i = 0; i < 3; ++i) {
            const double t0 = Now();
            const double c0 = CpuSeconds();
            RefreshFileList(1);
            m.cpu = std::min(m.cpu, CpuSeconds() - c0);
            m.wall = std::min(m.wall, Now() - t0);
        }
        m.heldKb = ResidentKb(std::to_string(getpid()));
        const bool written = write(pipeEnds[1], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    ModeFigures m;
    const bool got = read(pipeEnds[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    m.peakKb = usage.ru_maxrss;
    return m;
}

// `prefix`'s PALVERN.INI: the one a first start wrote in `firstStart`, with
// LongNames as asked and the window at its default size.
void WriteModeSettings(const fs::path& firstStart, const fs::path& prefix, bool longNames) {
    std::ifstream in(firstStart / "drive_c" / "WINDOWS" / "palvern.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto set = [&text](const std::string& key, const std::string& value) {
        const std::size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos)
            return;
        const std::size_t end = text.find('\n', at + 1);
        text.replace(at + 1, end - at - 1, key + "=" + value);
    };
    set("LongNames", longNames ? "1" : "0");
    set("Maximized", "0");
    std::ofstream(prefix / "drive_c" / "WINDOWS" / "palvern.ini") << text;
}

// The real palvern in each name mode, in a directory of `count` files and in
// an empty one.
void MeasureModesInTmux(const fs::path& scratch, const fs::path& files, int count, const std::string& palvern,
                        Figures& f) {
    const fs::path empty = scratch / "modes-empty";
    fs::create_directories(empty / "files");
    const fs::path firstStart = empty / "first-start";
    bench::MakePrefixWithDriveD(firstStart, empty / "files");
    TimeInTmux("palvern-bench", empty / "files", PalvernCommand(palvern, firstStart), "Contains:", 60);
    for (bool longNames : {false, true}) {
        std::optional<ModeFigures>& mode = longNames ? f.longMode : f.shortMode;
        if (!mode)
            continue;
        const std::string tag = std::string(longNames ? "long-" : "short-") + std::to_string(count);
        const fs::path basePrefix = empty / ("prefix-" + tag);
        const fs::path prefix = scratch / ("prefix-" + tag);
        bench::MakePrefixWithDriveD(basePrefix, empty / "files");
        bench::MakePrefixWithDriveD(prefix, files);
        WriteModeSettings(firstStart, basePrefix, longNames);
        WriteModeSettings(firstStart, prefix, longNames);
        if (auto base =
                TimeInTmux("palvern-bench", empty / "files", PalvernCommand(palvern, basePrefix), "Contains:", 60))
            mode->palvernBaseKb = base->residentKb;
        mode->palvern = BestInTmux(3, "palvern-bench", files, PalvernCommand(palvern, prefix), "Contains:", 300);
    }
}

Figures Measure(const fs::path& scratch, int count, bool withTmux, const std::string& palvern, bool modes) {
    Figures f;
    f.count = count;
    fs::path files = scratch / ("files-" + std::to_string(count));
    MakeFiles(files, count, modes);

    // A prefix whose drive D is the directory of files.
    const fs::path prefix = scratch / ("prefix-" + std::to_string(count));
    bench::MakePrefixWithDriveD(prefix, files);
    bench::UsePrefix(prefix);

    if (modes) {
        // Before this process lists anything, so that each child starts from
        // the same memory.
        f.shortMode = MeasureModeInChild(false);
        f.longMode = MeasureModeInChild(true);
        if (withTmux && !palvern.empty() && fs::exists(palvern))
            MeasureModesInTmux(scratch, files, count, palvern, f);
    }

    f.ls = BestOf(3, [&] { RunQuietly({"ls", "-f", "-l", files.string()}); });

    dos_chdrive(4);
    dos_chdir("D:\\");
    f.refresh = BestOf(3, [] { RefreshFileList(1); });
    f.signatureUnchanged = BestOf(10, [] { DirectorySignature(); });
    f.signatureChanged = BestOf(3, [&] {
        std::ofstream(files / "f000000.txt", std::ios::app) << "y";
        DirectorySignature();
    });

    if (withTmux) {
        // What each program holds in an empty directory.
        fs::path empty = scratch / "empty";
        fs::create_directories(empty / "files");
        bench::MakePrefixWithDriveD(empty / "prefix", empty / "files");
        std::error_code ignored;
        if (!palvern.empty() && fs::exists(palvern)) {
            if (auto base = TimeInTmux("palvern-bench", empty / "files", PalvernCommand(palvern, empty / "prefix"),
                                       "Contains:", 60))
                f.palvernBaseKb = base->residentKb;
            f.palvern = BestInTmux(3, "palvern-bench", files, PalvernCommand(palvern, prefix), "Contains:", 120);
        }
        if (Have("mc")) {
            DrivePrefixFile(empty / "files" / "only.txt");
            if (auto base = TimeInTmux("palvern-bench-mc", empty / "files",
                                       McCommand(scratch, empty / "files", empty / "files"), "only.txt", 60))
                f.mcBaseKb = base->residentKb;
            fs::remove(empty / "files" / "only.txt", ignored);
            f.mcOnce = BestInTmux(3, "palvern-bench-mc", files, McCommand(scratch, files, empty / "files"),
                                  "f000000.txt", 120);
            f.mcTwice = BestInTmux(3, "palvern-bench-mc", files, McCommand(scratch, files, files), "f000000.txt", 120);
        }
    }
    return f;
}

void PrintModes(const std::vector<Figures>& all) {
    std::printf("\nname modes (half 8.3 names, half long names that 8.3 mode aliases):\n");
    std::printf("%8s %-6s %8s %8s %9s %7s %7s %9s %8s %7s\n", "files", "mode", "wall s", "cpu s", "peak KiB", "B/file",
                "held/f", "palvern s", "RSS KiB", "B/file");
    for (const Figures& f : all) {
        for (const std::optional<ModeFigures>* mode : {&f.shortMode, &f.longMode}) {
            if (!*mode)
                continue;
            const ModeFigures& m = **mode;
            char shown[32] = "        -";
            char resident[32] = "       -";
            char perFile[32] = "      -";
            if (m.palvern) {
                std::snprintf(shown, sizeof shown, "%9.3f", m.palvern->seconds);
                std::snprintf(resident, sizeof resident, "%8ld", m.palvern->residentKb);
                std::snprintf(perFile, sizeof perFile, "%7.0f",
                              (m.palvern->residentKb - m.palvernBaseKb) * 1024.0 / f.count);
            }
            std::printf("%8d %-6s %8.3f %8.3f %9ld %7.0f %7.0f %s %s %s\n", f.count,
                        mode == &f.shortMode ? "8.3" : "long", m.wall, m.cpu, m.peakKb,
                        (m.peakKb - m.beforeKb) * 1024.0 / f.count, (m.heldKb - m.beforeKb) * 1024.0 / f.count, shown,
                        resident, perFile);
        }
        if (f.shortMode && f.longMode) {
            const ModeFigures& a = *f.shortMode;
            const ModeFigures& b = *f.longMode;
            std::string shown = "-";
            std::string resident = "-";
            if (a.palvern && b.palvern) {
                shown = bench::Ratio(b.palvern->seconds, a.palvern->seconds);
                resident = bench::Ratio(static_cast<double>(b.palvern->residentKb - b.palvernBaseKb),
                                        static_cast<double>(a.palvern->residentKb - a.palvernBaseKb));
            }
            std::printf(
                "%8d long/8.3: wall %s, cpu %s, peak %s (above the start %s); palvern shown %s, held %s\n", f.count,
                bench::Ratio(b.wall, a.wall).c_str(), bench::Ratio(b.cpu, a.cpu).c_str(),
                bench::Ratio(static_cast<double>(b.peakKb), static_cast<double>(a.peakKb)).c_str(),
                bench::Ratio(static_cast<double>(b.peakKb - b.beforeKb), static_cast<double>(a.peakKb - a.beforeKb))
                    .c_str(),
                shown.c_str(), resident.c_str());
        }
    }
    std::printf("(wall, cpu: RefreshFileList(1) best of three in a child process per mode, cpu the user and system\n"
                " time of all its threads; peak: that child's peak resident memory, B/file above what it held\n"
                " before; held/f: its resident memory after the last refresh, per file above what it held before;\n"
                " palvern: the real program in tmux, best of\n"
                " three starts, resident memory once shown, B/file less the same mode in an empty directory)\n");
}

std::string Seconds3(std::optional<double> s) {
    if (!s)
        return "     -";
    char text[32];
    std::snprintf(text, sizeof text, "%6.3f", *s);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {10000, 100000};
    bool withTmux = true;
    bool modes = false;
    std::string palvern;
    std::string scratchIn = "/tmp";
    if (const char* build = std::getenv("PALVERN_BUILD_DIR"))
        palvern = std::string(build) + "/palvern";
    else
        palvern = (fs::absolute(argv[0]).parent_path().parent_path() / "palvern").string();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--counts" && i + 1 < argc) {
            counts.clear();
            std::string list = argv[++i];
            for (std::size_t p = 0; p < list.size();) {
                std::size_t comma = list.find(',', p);
                counts.push_back(std::atoi(list.substr(p, comma - p).c_str()));
                p = comma == std::string::npos ? list.size() : comma + 1;
            }
        } else if (a == "--long-names") {
            modes = true;
        } else if (a == "--no-tmux") {
            withTmux = false;
        } else if (a == "--in" && i + 1 < argc) {
            scratchIn = argv[++i];
        } else if (a == "--palvern" && i + 1 < argc) {
            palvern = fs::absolute(argv[++i]).string();
        } else {
            std::fprintf(stderr, "usage: %s [--counts N,N...] [--no-tmux] [--palvern PATH] [--in DIR] [--long-names]\n",
                         argv[0]);
            return 2;
        }
    }
    withTmux = withTmux && Have("tmux");

    const std::optional<fs::path> made = bench::MakeScratch(scratchIn);
    if (!made)
        return 1;
    fs::path scratch = *made;

    QuietFrontEnd frontEnd;
    platform::setCurrentFrontEnd(&frontEnd);
    Shell.FileListBox = CreateWindow("listbox", "", WS_POPUP | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT, 0,
                                     0, 53 * 8, 21 * 16, 0, 0, 0, nullptr);
    Shell.StatusLine = CreateWindow("static", "", WS_POPUP, 0, 0, 53 * 8, 16, 0, 0, 0, nullptr);
    UserSettings.SortMethod = 1;

    std::vector<Figures> all;
    for (int count : counts)
        all.push_back(Measure(scratch, count, withTmux, palvern, modes));

    std::printf("%8s %8s %8s %7s %8s %8s %8s %8s %8s %7s %7s %7s %7s\n", "files", "ls -f -l", "refresh", "vs ls",
                "sig same", "sig chg", "palvern", "mc once", "mc twice", "vs ls", "vs mc1", "B/file", "mc B/f");
    for (const Figures& f : all) {
        auto time = [](const std::optional<Shown>& s) {
            return Seconds3(s ? std::optional<double>(s->seconds) : std::nullopt);
        };
        auto ratio = [](const std::optional<Shown>& a, std::optional<double> b) {
            char text[32] = "      -";
            if (a && b && *b > 0)
                std::snprintf(text, sizeof text, "%6.2fx", a->seconds / *b);
            return std::string(text);
        };
        auto perFile = [&f](const std::optional<Shown>& s, long base) {
            char text[32] = "      -";
            if (s && s->residentKb > 0)
                std::snprintf(text, sizeof text, "%7.0f", (s->residentKb - base) * 1024.0 / f.count);
            return std::string(text);
        };
        std::printf("%8d %8.3f %8.3f %6.2fx %8.5f %8.5f %8s %8s %8s %7s %7s %7s %7s\n", f.count, f.ls, f.refresh,
                    f.refresh / f.ls, f.signatureUnchanged, f.signatureChanged, time(f.palvern).c_str(),
                    time(f.mcOnce).c_str(), time(f.mcTwice).c_str(), ratio(f.palvern, f.ls).c_str(),
                    ratio(f.palvern, f.mcOnce ? std::optional<double>(f.mcOnce->seconds) : std::nullopt).c_str(),
                    perFile(f.palvern, f.palvernBaseKb).c_str(), perFile(f.mcOnce, f.mcBaseKb).c_str());
    }
    std::printf("(B/file: resident bytes per file once shown, less the program in an empty directory; mc with the\n"
                " directory in one panel)\n");
    for (std::size_t i = 1; i < all.size(); ++i) {
        const Figures& a = all[i - 1];
        const Figures& b = all[i];
        if (a.refresh <= 0 || a.ls <= 0)
            continue;
        char shown[32] = "-";
        if (a.palvern && b.palvern && a.palvern->seconds > 0)
            std::snprintf(shown, sizeof shown, "%.2fx", b.palvern->seconds / a.palvern->seconds);
        std::printf("growth from %d to %d files: refresh %.2fx, palvern shown %s, ls %.2fx (linear: %.2fx)\n", a.count,
                    b.count, b.refresh / a.refresh, shown, b.ls / a.ls, static_cast<double>(b.count) / a.count);
    }
    if (modes)
        PrintModes(all);
    std::printf("summary line: ");
    char status[256] = {};
    GetWindowText(Shell.StatusLine, status, sizeof status);
    std::printf("%s\n", status);

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
