// How long the commands over tagged files take on many files of one
// directory, against rm, cp and mv of the same files.
//
//   bench_tagged_files [--files 20000] [--rounds 3] [--in DIR] [--long-names]
//                      [--only delete|copy|move] [--mode fast|safe]
//
// Makes `files` small files (a few hundred bytes each) in D:\WORK of a
// private prefix, and times, best of `rounds`, each on freshly made files:
//  - TDELETE of every tagged file (the "Batch Delete" question answered),
//    against `rm -f` of the same files;
//  - TCOPY of every tagged file into the empty D:\DST, against `cp -p` of
//    the same files into an empty directory;
//  - TMOVE of every tagged file into the empty D:\DST (the same file
//    system), against `mv` of the same files;
// for Palvern in FAST mode (ShareTime=0) and in SAFE mode (ShareTime=1).
// Palvern runs in this process on the headless front-end, started in
// D:\WORK as a person would start it there; its boxes are answered by a
// script, and its frames are paced as the terminal front-end paces them
// (the headless clock stands still meanwhile, so none is shown during a
// command). A Palvern time runs from the keyword to the command's end, the
// list rebuilt where the command rebuilds it. With --long-names the files
// are named half as 8.3 names ("f000000.txt") and half as long names that
// 8.3 mode shows by an alias ("Baaa Report 000001.txt"), and each command runs in
// 8.3 mode and in long-name mode (LongNames=1). Nothing outside the scratch
// directory is touched; it is made in /tmp, or in the directory given with
// --in (a tmpfs such as /dev/shm takes the disk out of the figures). With
// --only one command is timed, and with --mode one mode, as a profiler
// wants it.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "filepanel/file_list.h"
#include "filepanel/tagging.h"
#include "menus/keywords.h"
#include "platform/api.h"
#include "platform/headless/box_script.h"
#include "platform/headless/harness.h"
#include "platform/user/resources.h"
#include "platform/user/window_support.h"
#include "resources/PALVERN.H"

namespace {

namespace fs = std::filesystem;
using bench::Now;
using bench::Ratio;
using bench::RunQuietly;
using bench::Timing;

// With mixedNames, odd files have long names that need an alias in 8.3 mode.
// Their first four letters differ from file to file, so that no two of their
// aliases clash: a clash is resolved in byte order, and the later name's
// alias changes when the earlier one leaves, which would leave a tagged line
// naming no file halfway through a move.
std::vector<std::string> FileNames(int count, bool mixedNames) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char name[48];
        if (mixedNames && i % 2) {
            const char basis[] = {static_cast<char>('A' + i % 26), static_cast<char>('a' + i / 26 % 26),
                                  static_cast<char>('a' + i / 676 % 26), static_cast<char>('a' + i / 17576 % 26), '\0'};
            std::snprintf(name, sizeof name, "%s Report %06d.txt", basis, i);
        } else {
            std::snprintf(name, sizeof name, "f%06d.txt", i);
        }
        names.emplace_back(name);
    }
    return names;
}

// The files, written with the host calls, and on the disk before anything
// is timed.
void MakeFiles(const fs::path& dir, const std::vector<std::string>& names) {
    fs::create_directories(dir);
    const std::string contents(400, 'x');
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int fd = open((dir / names[i]).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            continue;
        if (write(fd, contents.data(), 100 + i % 300) < 0) {
        }
        close(fd);
    }
    sync();
}

std::size_t EntriesIn(const fs::path& dir) {
    std::error_code ec;
    std::size_t count = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return count;
}

// A host command on every file: `head` words, the files of `dir`, `tail`.
bool RunOnFiles(std::vector<std::string> head, const fs::path& dir, const std::vector<std::string>& names,
                const std::vector<std::string>& tail) {
    for (const std::string& name : names)
        head.push_back((dir / name).string());
    head.insert(head.end(), tail.begin(), tail.end());
    return RunQuietly(head) == 0;
}

enum class Command { Delete, Copy, Move };
const char* const kCommandNames[] = {"delete", "copy", "move"};
const char* const kPeerNames[] = {"rm", "cp", "mv"};

