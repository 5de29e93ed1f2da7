// Palvern against mc and nnn, each driven by its keys in one private tmux,
// on the same files, and the walks and batches of files against the tools
// that do the same on the command line: a table of figures and the ratio
// of Palvern's to each peer's (below 1 means Palvern is ahead).
//
//   bench_vs_mc [--rows LIST] [--dir-files LIST] [--key-files N] [--walk-files N]
//               [--tagged-files N] [--copy-mib M] [--search-mb S] [--idle-seconds T]
//               [--keys K] [--in DIR] [--quick]
//       LIST of rows: start-up,directory,keys,idle,walks,tagged,copy,find (all);
//       directories of 1000,100000,1000000 files; keys in a directory of
//       10000; walks over 100000; 20000 tagged files; M MiB copied (1024);
//       S files of 1 MB searched (200); T seconds idle (30); K keys (100);
//       --quick: small sizes, to see that it works in a few seconds
//
// The rows (README, "Palvern against mc and nnn", says the same at length):
//  - start-up: from starting the program in a directory of 10 files to its
//    full frame (best of 5), and the system calls it makes to get there
//    (strace -f -c, one more start);
//  - directory shown, for each size: from starting the program on a
//    directory of N empty files to the frame that shows its first file
//    (Palvern: its "Contains:" line too, written once the whole list is
//    read); the process's CPU time by then (utime + stime of all its
//    threads); its resident memory above the 10-file start, per file;
//  - key to screen: the three programs at once in a directory of 10,000
//    files, in three windows, K presses of Down to each in turn, each timed
//    until the pane's text or colours change (the clock's digits left out);
//    median, p90, and the CPU time per key;
//  - idle: the three at once in that directory for T seconds: CPU time and
//    wake-ups (timeslices, the third field of schedstat, all threads);
//  - walks, FAST and SAFE: WHERE of one name in a tree of 100,000 entries
//    against find, DIRSIZE of it against du -s, DELDIR of another against
//    rm -rf (and mc's F8); and in SAFE mode a key (F6, ABOUT) sent halfway
//    through the walk, timed until its box shows;
//  - tagged: 20,000 files tagged (TAGALL) and copied, moved, deleted
//    (TCOPY, TMOVE, TDELETE) against cp, mv and rm, mc ("*" then F5, F6,
//    F8) and nnn ("a" then p, v, x);
//  - copy: one file of M MiB to another directory against mc, nnn and cp;
//  - text search: S files of 1 MB, one line of the last one holding the
//    word: FIND (ignoring case) against mc's Find File (matching case, its
//    default) and grep -F -r -n -i.
// Palvern runs on a prefix of its own, mc without its subshell (-u) and nnn
// without plugins or options from the environment, both with HOME and the
// XDG directories in the scratch directory, so that none touches anything
// of the user's. The tmux server has its own -L socket, 100 columns by 35
// rows; keys and polls go through one client in control mode. Each program
// is ended, and its end waited for, before the next one starts. The build
// directory is found from PALVERN_BUILD_DIR, else the directory above this
// program's own; the scratch directory is made in /dev/shm when it can be
// (else /tmp, or DIR) and removed at the end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

// One figure; negative when it could not be measured, with the reason.
struct Figure {
    Figure() = default;
    Figure(double measured, std::string why = "") : value(measured), reason(std::move(why)) {}
    double value = -1;
    std::string reason;
};

Figure Missing(std::string why) { return Figure{-1, std::move(why)}; }

// The peers each row is set against, in the table's order.
enum Peer { kMc, kNnn, kTool, kPeerCount };
const char* const kPeerNames[kPeerCount] = {"mc", "nnn", "the tool"};

struct Row {
    std::string what;
    std::string unit;
    std::string tool;  // the command-line peer's name, when there is one
    Figure palvern;
    Figure peers[kPeerCount];
};

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// The pane, the program in it and the one control client that drives it.
class Pane {
public:
    explicit Pane(ControlClient& control, std::string target = "S") : m_control(control), m_target(std::move(target)) {}

    // Ends whatever runs in the pane, waits until it has gone, and starts
    // `command` (run by sh); the moment it was started. A program started
    // while the last one still ends may find it and act on that (Palvern
    // starts as an additional copy), so the old one's end is waited for.
    Clock::time_point start(const std::string& command) {
        stop();
        const auto at = Clock::now();
        m_control.command("respawn-pane -k -t " + m_target + " " + e2e::shellQuoted(command));
        return at;
    }
    // Ends the pane's program and its children (a traced program first,
    // so that its tracer writes its count) and waits until the pane is dead.
    void stop() {
        if (dead())
            return;
        const pid_t top = pid();
        for (int signal : {SIGTERM, SIGKILL}) {
            const std::vector<pid_t> children = e2e::childrenOf(top);
            for (pid_t child : children)
                kill(child, signal);
            if (!children.empty() && e2e::pollUntil([&] { return dead(); }, 5s))
                return;
            if (top > 0)
                kill(top, signal);
            if (e2e::pollUntil([&] { return dead(); }, 10s))
                return;
        }
        std::fprintf(stderr, "the program in %s did not end\n", m_target.c_str());
    }
    bool dead() { return display("#{pane_dead}") == "1"; }
    void close() { m_control.command("kill-pane -t " + m_target); }
    std::string screen() { return m_control.command("capture-pane -p -t " + m_target).value_or(""); }
    std::string colours() { return m_control.command("capture-pane -p -e -t " + m_target).value_or(""); }
    void keys(const std::string& names) { m_control.command("send-keys -t " + m_target + " " + names); }
    void text(const std::string& bytes) {
        m_control.command("send-keys -t " + m_target + " -l " + e2e::shellQuoted(bytes));
    }
    pid_t pid() { return static_cast<pid_t>(std::atol(display("#{pane_pid}").c_str())); }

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
    std::string display(const std::string& format) {
        return m_control.command("display -p -t " + m_target + " '" + format + "'").value_or("");
    }

