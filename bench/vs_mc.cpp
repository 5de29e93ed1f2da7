// Palvern against mc, each driven by its keys in one private tmux, on the
// same files: a table of seconds, milliseconds and kilobytes, and the ratio
// Palvern / mc of each row (below 1 means Palvern is ahead).
//
//   bench_vs_mc [--files N] [--copy-mib M] [--search-mb S] [--idle-seconds T] [--keys K] [--in DIR]
//       N files in the large directory and in each deleted tree (100000),
//       M MiB copied (1024), S files of 1 MB searched (200), T seconds of
//       idle CPU (30), K keys timed (100)
//
// The rows:
//  - start-up: from starting the program to its first frame, in an almost
//    empty directory (the best of 5);
//  - large directory: from starting the program on a directory of N empty
//    files to the frame that shows its first file (Palvern: its "Contains:"
//    line too, written once the whole list is read);
//  - resident memory there: VmRSS of the program's process;
//  - key to screen: K presses of Down moving the selection in that
//    directory, each timed until the pane's text or colours change (the
//    clock's digits left out); median and p90. Both programs run at once
//    for it, in two windows, and the keys go to each in turn;
//  - idle CPU over T seconds in that directory, the clock panel running:
//    the process's time on a CPU from /proc/PID/schedstat;
//  - copy: one file of M MiB to another drive (Palvern: tag it, F5 bound to
//    TCOPY, the destination E:\, another drive, typed; mc: F5 and Enter into the other
//    panel), timed from the key that starts it to the whole file there and
//    the program showing its panels again;
//  - tree delete: N files in 100 directories (Palvern: DELDIR on F4 and its
//    two questions; mc: F8, Yes, then All for the whole tree), from the last
//    key to the tree gone;
//  - text search: S files of 1 MB, one line in the last file holding the
//    word (Palvern: FIND on F2, ignoring case as it does by default; mc:
//    Find file, Alt-?, with the word as Content and its own default of
//    matching case), until the result shows.
// Both run in the same tmux server (its own -L socket), one after the
// other in the same pane (for the keys, at once in two windows), 100
// columns by 35 rows. Palvern runs on a prefix
// of its own; mc with HOME and the XDG directories in the scratch directory
// and without its subshell (-u), so that neither touches anything of the
// user's. Keys and polls go through one tmux client in control mode. The
// build directory is found from PALVERN_BUILD_DIR, else the directory above
// this program's own; the scratch directory is made in /tmp (or DIR) and
// removed at the end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <utility>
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

// One figure of each program; negative when it could not be measured, with
// the reason.
struct Figure {
    Figure() = default;
    Figure(double measured, std::string why = "") : value(measured), reason(std::move(why)) {}
    double value = -1;
    std::string reason;
};

struct Row {
    std::string what;
    std::string unit;
    Figure palvern;
    Figure mc;
};

// The pane, the program in it and the one control client that drives it.
class Pane {
public:
    explicit Pane(ControlClient& control, std::string target = "S") : m_control(control), m_target(std::move(target)) {}

    // Replaces whatever runs in the pane with `command` (run by sh); the
    // moment it was started.
    Clock::time_point start(const std::string& command) {
        const auto at = Clock::now();
        m_control.command("respawn-pane -k -t " + m_target + " " + e2e::shellQuoted(command));
        return at;
    }
    std::string screen() { return m_control.command("capture-pane -p -t " + m_target).value_or(""); }
    std::string colours() { return m_control.command("capture-pane -p -e -t " + m_target).value_or(""); }
    void keys(const std::string& names) { m_control.command("send-keys -t " + m_target + " " + names); }
    void text(const std::string& bytes) {
        m_control.command("send-keys -t " + m_target + " -l " + e2e::shellQuoted(bytes));
    }
    pid_t pid() {
        return static_cast<pid_t>(
            std::atol(m_control.command("display -p -t " + m_target + " '#{pane_pid}'").value_or("0").c_str()));
    }