// Palvern in this process, started in D:\WORK with its settings.
class Palvern {
public:
    Palvern(const fs::path& windows, const fs::path& work, bool safe, bool longNames) : m_harness({100, 35}) {
        m_harness.setGuard(std::chrono::minutes(30));
        // Frames as the terminal paces them, not one for every change of a
        // cell: the status line names every file.
        m_harness.frontEnd().setFrameInterval(std::chrono::milliseconds(10));
        const std::string settings = std::string("[OPTIONS]\nIgnoreDrives=c\nShareTime=") + (safe ? "1" : "0")
                                     + "\nLongNames=" + (longNames ? "1" : "0")
                                     + "\n[ITEMS]\nITEM {&Files}\n{&About}{}{}{}{ABOUT}\n";
        if (FILE* f = std::fopen((windows / "PALVERN.INI").c_str(), "w")) {
            std::fputs(settings.c_str(), f);
            std::fclose(f);
        }
        Shell = ShellState{};
        UserSettings = Settings{};
        if (chdir(work.c_str()) != 0)
            std::perror("chdir");
        platform::dos::reset_services();
        m_harness.start(WinMain, ProgramResources(), {}, SW_SHOWNORMAL, "PALVERN");
        m_harness.call([this] { platform::setWaitHook([this] { m_script.onWait(); }); });
        m_harness.runUntilIdle();
        m_script.setUnexpected(platform::headless::Unexpected::PressDefault);
        m_copyCaption = safe ? "Palvern SAFE File Copy" : "Palvern FAST File Copy";
    }

    ~Palvern() {
        if (m_harness.programRunning())
            m_harness.stop();
        platform::setWaitHook({});
    }

    bool running() const { return m_harness.programRunning(); }

    // Lists the directory again and tags every file.
    void TagEverything() {
        m_harness.call([] {
            RefreshFileList(1);
            TagAll();
        });
    }

    // Runs the command on the tagged files; its seconds.
    double Run(Command command) {
        m_script.clear();
        const char* keyword = "TDELETE";
        switch (command) {
        case Command::Delete: m_script.whenBox("Batch Delete", "Yes"); break;
        case Command::Copy:
            keyword = "TCOPY";
            m_script.whenDialog(m_copyCaption, {{IDC_FILECOPY_DEST, std::string("D:\\DST"), {}}}, IDC_FILECOPY_OK);
            break;
        case Command::Move:
            keyword = "TMOVE";
            m_script.whenDialog("Palvern Move Tagged Files", {{IDC_FILEMOVE_DEST, std::string("D:\\DST"), {}}},
                                IDC_FILEMOVE_OK);
            break;
        }
        const double t0 = Now();
        m_harness.call([keyword] { RunKeyword(Shell.MainWindow, keyword); });
        const double seconds = Now() - t0;
        for (const auto& box : m_script.unanswered())
            std::fprintf(stderr, "unexpected box: %s: %s\n", box.caption.c_str(), box.text.c_str());
        return seconds;
    }

private:
    platform::headless::Harness m_harness;
    platform::headless::BoxScript m_script;
    std::string m_copyCaption;
};

struct Row {
    Command command;
    bool longNames = false;
    Timing fast, safe, peer;
};