    ControlClient& m_control;
    std::string m_target;
};

std::string Quoted(const fs::path& path) { return e2e::shellQuoted(path.string()); }

bool Has(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// The screen with every time of day ("20:31:07") blanked, so that the
// clock's tick does not count as the answer to a key.
std::string WithoutClock(const std::string& screen) {
    static const std::regex time("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
    return std::regex_replace(screen, time, "--:--:--");
}

// The entries of a directory; -1 when it cannot be read.
long EntryCount(const fs::path& dir) {
    std::error_code error;
    long count = 0;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        ++count;
    return error ? -1 : count;
}

// `count` empty files named stem0000000, stem0000001, ... in `dir`.
bool MakeEmptyFiles(const fs::path& dir, long count, const std::string& stem) {
    fs::create_directories(dir);
    char name[64];
    for (long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s%07ld", stem.c_str(), i);
        const int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        close(fd);
    }
    return true;
}

// `entries` entries in 100 directories below `top` (the directories
// counted among them).
bool MakeTree(const fs::path& top, long entries) {
    const long dirs = 100;
    const long files = std::max(0L, entries - dirs);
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
Figure Best(const std::vector<double>& v, const std::string& why) {
    return v.empty() ? Missing(why) : Figure{*std::min_element(v.begin(), v.end())};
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

// The seconds a command line tool takes (no shell; its output into a file
// in `scratch`, since some tools stop early when it goes to /dev/null);
// the best of `runs`, or missing when it fails.
Figure TimeTool(
    const std::vector<std::string>& args, const fs::path& scratch, int runs = 1,
    const std::function<void()>& before = [] {}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        before();
        const double from = bench::Now();
        const int status = bench::RunWithOutput(args, scratch / "tool-output");
        if (status != 0 && !(args[0] == "grep" && status == 1))
            return Missing(args[0] + " failed");
        times.push_back(bench::Now() - from);
    }
    return Best(times, args[0] + " did not run");
}

// The system calls of the last strace -c count in `file`: the "total"
// line's calls column; -1 when there is none.
long StraceTotal(const fs::path& file) {
    std::ifstream in(file);
    long calls = -1;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.size() >= 5 && w.back() == "total")
            calls = std::atol(w[3].c_str());
    }
    return calls;
}

void PrintFigure(const Figure& f) {
    if (f.value < 0)
        std::printf(" %10s", "n/a");
    else if (f.value >= 100000)
        std::printf(" %10.0f", f.value);
    else
        std::printf(" %10.3f", f.value);
}

void PrintTable(const std::vector<Row>& rows) {
    std::printf("%-36s %5s %10s %10s %10s %10s %7s %7s %7s  %s\n", "", "unit", "Palvern", "mc", "nnn", "tool", "P/mc",
                "P/nnn", "P/tool", "tool, or why n/a");
    for (const Row& row : rows) {
        std::printf("%-36s %5s", row.what.c_str(), row.unit.c_str());
        PrintFigure(row.palvern);
        for (const Figure& peer : row.peers)
            PrintFigure(peer);
        for (const Figure& peer : row.peers) {
            if (row.palvern.value >= 0 && peer.value > 0)
                std::printf(" %7.2f", row.palvern.value / peer.value);
            else
                std::printf(" %7s", "n/a");
        }
        std::string note = row.tool;
        const auto add = [&](const std::string& text) { note += (note.empty() ? "" : "; ") + text; };
        for (const Figure* f : {&row.palvern, &row.peers[kMc], &row.peers[kNnn], &row.peers[kTool]})
            if (!f->reason.empty())
                add(f->reason);
        for (int p = 0; p < kPeerCount; ++p)
            if (row.peers[p].value == 0 && row.palvern.value > 0)
                add(std::string(kPeerNames[p]) + " 0, no ratio");
        std::printf("%s%s\n", note.empty() ? "" : "  ", note.c_str());
    }
    std::fflush(stdout);
}

struct Options {
    std::set<std::string> rows = {"start-up", "directory", "keys", "idle", "walks", "tagged", "copy", "find"};
    std::vector<long> dirFiles = {1000, 100000, 1000000};
    long keyFiles = 10000;
    long walkFiles = 100000;
    long taggedFiles = 20000;
    long copyMib = 1024;
    int searchFiles = 200;
    int idleSeconds = 30;
    int keyCount = 100;
    std::string scratchIn;
};

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty())
            items.push_back(item);
    return items;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    const std::set<std::string> known = o.rows;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        const bool number = hasValue && std::atol(argv[i + 1]) > 0;
        if (a == "--quick") {
            o.dirFiles = {1000, 10000};
            o.keyFiles = 2000;
            o.walkFiles = 5000;
            o.taggedFiles = 1000;
            o.copyMib = 32;
            o.searchFiles = 10;
            o.idleSeconds = 3;
            o.keyCount = 20;
        } else if (a == "--in" && hasValue) {
            o.scratchIn = argv[++i];
        } else if (a == "--rows" && hasValue) {
            o.rows.clear();
            for (const std::string& row : SplitList(argv[++i])) {
                if (!known.count(row)) {
                    std::fprintf(stderr, "no row %s\n", row.c_str());
                    return std::nullopt;
                }
                o.rows.insert(row);
            }
        } else if (a == "--dir-files" && hasValue) {
            o.dirFiles.clear();
            for (const std::string& n : SplitList(argv[++i]))
                if (std::atol(n.c_str()) > 0)
                    o.dirFiles.push_back(std::atol(n.c_str()));
        } else if (a == "--key-files" && number) {
            o.keyFiles = std::atol(argv[++i]);
        } else if (a == "--walk-files" && number) {
            o.walkFiles = std::max(200L, std::atol(argv[++i]));
        } else if (a == "--tagged-files" && number) {
            o.taggedFiles = std::atol(argv[++i]);
        } else if (a == "--copy-mib" && number) {
            o.copyMib = std::atol(argv[++i]);
        } else if (a == "--search-mb" && number) {
            o.searchFiles = std::atoi(argv[++i]);
        } else if (a == "--idle-seconds" && number) {
            o.idleSeconds = std::atoi(argv[++i]);
        } else if (a == "--keys" && number) {
            o.keyCount = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--rows start-up,directory,keys,idle,walks,tagged,copy,find] "
                         "[--dir-files N,N,...] [--key-files N] [--walk-files N] [--tagged-files N] "
                         "[--copy-mib M] [--search-mb S] [--idle-seconds T] [--keys K] [--in DIR] [--quick]\n",
                         argv[0]);
            return std::nullopt;
        }
    }
    if (o.scratchIn.empty())
        o.scratchIn = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return o;
}

