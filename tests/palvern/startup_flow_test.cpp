// The startup programs of each role, the [AUTOEXEC] section, and the requests
// that end, restart or reboot the session, in a running Palvern.
#include <gtest/gtest.h>

#include "menus/keywords.h"
#include "resources/PALVERN.H"
#include "shell/startup_programs.h"
#include "tests/palvern/filepanel_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;

// Runs a Palvern on a private prefix and checks which startup entries a role gets, how single
// lines of the lists are read, and how requests to leave the session are answered. The fixture
// writes the settings and starts the program; RunFor then sets the role flags and gathers the
// entries as Ran values, which are compared with an expected list, order included. The role and
// the flags live in the global Shell, so the tests change them inside run.call and a value set
// there lasts into the next case. The answer to a message box has to be queued before the step
// that raises it.
struct Ran {
    std::string exePath;
    std::string dirPath;
    std::string keyword;
    WORD runMode = 0;
    bool duringStartup = false;

    // Compares all members, so a member added later takes part in the list comparisons by itself.
    bool operator==(const Ran&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Ran;
// without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Ran& r) {
    return out << "{" << r.exePath << "|" << r.dirPath << "|" << r.keyword << "|" << r.runMode << "|" << r.duringStartup
               << "}";
}

class StartupFlow : public ::testing::Test {
protected:
    // Makes work/sub before any start, because the entries that name D:\WORK\SUB need the
    // directory to exist.
    void SetUp() override {
        work = prefix.addDrive('d', "disk") / "work";
        fs::create_directories(work / "sub");
    }

    // Replaces the whole file, so each call has to bring its own [windows] heading.
    void WinIni(const std::string& text) { TestPrefix::write(run.windows() / "WIN.INI", text); }

    // The options land inside [OPTIONS] and need their own line ends. The autoexec text follows
    // the last [ITEMS] line and must open with its own heading, or its lines would count as menu
    // items.
    void Settings(const std::string& options, const std::string& autoexec) {
        run.settings("[OPTIONS]\nIgnoreDrives=c\n" + options + "[ITEMS]\nITEM {&File}\n{E&xit}{}{}{}{EXIT}\n"
                     + autoexec);
    }

    // A failed assertion here returns from this helper only; the test that called it goes on.
    // Lists passed in are really run by the program, so tests that only want them recorded write
    // them after the start.
    void Start(const std::string& options, const std::string& autoexec) {
        Settings(options, autoexec);
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    }

    // RunStartupPrograms again in the running program, for a role, with a
    // runner that records each entry instead of running it.
    int RunFor(std::int16_t root, std::int16_t first, std::vector<Ran>& ran) {
        // No test expects -1, so a call that never reached RunStartupPrograms shows up as a
        // failure.
        int result = -1;
        run.call([&] {
            Shell.IsRoot = root;
            Shell.IsFirstInstance = first;
            result = RunStartupPrograms(Shell.MainWindow, [&](HWND, const MenuEntry& e) {
                // An absent field and an empty one both become "". StartupInProgress is sampled
                // while the entry is being handled, since it is back at 0 once the run is over.
                ran.push_back({e.ExePath.value_or(""), e.DirPath.value_or(""), e.Keyword.value_or(""), e.RunMode,
                               Shell.StartupInProgress != 0});
            });
        });
        return result;
    }

