// How long the file list takes to list a large directory.
//
//   bench_refresh_file_list [--counts 10000,100000] [--no-tmux] [--palvern PATH]
//
// For each count it makes a scratch directory of that many files and
// measures, best of three:
//  - `ls -f -l` of the directory, as the yardstick of reading it at all;
//  - RefreshFileList(1) in this process, on the headless front-end, with the
//    directory as the current directory of drive D of a private prefix;
//  - DirectorySignature of the unchanged directory (what regaining the
//    focus costs), and after one file was touched;
//  - with tmux: the real palvern started in the directory until its summary
//    line shows, and mc (when installed) until it shows the first file.
// Nothing outside the scratch directory is touched: the prefix, HOME and the
// tmux server are the bench's own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "core/shell_state.h"
#include "filepanel/file_list.h"
#include "platform/api.h"
#include "platform/dos/prefix.h"
#include "platform/user/front_end.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

double Now()
{
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double BestOf(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        double t0 = Now();
        work();
        best = std::min(best, Now() - t0);
    }
    return best;
}

// Runs argv with stdout and stderr on /dev/null; returns the exit status.
int Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Capture(const std::string& command)
{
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

bool Have(const char* program)
{
    return Run({"sh", "-c", std::string("command -v ") + program}) == 0;
}

// A front-end with an in-memory screen and no input: the rebuild needs
// windows to draw into, not a person.
class QuietFrontEnd : public platform::FrontEnd {
public:
    platform::CellSize size() const override { return {100, 35}; }
    void present(platform::CellScreen& screen) override { screen.clearChanged(); }
    std::optional<platform::InputEvent> waitInput(std::optional<platform::Clock::time_point>) override
    {
        return std::nullopt;
    }
    platform::Clock::time_point now() const override { return platform::Clock::now(); }
    void beep() override {}
};

void MakeFiles(const fs::path& dir, int count)
{
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%06d.txt", i);
        std::ofstream(dir / name) << std::string(static_cast<std::size_t>(i % 200), 'x');
    }
}

struct Figures {
    int count = 0;
    double ls = 0;
    double refresh = 0;
    double signatureUnchanged = 0;
    double signatureChanged = 0;
    std::optional<double> palvern;
    std::optional<double> mc;
};

// Starts `command` in a fresh tmux server and returns the seconds until the
// pane shows `text`, or none after the deadline.
std::optional<double> TimeInTmux(const std::string& server, const fs::path& dir, const std::string& command,
                                 const std::string& text, double deadline)
{
    Run({"tmux", "-L", server, "kill-server"});
    double t0 = Now();
    if (Run({"tmux", "-L", server, "-f", "/dev/null", "new-session", "-d", "-s", "bench", "-x", "100", "-y", "35",
             "-c", dir.string(), command})
        != 0)
        return std::nullopt;
    std::optional<double> result;
    while (Now() - t0 < deadline) {
        std::string screen = Capture("tmux -L " + server + " capture-pane -p -t bench 2>/dev/null");
        if (screen.find(text) != std::string::npos) {
            result = Now() - t0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Run({"tmux", "-L", server, "kill-server"});
    return result;
}

Figures Measure(const fs::path& scratch, int count, bool withTmux, const std::string& palvern)
{
    Figures f;
    f.count = count;
    fs::path files = scratch / ("files-" + std::to_string(count));
    MakeFiles(files, count);

    // A prefix whose drive D is the directory of files.
    fs::path prefix = scratch / ("prefix-" + std::to_string(count));
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(prefix / "drive_c" / "WINDOWS");
    fs::create_symlink("../drive_c", prefix / "dosdevices" / "c:");
    fs::create_symlink(files, prefix / "dosdevices" / "d:");
    setenv("PALVERN_PREFIX", prefix.c_str(), 1);
    platform::dos::reset_services();

    f.ls = BestOf(3, [&] { Run({"ls", "-f", "-l", files.string()}); });

    dos_chdrive(4);
    dos_chdir("D:\\");
    f.refresh = BestOf(3, [] { RefreshFileList(1); });
    f.signatureUnchanged = BestOf(10, [] { DirectorySignature(); });
    f.signatureChanged = BestOf(3, [&] {
        std::ofstream(files / "f000000.txt", std::ios::app) << "y";
        DirectorySignature();
    });

    if (withTmux) {
        if (!palvern.empty() && fs::exists(palvern)) {
            std::string command = "env PALVERN_PREFIX=" + prefix.string() + " " + palvern;
            f.palvern = TimeInTmux("palvern-bench", files, command, "Contains:", 60);
        }
        if (Have("mc")) {
            fs::path home = scratch / "home";
            fs::create_directories(home);
            std::string command = "env HOME=" + home.string() + " XDG_CONFIG_HOME=" + (home / ".config").string()
                                  + " XDG_DATA_HOME=" + (home / ".local").string() + " TERM=screen mc -u "
                                  + files.string();
            f.mc = TimeInTmux("palvern-bench-mc", files, command, "f000000.txt", 60);
        }
    }
    return f;
}

std::string Seconds3(std::optional<double> s)
{
    if (!s)
        return "     -";
    char text[32];
    std::snprintf(text, sizeof text, "%6.3f", *s);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts = {10000, 100000};
    bool withTmux = true;
    std::string palvern;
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
        } else if (a == "--no-tmux") {
            withTmux = false;
        } else if (a == "--palvern" && i + 1 < argc) {
            palvern = fs::absolute(argv[++i]).string();
        } else {
            std::fprintf(stderr, "usage: %s [--counts N,N...] [--no-tmux] [--palvern PATH]\n", argv[0]);
            return 2;
        }
    }
    withTmux = withTmux && Have("tmux");

    char pattern[] = "/tmp/palvern-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path scratch = pattern;

    QuietFrontEnd frontEnd;
    platform::setCurrentFrontEnd(&frontEnd);
    Shell.FileListBox = CreateWindow("listbox", "", WS_POPUP | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT,
                                     0, 0, 53 * 8, 21 * 16, 0, 0, 0, nullptr);
    Shell.StatusLine = CreateWindow("static", "", WS_POPUP, 0, 0, 53 * 8, 16, 0, 0, 0, nullptr);
    UserSettings.SortMethod = 1;

    std::vector<Figures> all;
    for (int count : counts)
        all.push_back(Measure(scratch, count, withTmux, palvern));

    std::printf("%8s %8s %8s %8s %8s %8s %8s %8s\n", "files", "ls -f -l", "refresh", "vs ls", "sig same",
                "sig chg", "palvern", "mc");
    for (const Figures& f : all) {
        std::printf("%8d %8.3f %8.3f %7.2fx %8.5f %8.3f %8s %8s\n", f.count, f.ls, f.refresh, f.refresh / f.ls,
                    f.signatureUnchanged, f.signatureChanged, Seconds3(f.palvern).c_str(), Seconds3(f.mc).c_str());
    }
    if (all.size() >= 2 && all.front().refresh > 0) {
        const Figures& a = all.front();
        const Figures& b = all.back();
        std::printf("growth from %d to %d files: refresh %.2fx, ls %.2fx (linear: %.2fx)\n", a.count, b.count,
                    b.refresh / a.refresh, b.ls / a.ls, static_cast<double>(b.count) / a.count);
    }
    std::printf("summary line: ");
    char status[256] = {};
    GetWindowText(Shell.StatusLine, status, sizeof status);
    std::printf("%s\n", status);

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
