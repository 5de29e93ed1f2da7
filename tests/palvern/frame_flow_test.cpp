// Palvern's frame through the headless front-end: the whole program started
// on a fixture prefix, driven by keys and the mouse, checked on the screen,
// on its windows and files, and on the boxes it showed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "filepanel/file_list.h"
#include "menus/menu_config.h"
#include "platform/api.h"
#include "platform/dos/prefix.h"
#include "platform/headless/box_script.h"
#include "platform/headless/harness.h"
#include "platform/kernel/tasks.h"
#include "platform/text_case.h"
#include "platform/user/resources.h"
#include "platform/user/window_support.h"
#include "resources/PALVERN.H"
#include "tests/support/test_prefix.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::BoxScript;
using platform::headless::Harness;
using platform::headless::SeenBox;

// The options and menus most tests run with; tests that need more options
// put them before kBaseOptions.
#define BASE_OPTIONS                                                                                                   \
    "WinClose=0\n"                                                                                                     \
    "User1={Help}{}{}{}{HELP}\n"                                                                                       \
    "User5={Copy files}{}{}{}{TCOPY}\n"
#define BASE_ITEMS                                                                                                     \
    "[ITEMS]\n"                                                                                                        \
    "ITEM {&File}\n"                                                                                                   \
    "{E&xit}{}{}{}{EXIT}\n"
const char* const kBaseIni = "[OPTIONS]\n" BASE_OPTIONS BASE_ITEMS;

// A prefix whose drive C holds C:\WORK\SRC and the Windows directory; the
// program starts in C:\ unless a test changes directory first.
class FrameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        m_tempPrefix.emplace("frame");
        m_root = m_tempPrefix->root();
        m_prefix = m_tempPrefix->prefix();
        m_driveC = m_prefix / "drive_c";
        m_windows = m_driveC / "WINDOWS";
        fs::create_directories(m_windows);
        fs::create_directories(m_driveC / "WORK" / "SRC");
        // Drives C and D only, so that the drive lines do not depend on the host.
        fs::create_directories(m_prefix / "dosdevices");
        fs::create_directories(m_root / "ddisk");
        fs::create_symlink("../drive_c", m_prefix / "dosdevices" / "c:");
        fs::create_symlink(m_root / "ddisk", m_prefix / "dosdevices" / "d:");
        m_tempPrefix->unsetEnv("TMUX");
        fs::current_path(m_driveC);
        platform::dos::reset_services();
    }

    void TearDown() override {
        m_harness.reset();
        platform::setWaitHook({});
        m_tempPrefix.reset();
    }

    void Ini(const std::string& text) { TestPrefix::write(m_windows / "PALVERN.INI", text); }

    // This test process as the session's only task: the root copy.
    void RegisterAsOnlyTask() {
        platform::kernel::TaskEntry self;
        self.pid = ::getpid();
        self.kind = platform::kernel::TaskKind::Layer;
        self.module = "PALVERN.EXE";
        ASSERT_TRUE(platform::kernel::TaskRegistry::forSession().add(self));
    }

    // Another live task in the session, so that this copy is not the root.
    void RegisterOtherTask() {
        platform::kernel::TaskEntry other;
        other.pid = ::getppid();
        other.kind = platform::kernel::TaskKind::Started;
        other.module = "SHELL.EXE";
        ASSERT_TRUE(platform::kernel::TaskRegistry::forSession().add(other));
    }

    // A second copy of Palvern: one that the layer gives a previous instance.
    static int AnotherCopy(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
        return WinMain(instance, HINSTANCE(instance.value() + 1), commandLine, show);
    }

    // Starts in the given directory of drive C.
    void StartIn(const char* directory, const std::string& commandLine = {}) {
        dos_chdrive(3);
        ASSERT_EQ(dos_chdir(directory), 0) << directory;
        Start(commandLine);
    }

    // A view smaller than the screen is what a smaller terminal shows of it.
    void Start(const std::string& commandLine = {}, platform::WinMainFunction entry = WinMain,
               platform::CellSize screen = {80, 30}, std::optional<platform::CellSize> view = {}) {
        m_harness.reset();  // one harness at a time: each owns the current front-end
        m_harness = std::make_unique<Harness>(screen);
        if (view)
            m_harness->setViewSize(*view);
        // A new harness starts USER afresh, wait hook included.
        platform::setWaitHook([this] { m_script.onWait(); });
        m_harness->start(entry, ProgramResources(), commandLine, SW_SHOWNORMAL, "PALVERN");
        m_harness->runUntilIdle();
    }

    Harness& H() { return *m_harness; }

    HWND MainWindow() const {
        for (HWND w : m_harness->windows())
            if (m_harness->className(w) == PALVERN_CLASS_NAME)
                return w;
        return 0;
    }

    HWND Control(int id) const { return m_harness->findControl(MainWindow(), id); }

    // The screen cell where text first shows, or a failure.
    std::pair<int, int> At(std::string_view text) const {
        auto place = m_harness->find(text);
        EXPECT_TRUE(place.has_value()) << "no \"" << text << "\" on\n" << m_harness->text();
        return place.value_or(std::pair<int, int>{0, 0});
    }

    std::string Current() const { return Shell.CurrentDirectory; }

    // The cells of a screen row as last presented, colours included.
    std::vector<platform::Cell> RowCells(int row) const {
        std::vector<platform::Cell> cells;
        const platform::CellScreen& screen = m_harness->frontEnd().presented();
        for (int col = 0; col < screen.size().cols; ++col)
            cells.push_back(screen.at(col, row));
        return cells;
    }

    // Moves the file list's focus line to the line holding text, by keys.
    void SelectLine(std::string_view text) {
        const std::vector<std::string> lines = H().listItems(Control(IDC_FILELIST));
        std::size_t index = 0;
        while (index < lines.size() && lines[index].find(text) == std::string::npos)
            ++index;
        ASSERT_LT(index, lines.size()) << text;
        H().key(VK_HOME);
        for (std::size_t i = 0; i < index; ++i)
            H().key(VK_DOWN);
    }

    std::optional<TestPrefix> m_tempPrefix;
    fs::path m_root, m_prefix, m_driveC, m_windows;
    BoxScript m_script;
    std::unique_ptr<Harness> m_harness;
};

