// How long a key takes to reach the screen while a SAFE copy runs, on a real
// terminal, and whether the clock keeps ticking meanwhile.
//
//   bench_safe_copy_latency [MiB] [--in DIR] [--files N] [--rounds R]
//       MiB: each file's size (default 1024); N files (default 3); R rounds
//       (default 3)
//
// Starts the real palvern in a private tmux on a prefix of its own with
// ShareTime=1 and N files of MiB mebibytes in C:\WORK (hard links of one
// file, so that all read the same cached pages), F3 bound to TAGALL and F5
// to TCOPY. Each round tags them all, opens the FILECOPY dialog with F5,
// types C:\DEST and Enter, and while the status line says "COPYING:" sends
// Left and Right in turn, each timed until the caret of the dialog's field
// has moved (the pane's cursor); a sample counts only when the copy still
// ran after the key was served. The same keys in the open dialog before
// each round give the idle figures. The clock panel's time is read from
// every capture made during the copies: the longest wait from one new
// second to the next shows whether the clock kept ticking.
//
// The keys and the polls go through one tmux client in control mode, so a
// poll costs a round trip to the tmux server and no more. The build
// directory is found from PALVERN_BUILD_DIR, else the directory above this
// program's own (build/bench/..). The file and the prefix live in a scratch
// directory in /tmp (or DIR), removed at the end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/tmux_control.h"
#include "tests/e2e/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using bench::ControlClient;
using e2e::Clock;
using e2e::TmuxSession;
using Ms = std::chrono::duration<double, std::milli>;
using namespace std::chrono_literals;

void PrintFigures(const char* what, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%-22s no samples\n", what);
        return;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p90 = times[std::min(times.size() - 1, times.size() * 9 / 10)];
    std::printf("%-22s %8.2f %8.2f %8.2f %8zu\n", what, median, p90, times.back(), times.size());
}

// The time the clock panel shows ("19:23:26  Time"), or "" when none shows.
std::string ClockText(const std::string& screen) {
    const std::size_t label = screen.find("  Time");
    if (label == std::string::npos || label < 8)
        return "";
    return screen.substr(label - 8, 8);
}

bool Copying(const std::string& screen) { return screen.find("COPYING:") != std::string::npos; }

std::string CursorOf(ControlClient& tmux) {
    return tmux.command("display-message -p -t S \"#{cursor_x},#{cursor_y}\"").value_or("");
}

