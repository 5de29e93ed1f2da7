// PVINSTAL through the headless front-end: the whole program on a fixture
// distribution directory and prefix, its dialog and boxes answered by a
// script, checked on the files it leaves and the boxes it showed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "installer/pvinstal.h"
#include "platform/dos/prefix.h"
#include "platform/headless/box_script.h"
#include "platform/headless/harness.h"
#include "platform/text_case.h"
#include "platform/user/window_support.h"
#include "resources/pvinstal/PVINSTAL.H"
#include "tests/support/test_prefix.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::BoxKind;
using platform::headless::BoxScript;
using platform::headless::Harness;
using platform::headless::SeenBox;
using Icon = platform::dialogs::BoxIcon;

const char* const DialogCaption = "Palvern v2.0 Installation Program";

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compared without printing: a file may be a program.
bool sameContent(const fs::path& a, const fs::path& b) {
    return fs::exists(a) && fs::exists(b) && readText(a) == readText(b);
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A fixed local time, on an even second as DOS keeps them.
std::time_t fixtureTime() {
    std::tm tm{};
    tm.tm_year = 2001 - 1900;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 4;
    tm.tm_min = 5;
    tm.tm_sec = 6;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void setTime(const fs::path& path, std::time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::time_t modified(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// A prefix whose C: holds the distribution directory C:\DIST, where the
// installer is started, and the destination C:\PV. WRITE.EXE runs a script
// that notes the file it was asked to show.
class PvinstalFlow : public ::testing::Test {
protected:
    void SetUp() override {
        m_tempPrefix.emplace("pvinstal-flow");
        m_root = m_tempPrefix->root();
        m_prefix = m_tempPrefix->prefix();
        m_windows = m_prefix / "drive_c" / "WINDOWS";
        m_dist = m_prefix / "drive_c" / "DIST";
        m_dest = m_prefix / "drive_c" / "pv";
        fs::create_directories(m_windows);
        fs::create_directories(m_dist);
        fs::create_directories(m_dest);
        for (const char* name : {"PALVERN.EXE", "PALVERN.INI", "PALVERN.HLP", "PVNOTES.WRI", "WINHELP.EXE"}) {
            // Sizes that cross the 4096-byte blocks of the copy.
            writeText(m_dist / name, std::string(name) + std::string(5000 + std::strlen(name), 'x') + "\n");
            setTime(m_dist / name, fixtureTime());
        }
        writeText(m_windows / "winhelp.exe", "the old viewer\n");
        m_notesLog = m_root / "notes.log";
        fs::path script = m_root / "notes.sh";
        writeText(script, "#!/bin/sh\necho \"$@\" >> '" + m_notesLog.string() + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        setVersion("3.10");

        m_tempPrefix->unsetEnv("TMUX");
        fs::current_path(m_dist);
        platform::dos::reset_services();
        ResetInstallState();
    }

    void TearDown() override {
        platform::setWaitHook({});
        m_tempPrefix.reset();
    }

    void setVersion(const std::string& version) {
        writeText(m_windows / "SYSTEM.INI",
                  "[boot]\nshell=progman.exe\n\n[Programs]\nWRITE.EXE=" + (m_root / "notes.sh").string()
                      + "\n\n[Session]\nVersion=" + version + "\n");
    }

    // Runs the installer to its end: the dialog gets `destination` and the
    // shell box, then "&Proceed"; the other boxes are answered by `script`.
    // Returns every box and dialog that showed.
    std::vector<SeenBox> install(BoxScript& script, const std::string& destination, bool shell = false) {
        std::vector<BoxScript::FieldSetting> fields = {{IDC_DESTDIR, destination, std::nullopt}};
        if (shell)
            fields.push_back({IDC_SHELLBOX, std::nullopt, 1u});
        script.whenDialog(DialogCaption, fields, IDC_PROCEED);
        Harness harness({80, 30});
        harness.start(WinMain, ProgramResources(), "", SW_SHOWNORMAL, "PVINSTAL");
        // The program's start resets the window system, its wait hook included.
        harness.call([&script] { platform::setWaitHook([&script] { script.onWait(); }); });
        harness.runUntilIdle();
        EXPECT_FALSE(harness.programRunning()) << harness.text();
        EXPECT_EQ(harness.exitCode(), std::optional<int>(0));
        EXPECT_TRUE(script.unanswered().empty()) << script.unanswered().front().caption;
        EXPECT_TRUE(script.unusedRules().empty()) << script.unusedRules().front();
        m_beeps = harness.beeps();
        return script.seen();
    }

    static std::vector<std::string> captions(const std::vector<SeenBox>& seen) {
        std::vector<std::string> out;
        for (const SeenBox& box : seen)
            out.push_back(box.caption);
        return out;
    }

    std::string notesShown() const { return fs::exists(m_notesLog) ? readText(m_notesLog) : std::string(); }

    std::optional<TestPrefix> m_tempPrefix;
    fs::path m_root, m_prefix, m_windows, m_dist, m_dest, m_notesLog;
    int m_beeps = 0;
};

TEST_F(PvinstalFlow, InstallsIntoADirectoryTypedWithoutBackslashKeepingDates) {
    BoxScript script;
    script.whenBox("Finished!", "OK");
    std::vector<SeenBox> seen = install(script, "C:\\PV");

    ASSERT_EQ(captions(seen), (std::vector<std::string>{DialogCaption, "Finished!"}));
    EXPECT_EQ(seen[0].kind, BoxKind::Dialog);
    EXPECT_EQ(seen[1].text,
              "Palvern has been installed successfully.  You have not chosen for it to be your root Windows shell, "
              "so you will need to start it in any way that is appropriate for an ordinary Windows application.");
    EXPECT_EQ(seen[1].icon, Icon::None);

    for (const char* name : {"PALVERN.EXE", "PALVERN.INI", "PALVERN.HLP"}) {
        const std::string lower = platform::text::lowerAscii(name);
        fs::path copy = m_dest / lower;
        ASSERT_TRUE(fs::exists(copy)) << copy;
        EXPECT_TRUE(sameContent(copy, m_dist / name)) << name;
        EXPECT_EQ(modified(copy), fixtureTime()) << name;
    }
    // A program file installed through the DOS services runs by its name.
    EXPECT_NE(fs::status(m_dest / "palvern.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::status(m_dest / "palvern.ini").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(fs::exists(m_dest / "palvern.old"));
    EXPECT_NE(notesShown().find("/DIST/PVNOTES.WRI"), std::string::npos) << notesShown();
    // Nothing else was written: SYSTEM.INI keeps its shell.
    EXPECT_NE(readText(m_windows / "SYSTEM.INI").find("shell=progman.exe"), std::string::npos);
}

// An installed share/palvern is a distribution directory whose PALVERN.EXE is
// a relative link to the installed program: the copy is the program itself,
// a plain file that runs, not the link.
TEST_F(PvinstalFlow, InstallsTheProgramALinkOfTheDistributionDirectoryNames) {
    fs::create_directories(m_prefix / "drive_c" / "BIN");
    writeText(m_prefix / "drive_c" / "BIN" / "palvern", "#!/bin/sh\necho the installed program\n");
    fs::permissions(m_prefix / "drive_c" / "BIN" / "palvern", fs::perms::owner_all);
    fs::remove(m_dist / "PALVERN.EXE");
    fs::create_symlink("../BIN/palvern", m_dist / "PALVERN.EXE");
    BoxScript script;
    script.whenBox("Finished!", "OK");
    install(script, "C:\\PV");

    fs::path copy = m_dest / "palvern.exe";
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_TRUE(sameContent(copy, m_prefix / "drive_c" / "BIN" / "palvern"));
    EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(PvinstalFlow, AnExistingSettingsFileIsKeptAsPalvernOldOrTheInstallStops) {
    struct Case {
        const char* answer;
        std::vector<std::string> boxes;
        bool installed;
    };
    const Case cases[] = {
        {"Cancel", {DialogCaption, "Create PALVERN.OLD?", "Installation Cancelled..."}, false},
        {"OK", {DialogCaption, "Create PALVERN.OLD?", "Finished!"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fs::remove_all(m_dest);
        fs::create_directories(m_dest);
        fs::remove(m_notesLog);
        writeText(m_dest / "palvern.ini", "[ITEMS]\nmy own menus\n");
        ResetInstallState();

        BoxScript script;
        script.whenBox("Create PALVERN.OLD?", c.answer);
        script.whenBox(c.installed ? "Finished!" : "Installation Cancelled...", "OK");
        std::vector<SeenBox> seen = install(script, "C:\\PV\\");

        ASSERT_EQ(captions(seen), c.boxes);
        EXPECT_EQ(seen[1].icon, Icon::Information);
        EXPECT_EQ(seen[1].buttons, (std::vector<std::string>{"OK", "Cancel"}));
        if (c.installed) {
            EXPECT_EQ(readText(m_dest / "palvern.old"), "[ITEMS]\nmy own menus\n");
            EXPECT_TRUE(sameContent(m_dest / "palvern.ini", m_dist / "PALVERN.INI"));
            EXPECT_TRUE(fs::exists(m_dest / "palvern.exe"));
            EXPECT_FALSE(notesShown().empty());
        } else {
            EXPECT_EQ(seen[2].text,
                      "Your installation has been cancelled at your request, and  nothing was changed in your "
                      "destination directory.  When you are ready to  install again, simply run PVINSTAL the same "
                      "way you did this time.");
            EXPECT_EQ(seen[2].icon, Icon::None);
            EXPECT_EQ(readText(m_dest / "palvern.ini"), "[ITEMS]\nmy own menus\n");
            EXPECT_FALSE(fs::exists(m_dest / "palvern.old"));
            EXPECT_FALSE(fs::exists(m_dest / "palvern.exe"));
            EXPECT_EQ(notesShown(), "");
        }
    }
}

// Installs in a row: each keeps the settings file it finds as PALVERN.OLD,
// and a PALVERN.OLD that an earlier one kept, and that holds something
// else, moves to the first free PALVERN.Onn instead of being overwritten.
TEST_F(PvinstalFlow, RepeatedInstallsKeepEveryOldSettingsFile) {
    const std::string mine = "[ITEMS]\nmy own menus\n";
    const std::string shipped = readText(m_dist / "PALVERN.INI");
    const std::string edited = shipped + "my later changes\n";
    writeText(m_dest / "palvern.ini", mine);
    writeText(m_dest / "palvern.o02", "someone else's\n");
    struct Run {
        std::string before;  // palvern.ini when the run starts
        const char* kept;    // the name the box promises, or none
        std::string old;     // palvern.old afterwards
    };
    const Run runs[] = {
        {mine, nullptr, mine},
        {shipped, "PALVERN.O01", shipped},
        // The same settings again: nothing would be lost, nothing is kept.
        {shipped, nullptr, shipped},
        {edited, "PALVERN.O03", edited},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.kept ? r.kept : "none kept");
        writeText(m_dest / "palvern.ini", r.before);
        ResetInstallState();
        BoxScript script;
        script.whenBox("Create PALVERN.OLD?", "OK").whenBox("Finished!", "OK");
        std::vector<SeenBox> seen = install(script, "C:\\PV");

        ASSERT_EQ(captions(seen), (std::vector<std::string>{DialogCaption, "Create PALVERN.OLD?", "Finished!"}));
        const std::string& text = seen[1].text;
        EXPECT_EQ(text.rfind("PVINSTAL has noticed that you already have a copy of PALVERN.INI", 0), 0u) << text;
        const std::string promise = "You already have a PALVERN.OLD from an earlier installation as well.  It holds "
                                    "other settings, so it will be kept as ";
        if (r.kept) {
            EXPECT_NE(text.find(promise + r.kept + "."), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("PALVERN.O0"), std::string::npos) << text;
        }
        EXPECT_EQ(readText(m_dest / "palvern.old"), r.old);
        EXPECT_TRUE(sameContent(m_dest / "palvern.ini", m_dist / "PALVERN.INI"));
    }
    EXPECT_EQ(readText(m_dest / "palvern.o01"), mine);
    EXPECT_EQ(readText(m_dest / "palvern.o02"), "someone else's\n");
    EXPECT_EQ(readText(m_dest / "palvern.o03"), shipped);
    EXPECT_FALSE(fs::exists(m_dest / "palvern.o04"));
}

// With every PALVERN.Onn taken, going on could only lose the earlier
// settings: the box says so and the installation stops, even on OK.
TEST_F(PvinstalFlow, WithoutAFreeNameForTheEarlierOldNothingIsOverwritten) {
    writeText(m_dest / "palvern.ini", "[ITEMS]\ncurrent\n");
    writeText(m_dest / "palvern.old", "[ITEMS]\nearlier\n");
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "palvern.o%02d", n);
        writeText(m_dest / name, "taken\n");
    }
    BoxScript script;
    script.whenBox("Create PALVERN.OLD?", "OK").whenBox("Installation Cancelled...", "OK");
    std::vector<SeenBox> seen = install(script, "C:\\PV");

    ASSERT_EQ(captions(seen),
              (std::vector<std::string>{DialogCaption, "Create PALVERN.OLD?", "Installation Cancelled..."}));
    EXPECT_NE(seen[1].text.find("PALVERN.O01 to PALVERN.O99 are all taken, so it cannot be kept."), std::string::npos)
        << seen[1].text;
    EXPECT_EQ(readText(m_dest / "palvern.old"), "[ITEMS]\nearlier\n");
    EXPECT_EQ(readText(m_dest / "palvern.ini"), "[ITEMS]\ncurrent\n");
    EXPECT_FALSE(fs::exists(m_dest / "palvern.exe"));
}

TEST_F(PvinstalFlow, AMissingHelpFileStopsAfterTheFilesBeforeIt) {
    fs::remove(m_dist / "PALVERN.HLP");
    BoxScript script;
    script.whenBox("Can't Find File", "OK").whenBox("Fizzled!", "OK");
    std::vector<SeenBox> seen = install(script, "C:\\PV");

    ASSERT_EQ(captions(seen), (std::vector<std::string>{DialogCaption, "Can't Find File", "Fizzled!"}));
    EXPECT_EQ(seen[1].text, "Unable to locate file: PALVERN.HLP");
    EXPECT_EQ(seen[1].icon, Icon::Exclamation);
    EXPECT_EQ(seen[2].icon, Icon::Stop);
    EXPECT_EQ(seen[2].text.rfind("Palvern has not been installed successfully.", 0), 0u);
    EXPECT_TRUE(fs::exists(m_dest / "palvern.exe"));
    EXPECT_TRUE(fs::exists(m_dest / "palvern.ini"));
    EXPECT_FALSE(fs::exists(m_dest / "palvern.hlp"));
}

TEST_F(PvinstalFlow, OnlyWindows30ReplacesTheHelpViewer) {
    struct Case {
        const char* version;
        bool oldViewerThere;
        bool replaced;
    };
    const Case cases[] = {
        {"3.10", true, false},
        {"3.0", true, true},
        // No viewer of its own in the Windows directory: the layer's one stays.
        {"3.0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.oldViewerThere ? " with" : " without") + " WINHELP.EXE");
        fs::remove_all(m_dest);
        fs::create_directories(m_dest);
        fs::remove(m_windows / "winhelp.old");
        fs::remove(m_windows / "winhelp.exe");
        if (c.oldViewerThere)
            writeText(m_windows / "winhelp.exe", "the old viewer\n");
        setVersion(c.version);
        platform::dos::reset_services();
        ResetInstallState();

        BoxScript script;
        script.whenBox("Finished!", "OK");
        if (c.replaced)
            script.whenBox("One More Message!", "OK");
        std::vector<SeenBox> seen = install(script, "C:\\PV");

        if (c.replaced) {
            ASSERT_EQ(captions(seen), (std::vector<std::string>{DialogCaption, "Finished!", "One More Message!"}));
            EXPECT_EQ(seen[2].icon, Icon::Information);
            EXPECT_EQ(readText(m_windows / "winhelp.old"), "the old viewer\n");
            EXPECT_TRUE(sameContent(m_windows / "winhelp.exe", m_dist / "WINHELP.EXE"));
        } else {
            ASSERT_EQ(captions(seen), (std::vector<std::string>{DialogCaption, "Finished!"}));
            EXPECT_FALSE(fs::exists(m_windows / "winhelp.old"));
            EXPECT_EQ(fs::exists(m_windows / "winhelp.exe"), c.oldViewerThere);
            if (c.oldViewerThere) {
                EXPECT_EQ(readText(m_windows / "winhelp.exe"), "the old viewer\n");
            }
        }
    }
}

TEST_F(PvinstalFlow, TheShellBoxWritesTheBareNameEvenWhenTheRestartIsDeclined) {
    BoxScript script;
    script.whenBox("Finished!", "Cancel");
    std::vector<SeenBox> seen = install(script, "C:\\PV", /*shell=*/true);

    ASSERT_EQ(captions(seen), (std::vector<std::string>{DialogCaption, "Finished!"}));
    EXPECT_EQ(seen[1].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(seen[1].text.rfind("Note:  If you are reading the release notes now", 0), 0u);
    char shell[80] = {};
    GetPrivateProfileString("boot", "shell", "", shell, sizeof shell, "SYSTEM.INI");
    EXPECT_STREQ(shell, "PALVERN.EXE");
    // The layer's own sections of SYSTEM.INI are left as they were.
    EXPECT_NE(readText(m_windows / "SYSTEM.INI").find("Version=3.10"), std::string::npos);
}

TEST_F(PvinstalFlow, ADestinationThatCannotBeWrittenFizzles) {
    // A destination directory that does not exist, and a destination file
    // name that a directory holds.
    fs::create_directories(m_dest / "palvern.exe");
    for (const char* destination : {"C:\\NOWHERE", "C:\\PV"}) {
        SCOPED_TRACE(destination);
        ResetInstallState();
        BoxScript script;
        script.whenBox("Bad Directory?  Out of Room?", "OK").whenBox("Fizzled!", "OK");
        std::vector<SeenBox> seen = install(script, destination);

        ASSERT_EQ(captions(seen),
                  (std::vector<std::string>{DialogCaption, "Bad Directory?  Out of Room?", "Fizzled!"}));
        EXPECT_EQ(seen[1].icon, Icon::Exclamation);
        EXPECT_EQ(seen[1].text.rfind("Unable to write to destination directory.", 0), 0u);
        EXPECT_FALSE(fs::exists(m_dest / "palvern.ini"));
    }
}

TEST_F(PvinstalFlow, ACopyOfTheWrongSizeIsReported) {
    // The beeps of two boxes with the same icons, without the size check's.
    fs::remove(m_dist / "PALVERN.HLP");
    BoxScript missing;
    missing.whenBox("Can't Find File", "OK").whenBox("Fizzled!", "OK");
    install(missing, "C:\\PV");
    const int boxBeeps = m_beeps;
    ResetInstallState();
    fs::remove_all(m_dest);
    fs::create_directories(m_dest);

    // A file whose length says 0 while reading it gives more.
    fs::create_symlink("/proc/self/status", m_dist / "PALVERN.HLP");
    BoxScript script;
    script.whenBox("PVINSTAL - File Copy Failure", "OK").whenBox("Fizzled!", "OK");
    std::vector<SeenBox> seen = install(script, "C:\\PV");

    ASSERT_EQ(captions(seen), (std::vector<std::string>{DialogCaption, "PVINSTAL - File Copy Failure", "Fizzled!"}));
    EXPECT_EQ(seen[1].text.rfind("The destination file\n\n\tC:\\PV\\PALVERN.HLP\n\nis not the same size as the "
                                 "original file\n\n\tPALVERN.HLP\n\nprobably because",
                                 0),
              0u)
        << seen[1].text;
    EXPECT_EQ(seen[1].icon, Icon::Exclamation);
    EXPECT_EQ(m_beeps, boxBeeps + 3);
    // The partial file stays for the user to look at.
    EXPECT_GT(fs::file_size(m_dest / "palvern.hlp"), 0u);
}

TEST_F(PvinstalFlow, AnInstalledProgramThatIsRunningIsReplaced) {
    // A running program's file cannot be opened for writing on this system.
    fs::copy_file("/bin/sleep", m_dest / "palvern.exe");
    pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::execl((m_dest / "palvern.exe").c_str(), "palvern.exe", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{running};
    // The child has the file open as its program once its /proc entry says so.
    const fs::path program = "/proc/" + std::to_string(running) + "/exe";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code error;
    while (fs::read_symlink(program, error) != m_dest / "palvern.exe" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(fs::read_symlink(program, error), m_dest / "palvern.exe");

    BoxScript script;
    script.whenBox("Finished!", "OK");
    std::vector<SeenBox> seen = install(script, "C:\\PV");

    EXPECT_EQ(captions(seen), (std::vector<std::string>{DialogCaption, "Finished!"}));
    EXPECT_TRUE(sameContent(m_dest / "palvern.exe", m_dist / "PALVERN.EXE"));
    EXPECT_EQ(modified(m_dest / "palvern.exe"), fixtureTime());
    // Only the installed files are left: no sibling of the replacement.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dest))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"palvern.exe", "palvern.hlp", "palvern.ini"}));
}

TEST_F(PvinstalFlow, TheButtonsAreRefusedWhileTheCopiesRun) {
    // What a click on either button does while "&Proceed" is at work: nothing.
    Harness harness({80, 30});
    Install.Copying = true;
    EXPECT_TRUE(INSTPROC(0, WM_COMMAND, IDC_PROCEED, 0));
    EXPECT_TRUE(INSTPROC(0, WM_COMMAND, IDC_CANCEL, 0));
    EXPECT_TRUE(INSTPROC(0, WM_COMMAND, IDCANCEL, 0));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_FALSE(fs::exists(m_dest / "palvern.exe"));
}

}  // namespace