    // Polls until `holds` of the screen; the seconds since `from`, or a
    // negative value at the deadline.
    double waitFor(const std::function<bool(const std::string&)>& holds, Clock::time_point from,
                   std::chrono::milliseconds limit = 60s) {
        const bool held = e2e::pollUntil([&] { return holds(screen()); }, limit);
        return held ? std::chrono::duration<double>(Clock::now() - from).count() : -1;
    }
    double waitForText(const std::string& text, Clock::time_point from, std::chrono::milliseconds limit = 60s) {
        return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, from, limit);
    }
    bool shows(const std::string& text, std::chrono::milliseconds limit = 10s) {
        return waitForText(text, Clock::now(), limit) >= 0;
    }

private:
    ControlClient& m_control;
    std::string m_target;
};

std::string Quoted(const fs::path& path) { return e2e::shellQuoted(path.string()); }

// The screen with every time of day ("20:31:07") blanked, so that the
// clock's tick does not count as the answer to a key.
std::string WithoutClock(const std::string& screen) {
    static const std::regex time("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
    return std::regex_replace(screen, time, "--:--:--");
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// The time the process has run on a CPU, in seconds, from the scheduler's
// own count in nanoseconds (utime and stime come in ticks of 10 ms, too
// coarse for a program that sleeps); -1 when it cannot be read.
double CpuSeconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long nanoseconds = 0;
    if (!(schedstat >> nanoseconds))
        return -1;
    return static_cast<double>(nanoseconds) / 1e9;
}

bool MakeEmptyFiles(const fs::path& dir, long count, const std::string& stem) {
    fs::create_directories(dir);
    char name[64];
    for (long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s%06ld", stem.c_str(), i);
        const int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        close(fd);
    }
    return true;
}

bool MakeTree(const fs::path& top, long files) {
    const long dirs = 100;
    for (long d = 0; d < dirs; ++d)
        if (!MakeEmptyFiles(top / ("d" + std::to_string(d)), files / dirs + (d < files % dirs ? 1 : 0), "f"))
            return false;
    return true;
}

// S files of 1 MB of text lines; the last one holds the word once.
bool MakeTexts(const fs::path& dir, int files, const std::string& word) {
    fs::create_directories(dir);
    std::string line = "the quick brown fox jumps over the lazy dog and keeps running\n";
    std::string body;
    while (body.size() < 1000000)
        body += line;
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "t%04d.txt", i);
        std::ofstream out(dir / name, std::ios::binary);
        if (i == files - 1) {
            out << body.substr(0, body.size() / 2) << "here is the " << word << " at last\n"
                << body.substr(body.size() / 2);
        } else {
            out << body;
        }
        if (!out)
            return false;
    }
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}
double P90(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[std::min(v.size() - 1, v.size() * 9 / 10)];
}

// One press of Down, timed until the pane's text or colours change; none
// when nothing changed in 2 s.
std::optional<double> TimeDownKey(Pane& pane) {
    const std::string before = WithoutClock(pane.colours());
    const auto start = Clock::now();
    pane.keys("Down");
    if (!e2e::pollUntil([&] { return WithoutClock(pane.colours()) != before; }, 2s))
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void PrintFigure(const Figure& f) {
    if (f.value < 0)
        std::printf(" %12s", "n/a");
    else
        std::printf(" %12.3f", f.value);
}

}  // namespace