// "1,000,000"
std::string Thousands(long n) {
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

// The scratch directory's files and the commands that start each program
// on them.
class Bench {
public:
    Bench(const Options& options, fs::path palvern, const fs::path& root)
        : o(options), data(root / "data"), m_palvern(std::move(palvern)), m_root(root) {
        for (const char* dir : {"config", "data", "cache", "state"})
            fs::create_directories(m_peerHome / dir);
        fs::create_directories(m_home);
        fs::create_directories(data / "empty");
        bench::MakePrefixWithDriveD(m_prefix, data);
    }

    const Options& o;
    const fs::path data;  // drive D for Palvern

    const fs::path& root() const { return m_root; }

    // A drive letter of Palvern's prefix for `dir`.
    void driveFor(char letter, const fs::path& dir) {
        std::error_code ignored;
        fs::create_symlink(dir, m_prefix / "dosdevices" / (std::string(1, letter) + ":"), ignored);
    }

    // Palvern started in `dosDir`, SAFE (ShareTime=1) or FAST, with the user
    // keys for the commands timed here; under strace -c into `trace` when
    // one is given.
    std::string palvernIn(const std::string& dosDir, bool safe = true, const fs::path& trace = {}) {
        std::ofstream(m_prefix / "drive_c" / "WINDOWS" / "palvern.ini") << "[OPTIONS]\n"
                                                                           "ShareTime="
                                                                        << (safe ? 1 : 0)
                                                                        << "\n"
                                                                           "User1={Where}{}{}{}{WHERE}\n"
                                                                           "User2={Find}{}{}{}{FIND}\n"
                                                                           "User3={Tag all}{}{}{}{TAGALL}\n"
                                                                           "User4={Delete tree}{}{}{}{DELDIR}\n"
                                                                           "User5={Copy tagged}{}{}{}{TCOPY}\n"
                                                                           "User6={About}{}{}{}{ABOUT}\n"
                                                                           "User7={Size}{}{}{}{DIRSIZE}\n"
                                                                           "User8={Delete tagged}{}{}{}{TDELETE}\n"
                                                                           "User9={Move tagged}{}{}{}{TMOVE}\n"
                                                                           "[ITEMS]\n"
                                                                           "ITEM {&File}\n"
                                                                           "{E&xit}{}{}{}{EXIT}\n"
                                                                           "[AUTOEXEC]\n"
                                                                           "{Here}{"
                                                                        << dosDir << "}{}{}{}\n";
        return "cd " + Quoted(m_home) + " && exec env HOME=" + Quoted(m_home) + " PALVERN_PREFIX=" + Quoted(m_prefix)
               + " " + traced(trace) + Quoted(m_palvern);
    }
    std::string mcIn(const fs::path& left, const fs::path& right, const fs::path& trace = {}) {
        return peerEnvironment() + traced(trace) + "mc -u " + Quoted(left) + " " + Quoted(right);
    }
    std::string nnnIn(const fs::path& dir, const fs::path& trace = {}) {
        return peerEnvironment() + traced(trace) + "nnn -u " + Quoted(dir);
    }

    // N empty files in data/L<N> (D:\L<N> for Palvern), made once.
    const fs::path& listing(long files) {
        auto found = m_listings.find(files);
        if (found != m_listings.end())
            return found->second;
        const fs::path dir = data / ("L" + std::to_string(files));
        std::fprintf(stderr, "making %s files ...\n", Thousands(files).c_str());
        if (!MakeEmptyFiles(dir, files, "f"))
            std::perror("making the files");
        return m_listings.emplace(files, dir).first->second;
    }
    static std::string dosListing(long files) { return "D:\\L" + std::to_string(files); }

private:
    std::string peerEnvironment() {
        return "cd " + Quoted(m_peerHome) + " && exec env -u NNN_PLUG -u NNN_OPTS -u NNN_BMS -u NNN_OPENER -u NNN_FIFO"
               + " -u NNN_COLORS -u NNN_FCOLORS -u NNN_ARCHIVE -u NNN_TRASH -u NNN_SEL HOME=" + Quoted(m_peerHome)
               + " XDG_CONFIG_HOME=" + Quoted(m_peerHome / "config") + " XDG_DATA_HOME=" + Quoted(m_peerHome / "data")
               + " XDG_CACHE_HOME=" + Quoted(m_peerHome / "cache") + " XDG_STATE_HOME=" + Quoted(m_peerHome / "state")
               + " ";
    }
    static std::string traced(const fs::path& trace) {
        return trace.empty() ? "" : "strace -f -c -o " + Quoted(trace) + " ";
    }

    fs::path m_palvern;
    fs::path m_root;
    fs::path m_prefix = m_root / "prefix";
    fs::path m_home = m_root / "home";
    fs::path m_peerHome = m_root / "peer-home";
    std::map<long, fs::path> m_listings;
};

// What shows each program's full frame in a directory whose first file is
// `first`: Palvern's "Contains:" line, written once the list is read; mc's
// button bar; nnn's "1/N" count of the entries.
bool PalvernShows(const std::string& s, const std::string& first) {
    // An additional copy (one started while another runs) is not the
    // program measured here.
    return Has(s, "Contains:") && Has(s, first) && !Has(s, "[ADDL]");
}
bool McShows(const std::string& s, const std::string& first) { return Has(s, "10Quit") && Has(s, first); }
bool NnnShows(const std::string& s, const std::string& first) { return Has(s, "1/") && Has(s, first); }

enum Program { kPalvern, kMcProgram, kNnnProgram, kProgramCount };
const char* const kProgramNames[kProgramCount] = {"Palvern", "mc", "nnn"};

// Where a figure of `program` goes in a row.
Figure& FigureOf(Row& row, Program program) {
    return program == kPalvern ? row.palvern : row.peers[program == kMcProgram ? kMc : kNnn];
}

class Runner {
public:
    Runner(Bench& bench, Pane& pane, ControlClient& control) : b(bench), m_pane(pane), m_control(control) {}

    Figure failed(const std::string& what, Pane* pane = nullptr) {
        std::fprintf(stderr, "%s; the screen:\n%s\n", what.c_str(), (pane ? *pane : m_pane).screen().c_str());
        return Missing(what);
    }

    // The command that starts `program` in `dir` (files of the data drive).
    std::string commandFor(Program program, const fs::path& dir, const std::string& dosDir,
                           const fs::path& trace = {}) {
        switch (program) {
        case kPalvern: return b.palvernIn(dosDir, true, trace);
        case kMcProgram: return b.mcIn(dir, b.data / "empty", trace);
        default: return b.nnnIn(dir, trace);
        }
    }
    static bool showsFrame(Program program, const std::string& s, const std::string& first) {
        switch (program) {
        case kPalvern: return PalvernShows(s, first);
        case kMcProgram: return McShows(s, first);
        default: return NnnShows(s, first);
        }
    }

    void startUp(std::vector<Row>& rows) {
        std::fprintf(stderr, "start-up ...\n");
        const fs::path small = b.data / "small";
        MakeEmptyFiles(small, 10, "s");
        const std::string first = "s0000000";
        Row time{"start-up to full frame, 10 files", "s", "", {}, {}};
        Row calls{"  system calls to get there", "calls", "", {}, {}};
        for (int p = 0; p < kProgramCount; ++p) {
            const auto program = static_cast<Program>(p);
            std::vector<double> times;
            for (int i = 0; i < 5; ++i) {
                const double t = m_pane.waitFor([&](const std::string& s) { return showsFrame(program, s, first); },
                                                m_pane.start(commandFor(program, small, "D:\\SMALL")), 20s);
                if (t >= 0)
                    times.push_back(t);
            }
            FigureOf(time, program) =
                times.empty() ? failed(std::string(kProgramNames[p]) + " did not start") : Figure{Best(times, "")};
            const fs::path trace = b.root() / "strace.txt";
            std::error_code ignored;
            fs::remove(trace, ignored);
            const double t = m_pane.waitFor([&](const std::string& s) { return showsFrame(program, s, first); },
                                            m_pane.start(commandFor(program, small, "D:\\SMALL", trace)), 30s);
            m_pane.stop();
            const long total = StraceTotal(trace);
            FigureOf(calls, program) = t < 0 || total < 0 ? Missing("no strace count") : Figure{double(total)};
        }
        m_pane.stop();
        rows.insert(rows.end(), {time, calls});
    }

    // Each program on each directory size: wall time to the frame, CPU time
    // by then, resident memory per file above its 10-file start.
    void directories(std::vector<Row>& rows) {
        std::fprintf(stderr, "directories ...\n");
        const fs::path small = b.listing(10);
        long baseKiB[kProgramCount] = {-1, -1, -1};
        for (int p = 0; p < kProgramCount; ++p) {
            const auto program = static_cast<Program>(p);
            if (m_pane.waitFor([&](const std::string& s) { return showsFrame(program, s, "f0000000"); },
                               m_pane.start(commandFor(program, small, Bench::dosListing(10))), 20s)
                >= 0)
                baseKiB[p] = ResidentKiB(m_pane.pid());
        }
        for (long files : b.o.dirFiles) {
            const fs::path& dir = b.listing(files);
            Row shown{"directory of " + Thousands(files) + " shown", "s", "", {}, {}};
            Row cpu{"  CPU time by then", "ms", "", {}, {}};
            Row memory{"  resident memory per file", "B", "", {}, {}};
            for (int p = 0; p < kProgramCount; ++p) {
                const auto program = static_cast<Program>(p);
                std::fprintf(stderr, "  %s on %s files ...\n", kProgramNames[p], Thousands(files).c_str());
                const double t =
                    m_pane.waitFor([&](const std::string& s) { return showsFrame(program, s, "f0000000"); },
                                   m_pane.start(commandFor(program, dir, Bench::dosListing(files))), 300s);
                if (t < 0) {
                    FigureOf(shown, program) = failed(std::string(kProgramNames[p]) + " did not show the directory");
                    continue;
                }
                const pid_t pid = m_pane.pid();
                FigureOf(shown, program) = Figure{t};
                FigureOf(cpu, program) = Figure{bench::CpuSecondsSinceStart(pid) * 1000};
                const long kib = ResidentKiB(pid);
                FigureOf(memory, program) = baseKiB[p] < 0 || kib < 0
                                                ? Missing("no memory figure")
                                                : Figure{std::max(0.0, double(kib - baseKiB[p]) * 1024.0 / files)};
            }
            rows.insert(rows.end(), {shown, cpu, memory});
        }
        m_pane.stop();
    }

    // The three programs at once in three windows: keys to each in turn,
    // then all three idle.
    void keysAndIdle(std::vector<Row>& rows, bool keys, bool idle) {
        std::fprintf(stderr, "keys and idle ...\n");
        const fs::path& dir = b.listing(b.o.keyFiles);
        // The windows are named by their panes' ids: a window's name follows
        // the program that runs in it, and the first one's was "mc" or "nnn"
        // a moment ago.
        const auto newWindow = [&] {
            return m_control.command("new-window -d -P -F '#{pane_id}' -t S: 'exec cat'").value_or("");
        };
        Pane mcPane(m_control, newWindow());
        Pane nnnPane(m_control, newWindow());
        Pane* panes[kProgramCount] = {&m_pane, &mcPane, &nnnPane};
        bool up[kProgramCount];
        for (int p = 0; p < kProgramCount; ++p) {
            const auto program = static_cast<Program>(p);
            up[p] = panes[p]->waitFor([&](const std::string& s) { return showsFrame(program, s, "f0000000"); },
                                      panes[p]->start(commandFor(program, dir, Bench::dosListing(b.o.keyFiles))), 120s)
                    >= 0;
            if (!up[p])
                failed(std::string(kProgramNames[p]) + " did not show the directory", panes[p]);
        }
        if (keys) {
            const std::string in = ", " + Thousands(b.o.keyFiles) + " files";
            Row median{"Down key to screen, median" + in, "ms", "", {}, {}};
            Row p90{"  p90", "ms", "", {}, {}};
            Row cpu{"  CPU per key", "ms", "", {}, {}};
            std::vector<double> times[kProgramCount];
            double cpuBefore[kProgramCount];
            for (int p = 0; p < kProgramCount; ++p)
                cpuBefore[p] = bench::ThreadTimes(panes[p]->pid()).cpuSeconds;
            for (int i = 0; i < b.o.keyCount; ++i)
                for (int p = 0; p < kProgramCount; ++p)
                    if (up[p])
                        if (auto t = TimeDownKey(*panes[p]))
                            times[p].push_back(*t);
            for (int p = 0; p < kProgramCount; ++p) {
                const auto program = static_cast<Program>(p);
                if (static_cast<int>(times[p].size()) < b.o.keyCount)
                    std::fprintf(stderr, "%s: %zu of %d keys changed the screen\n", kProgramNames[p], times[p].size(),
                                 b.o.keyCount);
                if (times[p].empty()) {
                    FigureOf(median, program) = Missing(std::string("no key moved ") + kProgramNames[p]);
                    continue;
                }
                FigureOf(median, program) = Figure{Median(times[p])};
                FigureOf(p90, program) = Figure{P90(times[p])};
                FigureOf(cpu, program) = Figure{(bench::ThreadTimes(panes[p]->pid()).cpuSeconds - cpuBefore[p]) * 1000
                                                / static_cast<double>(b.o.keyCount)};
            }
            rows.insert(rows.end(), {median, p90, cpu});
        }
        if (idle) {
            Row cpu{"idle " + std::to_string(b.o.idleSeconds) + " s, CPU time", "ms", "", {}, {}};
            Row wakes{"  wake-ups (timeslices)", "count", "", {}, {}};
            bench::ProcessTimes before[kProgramCount];
            for (int p = 0; p < kProgramCount; ++p)
                before[p] = bench::ThreadTimes(panes[p]->pid());
            std::this_thread::sleep_for(std::chrono::seconds(b.o.idleSeconds));
            for (int p = 0; p < kProgramCount; ++p) {
                const auto program = static_cast<Program>(p);
                const bench::ProcessTimes after = bench::ThreadTimes(panes[p]->pid());
                if (!up[p] || before[p].cpuSeconds < 0 || after.cpuSeconds < 0) {
                    FigureOf(cpu, program) = Missing(std::string(kProgramNames[p]) + " was not up");
                    continue;
                }
                FigureOf(cpu, program) = Figure{(after.cpuSeconds - before[p].cpuSeconds) * 1000};
                FigureOf(wakes, program) = Figure{double(after.timeslices - before[p].timeslices)};
            }
            rows.insert(rows.end(), {cpu, wakes});
        }
        for (Pane* pane : panes)
            pane->stop();
        for (Pane* pane : {&mcPane, &nnnPane})
            pane->close();
    }

    // One of Palvern's walks: started in `dosDir` by `keys` (and `answers`,
    // each waited for by its text), timed from the last key until `done`.
    // With `keyAt` above 0, F6 (ABOUT) is sent that many seconds into the
    // walk, and the figure is the milliseconds until its box shows.
    struct Walk {
        std::string dosDir;
        std::string firstShown;
        std::vector<std::pair<std::string, std::string>> steps;  // a text to wait for, then keys
        std::string busy;                                        // the status line's word while it walks
        std::function<bool(const std::string&)> done;
    };
    Figure palvernWalk(const Walk& walk, bool safe, double keyAt = 0) {
        m_pane.start(b.palvernIn(walk.dosDir, safe));
        if (!m_pane.shows(walk.firstShown, 30s))
            return failed("palvern did not show " + walk.dosDir);
        Clock::time_point from = Clock::now();
        for (const auto& [wanted, keys] : walk.steps) {
            if (!wanted.empty() && !m_pane.shows(wanted))
                return failed("palvern did not show " + wanted);
            from = Clock::now();
            if (keys.rfind("-l ", 0) == 0)
                m_pane.text(keys.substr(3));
            else
                m_pane.keys(keys);
        }
        if (keyAt > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(keyAt));
            if (!Has(m_pane.screen(), walk.busy))
                return Missing("the walk ended before the key");
            const auto sent = Clock::now();
            m_pane.keys("F6");
            const double t = m_pane.waitForText("About Palvern", sent, 60s);
            const bool stillBusy = Has(m_pane.screen(), walk.busy);
            m_pane.keys("Escape");
            m_pane.waitFor(walk.done, Clock::now(), 600s);
            if (t < 0)
                return failed("ABOUT did not show during the walk");
            return stillBusy ? Figure{t * 1000} : Missing("the key was answered after the walk");
        }
        const double t = m_pane.waitFor(walk.done, from, 600s);
        return t < 0 ? failed("the walk did not end") : Figure{t};
    }

    void walks(std::vector<Row>& rows) {
        std::fprintf(stderr, "walks ...\n");
        const std::string entries = Thousands(b.o.walkFiles);
        // One tree for WHERE and DIRSIZE: data/walk/tree, also drive F's
        // root, with the one name in its last directory.
        const fs::path walkTop = b.data / "walk";
        const fs::path tree = walkTop / "tree";
        MakeTree(tree, b.o.walkFiles - 1);
        std::ofstream(tree / "d99" / "needle.txt") << "x";
        b.driveFor('F', walkTop);
        struct Kind {
            std::string name;
            std::string tool;
            Walk walk;
            std::function<Figure()> timeTool;
            std::function<void()> prepare;  // before each run of Palvern
        };
        long trees = 0;
        const auto freshTree = [&] {
            const fs::path dir = b.data / ("del" + std::to_string(trees++));
            MakeTree(dir / "doomed", b.o.walkFiles);
            bench::RunQuietly({"sync"});
            return dir;
        };
        fs::path deleting;
        const std::vector<Kind> kinds = {
            {"WHERE one name in " + entries,
             "find -iname",
             {"F:\\",
              "TREE",
              {{"", "F1"}, {"file to find", "-l needle"}, {"needle", "Enter"}},
              "SEARCHING:",
              [](const std::string& s) { return Has(s, "Doubleclick on entry changes"); }},
             [&] {
                 return TimeTool({"find", tree.string(), "-iname", "needle.*"}, b.root(), 3);
             },
             [] {}},
            {"DIRSIZE of " + entries,
             "du -s",
             {"D:\\WALK",
              "TREE",
              {{"", "Home F7"}},
              "MEASURING:",
              [](const std::string& s) { return Has(s, "Palvern DirSize") && Has(s, "subdirectories"); }},
             [&] {
                 return TimeTool({"du", "-s", tree.string()}, b.root(), 3);
             },
             [] {}},
            {"DELDIR of " + entries,
             "rm -rf",
             {"",
              "DOOMED",
              {{"", "Home F4"}, {"piece of history", "y"}, {"REALLY sure", "y"}},
              "DELETING:",
              [&](const std::string& s) { return !Has(s, "DELETING:") && !fs::exists(deleting / "doomed"); }},
             [&] {
                 const fs::path dir = freshTree();
                 return TimeTool({"rm", "-rf", (dir / "doomed").string()}, b.root());
             },
             [&] { deleting = freshTree(); }},
        };
        for (const Kind& kind : kinds) {
            Row safe{kind.name + ", SAFE", "s", kind.tool, {}, {}};
            Row fast{kind.name + ", FAST", "s", kind.tool, {}, {}};
            Row key{"  key (ABOUT) halfway, SAFE", "ms", "", {}, {}};
            const auto walkIn = [&] {
                kind.prepare();
                Walk walk = kind.walk;
                if (walk.dosDir.empty())
                    walk.dosDir = "D:\\" + deleting.filename().string();
                return walk;
            };
            std::fprintf(stderr, "  %s ...\n", kind.name.c_str());
            safe.palvern = palvernWalk(walkIn(), true);
            fast.palvern = palvernWalk(walkIn(), false);
            if (safe.palvern.value > 0)
                key.palvern = palvernWalk(walkIn(), true, safe.palvern.value / 2);
            else
                key.palvern = Missing("no SAFE walk to time it in");
            safe.peers[kTool] = fast.peers[kTool] = kind.timeTool();
            if (kind.name.rfind("DELDIR", 0) == 0)
                safe.peers[kMc] = fast.peers[kMc] = mcDeleteTree(freshTree());
            rows.insert(rows.end(), {safe, fast, key});
        }
        m_pane.stop();
    }

    // mc: F8 on the tree, Yes, then All, until the tree is gone.
    Figure mcDeleteTree(const fs::path& dir) {
        m_pane.start(b.mcIn(dir, b.data / "empty"));
        if (!m_pane.shows("doomed"))
            return failed("mc did not show the tree");
        m_pane.keys("Down F8");
        if (!m_pane.shows("Delete directory"))
            return failed("mc did not ask");
        m_pane.keys("Enter");
        if (!m_pane.shows("Delete it recursively?"))
            return failed("mc did not ask about the tree");
        const auto from = Clock::now();
        m_pane.keys("Right Right Enter");  // All
        const double t = m_pane.waitFor([&](const std::string&) { return !fs::exists(dir / "doomed"); }, from, 600s);
        return t < 0 ? failed("mc did not delete the tree") : Figure{t};
    }

    // Keys, each step waiting for its text first, then the last key's time
    // until `done` (of the screen, then of the disk).
    Figure drive(const std::vector<std::pair<std::string, std::string>>& steps,
                 const std::function<bool(const std::string&)>& done, const std::string& who) {
        auto from = Clock::now();
        for (const auto& [wanted, keys] : steps) {
            if (!wanted.empty() && !m_pane.shows(wanted, 30s))
                return failed(who + " did not show " + wanted);
            from = Clock::now();
            if (keys.rfind("-l ", 0) == 0)
                m_pane.text(keys.substr(3));
            else
                m_pane.keys(keys);
        }
        const double t = m_pane.waitFor(done, from, 600s);
        return t < 0 ? failed(who + " did not finish") : Figure{t};
    }

    // Copy, move and delete of the tagged files of a directory.
    void tagged(std::vector<Row>& rows) {
        const long n = b.o.taggedFiles;
        std::fprintf(stderr, "tagged files ...\n");
        Row copy{Thousands(n) + " tagged files copied", "s", "cp -r", {}, {}};
        Row move{Thousands(n) + " tagged files moved", "s", "mv", {}, {}};
        Row remove{Thousands(n) + " tagged files deleted", "s", "rm", {}, {}};
        // Each program has a set of its own: copied from src to cdst, moved
        // from src to mdst, then the copies deleted.
        const auto set = [&](const std::string& who) {
            const fs::path top = b.data / ("tag" + who);
            MakeEmptyFiles(top / "src", n, "f");
            fs::create_directories(top / "cdst");
            fs::create_directories(top / "mdst");
            bench::RunQuietly({"sync"});
            return top;
        };
        const auto count = [](const fs::path& dir, long want) { return EntryCount(dir) == want; };
        {
            const fs::path top = set("pv");
            const std::string dos = "D:\\TAGPV\\";
            const auto quiet = [](const std::string& s, const char* busy) {
                return !Has(s, busy) && !Has(s, "destination");
            };
            m_pane.start(b.palvernIn(dos + "SRC"));
            copy.palvern = drive(
                {{"f0000000", "F3"}, {"", "F5"}, {"destination", "-l " + dos + "CDST"}, {dos + "CDST", "Enter"}},
                [&](const std::string& s) { return quiet(s, "COPYING:") && count(top / "cdst", n); },
                "palvern's TCOPY");
            m_pane.start(b.palvernIn(dos + "SRC"));
            move.palvern = drive(
                {{"f0000000", "F3"}, {"", "F9"}, {"destination", "-l " + dos + "MDST"}, {dos + "MDST", "Enter"}},
                [&](const std::string& s) {
                    return quiet(s, "MOVING:") && count(top / "src", 0) && count(top / "mdst", n);
                },
                "palvern's TMOVE");
            m_pane.start(b.palvernIn(dos + "CDST"));
            remove.palvern = drive(
                {{"f0000000", "F3"}, {"", "F8"}, {"Please confirm", "y"}},
                [&](const std::string& s) {
                    return !Has(s, "DELETING:") && !Has(s, "Please confirm") && count(top / "cdst", 0);
                },
                "palvern's TDELETE");
        }
        {
            const fs::path top = set("mc");
            const auto quiet = [](const std::string& s) {
                return !Has(s, " Copy ") && !Has(s, " Move ") && !Has(s, " Delete ");
            };
            m_pane.start(b.mcIn(top / "src", top / "cdst"));
            copy.peers[kMc] = drive(
                {{"f0000000", "-l *"}, {"", "F5"}, {"[< OK >]", "Enter"}},
                [&](const std::string& s) { return quiet(s) && count(top / "cdst", n); }, "mc's copy");
            m_pane.start(b.mcIn(top / "src", top / "mdst"));
            move.peers[kMc] = drive(
                {{"f0000000", "-l *"}, {"", "F6"}, {"[< OK >]", "Enter"}},
                [&](const std::string& s) { return quiet(s) && count(top / "src", 0) && count(top / "mdst", n); },
                "mc's move");
            m_pane.start(b.mcIn(top / "cdst", b.data / "empty"));
            remove.peers[kMc] = drive(
                {{"f0000000", "-l *"}, {"", "F8"}, {"Yes", "Enter"}},
                [&](const std::string& s) { return quiet(s) && count(top / "cdst", 0); }, "mc's delete");
        }
        {
            // nnn pastes the selection into the directory it shows: from
            // src up to the set, then into cdst (the first) or mdst.
            const fs::path top = set("nnn");
            m_pane.start(b.nnnIn(top / "src"));
            copy.peers[kNnn] = drive(
                {{"f0000000", "a"}, {"+f0000000", "Left"}, {"src/", "Home Right"}, {"/cdst", "p"}},
                [&](const std::string&) { return count(top / "cdst", n); }, "nnn's copy");
            m_pane.start(b.nnnIn(top / "src"));
            move.peers[kNnn] = drive(
                {{"f0000000", "a"}, {"+f0000000", "Left"}, {"src/", "Home Down Right"}, {"/mdst", "v"}},
                [&](const std::string&) { return count(top / "src", 0) && count(top / "mdst", n); }, "nnn's move");
            m_pane.start(b.nnnIn(top / "cdst"));
            remove.peers[kNnn] = drive(
                {{"f0000000", "a"}, {"+f0000000", "x"}, {"rm -rf", "y"}},
                [&](const std::string&) { return count(top / "cdst", 0); }, "nnn's delete");
        }
        {
            const fs::path top = set("tool");
            const auto files = [&](const std::string& dir, std::vector<std::string> tool) {
                const std::vector<std::string> head = {"find", (top / dir).string(), "-mindepth", "1", "-maxdepth", "1",
                                                       "-exec"};
                tool.insert(tool.begin(), head.begin(), head.end());
                tool.insert(tool.end(), {"{}", "+"});
                return tool;
            };
            copy.peers[kTool] =
                TimeTool({"cp", "-r", (top / "src").string() + "/.", (top / "cdst").string()}, b.root());
            move.peers[kTool] = TimeTool(files("src", {"mv", "-t", (top / "mdst").string()}), b.root());
            remove.peers[kTool] = TimeTool(files("cdst", {"rm", "-f"}), b.root());
        }
        m_pane.stop();
        rows.insert(rows.end(), {copy, move, remove});
    }

    // One file of M MiB copied to another directory, until it is there
    // whole and the program shows its panels again.
    void copy(std::vector<Row>& rows) {
        std::fprintf(stderr, "the copy ...\n");
        Row row{"copy of " + std::to_string(b.o.copyMib) + " MiB", "s", "cp", {}, {}};
        const fs::path top = b.data / "big";
        const fs::path source = top / "src" / "big.dat";
        for (const char* dir : {"src", "dst-cp", "dst-mc", "dst-nnn", "dst-pv"})
            fs::create_directories(top / dir);
        if (!bench::WriteBigFile(source, b.o.copyMib)) {
            rows.push_back(Row{row.what, row.unit, "", Missing("the file could not be written"), {}});
            return;
        }
        b.driveFor('E', top / "dst-pv");
        const auto size = static_cast<std::uintmax_t>(b.o.copyMib) << 20;
        const auto whole = [&](const char* dir) {
            std::error_code error;
            return fs::file_size(top / dir / "big.dat", error) == size && !error;
        };
        bench::RunQuietly({"sync"});
        m_pane.start(b.palvernIn("D:\\BIG\\SRC"));
        row.palvern = drive(
            {{"big.dat", "F3 F5"}, {"File Copy", "-l E:\\"}, {"E:\\", "Enter"}},
            [&](const std::string& s) { return !Has(s, "COPYING:") && !Has(s, "File Copy") && whole("dst-pv"); },
            "palvern's copy");
        bench::RunQuietly({"sync"});
        m_pane.start(b.mcIn(top / "src", top / "dst-mc"));
        row.peers[kMc] = drive(
            {{"big.dat", "Down F5"}, {"[< OK >]", "Enter"}},
            [&](const std::string& s) {
                return !Has(s, "[< OK >]") && !Has(s, "ETA") && !Has(s, " Copy ") && whole("dst-mc");
            },
            "mc's copy");
        bench::RunQuietly({"sync"});
        // Directories first, then the files: dst-cp, dst-mc, dst-nnn, ...
        m_pane.start(b.nnnIn(top / "src"));
        row.peers[kNnn] = drive(
            {{"big.dat", "a"}, {"+big.dat", "Left"}, {"src/", "Home Down Down Right"}, {"/dst-nnn", "p"}},
            [&](const std::string&) { return whole("dst-nnn"); }, "nnn's copy");
        bench::RunQuietly({"sync"});
        row.peers[kTool] = TimeTool({"cp", source.string(), (top / "dst-cp").string()}, b.root());
        m_pane.stop();
        rows.push_back(row);
    }

    void find(std::vector<Row>& rows) {
        std::fprintf(stderr, "the text search ...\n");
        const std::string word = "zanzibar";
        const fs::path texts = b.data / "text";
        Row row{"text search over " + std::to_string(b.o.searchFiles) + " MB", "s", "grep -F -r -n -i", {}, {}};
        if (!MakeTexts(texts, b.o.searchFiles, word)) {
            rows.push_back(Row{row.what, row.unit, "", Missing("the texts could not be written"), {}});
            return;
        }
        std::string upper = word;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        m_pane.start(b.palvernIn("D:\\TEXT"));
        row.palvern = drive(
            {{"Contains:", "F2"}, {"string to find", "-l " + word}, {word, "Enter"}},
            [&](const std::string& s) { return Has(s, "Doubleclick on entry edits") && Has(s, upper); },
            "palvern's FIND");
        char lastText[32];
        std::snprintf(lastText, sizeof lastText, "t%04d.txt", b.o.searchFiles - 1);
        m_pane.start(b.mcIn(texts, b.data / "empty"));
        row.peers[kMc] = drive(
            {{"t0000.txt", "M-?"}, {"Find File", "Tab"}, {"", "-l " + word}, {word, "Enter"}},
            [&](const std::string& s) { return Has(s, "Finished") && Has(s, lastText); }, "mc's find");
        row.peers[kNnn] = Missing("nnn has no text search");
        row.peers[kTool] = TimeTool({"grep", "-F", "-r", "-n", "-i", word, texts.string()}, b.root(), 3);
        m_pane.stop();
        rows.push_back(row);
    }

private:
    Bench& b;
    Pane& m_pane;
    ControlClient& m_control;
};

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> parsed = ParseOptions(argc, argv);
    if (!parsed)
        return 2;
    const Options& options = *parsed;
    const std::optional<fs::path> palvern = bench::BuiltProgram(argv[0], "palvern");
    if (!palvern)
        return 1;
    if (!e2e::haveTmux()) {
        std::fprintf(stderr, "tmux is needed\n");
        return 1;
    }
    for (const char* peer : {"mc", "nnn", "strace"}) {
        if (bench::RunQuietly({peer, peer == std::string("mc") ? "--version" : "-V"}) < 0) {
            std::fprintf(stderr, "%s is needed (apt-get install %s)\n", peer, peer);
            return 1;
        }
    }
    const std::optional<fs::path> made = bench::MakeScratch(options.scratchIn);
    if (!made)
        return 1;
    Bench bench(options, *palvern, *made);
    std::fprintf(stderr, "the files are in %s\n", made->c_str());

    // A program that ends leaves its pane (remain-on-exit), so that the
    // session lives on for the next one; a client that has gone shows as
    // a failed command rather than a signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::error_code ignored;
    std::vector<Row> rows;
    {
        TmuxSession tmux("exec cat", TmuxSession::Options{});
        // The session's guard stops a test after two minutes; this run
        // takes longer, and each of its waits has a deadline of its own.
        alarm(0);
        if (!tmux.started()) {
            fs::remove_all(*made, ignored);
            std::fprintf(stderr, "tmux did not start\n");
            return 1;
        }
        // A client that attaches while the machine is still busy writing
        // files back can find the server not ready; it tries again.
        e2e::pollUntil([&] { return !tmux.display("#{pane_pid}").empty(); }, 10s);
        std::optional<ControlClient> attached;
        for (int i = 0; i < 10 && !(attached && attached->ready()); ++i)
            attached.emplace(tmux);
        if (!attached->ready()) {
            std::fprintf(stderr, "no tmux client in control mode\n");
            fs::remove_all(*made, ignored);
            return 1;
        }
        Pane pane(*attached);
        Runner runner(bench, pane, *attached);
        const auto wanted = [&](const char* row) { return options.rows.count(row) > 0; };
        if (wanted("start-up"))
            runner.startUp(rows);
        if (wanted("directory"))
            runner.directories(rows);
        if (wanted("keys") || wanted("idle"))
            runner.keysAndIdle(rows, wanted("keys"), wanted("idle"));
        if (wanted("walks"))
            runner.walks(rows);
        if (wanted("tagged"))
            runner.tagged(rows);
        if (wanted("copy"))
            runner.copy(rows);
        if (wanted("find"))
            runner.find(rows);
        pane.stop();
    }
    std::printf("Palvern against mc and nnn, in %s; ratios Palvern / peer, below 1 Palvern is ahead\n",
                options.scratchIn.c_str());
    PrintTable(rows);
    fs::remove_all(*made, ignored);
    return 0;
}