// Times one command for both modes and its peer, `rounds` times, each on
// freshly made files; false when a run left the files other than it should.
bool MeasureRow(Row& row, const bench::ScratchDrive& drive, const std::vector<std::string>& names, int rounds,
                const std::string& skipMode) {
    const fs::path work = drive.disk / "work";
    const fs::path destination = drive.disk / "dst";
    const fs::path windows = drive.scratch / "prefix" / "drive_c" / "WINDOWS";
    const std::size_t count = names.size();
    auto fresh = [&] {
        std::error_code ignored;
        fs::remove_all(work, ignored);
        fs::remove_all(destination, ignored);
        fs::create_directories(destination);
        MakeFiles(work, names);
    };
    // What the command leaves: the files gone from WORK (delete, move) and
    // in DST (copy, move).
    auto leftAsItShould = [&](const char* who) {
        const std::size_t inWork = EntriesIn(work);
        const std::size_t inDestination = EntriesIn(destination);
        const bool ok = row.command == Command::Delete ? inWork == 0
                        : row.command == Command::Copy ? inWork == count && inDestination == count
                                                       : inWork == 0 && inDestination == count;
        if (!ok)
            std::fprintf(stderr, "%s %s: %zu files left in WORK, %zu in DST\n", who, kCommandNames[int(row.command)],
                         inWork, inDestination);
        return ok;
    };
    for (int round = 0; round < rounds; ++round) {
        for (bool safe : {false, true}) {
            if (skipMode == (safe ? "safe" : "fast"))
                continue;
            fresh();
            Palvern palvern(windows, work, safe, row.longNames);
            if (!palvern.running())
                return false;
            palvern.TagEverything();
            (safe ? row.safe : row.fast).add(palvern.Run(row.command));
            if (!leftAsItShould(safe ? "SAFE" : "FAST"))
                return false;
        }
        fresh();
        const double t0 = Now();
        bool done = false;
        switch (row.command) {
        case Command::Delete: done = RunOnFiles({"rm", "-f", "--"}, work, names, {}); break;
        case Command::Copy: done = RunOnFiles({"cp", "-p", "--"}, work, names, {destination.string()}); break;
        case Command::Move: done = RunOnFiles({"mv", "--"}, work, names, {destination.string()}); break;
        }
        row.peer.add(Now() - t0);
        if (!done || !leftAsItShould(kPeerNames[int(row.command)]))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int files = 20000;
    int rounds = 3;
    bool longNames = false;
    std::string scratchIn = "/tmp";
    std::string only;
    std::string skipMode;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--files" && i + 1 < argc) {
            files = std::atoi(argv[++i]);
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--in" && i + 1 < argc) {
            scratchIn = argv[++i];
        } else if (a == "--long-names") {
            longNames = true;
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--mode" && i + 1 < argc) {
            skipMode = std::string(argv[++i]) == "fast" ? "safe" : "fast";
        } else {
            std::fprintf(stderr,
                         "usage: %s [--files N] [--rounds N] [--in DIR] [--long-names] [--only delete|copy|move] "
                         "[--mode fast|safe]\n",
                         argv[0]);
            return 2;
        }
    }
    const std::optional<bench::ScratchDrive> drive = bench::MakeScratchDriveD(scratchIn);
    if (!drive)
        return 1;
    const std::vector<std::string> names = FileNames(files, longNames);
    // A prefix as a user has it: made long before, not within the tick of
    // the file system's clock that the layer reads again what it keeps.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    std::vector<Row> rows;
    for (bool inLongNames : longNames ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
        for (Command command : {Command::Delete, Command::Copy, Command::Move}) {
            if (!only.empty() && only != kCommandNames[int(command)])
                continue;
            Row row{command, inLongNames, {}, {}, {}};
            rows.push_back(row);
        }
    }
    bool ok = true;
    for (Row& row : rows) {
        if (!MeasureRow(row, *drive, names, rounds, skipMode)) {
            ok = false;
            break;
        }
    }
    std::printf("%d files%s, best of %d\n", files, longNames ? " (half of them long names)" : "", rounds);
    std::printf("%-8s %-6s %9s %9s %9s %8s %8s\n", "command", "names", "FAST s", "SAFE s", "peer s", "FAST/pr",
                "SAFE/pr");
    for (const Row& row : rows) {
        if (row.peer.best >= 1e29)
            continue;
        const std::string label = std::string(kCommandNames[int(row.command)]) + "/" + kPeerNames[int(row.command)];
        // A mode left out with --mode shows as "-".
        auto seconds = [](const Timing& t) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", t.best);
            return t.best >= 1e29 ? std::string("-") : std::string(text);
        };
        auto ratio = [&](const Timing& t) { return t.best >= 1e29 ? std::string("-") : Ratio(t.best, row.peer.best); };
        std::printf("%-8s %-6s %9s %9s %9.3f %8s %8s\n", label.c_str(), row.longNames ? "long" : "8.3",
                    seconds(row.fast).c_str(), seconds(row.safe).c_str(), row.peer.best, ratio(row.fast).c_str(),
                    ratio(row.safe).c_str());
    }
    std::error_code ignored;
    fs::remove_all(drive->scratch, ignored);
    return ok ? 0 : 1;
}