// Sends Left or Right and waits until the pane's cursor has moved; the time
// taken, or a negative value when it never moved.
double TimeCaretKey(ControlClient& tmux, bool left) {
    const std::string before = CursorOf(tmux);
    const auto start = Clock::now();
    tmux.command(left ? "send-keys -t S Left" : "send-keys -t S Right");
    const bool moved = e2e::pollUntil([&] { return CursorOf(tmux) != before; }, 2s);
    return moved ? Ms(Clock::now() - start).count() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    long mebibytes = 1024;
    int files = 3;
    int rounds = 3;
    std::string scratchIn = "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--in" && i + 1 < argc)
            scratchIn = argv[++i];
        else if (a == "--files" && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            files = std::atoi(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            rounds = std::atoi(argv[++i]);
        else if (std::atol(a.c_str()) > 0)
            mebibytes = std::atol(a.c_str());
        else {
            std::fprintf(stderr, "usage: %s [MiB] [--in DIR] [--files N] [--rounds R]\n", argv[0]);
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
    const std::optional<fs::path> made = bench::MakeScratch(scratchIn);
    if (!made)
        return 1;
    const fs::path root = *made;
    const fs::path driveC = root / "prefix" / "drive_c";
    const fs::path work = driveC / "work";
    const fs::path dest = driveC / "dest";
    fs::create_directories(root / "home");
    fs::create_directories(work);
    fs::create_directories(dest);
    fs::create_directories(driveC / "WINDOWS");
    std::ofstream(driveC / "WINDOWS" / "palvern.ini") << "[OPTIONS]\n"
                                                         "ShareTime=1\n"
                                                         "User3={Tag all}{}{}{}{TAGALL}\n"
                                                         "User5={Copy tagged}{}{}{}{TCOPY}\n"
                                                         "[ITEMS]\n"
                                                         "ITEM {&File}\n"
                                                         "{E&xit}{}{}{}{EXIT}\n"
                                                         "[AUTOEXEC]\n"
                                                         "{Work}{C:\\WORK}{}{}{}\n";
    int status = 0;
    const auto fail = [&](const char* what, const std::string& screen) {
        std::fprintf(stderr, "%s; the screen:\n%s\n", what, screen.c_str());
        status = 1;
    };
    // One file, and hard links to it: every copy reads the same cached pages.
    if (!bench::WriteBigFile(work / "big1.dat", mebibytes)) {
        std::perror("writing the file to copy");
        status = 1;
    }
    for (int i = 2; i <= files && status == 0; ++i) {
        std::error_code error;
        fs::create_hard_link(work / "big1.dat", work / ("big" + std::to_string(i) + ".dat"), error);
        if (error) {
            std::fprintf(stderr, "cannot link: %s\n", error.message().c_str());
            status = 1;
        }
    }

    std::vector<double> idle;
    std::vector<double> copying;
    double copyingSeconds = 0;
    double longestWithoutTick = 0;
    int clockChanges = 0;
    if (status == 0) {
        TmuxSession::Options options;
        options.env["PALVERN_PREFIX"] = (root / "prefix").string();
        options.env["HOME"] = (root / "home").string();
        TmuxSession tmux(
            "cd " + e2e::shellQuoted((root / "home").string()) + " && " + e2e::shellQuoted(palvern.string()), options);
        if (!tmux.started() || !tmux.waitForText("Contains:"))
            fail("palvern did not start", tmux.capture());
        ControlClient control(tmux);
        if (status == 0 && !control.ready())
            fail("no tmux client in control mode", tmux.capture());
        const auto capture = [&] { return control.command("capture-pane -p -t S").value_or(""); };
        for (int round = 0; round < rounds && status == 0; ++round) {
            for (const auto& entry : fs::directory_iterator(dest))
                fs::remove(entry.path());
            tmux.sendKeys({"F3", "F5"});
            if (!tmux.waitForText("SAFE File Copy")) {
                fail("the copy dialog did not open", tmux.capture());
                break;
            }
            tmux.sendBytes("C:\\DEST");
            if (!tmux.waitForText("C:\\DEST")) {
                fail("the destination did not show", tmux.capture());
                break;
            }
            for (int i = 0; i < 10; ++i)
                idle.push_back(TimeCaretKey(control, i % 2 == 0));

            tmux.sendKeys({"Enter"});
            if (!tmux.waitFor(Copying, 10s)) {
                fail("the copy did not start", tmux.capture());
                break;
            }
            // The clock is judged from the first new second seen on: from
            // then on, the longest wait for the next one.
            const auto started = Clock::now();
            auto lastSeen = started;
            std::optional<Clock::time_point> lastTick;
            std::string lastClock = ClockText(capture());
            for (int i = 0;; ++i) {
                const double took = TimeCaretKey(control, i % 2 == 0);
                const std::string screen = capture();
                const auto now = Clock::now();
                if (!Copying(screen))
                    break;
                lastSeen = now;
                if (took < 0) {
                    fail("a key during the copy never moved the caret", screen);
                    break;
                }
                copying.push_back(took);
                if (const std::string clock = ClockText(screen); clock != lastClock) {
                    if (lastTick)
                        longestWithoutTick =
                            std::max(longestWithoutTick, std::chrono::duration<double>(now - *lastTick).count());
                    ++clockChanges;
                    lastClock = clock;
                    lastTick = now;
                }
            }
            copyingSeconds += std::chrono::duration<double>(lastSeen - started).count();
            if (lastTick)
                longestWithoutTick =
                    std::max(longestWithoutTick, std::chrono::duration<double>(lastSeen - *lastTick).count());
            if (!tmux.waitFor([](const std::string& screen) { return !Copying(screen); }, 60s)) {
                fail("the copy did not end", tmux.capture());
                break;
            }
            for (int i = 1; i <= files; ++i) {
                const fs::path copy = dest / ("big" + std::to_string(i) + ".dat");
                if (!fs::exists(copy) || fs::file_size(copy) != fs::file_size(work / "big1.dat"))
                    fail("a copy is not whole", tmux.capture());
            }
        }
    }
    if (std::count_if(idle.begin(), idle.end(), [](double t) { return t < 0; }) > 0)
        fail("a key in the idle dialog never moved the caret", "");
    idle.erase(std::remove_if(idle.begin(), idle.end(), [](double t) { return t < 0; }), idle.end());

    std::printf("SAFE copies of %d files of %ld MiB in %s, %d rounds: key to moved caret, milliseconds\n", files,
                mebibytes, scratchIn.c_str(), rounds);
    std::printf("%-22s %8s %8s %8s %8s\n", "", "median", "p90", "max", "samples");
    PrintFigures("idle dialog", idle);
    PrintFigures("during SAFE copies", copying);
    std::printf("clock: %d new seconds shown in %.1f s of copying; longest wait for the next one %.2f s\n",
                clockChanges, copyingSeconds, longestWithoutTick);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