int main(int argc, char** argv) {
    long files = 100000;
    long copyMib = 1024;
    int searchFiles = 200;
    int idleSeconds = 30;
    int keyCount = 100;
    std::string scratchIn = "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc && std::atol(argv[i + 1]) > 0;
        if (a == "--in" && i + 1 < argc)
            scratchIn = argv[++i];
        else if (a == "--files" && value)
            files = std::atol(argv[++i]);
        else if (a == "--copy-mib" && value)
            copyMib = std::atol(argv[++i]);
        else if (a == "--search-mb" && value)
            searchFiles = std::atoi(argv[++i]);
        else if (a == "--idle-seconds" && value)
            idleSeconds = std::atoi(argv[++i]);
        else if (a == "--keys" && value)
            keyCount = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: %s [--files N] [--copy-mib M] [--search-mb S] [--idle-seconds T] [--keys K] "
                         "[--in DIR]\n",
                         argv[0]);
            return 2;
        }
    }
    const std::optional<fs::path> built = bench::BuiltProgram(argv[0], "palvern");
    if (!built)
        return 1;
    const fs::path palvern = *built;
    if (!e2e::haveTmux()) {
        std::fprintf(stderr, "tmux is needed\n");
        return 1;
    }
    if (bench::RunQuietly({"mc", "--version"}) != 0) {
        std::fprintf(stderr, "mc is needed (apt-get install mc)\n");
        return 1;
    }
    const std::optional<fs::path> made = bench::MakeScratch(scratchIn);
    if (!made)
        return 1;
    const fs::path root = *made;
    const fs::path data = root / "data";  // drive D for Palvern
    const fs::path prefix = root / "prefix";
    const fs::path home = root / "home";
    const fs::path mcHome = root / "mc-home";
    const std::string word = "zanzibar";
    std::fprintf(stderr, "making the files in %s ...\n", root.c_str());
    bool ready = true;
    for (const char* dir : {"empty", "small", "src", "dst-pv", "dst-mc"})
        fs::create_directories(data / dir);
    for (const char* dir : {"config", "data", "cache", "state"})
        fs::create_directories(mcHome / dir);
    fs::create_directories(home);
    std::ofstream(data / "small" / "readme.txt") << "a\n";
    ready = ready && MakeEmptyFiles(data / "many", files, "f");
    ready = ready && bench::WriteBigFile(data / "src" / "big.dat", copyMib);
    ready = ready && MakeTree(data / "tree-pv" / "doomed", files) && MakeTree(data / "tree-mc" / "doomed", files);
    ready = ready && MakeTexts(data / "text", searchFiles, word);
    bench::MakePrefixWithDriveD(prefix, data);
    std::error_code linkError;
    fs::create_symlink(data / "dst-pv", prefix / "dosdevices" / "e:", linkError);
    if (!ready) {
        std::perror("making the files");
        std::error_code ignored;
        fs::remove_all(root, ignored);
        return 1;
    }
    // Palvern's settings: the window it opens is chosen per run; the user
    // keys for the commands timed here.
    const auto palvernIn = [&](const std::string& dosDir) {
        std::ofstream(prefix / "drive_c" / "WINDOWS" / "palvern.ini") << "[OPTIONS]\n"
                                                                         "User2={Find}{}{}{}{FIND}\n"
                                                                         "User3={Tag all}{}{}{}{TAGALL}\n"
                                                                         "User4={Delete tree}{}{}{}{DELDIR}\n"
                                                                         "User5={Copy tagged}{}{}{}{TCOPY}\n"
                                                                         "[ITEMS]\n"
                                                                         "ITEM {&File}\n"
                                                                         "{E&xit}{}{}{}{EXIT}\n"
                                                                         "[AUTOEXEC]\n"
                                                                         "{Here}{"
                                                                      << dosDir << "}{}{}{}\n";
        return "cd " + Quoted(home) + " && exec env HOME=" + Quoted(home) + " PALVERN_PREFIX=" + Quoted(prefix) + " "
               + Quoted(palvern);
    };
    const auto mcIn = [&](const fs::path& left, const fs::path& right) {
        return "cd " + Quoted(mcHome) + " && exec env HOME=" + Quoted(mcHome)
               + " XDG_CONFIG_HOME=" + Quoted(mcHome / "config") + " XDG_DATA_HOME=" + Quoted(mcHome / "data")
               + " XDG_CACHE_HOME=" + Quoted(mcHome / "cache") + " XDG_STATE_HOME=" + Quoted(mcHome / "state")
               + " mc -u " + Quoted(left) + " " + Quoted(right);
    };
    // What shows each program's first frame: Palvern's file window status,
    // mc's button bar.
    const std::string palvernUp = "Contains:";
    const std::string mcUp = "10Quit";

    // A program that ends leaves its pane (remain-on-exit), so that the
    // session lives on for the next one; a client that has gone shows as
    // a failed command rather than a signal.
    std::signal(SIGPIPE, SIG_IGN);
    TmuxSession tmux("exec cat", TmuxSession::Options{});
    // The session's guard stops a test after two minutes; this run takes
    // longer, and each of its waits has a deadline of its own.
    alarm(0);
    std::error_code ignored;
    if (!tmux.started()) {
        fs::remove_all(root, ignored);
        std::fprintf(stderr, "tmux did not start\n");
        return 1;
    }
    // A client that attaches while the machine is still busy writing the
    // files back can find the server not ready; it tries again.
    e2e::pollUntil([&] { return !tmux.display("#{pane_pid}").empty(); }, 10s);
    std::optional<ControlClient> attached;
    for (int i = 0; i < 10 && !(attached && attached->ready()); ++i)
        attached.emplace(tmux);
    ControlClient& control = *attached;
    if (!control.ready()) {
        std::fprintf(stderr, "no tmux client in control mode\n");
        fs::remove_all(root, ignored);
        return 1;
    }
    Pane pane(control);
    std::vector<Row> rows;
    const auto failed = [&](const char* what) {
        std::fprintf(stderr, "%s; the screen:\n%s\n", what, pane.screen().c_str());
        return Figure{-1, what};
    };

    // Start-up.
    std::fprintf(stderr, "%s ...\n", "start-up");
    {
        Row row{"start-up to first frame", "s", {}, {}};
        std::vector<double> pv, mc;
        for (int i = 0; i < 5; ++i) {
            double t = pane.waitForText(palvernUp, pane.start(palvernIn("D:\\SMALL")), 20s);
            if (t >= 0)
                pv.push_back(t);
            t = pane.waitForText(mcUp, pane.start(mcIn(data / "small", data / "empty")), 20s);
            if (t >= 0)
                mc.push_back(t);
        }
        row.palvern = pv.empty() ? failed("palvern did not start") : Figure{*std::min_element(pv.begin(), pv.end())};
        row.mc = mc.empty() ? failed("mc did not start") : Figure{*std::min_element(mc.begin(), mc.end())};
        rows.push_back(row);
    }

    // The large directory, its memory, keys and idle CPU, each program in turn.
    std::fprintf(stderr, "%s ...\n", "the large directory, its memory, keys and idle CPU");
    {
        Row shown{"directory of " + std::to_string(files) + " files shown", "s", {}, {}};
        Row rss{"resident memory there", "MiB", {}, {}};
        Row median{"key to screen, median", "ms", {}, {}};
        Row p90{"key to screen, p90", "ms", {}, {}};
        Row idle{"idle CPU over " + std::to_string(idleSeconds) + " s", "ms", {}, {}};
        for (int program = 0; program < 2; ++program) {
            const bool isPalvern = program == 0;
            const auto from = pane.start(isPalvern ? palvernIn("D:\\MANY") : mcIn(data / "many", data / "empty"));
            const double t =
                isPalvern ? pane.waitFor(
                    [](const std::string& s) {
                        return s.find("Contains:") != std::string::npos && s.find("f000000") != std::string::npos;
                    },
                    from, 120s)
                          : pane.waitForText("f000000", from, 120s);
            Figure& s = isPalvern ? shown.palvern : shown.mc;
            if (t < 0) {
                s = failed("the large directory did not show");
                continue;
            }
            s = Figure{t};
            const pid_t pid = pane.pid();
            (isPalvern ? rss.palvern : rss.mc) = Figure{static_cast<double>(ResidentKiB(pid)) / 1024.0};
            const double before = CpuSeconds(pid);
            const auto end = Clock::now() + std::chrono::seconds(idleSeconds);
            e2e::pollUntil([&] { return Clock::now() >= end; }, std::chrono::seconds(idleSeconds + 5));
            (isPalvern ? idle.palvern : idle.mc) = Figure{(CpuSeconds(pid) - before) * 1000};
        }
        // The keys: both programs in that directory at once, Palvern in
        // this window and mc in a second one, the keys pressed to each in
        // turn, so that a busy moment of the machine falls on both alike.
        control.command("new-window -d -n keys -t S: 'exec cat'");
        Pane other(control, "S:keys");
        const auto mcFrom = other.start(mcIn(data / "many", data / "empty"));
        pane.start(palvernIn("D:\\MANY"));
        const bool bothUp =
            other.waitForText("f000000", mcFrom, 120s) >= 0
            && pane.waitFor(
                   [](const std::string& s) {
                       return s.find("Contains:") != std::string::npos && s.find("f000000") != std::string::npos;
                   },
                   Clock::now(), 120s)
                   >= 0;
        std::vector<double> pvKeys, mcKeys;
        for (int i = 0; bothUp && i < keyCount; ++i) {
            if (auto t = TimeDownKey(pane))
                pvKeys.push_back(*t);
            if (auto t = TimeDownKey(other))
                mcKeys.push_back(*t);
        }
        // Palvern ends before the next row starts one: a second copy that
        // finds it still running starts as an additional one.
        const pid_t keysPalvern = pane.pid();
        pane.start("exec cat");
        e2e::pollUntil([&] { return keysPalvern <= 0 || kill(keysPalvern, 0) != 0; }, 10s);
        control.command("kill-window -t S:keys");
        for (const auto& [who, keys] : {std::pair{"palvern", &pvKeys}, std::pair{"mc", &mcKeys}})
            if (static_cast<int>(keys->size()) < keyCount)
                std::fprintf(stderr, "%s: %zu of %d keys changed the screen\n", who, keys->size(), keyCount);
        median.palvern = pvKeys.empty() ? failed("no key moved Palvern's selection") : Figure{Median(pvKeys)};
        median.mc = mcKeys.empty() ? failed("no key moved mc's selection") : Figure{Median(mcKeys)};
        p90.palvern = pvKeys.empty() ? Figure{-1, "no key"} : Figure{P90(pvKeys)};
        p90.mc = mcKeys.empty() ? Figure{-1, "no key"} : Figure{P90(mcKeys)};
        rows.insert(rows.end(), {shown, rss, median, p90, idle});
    }

    // The copy.
    std::fprintf(stderr, "%s ...\n", "the copy");
    {
        Row row{"copy of " + std::to_string(copyMib) + " MiB", "s", {}, {}};
        const auto size = static_cast<std::uintmax_t>(copyMib) << 20;
        const auto whole = [&](const fs::path& path) {
            std::error_code error;
            return fs::file_size(path, error) == size && !error;
        };
        bench::RunQuietly({"sync"});
        pane.start(palvernIn("D:\\SRC"));
        if (!pane.shows("big.dat")) {
            row.palvern = failed("palvern did not show the file to copy");
        } else {
            pane.keys("F3 F5");
            if (!pane.shows("SAFE File Copy") && !pane.shows("File Copy")) {
                row.palvern = failed("the copy dialog did not open");
            } else {
                pane.text("E:\\");
                pane.shows("E:\\");
                const auto from = Clock::now();
                pane.keys("Enter");
                const double t = pane.waitFor(
                    [&](const std::string& s) {
                        return whole(data / "dst-pv" / "big.dat") && s.find("COPYING:") == std::string::npos
                               && s.find("File Copy") == std::string::npos;
                    },
                    from, 600s);
                row.palvern = t < 0 ? failed("the copy did not end") : Figure{t};
            }
        }
        bench::RunQuietly({"sync"});
        pane.start(mcIn(data / "src", data / "dst-mc"));
        if (!pane.shows("big.dat")) {
            row.mc = failed("mc did not show the file to copy");
        } else {
            pane.keys("Down F5");
            if (!pane.shows("[< OK >]")) {
                row.mc = failed("mc's copy dialog did not open");
            } else {
                const auto from = Clock::now();
                pane.keys("Enter");
                const double t = pane.waitFor(
                    [&](const std::string& s) {
                        return whole(data / "dst-mc" / "big.dat") && s.find("[< OK >]") == std::string::npos
                               && s.find("ETA") == std::string::npos && s.find(" Copy ") == std::string::npos;
                    },
                    from, 600s);
                row.mc = t < 0 ? failed("mc's copy did not end") : Figure{t};
            }
        }
        rows.push_back(row);
    }

    // The tree delete.
    std::fprintf(stderr, "%s ...\n", "the tree delete");
    {
        Row row{"tree delete of " + std::to_string(files) + " files", "s", {}, {}};
        // Each program deletes with the trees' making written back, so
        // that neither pays for the other's.
        bench::RunQuietly({"sync"});
        pane.start(palvernIn("D:\\TREE-PV"));
        const fs::path pvTree = data / "tree-pv" / "doomed";
        if (!pane.shows("Contains:")) {
            row.palvern = failed("palvern did not show the tree");
        } else {
            pane.keys("Home F4");
            if (!pane.shows("piece of history")) {
                row.palvern = failed("DELDIR did not ask");
            } else {
                pane.keys("y");
                if (!pane.shows("REALLY sure")) {
                    row.palvern = failed("DELDIR did not ask again");
                } else {
                    const auto from = Clock::now();
                    pane.keys("y");
                    const double t = pane.waitFor([&](const std::string&) { return !fs::exists(pvTree); }, from, 600s);
                    row.palvern = t < 0 ? failed("the tree was not deleted") : Figure{t};
                }
            }
        }
        const fs::path mcTree = data / "tree-mc" / "doomed";
        bench::RunQuietly({"sync"});
        pane.start(mcIn(data / "tree-mc", data / "empty"));
        if (!pane.shows("doomed")) {
            row.mc = failed("mc did not show the tree");
        } else {
            pane.keys("Down F8");
            if (!pane.shows("Delete directory")) {
                row.mc = failed("mc did not ask");
            } else {
                pane.keys("Enter");
                if (!pane.shows("Delete it recursively?")) {
                    row.mc = failed("mc did not ask about the tree");
                } else {
                    const auto from = Clock::now();
                    pane.keys("Right Right Enter");  // All
                    const double t = pane.waitFor([&](const std::string&) { return !fs::exists(mcTree); }, from, 600s);
                    row.mc = t < 0 ? failed("mc did not delete the tree") : Figure{t};
                }
            }
        }
        rows.push_back(row);
    }

    // The text search.
    std::fprintf(stderr, "%s ...\n", "the text search");
    {
        Row row{"text search over " + std::to_string(searchFiles) + " MB", "s", {}, {}};
        pane.start(palvernIn("D:\\TEXT"));
        if (!pane.shows("Contains:")) {
            row.palvern = failed("palvern did not show the texts");
        } else {
            pane.keys("F2");
            if (!pane.shows("string to find")) {
                row.palvern = failed("FIND did not ask");
            } else {
                pane.text(word);
                pane.shows(word);
                const auto from = Clock::now();
                pane.keys("Enter");
                std::string upper = word;
                std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
                const double t = pane.waitFor(
                    [&](const std::string& s) {
                        return s.find("Doubleclick on entry edits") != std::string::npos
                               && s.find(upper) != std::string::npos;
                    },
                    from, 600s);
                row.palvern = t < 0 ? failed("FIND showed no result") : Figure{t};
            }
        }
        char lastText[32];
        std::snprintf(lastText, sizeof lastText, "t%04d.txt", searchFiles - 1);
        pane.start(mcIn(data / "text", data / "empty"));
        if (!pane.shows("t0000.txt")) {
            row.mc = failed("mc did not show the texts");
        } else {
            pane.keys("M-?");
            if (!pane.shows("Find File")) {
                row.mc = failed("mc's find did not open");
            } else {
                pane.keys("Tab");
                pane.text(word);
                pane.shows(word);
                const auto from = Clock::now();
                pane.keys("Enter");
                const double t = pane.waitFor(
                    [&](const std::string& s) {
                        return s.find("Finished") != std::string::npos && s.find(lastText) != std::string::npos;
                    },
                    from, 600s);
                row.mc = t < 0 ? failed("mc's find did not finish") : Figure{t};
            }
        }
        rows.push_back(row);
    }
    pane.start("exec cat");

    std::printf("Palvern against mc, %ld files, %ld MiB copied, %d MB searched, in %s\n", files, copyMib, searchFiles,
                scratchIn.c_str());
    std::printf("%-34s %5s %12s %12s %8s\n", "", "unit", "Palvern", "mc", "ratio");
    for (const Row& row : rows) {
        std::printf("%-34s %5s", row.what.c_str(), row.unit.c_str());
        PrintFigure(row.palvern);
        PrintFigure(row.mc);
        if (row.palvern.value >= 0 && row.mc.value > 0)
            std::printf(" %8.2f", row.palvern.value / row.mc.value);
        else
            std::printf(" %8s", "n/a");
        std::string why = row.palvern.reason.empty() ? row.mc.reason : row.palvern.reason;
        if (why.empty() && row.mc.value == 0)
            why = "mc did not run at all";
        std::printf("%s%s\n", why.empty() ? "" : "  ", why.c_str());
    }
    std::fflush(stdout);
    fs::remove_all(root, ignored);
    return 0;
}