    // The order of the members matters: run is built from prefix, so prefix must come first, and
    // it is destroyed last, after the program that uses its directory.
    DrivePrefix prefix;
    fs::path work;
    PalvernRun run{prefix};
};

// Yields five programs: two from load=, none from the empty run=, one from MAXIMIZE= despite the
// stray separators, and two from Hide=. The mixed case of the keys is deliberate input too.
const char* const kLists = "[windows]\n"
                           "load=CLOCK.EXE;CALC.EXE\n"
                           "run=\n"
                           "MAXIMIZE= ;; BIG.EXE\t\n"
                           "Hide=\tA.EXE  B.EXE;\n";

// Three lines yield an entry: Clock, the indented Sub, and Tags. The line with only a name and the
// one behind a semicolon are passed over, and [LATER] ends the section before AFTER.EXE.
const char* const kAutoexec = "[AUTOEXEC]\n"
                              "{Clock}{}{CLOCK.EXE}{}{ICON}\n"
                              "{Just a name}\n"
                              ";{x}{}{CALC.EXE}{}{}\n"
                              "  {Sub}{D:\\WORK\\SUB}{}{}{}\n"
                              "{Tags}{}{}{}{tagall}\n"
                              "[LATER]\n"
                              "{After}{}{AFTER.EXE}{}{}\n";

// However the start went (a box from the menus, the log, a startup
// program, or none), it ends with the keyboard in the file list: Down moves
// its caret at once, without a click first.
TEST(StartupFocus, EveryStartEndsWithTheKeysInTheFileList) {
    const std::string items = "[ITEMS]\nITEM {&File}\n{E&xit}{}{}{}{EXIT}\n";
    const struct {
        const char* path;
        std::string settings;
        const char* box;  // nullptr: no box
    } starts[] = {
        {"plain", "[OPTIONS]\nIgnoreDrives=c\n" + items, nullptr},
        {"no [ITEMS]: Config Error", "[OPTIONS]\nIgnoreDrives=c\n", "Config Error"},
        {"log advisory", "[OPTIONS]\nIgnoreDrives=c\nLogActive=1\nLogFilePath=D:\\WORK\\BIG.LOG\n" + items,
         "Log File Advisory..."},
        {"an entry short of fields: Config Error", "[OPTIONS]\nIgnoreDrives=c\n" + items + "{Short}{}{X.EXE}\n",
         "Config Error"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.path);
        // Prefix and program are built anew for each start, so no settings, files or focus carry
        // over from the one before.
        DrivePrefix prefix;
        const fs::path work = prefix.addDrive('d', "disk") / "work";
        TestPrefix::write(work / "a.txt", "a");
        TestPrefix::write(work / "b.txt", "b");
        // The file exists for every start, but only the third settings name it as the log, so only
        // that start expects the advisory.
        TestPrefix::write(work / "big.log", std::string(51201, 'x'));
        PalvernRun run(prefix);
        // Queued before the start because the box comes up while the program is starting.
        if (start.box)
            run.script().whenBox(start.box, "OK");
        run.settings(start.settings);
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
        EXPECT_EQ(run.script().seen().size(), start.box ? 1u : 0u);
        EXPECT_EQ(run.harness().focus(), Shell.FileListBox);
        run.harness().key(VK_HOME);
        run.harness().key(VK_DOWN);
        LRESULT caret = -1;
        run.call([&] { caret = SendMessage(Shell.FileListBox, LB_GETCARETINDEX, 0, 0); });
        EXPECT_EQ(caret, 1);
    }
}

TEST_F(StartupFlow, EachRoleRunsItsLists) {
    // Written after the start, so that only the recording runner meets the
    // programs of the lists.
    Start("", "");
    WinIni(kLists);
    Settings("", kAutoexec);
    // The run mode follows the key: 2 for load=, 3 for MAXIMIZE=, 0 for Hide=.
    const std::vector<Ran> winIni = {
        {"CLOCK.EXE", "", "", 2, true}, {"CALC.EXE", "", "", 2, true}, {"BIG.EXE", "", "", 3, true},
        {"A.EXE", "", "", 0, true},     {"B.EXE", "", "", 0, true},
    };
    const std::vector<Ran> autoexec = {
        {"CLOCK.EXE", "", "", 2, true},
        {"", "D:\\WORK\\SUB", "", 1, true},
        {"", "", "tagall", 1, true},
    };
    // The WIN.INI programs come before those of [AUTOEXEC], and the comparison holds the program
    // to that order.
    std::vector<Ran> both = winIni;
    both.insert(both.end(), autoexec.begin(), autoexec.end());

    // Only the root copy reads WIN.INI; a first copy that is not the root still runs [AUTOEXEC].
    // An additional copy runs nothing and returns 1 instead of 0.
    const struct {
        const char* role;
        std::int16_t root, first;
        int result;
        std::vector<Ran> ran;
    } cases[] = {
        {"root copy", 1, 1, 0, both},
        {"first copy, not the root", 0, 1, 0, autoexec},
        {"additional copy", 0, 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        std::vector<Ran> ran;
        EXPECT_EQ(RunFor(c.root, c.first, ran), c.result);
        EXPECT_EQ(ran, c.ran);
        // Has to hold for the additional copy as well, which leaves without running an entry.
        EXPECT_EQ(Shell.StartupInProgress, 0);
    }
    EXPECT_TRUE(run.script().seen().empty());
}

TEST_F(StartupFlow, AutoexecLines) {
    // The last field is either a run mode word, in any case, or a keyword. ICON and Load give 2,
    // MAXIMIZE and fullscreen 3, HIDE 0, and the keyword stays empty; RELOAD is kept as keyword
    // with the default mode 1. A line runs if it has anything beyond its name, even switches
    // alone.
    const struct {
        const char* line;
        bool runs;
        WORD runMode;
        const char* exePath;
        const char* switches;
        const char* keyword;
    } cases[] = {
        {"{Clock}{}{CLOCK.EXE}{}{ICON}", true, 2, "CLOCK.EXE", "", ""},
        {"{Just a name}", false, 1, "", "", ""},
        {"{Calc}{}{CALC.EXE}", true, 1, "CALC.EXE", "", ""},
        {"  {Edit} {} {NOTEPAD.EXE} {X.TXT} {fullscreen}\r\n", true, 3, "NOTEPAD.EXE", "X.TXT", ""},
        {"{Big}{}{BIG.EXE}{}{MAXIMIZE}", true, 3, "BIG.EXE", "", ""},
        {"{Bg}{}{BG.EXE}{}{Load}", true, 2, "BG.EXE", "", ""},
        {"{Quiet}{}{Q.EXE}{}{HIDE}", true, 0, "Q.EXE", "", ""},
        {"{Only switches}{}{}{-x}{}", true, 1, "", "-x", ""},
        {"{Reload}{}{}{}{RELOAD}", true, 1, "", "", "RELOAD"},
        {"", false, 1, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        MenuEntry entry;
        // A leftover value shows that the reader resets the field: for the CLOCK.EXE line the
        // keyword must come back empty, not "stale".
        entry.Keyword = "stale";
        EXPECT_EQ(ReadAutoexecEntry(c.line, entry), c.runs);
        EXPECT_EQ(entry.RunMode, c.runMode);
        EXPECT_EQ(entry.ExePath.value_or(""), c.exePath);
        EXPECT_EQ(entry.Switches.value_or(""), c.switches);
        EXPECT_EQ(entry.Keyword.value_or(""), c.keyword);
    }

    // Blanks before the heading and text after it are accepted, and case does not count, but the
    // bracket must be the first thing that is not blank.
    const struct {
        const char* line;
        bool heading;
    } headings[] = {{"[AUTOEXEC]", true}, {"  [autoexec]\n", true}, {"[AutoExec] ; more", true},
                    {"[AUTOEXE]", false}, {";[AUTOEXEC]", false},   {"x[AUTOEXEC]", false}};
    for (const auto& h : headings)
        EXPECT_EQ(IsAutoexecHeading(h.line), h.heading) << h.line;

    // Spaces, tabs and semicolons all separate, and a run of them counts as one, so no empty names
    // come out.
    EXPECT_EQ(SplitProgramList(" ;A.EXE\t;;B.EXE  C.EXE;"), (std::vector<std::string>{"A.EXE", "B.EXE", "C.EXE"}));
    EXPECT_TRUE(SplitProgramList(" \t; ").empty());
}

// Through ExecuteEntry at start-up: a directory entry makes its directory
// current and the home directory, and the list shows it once, afterwards.
TEST_F(StartupFlow, AutoexecDirectoryBecomesHome) {
    TestPrefix::write(work / "sub" / "inside.txt", "x");
    Start("", "[AUTOEXEC]\n{Sub}{D:\\WORK\\SUB}{}{}{}\n");
    EXPECT_EQ(Shell.HomeDirectory, "D:\\WORK\\SUB");
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\WORK\\SUB");
    const std::vector<std::string> lines = run.entryLines();
    // A list filled twice would show two lines. The single name "inside" also proves that it is
    // SUB that is listed, not the work directory the program was started in.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(ParseListLine(lines[0]).Name, "inside");
    EXPECT_TRUE(run.script().seen().empty());
}

TEST_F(StartupFlow, MissingSettingsFileAfterTheWinIniLists) {
    Start("", "");
    WinIni(kLists);
    run.script().whenBox("No .INI File!", "OK");
    std::vector<Ran> ran;
    // Changed only after the start, which needs the real settings file.
    run.call([] { Shell.IniPath = "D:\\WORK\\NONE.INI"; });
    // The result 1 is also what an additional copy gets; the five recorded entries tell the two
    // apart and show that WIN.INI was worked through before the settings file failed to open.
    EXPECT_EQ(RunFor(1, 1, ran), 1);
    EXPECT_EQ(ran.size(), 5u);
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text, "Cannot open requested initialization file.");
    EXPECT_EQ(run.script().seen()[0].icon, platform::dialogs::BoxIcon::Exclamation);
    EXPECT_EQ(Shell.StartupInProgress, 0);
}

// The requests to restart, reboot and exit: the question of the role, a
// refusal clearing both flags and keeping the window.
TEST_F(StartupFlow, RefusedRequestsClearBothFlags) {
    Start("WinClose=0\nRequireConf=1\n", "");
    // The numbers go in as system menu commands, the words through RunKeyword, so both routes must
    // lead to the same question. A copy that is not the root gets a notice with OK instead of a
    // question.
    const struct {
        const char* request;
        std::int16_t root;
        const char* caption;
        const char* text;
        const char* answer;
    } cases[] = {
        {"399", 1, "Restart Windows", "Want to end your Palvern session and RESTART Windows?", "No"},
        {"398", 1, "Restart Windows", "Want to end your Palvern session and REBOOT your computer?", "No"},
        {"RESTART", 1, "Restart Windows", "Want to end your Palvern session and RESTART Windows?", "No"},
        {"REBOOT", 0, "Not in ROOT Palvern", "You must be in the ROOT Palvern to REBOOT your computer.", "OK"},
        {"restart", 0, "Not in ROOT Palvern", "You must be in the ROOT Palvern to RESTART Windows.", "OK"},
        {"EXIT", 1, "Exit Palvern", "Want to exit this Palvern session?", "No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Drops the boxes seen in the previous case, so that the count of one below belongs to
        // this request.
        run.script().clear();
        run.script().whenBox(c.caption, c.answer);
        const std::string request = c.request;
        run.call([&] {
            Shell.IsRoot = c.root;
            if (request == "398" || request == "399")
                SendMessage(Shell.MainWindow, WM_SYSCOMMAND, request == "398" ? IDM_REBOOT : IDM_RESTART, 0);
            else
                RunKeyword(Shell.MainWindow, request);
        });
        run.harness().runUntilIdle();
        ASSERT_EQ(run.script().seen().size(), 1u);
        EXPECT_EQ(run.script().seen()[0].text, c.text);
        EXPECT_EQ(Shell.RestartRequested, 0);
        EXPECT_EQ(Shell.RebootRequested, 0);
        ASSERT_TRUE(run.harness().programRunning());
    }

    // After a refused restart a plain close asks the ordinary question.
    run.script().clear();
    // Had a restart flag survived the refusals, the caption would be the one for restarting and
    // not this one.
    run.script().whenBox("Exit Palvern", "Yes");
    run.call([] { PostMessage(Shell.MainWindow, WM_CLOSE, 0, 0); });
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].caption, "Exit Palvern");
    EXPECT_FALSE(run.harness().programRunning());
}

// The same keyword that gets a copy outside the root a refusal box when RequireConf is 1 ends that
// copy at once when it is 0.
TEST_F(StartupFlow, WithoutRequireConfTheCopyEndsWithoutAQuestion) {
    Start("WinClose=1\nRequireConf=0\n", "");
    // Not the root copy, so that the end of the program does not end the
    // test's session.
    run.call([] {
        Shell.IsRoot = 0;
        RunKeyword(Shell.MainWindow, "RESTART");
    });
    EXPECT_FALSE(run.harness().programRunning());
    EXPECT_TRUE(run.script().seen().empty());
}

// The system asks whether the session may end: the ordinary question of the
// role, and only Yes allows it.
TEST_F(StartupFlow, EndOfSessionQuery) {
    Start("WinClose=1\nRequireConf=1\n", "");
    const struct {
        std::int16_t root;
        const char* caption;
        const char* answer;
        LRESULT allowed;
    } cases[] = {
        {1, "Exit Windows", "No", FALSE},
        {1, "Exit Windows", "Yes", TRUE},
        {0, "Exit Palvern", "Yes", TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        run.script().clear();
        run.script().whenBox(c.caption, c.answer);
        // Neither TRUE nor FALSE, so a query that gave no answer cannot pass for one.
        LRESULT allowed = -1;
        run.call([&] {
            Shell.IsRoot = c.root;
            allowed = SendMessage(Shell.MainWindow, WM_QUERYENDSESSION, 0, 0);
        });
        EXPECT_EQ(allowed, c.allowed);
        EXPECT_EQ(run.script().seen().size(), 1u);
        // The query only gives permission and does not close the window, even after Yes; that lets
        // one run serve all the cases.
        EXPECT_TRUE(run.harness().programRunning());
    }

    // Switched in the running program. IsRoot is still 0 from the last case, and no answer is
    // queued: the query must return TRUE without a box.
    run.call([] { UserSettings.RequireConf = 0; });
    run.script().clear();
    LRESULT allowed = -1;
    run.call([&] { allowed = SendMessage(Shell.MainWindow, WM_QUERYENDSESSION, 0, 0); });
    EXPECT_EQ(allowed, TRUE);
    EXPECT_TRUE(run.script().seen().empty());
}

}  // namespace