// The caption names the role; only the root copy offers reboot and restart
// in its system menu.
TEST_F(FrameFlow, CaptionAndSystemMenuFollowTheRole) {
    struct Case {
        const char* name;
        bool otherTask;  // a second live task in the session
        bool previous;   // another copy of Palvern runs
        const char* pvCaption;
        const char* caption;
        bool rootEntries;
    };
    const Case cases[] = {
        {"root", false, false, "", " Palvern 2.10a [ROOT]", true},
        {"main", true, false, "", " Palvern 2.10a [MAIN]", false},
        {"additional", true, true, "", " Palvern 2.10a [ADDL]", false},
        {"root with both flags", false, true, "", " Palvern 2.10a [ROOT]", true},
        {"main with PVCaption", true, false, "My Desk", " Palvern 2.10a [MAIN] - My Desk", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::kernel::TaskRegistry::forSession().clear();
        if (c.otherTask)
            RegisterOtherTask();
        Ini(std::string("[OPTIONS]\nWinClose=0\nPVCaption=") + c.pvCaption
            + "\n[ITEMS]\nITEM {&File}\n{E&xit}{}{}{}{EXIT}\n");
        Start({}, c.previous ? AnotherCopy : WinMain);
        ASSERT_TRUE(MainWindow()) << H().text();
        EXPECT_EQ(H().windowText(MainWindow()), c.caption);
        EXPECT_TRUE(H().contains(std::string(c.caption).substr(1))) << H().text();
        std::vector<UINT> ids;
        H().call([&] {
            HMENU menu = GetSystemMenu(MainWindow(), FALSE);
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                ids.push_back(GetMenuItemID(menu, i));
        });
        auto has = [&](UINT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
        EXPECT_EQ(has(IDM_REBOOT), c.rootEntries);
        EXPECT_EQ(has(IDM_RESTART), c.rootEntries);
        EXPECT_TRUE(has(IDM_CMDLINE));
        H().stop();
    }
}

// Pressing and releasing on a component of the path line changes to it; on
// the last component nothing changes. The path label passes the mouse
// through to the main window.
TEST_F(FrameFlow, PathLabelClickCutsAtTheComponent) {
    Ini(kBaseIni);
    StartIn("C:\\WORK\\SRC");
    ASSERT_EQ(Current(), "C:\\WORK\\SRC");
    const auto [col, row] = At("C:\\WORK\\SRC");

    H().click(col + 9, row);  // the R of SRC
    EXPECT_EQ(Current(), "C:\\WORK\\SRC");

    H().click(col + 4, row);  // the O of WORK
    EXPECT_EQ(Current(), "C:\\WORK");
    EXPECT_EQ(H().windowText(Control(IDC_PATHLABEL)), "C:\\WORK");
    EXPECT_EQ(Shell.ShownPath, "C:\\WORK");

    H().click(col + 1, row);  // the colon: the root keeps its backslash
    EXPECT_EQ(Current(), "C:\\");
    EXPECT_EQ(H().windowText(Control(IDC_PATHLABEL)), "C:\\");
}

// Releasing on the Esc label flashes it for 100 ms of the program's clock,
// then goes to the parent directory.
TEST_F(FrameFlow, EscLabelClickGoesToTheParent) {
    Ini(kBaseIni);
    StartIn("C:\\WORK\\SRC");
    const auto [col, row] = At("Parent Directory");
    const std::vector<platform::Cell> shown = RowCells(row);
    H().click(col + 2, row);
    EXPECT_NE(RowCells(row), shown) << "the label is not flashed";
    EXPECT_EQ(Current(), "C:\\WORK\\SRC");
    H().advance(std::chrono::milliseconds(99));
    EXPECT_NE(RowCells(row), shown);
    H().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(Current(), "C:\\WORK");
    EXPECT_EQ(RowCells(row), shown);
    EXPECT_FALSE(H().contains("CHANGING")) << H().text();
}

// On an 80-column screen the window shows whole what the cell grid used to
// cut: a 66-character path, the summary of the list and an 18-character key
// label; the mouse finds the path's components and the label where they are
// drawn.
TEST_F(FrameFlow, LongTextsAreWholeAndTheMouseFindsThem) {
    fs::path directory = m_driveC;
    std::string path = "C:";
    for (const char* name : {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD", "EEEEEEEE", "FFFFFFFF", "HHHHHH.HH"}) {
        directory /= name;
        path += std::string("\\") + name;
    }
    ASSERT_EQ(path.size(), 66u);
    fs::create_directories(directory / "SUB");
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        TestPrefix::write(directory / name, "eleven byte");
    Ini("[OPTIONS]\nWinClose=0\nUser3={Eighteen char text}{}{}{}{ABOUT}\n" BASE_ITEMS);
    m_script.whenBox("About Palvern...", "OK", 0);
    StartIn(path.c_str());
    ASSERT_EQ(Current(), path);

    EXPECT_TRUE(H().contains(path)) << H().text();
    EXPECT_TRUE(H().contains("  Contains:  1 subdirectory and 4 files totalling 0.04 KB")) << H().text();
    EXPECT_TRUE(H().contains("Parent Directory")) << H().text();
    const auto [labelCol, labelRow] = At("Eighteen char text");
    EXPECT_LE(labelCol + 18, At("SUB").first) << H().text();  // the label ends before the list
    H().click(labelCol + 17, labelRow);
    H().advance(std::chrono::milliseconds(100));  // the label's flash
    ASSERT_EQ(m_script.seen().size(), 1u);
    EXPECT_EQ(m_script.seen()[0].caption, "About Palvern...");

    const auto [col, row] = At(path);
    H().click(col + 54, row);  // in FFFFFFFF, past the 53 cells the label used to have
    EXPECT_EQ(Current(), path.substr(0, 56));
    EXPECT_EQ(H().windowText(Control(IDC_PATHLABEL)), path.substr(0, 56));
}

// Ctrl+Shift+letter in the file list changes drive without a status
// message; the letter alone does not.
TEST_F(FrameFlow, CtrlShiftLetterChangesDrive) {
    Ini(kBaseIni);
    StartIn("C:\\WORK");
    H().key('D');
    EXPECT_EQ(Current(), "C:\\WORK");
    H().key('D', platform::ModCtrl | platform::ModShift);
    EXPECT_EQ(Current(), "D:\\");
    EXPECT_EQ(H().windowText(Control(IDC_PATHLABEL)), "D:\\");
    EXPECT_FALSE(H().contains("CHANGING")) << H().text();
    H().key('Q', platform::ModCtrl | platform::ModShift);  // no such drive: the list says so, we stay
    EXPECT_EQ(Current(), "D:\\");
}

// Regaining the focus rebuilds the list only when the directory changed
// meanwhile (an unchanged one is not even read again), and the rebuild
// keeps the tags of the entries that are still there.
TEST_F(FrameFlow, FocusCheckRebuildsOnlyWhenTheDirectoryChanged) {
    TestPrefix::write(m_driveC / "WORK" / "gone.txt", "old");
    Ini(kBaseIni);
    StartIn("C:\\WORK");
    const HWND list = Control(IDC_FILELIST);
    auto tagged = [&] {
        std::vector<std::string> names;
        for (int i : H().listSelection(list))
            names.push_back(H().listItems(list)[static_cast<std::size_t>(i)].substr(1, 12));
        return names;
    };
    H().call([&] {
        SendMessage(list, LB_SETSEL, TRUE, 0);
        SendMessage(list, LB_SETSEL, TRUE, 1);
    });
    const std::vector<std::string> before = tagged();
    ASSERT_EQ(before.size(), 2u);
    const std::uint64_t reads = DirectoryReadCount();
    H().call([&] { SendMessage(MainWindow(), WM_SETFOCUS, 0, 0); });
    EXPECT_EQ(DirectoryReadCount(), reads);
    EXPECT_EQ(tagged(), before);

    TestPrefix::write(m_driveC / "WORK" / "new.txt", "fresh");
    H().call([&] { SendMessage(MainWindow(), WM_SETFOCUS, 0, 0); });
    EXPECT_GT(DirectoryReadCount(), reads);
    bool listed = false;
    for (const std::string& line : H().listItems(list))
        listed = listed || line.find("new.txt") != std::string::npos;
    EXPECT_TRUE(listed);
    EXPECT_EQ(tagged(), before);

    // A tagged entry that is gone takes its tag with it.
    fs::remove(m_driveC / "WORK" / "gone.txt");
    H().call([&] { SendMessage(MainWindow(), WM_SETFOCUS, 0, 0); });
    std::vector<std::string> expected = before;
    std::erase_if(expected, [](const std::string& name) { return name.find("gone.txt") != std::string::npos; });
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(tagged(), expected);
}

// Coming back to the terminal (its focus report) is the main window being
// activated again: what another window's shell did to the directory shows
// without F12, and the caret stays where it was on the lines that remain.
TEST_F(FrameFlow, ComingBackToTheTerminalListsWhatChangedMeanwhile) {
    TestPrefix::write(m_driveC / "WORK" / "gone.txt", "old");
    TestPrefix::write(m_driveC / "WORK" / "kept.txt", "kept");
    Ini(kBaseIni);
    StartIn("C:\\WORK");
    const HWND list = Control(IDC_FILELIST);
    auto listed = [&](const char* name) {
        for (const std::string& line : H().listItems(list))
            if (line.find(name) != std::string::npos)
                return true;
        return false;
    };
    SelectLine("kept.txt");
    H().terminalFocus(false);
    TestPrefix::write(m_driveC / "WORK" / "new.txt", "fresh");
    fs::remove(m_driveC / "WORK" / "gone.txt");
    EXPECT_TRUE(listed("gone.txt"));
    H().terminalFocus(true);
    EXPECT_TRUE(listed("new.txt"));
    EXPECT_FALSE(listed("gone.txt"));
    EXPECT_EQ(H().focus(), list);
    LRESULT caret = -1;
    H().call([&] { caret = SendMessage(list, LB_GETCARETINDEX, 0, 0); });
    ASSERT_GE(caret, 0);
    EXPECT_NE(H().listItems(list)[static_cast<std::size_t>(caret)].find("kept.txt"), std::string::npos);

    // A focus-in without a focus-out before it (the terminal reports the
    // focus it has when asked for reports) checks all the same.
    TestPrefix::write(m_driveC / "WORK" / "later.txt", "later");
    H().terminalFocus(true);
    EXPECT_TRUE(listed("later.txt"));
}

// The end of a program run in the foreground counts as coming back: the
// file it made is listed and the one it removed is gone, without F12.
TEST_F(FrameFlow, AProgramRunInTheForegroundLeavesNoStaleList) {
    const fs::path script = m_root / "maker.sh";
    TestPrefix::write(script, "#!/bin/sh\ntouch made.txt\nrm -f old.txt\n");
    fs::permissions(script, fs::perms::owner_all);
    TestPrefix::write(m_windows / "SYSTEM.INI", "[Programs]\nMAKER.EXE=" + script.string() + "\n");
    TestPrefix::write(m_driveC / "WORK" / "old.txt", "old");
    Ini("[OPTIONS]\nWinClose=0\nUser2={Make}{}{MAKER.EXE}{}{}\n" BASE_ITEMS);
    StartIn("C:\\WORK");
    const HWND list = Control(IDC_FILELIST);
    H().key(VK_F2);
    ASSERT_TRUE(fs::exists(m_driveC / "WORK" / "made.txt"));
    std::string lines;
    for (const std::string& line : H().listItems(list))
        lines += line + "\n";
    EXPECT_NE(lines.find("made.txt"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("old.txt"), std::string::npos) << lines;
    EXPECT_EQ(H().focus(), list);
}

// Enter opens a directory line, Esc goes back up, Enter on a drive line
// changes drive; each says so in the status line, which the log keeps.
TEST_F(FrameFlow, EnterOpensTheLineAndEscGoesToTheParent) {
    Ini("[OPTIONS]\nLogActive=1\nLogFilePath=C:\\PV.LOG\n" BASE_OPTIONS BASE_ITEMS);
    StartIn("C:\\WORK");
    H().key(VK_HOME);  // SRC, the first line
    H().key(VK_RETURN);
    EXPECT_EQ(Current(), "C:\\WORK\\SRC");
    H().key(VK_ESCAPE);
    EXPECT_EQ(Current(), "C:\\WORK");
    H().key(VK_END);  // the last line: drive D
    H().key(VK_RETURN);
    EXPECT_EQ(Current(), "D:\\");

    const std::string log = TestPrefix::read(m_driveC / "pv.log");
    std::vector<std::string> entries;
    for (std::size_t at = log.find(" - "); at != std::string::npos; at = log.find(" - ", at + 1))
        entries.push_back(log.substr(at + 3, log.find('\r', at) - at - 3));
    EXPECT_EQ(entries,
              (std::vector<std::string>{"CHANGING: to SRC.", "CHANGING: to Parent Directory", "CHANGING: to drive D:"}))
        << log;
}

// A file opens through its WIN.INI association, "^" standing for its name;
// a file without one does nothing.
TEST_F(FrameFlow, FileOpensThroughItsAssociation) {
    const fs::path log = m_root / "opened.log";
    const fs::path script = m_root / "note.sh";
    TestPrefix::write(script, "#!/bin/sh\necho \"$@\" >> '" + log.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    TestPrefix::write(m_windows / "SYSTEM.INI", "[Programs]\nNOTE.EXE=" + script.string() + "\n");
    // The doc association is longer than the 63 characters it was once cut to.
    const std::string longAssociation = "NOTE.EXE --an-option-with-a-long-name --another-long-option=value ^.doc";
    ASSERT_GT(longAssociation.size(), 63u);
    TestPrefix::write(m_windows / "WIN.INI", "[Extensions]\ntxt=NOTE.EXE ^.txt\ndoc=" + longAssociation + "\n");
    TestPrefix::write(m_driveC / "WORK" / "readme.txt", "hello");
    TestPrefix::write(m_driveC / "WORK" / "letter.doc", "dear");
    TestPrefix::write(m_driveC / "WORK" / "plain", "no extension");
    Ini(kBaseIni);
    StartIn("C:\\WORK");

    SelectLine("plain");
    H().key(VK_RETURN);
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(Current(), "C:\\WORK");
    EXPECT_TRUE(m_script.seen().empty());

    const auto [col, row] = At("readme.txt");
    H().doubleClick(col, row);
    ASSERT_TRUE(fs::exists(log)) << H().text();
    EXPECT_NE(TestPrefix::read(log).find("/WORK/readme.txt"), std::string::npos) << TestPrefix::read(log);
    EXPECT_TRUE(m_script.seen().empty()) << m_script.seen().front().caption;

    fs::remove(log);
    SelectLine("letter.doc");
    H().key(VK_RETURN);
    ASSERT_TRUE(fs::exists(log)) << H().text();
    EXPECT_NE(TestPrefix::read(log).find("--an-option-with-a-long-name --another-long-option=value "),
              std::string::npos)
        << TestPrefix::read(log);
    EXPECT_NE(TestPrefix::read(log).find("/WORK/letter.doc"), std::string::npos) << TestPrefix::read(log);
    EXPECT_TRUE(m_script.seen().empty()) << m_script.seen().front().caption;
}

// Closing asks first; No keeps the window, Yes ends the program.
TEST_F(FrameFlow, CloseIsConfirmed) {
    Ini(kBaseIni);
    m_script.whenBox("Exit Palvern", "No");
    m_script.whenBox("Exit Palvern", "Yes");
    Start();
    H().call([&] { PostMessage(MainWindow(), WM_CLOSE, 0, 0); });
    EXPECT_TRUE(H().programRunning());
    ASSERT_EQ(m_script.seen().size(), 1u);
    EXPECT_EQ(m_script.seen()[0].text, "Want to exit this Palvern session?");
    H().call([&] { PostMessage(MainWindow(), WM_CLOSE, 0, 0); });
    EXPECT_FALSE(H().programRunning());
    EXPECT_EQ(H().exitCode(), std::optional<int>(0));
}

// The session banner names the copy and its role.
TEST_F(FrameFlow, LogBannerForAMainAndAnAdditionalCopy) {
    struct Case {
        bool previous;
        const char* start;
        const char* role;
    };
    const Case cases[] = {
        {false, "\r\n\r\n::: Palvern 2.10a, main window started as \r\n::: the main Windows shell on ", "main"},
        {true, "\r\n\r\n::: Palvern 2.10a, additional window started as \r\n::: an ordinary Windows application on ",
         "additional"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        platform::kernel::TaskRegistry::forSession().clear();
        if (c.previous)
            RegisterOtherTask();
        fs::remove(m_driveC / "pv.log");
        Ini(std::string("[OPTIONS]\nWinClose=0\nLogActive=1\nLogFilePath=C:\\PV.LOG\n") + "[ITEMS]\nITEM {&File}\n");
        Start({}, c.previous ? AnotherCopy : WinMain);
        const std::string log = TestPrefix::read(m_driveC / "pv.log");
        EXPECT_EQ(log.substr(0, std::string(c.start).size()), c.start) << log;
        // "... on Thu Jan 02 at 14:05:09  " and then the summary is not logged.
        EXPECT_EQ(log.size(), std::string(c.start).size() + 10 + 4 + 8 + 2) << log;
        EXPECT_EQ(log.substr(log.size() - 2), "  ");
        H().stop();
    }
}

// A log above 51,200 bytes is offered for deletion; OK leaves only the new
// banner. One of exactly 51,200 bytes is left alone.
TEST_F(FrameFlow, LogAdvisoryAbove51200Bytes) {
    const std::string banner = "\r\n\r\n::: Palvern 2.10a, main window started as ";
    Ini("[OPTIONS]\nWinClose=0\nLogActive=1\nLogFilePath=C:\\PV.LOG\n[ITEMS]\nITEM {&File}\n");

    TestPrefix::write(m_driveC / "pv.log", std::string(51200, 'x'));
    Start();
    EXPECT_TRUE(m_script.seen().empty()) << m_script.seen().front().caption;
    std::string log = TestPrefix::read(m_driveC / "pv.log");
    EXPECT_EQ(log.substr(0, 51200), std::string(51200, 'x'));
    EXPECT_EQ(log.substr(51200, banner.size()), banner);
    H().stop();

    TestPrefix::write(m_driveC / "pv.log", std::string(51201, 'x'));
    m_script.whenBox("Log File Advisory...", "OK");
    Start();
    ASSERT_EQ(m_script.seen().size(), 1u);
    EXPECT_EQ(m_script.seen()[0].icon, platform::dialogs::BoxIcon::Information);
    EXPECT_EQ(m_script.seen()[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_NE(m_script.seen()[0].text.find("C:\\PV.LOG"), std::string::npos) << m_script.seen()[0].text;
    log = TestPrefix::read(m_driveC / "pv.log");
    EXPECT_EQ(log.substr(0, banner.size()), banner);
    EXPECT_EQ(log.find('x'), std::string::npos);
}

// A settings file that cannot be opened ends the program at once, with the
// box that says so and no controls; so does a path too long to be made full.
TEST_F(FrameFlow, MissingSettingsFileEndsTheProgram) {
    const std::string tooLong = "C:\\" + std::string(40, 'A') + "\\" + std::string(40, 'B') + ".INI";
    for (const std::string& commandLine : {std::string("C:\\NOPE.INI"), tooLong}) {
        SCOPED_TRACE(commandLine);
        m_script.clear();
        m_script.whenBox("No .INI File!", "OK");
        Start(commandLine);
        EXPECT_FALSE(H().programRunning());
        EXPECT_EQ(H().exitCode(), std::optional<int>(0));
        ASSERT_EQ(m_script.seen().size(), 1u);
        EXPECT_EQ(m_script.seen()[0].text, "Cannot open requested initialization file.");
        EXPECT_EQ(m_script.seen()[0].icon, platform::dialogs::BoxIcon::Exclamation);
        EXPECT_FALSE(Shell.FileListBox);
    }
}

// A settings file named without a directory is the one in the current
// directory, kept as a full path.
TEST_F(FrameFlow, CommandLineSettingsFileIsMadeFull) {
    TestPrefix::write(m_driveC / "WORK" / "MY.INI", kBaseIni);
    StartIn("C:\\WORK", "MY.INI");
    EXPECT_TRUE(H().programRunning());
    EXPECT_EQ(Shell.IniPath, "C:\\WORK\\MY.INI");
    EXPECT_TRUE(H().contains("Copy files")) << H().text();
}

// Without [ITEMS]: Cancel quits, OK runs without a menu bar.
TEST_F(FrameFlow, SettingsWithoutItems) {
    Ini("[OPTIONS]\nWinClose=0\n");
    m_script.whenBox("Config Error", "Cancel");
    Start();
    EXPECT_FALSE(H().programRunning());
    EXPECT_EQ(H().exitCode(), std::optional<int>(0));

    m_script.whenBox("Config Error", "OK");
    Start();
    EXPECT_TRUE(H().programRunning());
    EXPECT_TRUE(MainWindow());
    H().call([&] { EXPECT_FALSE(GetMenu(MainWindow())); });
    EXPECT_TRUE(H().contains("Parent Directory")) << H().text();
}

// The first start writes the default setup where it is missing and leaves
// a file that is there as it was.
TEST_F(FrameFlow, FirstStartWritesTheDefaultSetup) {
    TestPrefix::write(m_windows / "win.ini", "[Extensions]\nfoo=bar.exe ^.foo\n");
    Start();
    ASSERT_TRUE(fs::exists(m_windows / "palvern.ini"));
    const std::string ini = TestPrefix::read(m_windows / "palvern.ini");
    EXPECT_NE(ini.find("[ITEMS]\r\n"), std::string::npos);
    // The manual, for the HELP keyword, byte for byte.
    EXPECT_EQ(TestPrefix::read(m_windows / "palvern.hlp"),
              TestPrefix::read(fs::path(PALVERN_SOURCE_DIR) / "resources" / "help" / "PALVERN.HLP"));
    EXPECT_EQ(TestPrefix::read(m_windows / "win.ini"), "[Extensions]\nfoo=bar.exe ^.foo\n");
    EXPECT_TRUE(m_script.seen().empty()) << m_script.seen().front().caption << ": " << m_script.seen().front().text;
    EXPECT_TRUE(H().contains("Programs")) << H().text();
    H().stop();

    // A second start finds both and changes neither.
    TestPrefix::write(m_windows / "palvern.ini", kBaseIni);
    Start();
    EXPECT_EQ(TestPrefix::read(m_windows / "palvern.ini"), kBaseIni);
    EXPECT_FALSE(H().contains("Programs"));
}

// In the default setup every entry of a menu, and every menu of the menu
// bar, has an underlined letter of its own (only the headings have none),
// and every program it runs is there on a base system.
TEST_F(FrameFlow, DefaultMenusGiveEachEntryItsOwnLetterAndRunWhatIsThere) {
    Start();  // without PALVERN.INI: the default setup is written and read
    ASSERT_TRUE(MainWindow()) << H().text();
    std::vector<std::string> faults;
    H().call([&] {
        auto check = [&](HMENU menu, const std::string& where) {
            std::map<char, std::string> taken;
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
                if (state & MF_POPUP)
                    state &= 0xFF;  // the high byte counts the pop-up's entries
                if (state & MF_SEPARATOR)
                    continue;
                char text[128] = {};
                GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                const std::string entry = text;
                if (entry.empty())
                    continue;  // the empty entry that starts a column
                std::size_t amp = entry.find('&');
                while (amp != std::string::npos && amp + 1 < entry.size() && entry[amp + 1] == '&')
                    amp = entry.find('&', amp + 2);
                if (amp == std::string::npos || amp + 1 >= entry.size()) {
                    if (!(state & (MF_DISABLED | MF_GRAYED)))
                        faults.push_back(where + ": \"" + entry + "\" has no letter");
                    continue;
                }
                const char letter = platform::text::upperAscii(entry[amp + 1]);
                if (taken.count(letter))
                    faults.push_back(where + ": \"" + entry + "\" and \"" + taken[letter] + "\" share " + letter);
                taken[letter] = entry;
            }
        };
        const HMENU bar = GetMenu(MainWindow());
        ASSERT_GT(GetMenuItemCount(bar), 5);
        check(bar, "the menu bar");
        for (int i = 0; i < GetMenuItemCount(bar); ++i) {
            char title[64] = {};
            GetMenuString(bar, static_cast<UINT>(i), title, sizeof title, MF_BYPOSITION);
            check(GetSubMenu(bar, i), title);
        }
    });
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;

    // Its programs come with a Debian base system (the required and important
    // packages) or with the layer; an entry that needs more says so in its
    // name.
    const std::set<std::string> base = {"less", "od", "top", "df", "grep", "NOTEPAD.EXE", "WRITE.EXE", "COMMAND.COM"};
    std::vector<MenuEntry> entries = Menus.Entries;
    entries.insert(entries.end(), UserSettings.FunctionKeys.begin(), UserSettings.FunctionKeys.end());
    for (const MenuEntry& entry : entries) {
        if (entry.ExePath && !base.count(*entry.ExePath)) {
            EXPECT_NE(entry.Name.value_or("").find("(needs "), std::string::npos)
                << entry.Name.value_or("") << " runs " << *entry.ExePath;
        }
    }
}

// The window's size and place: StartX/StartY or centred for a first copy,
// the system's choice for a later one; FlexSize makes it taller and
// sizeable; a menu bar that wraps makes it taller by the extra line, so the
// client area keeps its size.
TEST_F(FrameFlow, MainWindowGeometry) {
    std::string manyItems = "[ITEMS]\n";
    for (int i = 0; i < 12; ++i)
        manyItems += "ITEM {Menu" + std::to_string(i) + "}\n{Entry}{}{}{}{ABOUT}\n";
    struct Case {
        const char* name;
        std::string ini;
        bool another;
        RECT window;
        int clientHeight;
        bool sizeable;
    };
    const Case cases[] = {
        // Centred on the 80-column screen: (640 - 632) / 2 falls in cell 0.
        {"centred", "[OPTIONS]\nWinClose=0\n" BASE_ITEMS, false, {0, 32, 632, 456}, 376, false},
        {"placed", "[OPTIONS]\nWinClose=0\nStartX=8\nStartY=48\n" BASE_ITEMS, false, {8, 48, 640, 472}, 376, false},
        {"flexible", "[OPTIONS]\nWinClose=0\nFlexSize=1\n" BASE_ITEMS, false, {0, 32, 632, 480}, 400, true},
        {"wrapped menu bar", "[OPTIONS]\nWinClose=0\n" + manyItems, false, {0, 32, 632, 472}, 376, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ini(c.ini);
        Start();
        ASSERT_TRUE(MainWindow()) << H().text();
        RECT window{}, client{};
        LONG style = 0;
        H().call([&] {
            GetWindowRect(MainWindow(), &window);
            GetClientRect(MainWindow(), &client);
            style = GetWindowLong(MainWindow(), GWL_STYLE);
        });
        EXPECT_EQ(window.left, c.window.left);
        EXPECT_EQ(window.top, c.window.top);
        EXPECT_EQ(window.right, c.window.right);
        EXPECT_EQ(window.bottom, c.window.bottom);
        EXPECT_EQ(client.bottom - client.top, c.clientHeight) << H().text();
        EXPECT_EQ((style & WS_THICKFRAME) != 0, c.sizeable);
        EXPECT_NE(style & WS_MAXIMIZEBOX, 0);
        EXPECT_NE(style & WS_MINIMIZEBOX, 0);
        H().stop();
    }
    // A second copy lets the system place it.
    RegisterOtherTask();
    Ini("[OPTIONS]\nWinClose=0\nStartX=8\nStartY=48\n" BASE_ITEMS);
    Start({}, AnotherCopy);
    RECT window{};
    H().call([&] { GetWindowRect(MainWindow(), &window); });
    EXPECT_FALSE(window.left == 8 && window.top == 48);
    EXPECT_EQ(window.right - window.left, 632);
}

// Where a control of the main window stands, in cells of its client area.
struct ClientCells {
    int col, row, cols, rows;
    friend bool operator==(const ClientCells&, const ClientCells&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ClientCells& c) {
        return out << "col " << c.col << " row " << c.row << ", " << c.cols << " x " << c.rows;
    }
};

// The main window's layout: the controls that grow, and those that keep their
// place whatever the size (the key column and the clock panel).
struct MainLayoutCells {
    ClientCells path, list, status;
    std::vector<ClientCells> fixed;
};

class FilledScreenFlow : public FrameFlow {
protected:
    MainLayoutCells Layout() {
        MainLayoutCells layout;
        H().call([&] {
            auto cells = [&](HWND control) {
                RECT r;
                GetWindowRect(control, &r);
                POINT from{r.left, r.top}, to{r.right, r.bottom};
                ScreenToClient(MainWindow(), &from);
                ScreenToClient(MainWindow(), &to);
                return ClientCells{from.x / 8, from.y / 16, to.x / 8 - from.x / 8, to.y / 16 - from.y / 16};
            };
            layout.path = cells(Control(IDC_PATHLABEL));
            layout.list = cells(Control(IDC_FILELIST));
            layout.status = cells(Control(IDC_STATUSLINE));
            for (int id : {IDC_CLOCKPANEL, IDC_CMDLINE_BUTTON, IDC_KEY_FIRST, IDC_KEY_FIRST + 12})
                layout.fixed.push_back(cells(Control(id)));
        });
        return layout;
    }

    RECT WindowRect() {
        RECT r{};
        H().call([&] { GetWindowRect(MainWindow(), &r); });
        return r;
    }

    bool Zoomed() {
        bool zoomed = false;
        H().call([&] { zoomed = IsZoomed(MainWindow()) != 0; });
        return zoomed;
    }

    int KeptMaximized() {
        int kept = -1;
        H().call([&] { kept = ReadProfileInt(Shell.IniPath, "OPTIONS", "Maximized", -1); });
        return kept;
    }

    // The width of a line of the file list, as the list box hit-tests it.
    int ListLineWidth() {
        RECT line{};
        H().call([&] { SendMessage(Control(IDC_FILELIST), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&line)); });
        return line.right - line.left;
    }

    void SystemMenuCommand(unsigned mnemonic) {
        H().key(VK_SPACE, platform::ModAlt);
        H().key(mnemonic);
    }
};

// The start layout, as the cell-grid tests pin it.
const ClientCells kStartPath{0, 0, 77, 1}, kStartList{24, 1, 53, 21}, kStartStatus{0, 22, 77, 1};

// Maximize from the system menu fills a 120 x 40 terminal: the path label
// and the status line span the client width, the status line stands on its
// last row, the list takes the rest; the key column and the clock panel
// stay. A smaller terminal re-lays the window; Restore brings the start
// layout back. Each choice is kept in PALVERN.INI, and the next start
// fills the terminal again.
TEST_F(FilledScreenFlow, MaximizeFillsTheTerminalAndRestoreBringsTheStartLayout) {
    Ini("[OPTIONS]\n" BASE_OPTIONS "[ITEMS]\nITEM {&File}\n{&Reload}{}{}{}{RELOAD}\n{E&xit}{}{}{}{EXIT}\n");
    Start({}, WinMain, {120, 40});
    ASSERT_TRUE(MainWindow()) << H().text();
    EXPECT_FALSE(Zoomed());
    const RECT start = WindowRect();
    const MainLayoutCells before = Layout();
    EXPECT_EQ(before.path, kStartPath);
    EXPECT_EQ(before.list, kStartList);
    EXPECT_EQ(before.status, kStartStatus);
    const int startLineWidth = ListLineWidth();

    SystemMenuCommand('X');  // Ma&ximize
    ASSERT_TRUE(Zoomed()) << H().text();
    const RECT filled = WindowRect();
    EXPECT_EQ(filled.left, 0);
    EXPECT_EQ(filled.top, 0);
    EXPECT_EQ(filled.right, 120 * 8);
    EXPECT_EQ(filled.bottom, 40 * 16);
    MainLayoutCells layout = Layout();
    EXPECT_EQ(layout.path, (ClientCells{0, 0, 118, 1}));
    EXPECT_EQ(layout.list, (ClientCells{24, 1, 94, 35}));
    EXPECT_EQ(layout.status, (ClientCells{0, 36, 118, 1}));
    EXPECT_EQ(layout.fixed, before.fixed);
    EXPECT_EQ(ListLineWidth(), startLineWidth + 41 * 8);
    // The summary shows on the status line, on the screen's last row but the
    // bottom border (caption and menu bar above the client area).
    EXPECT_EQ(At("Contains:").second, 2 + 36);
    EXPECT_EQ(KeptMaximized(), 1);

    // The terminal shrinks: the window fills it still and lays itself out again.
    H().resize({100, 35});
    EXPECT_EQ(WindowRect().right, 100 * 8);
    EXPECT_EQ(WindowRect().bottom, 35 * 16);
    layout = Layout();
    EXPECT_EQ(layout.path, (ClientCells{0, 0, 98, 1}));
    EXPECT_EQ(layout.list, (ClientCells{24, 1, 74, 30}));
    EXPECT_EQ(layout.status, (ClientCells{0, 31, 98, 1}));
    EXPECT_EQ(layout.fixed, before.fixed);
    EXPECT_EQ(At("Contains:").second, 2 + 31);
    // RELOAD gives a window that fills the terminal its menus anew, not
    // RELOAD's size.
    H().key('F', platform::ModAlt);
    H().key('R');
    EXPECT_TRUE(Zoomed());
    EXPECT_EQ(Layout().list, (ClientCells{24, 1, 74, 30}));

    SystemMenuCommand('R');  // &Restore
    EXPECT_FALSE(Zoomed());
    const RECT restored = WindowRect();
    EXPECT_EQ(restored.left, start.left);
    EXPECT_EQ(restored.top, start.top);
    EXPECT_EQ(restored.right, start.right);
    EXPECT_EQ(restored.bottom, start.bottom);
    layout = Layout();
    EXPECT_EQ(layout.path, kStartPath);
    EXPECT_EQ(layout.list, kStartList);
    EXPECT_EQ(layout.status, kStartStatus);
    EXPECT_EQ(ListLineWidth(), startLineWidth);
    EXPECT_EQ(KeptMaximized(), 0);

    // The caption's maximize box, the rightmost of its boxes, fills the
    // terminal too; the next start begins so.
    H().resize({120, 40});
    H().click(static_cast<int>(restored.right / 8) - 3, static_cast<int>(restored.top / 16));
    ASSERT_TRUE(Zoomed()) << H().text();
    EXPECT_EQ(KeptMaximized(), 1);
    H().stop();
    Start({}, WinMain, {120, 40});
    EXPECT_TRUE(Zoomed());
    EXPECT_EQ(Layout().list, (ClientCells{24, 1, 94, 35}));
    EXPECT_EQ(At("Contains:").second, 2 + 36);
}

// Maximized=1 on a terminal no larger than RELOAD's window gives the window
// that size and the start layout, whole: also on an 80 x 24 terminal, which
// shows 24 rows of the 30 the screen has at least.
TEST_F(FilledScreenFlow, SmallTerminalKeepsTheStartLayout) {
    Ini("[OPTIONS]\nWinClose=0\nMaximized=1\n" BASE_ITEMS);
    struct Case {
        platform::CellSize screen, view;
    };
    for (const Case& c : {Case{{80, 24}, {80, 24}}, Case{{80, 27}, {80, 27}}, Case{{80, 30}, {80, 24}}}) {
        SCOPED_TRACE(testing::Message() << c.screen.cols << " x " << c.screen.rows << " in view " << c.view.rows);
        Start({}, WinMain, c.screen, c.view);
        ASSERT_TRUE(Zoomed()) << H().text();
        const RECT filled = WindowRect();
        EXPECT_EQ(filled.left, 0);
        EXPECT_EQ(filled.top, 0);
        EXPECT_EQ(filled.right, 80 * 8);
        EXPECT_EQ(filled.bottom, 27 * 16);
        const MainLayoutCells layout = Layout();
        EXPECT_EQ(layout.path, kStartPath);
        EXPECT_EQ(layout.list, kStartList);
        EXPECT_EQ(layout.status, kStartStatus);
        H().stop();
    }
}

// The status text is drawn into the control, which keeps an empty text of
// its own, so a repaint clears it; texts longer than one character are
// logged, an empty one clears the line and is not.
TEST_F(FrameFlow, StatusLineIsDrawnAndGoneOnRepaint) {
    Ini("[OPTIONS]\nLogActive=1\nLogFilePath=C:\\PV.LOG\n" BASE_OPTIONS BASE_ITEMS);
    Start();
    const HWND status = Control(IDC_STATUSLINE);
    int length = -1;
    H().call([&] { length = ShowStatus("EXECUTING: %s", "NOTEPAD.EXE"); });
    EXPECT_EQ(length, 22);
    const auto [col, row] = At(" EXECUTING: NOTEPAD.EXE");
    EXPECT_EQ(H().windowText(status), "");
    H().call([&] { ShowStatus("X"); });
    EXPECT_TRUE(H().contains(" X ")) << H().text();
    EXPECT_FALSE(H().contains("EXECUTING"));
    H().call([&] { ShowStatus("DELETING: file %s", "A.TXT"); });
    EXPECT_TRUE(H().contains(" DELETING: file A.TXT"));
    H().call([&] {
        InvalidateRect(status, nullptr, TRUE);
        UpdateWindow(status);
    });
    EXPECT_FALSE(H().contains("DELETING")) << H().text();
    H().call([&] { EXPECT_EQ(ShowStatus("%s", ""), 0); });

    const std::string log = TestPrefix::read(m_driveC / "pv.log");
    EXPECT_NE(log.find(" - EXECUTING: NOTEPAD.EXE"), std::string::npos) << log;
    EXPECT_NE(log.find(" - DELETING: file A.TXT"), std::string::npos) << log;
    EXPECT_EQ(log.find(" - X"), std::string::npos) << log;
    (void)col;
    (void)row;
}

// A passing text (one for each step of a long walk) is drawn only when a
// frame can show it. Between two frames the last one waits and is drawn
// before the messages are next served; a text written with ShowStatus
// meanwhile is drawn at once, and the one that waited is dropped.
TEST_F(FrameFlow, PassingStatusTextsWaitForTheNextFrame) {
    Start();
    H().frontEnd().setFrameInterval(std::chrono::hours(1));
    H().call([] {
        ShowStatus("WALKING");
        ShowPassingStatus("DELETING: file %s", "A.TXT");
        ShowPassingStatus("DELETING: file %s", "B.TXT");
    });
    EXPECT_TRUE(H().contains(" WALKING")) << H().text();
    EXPECT_FALSE(H().contains("DELETING")) << H().text();
    H().call([] { PumpMessages(); });
    EXPECT_TRUE(H().contains(" DELETING: file B.TXT")) << H().text();
    H().call([] {
        ShowPassingStatus("DELETING: file %s", "C.TXT");
        ShowStatus("%s", "DONE");
        PumpMessages();
    });
    EXPECT_TRUE(H().contains(" DONE")) << H().text();
    EXPECT_FALSE(H().contains("C.TXT")) << H().text();
    H().frontEnd().setFrameInterval(std::chrono::milliseconds(0));
    H().call([] { ShowPassingStatus("DELETING: file %s", "D.TXT"); });
    EXPECT_TRUE(H().contains(" DELETING: file D.TXT")) << H().text();
}

// A log that has gone meanwhile is offered for creation: OK makes a new one
// with a banner before the entry; Cancel turns logging off.
TEST_F(FrameFlow, MissingLogIsCreatedAfterTheQuestion) {
    Ini("[OPTIONS]\nLogActive=1\nLogFilePath=C:\\PV.LOG\n" BASE_OPTIONS BASE_ITEMS);
    Start();
    fs::remove(m_driveC / "pv.log");
    m_script.whenBox("Create New Log File?", "OK");
    H().call([&] { ShowStatus("COPYING: %s -> %s", "A", "B"); });
    ASSERT_EQ(m_script.seen().size(), 1u);
    EXPECT_NE(
        m_script.seen()[0].text.find("Error opening log file:  C:\\PV.LOG \n\nfor writing entry:   COPYING: A -> B"),
        std::string::npos)
        << m_script.seen()[0].text;
    std::string log = TestPrefix::read(m_driveC / "pv.log");
    EXPECT_EQ(log.find("\r\n\r\n::: Palvern 2.10a, main window started as "), 0u) << log;
    EXPECT_NE(log.find(" - COPYING: A -> B"), std::string::npos) << log;

    fs::remove(m_driveC / "pv.log");
    m_script.whenBox("Create New Log File?", "Cancel");
    H().call([&] { ShowStatus("COPYING: %s -> %s", "C", "D"); });
    EXPECT_EQ(UserSettings.LogActive, 0);
    EXPECT_FALSE(fs::exists(m_driveC / "pv.log"));
    H().call([&] { ShowStatus("COPYING: %s -> %s", "E", "F"); });
    EXPECT_EQ(m_script.seen().size(), 2u);
}

// The end-of-task signal: a beep, or with VisualBeep a caption flash and no
// sound.
// The flash lasts a quarter second of the program's clock, during which the
// caption shows as inactive and nothing is dispatched.
TEST_F(FrameFlow, SignalTaskDoneBeepsOrFlashes) {
    Ini(kBaseIni);
    Start();
    H().call([&] { SignalTaskDone(); });
    EXPECT_EQ(H().beeps(), 1);
    const int captionRow = At("[ROOT]").second;
    const std::vector<platform::Cell> caption = RowCells(captionRow);
    H().call([&] {
        UserSettings.VisualBeep = 1;
        SignalTaskDone();
    });
    EXPECT_NE(RowCells(captionRow), caption) << "the caption is not flashed";
    H().advance(std::chrono::milliseconds(249));
    EXPECT_NE(RowCells(captionRow), caption);
    H().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(RowCells(captionRow), caption);
    EXPECT_EQ(H().beeps(), 1);
}

// A function key runs from its key in the file list, its button and its
// label; F10 runs function key 10 wherever the focus is, through the
// accelerator, instead of opening the menu bar.
TEST_F(FrameFlow, FunctionKeysRunFromKeysButtonsAndLabels) {
    Ini("[OPTIONS]\nWinClose=0\nUser5={About it}{}{}{}{ABOUT}\nUser10={Info}{}{}{}{SYSTEM}\n" BASE_ITEMS);
    m_script.whenBox("About Palvern...", "OK", 0);
    m_script.whenBox("Palvern System Info...", "OK", 0);
    Start();
    auto shown = [&] {
        std::vector<std::string> captions;
        for (const SeenBox& box : m_script.seen())
            captions.push_back(box.caption);
        m_script.clear();
        m_script.whenBox("About Palvern...", "OK", 0);
        m_script.whenBox("Palvern System Info...", "OK", 0);
        return captions;
    };
    const std::vector<std::string> about{"About Palvern..."};
    const std::vector<std::string> info{"Palvern System Info..."};

    H().key(VK_F5);
    EXPECT_EQ(shown(), about);
    const auto button = At("<F5 >");
    H().click(button.first + 1, button.second);
    EXPECT_EQ(shown(), about);
    const auto label = At("About it");
    H().click(label.first + 2, label.second);
    H().advance(std::chrono::milliseconds(100));  // the label's flash
    EXPECT_EQ(shown(), about);

    H().key(VK_F10);
    EXPECT_EQ(shown(), info);
    H().call([&] { SetFocus(Control(IDC_KEY_FIRST + 2)); });
    H().key(VK_F10);
    EXPECT_EQ(shown(), info);
    EXPECT_EQ(H().focus(), Control(IDC_KEY_FIRST + 2));
}

// The clock panel shows date, time, free memory and free disk space at each
// tick; the free space of a drive that is not a fixed disk is measured only
// when something asked for it, as a click on the Disk label does.
TEST_F(FrameFlow, ClockPanelTicks) {
    TestPrefix::write(m_windows / "SYSTEM.INI", "[Drives]\nD=removable\n");
    Ini(kBaseIni);
    Start();
    EXPECT_EQ(Shell.CurrentDriveFixed, 1);
    // The panel shows with the window, before the first tick, and stays
    // when the window paints again.
    EXPECT_TRUE(H().contains(LogDateText())) << H().text();
    H().call([&] {
        InvalidateRect(MainWindow(), nullptr, TRUE);
        UpdateWindow(MainWindow());
    });
    EXPECT_TRUE(H().contains(LogDateText())) << H().text();
    H().advance(std::chrono::milliseconds(1000));
    const std::string date = LogDateText();
    const auto [col, row] = At(date);
    EXPECT_NE(H().row(row + 1).find(':'), std::string::npos) << H().text();
    EXPECT_TRUE(H().row(row + 2).find(" MB") != std::string::npos || H().row(row + 2).find(" KB") != std::string::npos)
        << H().text();
    EXPECT_TRUE(H().row(row + 3).find(" MB ") != std::string::npos
                || H().row(row + 3).find(" KB ") != std::string::npos)
        << H().text();
    EXPECT_EQ(Shell.DiskInfoStale, 0);

    H().key('D', platform::ModCtrl | platform::ModShift);
    ASSERT_EQ(Current(), "D:\\");
    EXPECT_EQ(Shell.CurrentDriveFixed, 0);
    EXPECT_EQ(Shell.DiskInfoStale, 1);
    H().advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(Shell.DiskInfoStale, 0);

    const auto disk = At("Disk");
    H().click(disk.first + 1, disk.second);
    EXPECT_EQ(Shell.DiskInfoStale, 1);
    H().advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(Shell.DiskInfoStale, 0);
    (void)col;
}

// A program line starts ".\\name" with WinExec; with ShrinkOnRun the main
// window becomes an icon; a program that cannot start says why.
TEST_F(FrameFlow, ProgramLineStartsTheProgram) {
    const fs::path log = m_root / "ran.log";
    TestPrefix::write(m_driveC / "WORK" / "game.exe", "#!/bin/sh\necho ran \"$0\" >> '" + log.string() + "'\n");
    fs::permissions(m_driveC / "WORK" / "game.exe", fs::perms::owner_all);
    TestPrefix::write(m_driveC / "WORK" / "bad.exe", "not a program\n");
    Ini("[OPTIONS]\nShrinkOnRun=1\n" BASE_OPTIONS BASE_ITEMS);
    m_script.whenBox("Execution Error", "OK");
    StartIn("C:\\WORK");

    SelectLine("game.exe");
    H().key(VK_RETURN);
    ASSERT_TRUE(fs::exists(log)) << H().text();
    EXPECT_NE(TestPrefix::read(log).find("/WORK/game.exe"), std::string::npos) << TestPrefix::read(log);
    H().call([&] { EXPECT_TRUE(IsIconic(MainWindow())); });
    EXPECT_TRUE(m_script.seen().empty()) << m_script.seen().front().text;

    H().call([&] { ShowWindow(MainWindow(), SW_RESTORE); });
    SelectLine("bad.exe");
    H().key(VK_RETURN);
    ASSERT_EQ(m_script.seen().size(), 1u) << H().text();
    EXPECT_EQ(m_script.seen()[0].text,
              "Attempted to execute .\\bad.exe:\n\nInvalid .EXE file (non-Windows .EXE or error in .EXE image).");
    EXPECT_EQ(m_script.seen()[0].icon, platform::dialogs::BoxIcon::Exclamation);
}

// With every timer of the system taken, start-up warns and goes on without
// the clock.
TEST_F(FrameFlow, NoTimerLeftGivesTheNoClocksWarning) {
    Ini(kBaseIni);
    m_script.whenBox("No Clocks!", "OK");
    Start({}, [](HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
        while (SetTimer(0, 0, 3600000, nullptr) != 0) {
        }
        return WinMain(instance, previous, commandLine, show);
    });
    EXPECT_TRUE(H().programRunning());
    ASSERT_EQ(m_script.seen().size(), 1u);
    EXPECT_EQ(m_script.seen()[0].text, "Too many clocks in use, cannot monitor RAM usage.");
    EXPECT_EQ(m_script.seen()[0].icon, platform::dialogs::BoxIcon::Exclamation);
    H().advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(H().contains(LogDateText())) << H().text();
    EXPECT_TRUE(H().contains("Contains:"));
}

// The system's end-of-session query asks the ordinary question and allows
// the end only on Yes; a restart asked of a copy that is not the root is
// refused with the stop box, and both requests are forgotten.
TEST_F(FrameFlow, EndOfSessionQueryAndARefusedRestart) {
    RegisterOtherTask();
    Ini(kBaseIni);
    m_script.whenBox("Exit Palvern", "No");
    m_script.whenBox("Exit Palvern", "Yes");
    m_script.whenBox("Not in ROOT Palvern", "OK");
    Start();
    LRESULT first = -1, second = -1;
    H().call([&] { first = SendMessage(MainWindow(), WM_QUERYENDSESSION, 0, 0); });
    H().call([&] { second = SendMessage(MainWindow(), WM_QUERYENDSESSION, 0, 0); });
    EXPECT_EQ(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_TRUE(H().programRunning());

    H().call([&] { PostMessage(MainWindow(), WM_SYSCOMMAND, IDM_RESTART, 0); });
    ASSERT_EQ(m_script.seen().size(), 3u);
    EXPECT_EQ(m_script.seen()[2].text, "You must be in the ROOT Palvern to RESTART Windows.");
    EXPECT_EQ(m_script.seen()[2].icon, platform::dialogs::BoxIcon::Stop);
    EXPECT_TRUE(H().programRunning());
    EXPECT_EQ(Shell.RestartRequested, 0);
    EXPECT_EQ(Shell.RebootRequested, 0);
}

// PumpMessages dispatches what waits, menu and key commands included, and
// leaves a quit message for the main loop, which then ends.
TEST_F(FrameFlow, PumpMessagesDispatchesAndKeepsTheQuit) {
    Ini(kBaseIni);
    StartIn("C:\\WORK\\SRC");
    H().call([&] {
        PostMessage(MainWindow(), WM_COMMAND, IDC_KEY_ESC, MAKELPARAM(Control(IDC_KEY_ESC), 0));
        PumpMessages();
        EXPECT_EQ(Current(), "C:\\WORK");
    });
    EXPECT_TRUE(H().programRunning());
    H().call([&] {
        PostQuitMessage(0);
        PumpMessages();
    });
    EXPECT_FALSE(H().programRunning());
    EXPECT_EQ(H().exitCode(), std::optional<int>(0));
}

// Menu commands run their entries by id; id 410 belongs to the F10
// accelerator, so the 410th entry runs function key 10 instead.
TEST_F(FrameFlow, MenuCommandsRunTheirEntriesAndId410IsF10) {
    std::string ini = "[OPTIONS]\nWinClose=0\nUser10={Info}{}{}{}{SYSTEM}\n[ITEMS]\nITEM {&Many}\n";
    for (int id = 1; id <= 411; ++id)
        ini += id == 3 || id == 410 ? "{About " + std::to_string(id) + "}{}{}{}{ABOUT}\n"
                                    : "{Entry " + std::to_string(id) + "}{}{}{}{}\n";
    Ini(ini);
    m_script.whenBox("About Palvern...", "OK", 0);
    m_script.whenBox("Palvern System Info...", "OK", 0);
    Start();
    H().call([&] { PostMessage(MainWindow(), WM_COMMAND, 3, 0); });
    H().call([&] { PostMessage(MainWindow(), WM_COMMAND, 410, 0); });
    H().call([&] { PostMessage(MainWindow(), WM_COMMAND, 5000, 0); });  // no such entry: nothing
    std::vector<std::string> captions;
    for (const SeenBox& box : m_script.seen())
        captions.push_back(box.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"About Palvern...", "Palvern System Info..."}));
    EXPECT_TRUE(H().programRunning());
}

}  // namespace
