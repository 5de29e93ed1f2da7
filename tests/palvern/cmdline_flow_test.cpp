// The command-line dialog in a running Palvern: opening it, typing commands,
// the history in its drop-down list and the cleanup of that history, the
// drive change, the built-ins, and programs with their run options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cmdline/command_history.h"
#include "cmdline/command_line.h"
#include "resources/PALVERN.H"
#include "tests/palvern/commands_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ModAlt;
using platform::ModShift;
using platform::headless::SeenBox;
using Icon = platform::dialogs::BoxIcon;

constexpr const char* kCaption = "Enter Palvern, Windows or DOS Command:";

class CommandLineFlow : public CommandsFlow {
protected:
    // Shift+Enter in the file list opens the dialog.
    static void open(PalvernRun& run) {
        run.call([] { SetFocus(Shell.FileListBox); });
        run.harness().key(VK_RETURN, ModShift);
        ASSERT_TRUE(Shell.CmdLineDialog) << run.harness().text();
    }

    // Types a command into the open dialog's field and presses Enter (OK).
    static void type(PalvernRun& run, const std::string& command) {
        ASSERT_TRUE(Shell.CmdLineDialog) << "the dialog is not open for " << command;
        // A person types over what the field still shows.
        run.call([] {
            SetWindowText(combo(), "");
            SetFocus(combo());
        });
        run.harness().type(command);
        run.harness().key(VK_RETURN);
    }

    // Opens the dialog when it is closed, then types the command.
    static void command(PalvernRun& run, const std::string& text) {
        if (!Shell.CmdLineDialog)
            open(run);
        type(run, text);
    }

    // The message boxes the run showed (the dialogs it opened apart).
    static std::vector<SeenBox> boxes(PalvernRun& run) {
        std::vector<SeenBox> found;
        for (const SeenBox& box : run.script().seen())
            if (box.kind == platform::headless::BoxKind::MessageBox)
                found.push_back(box);
        return found;
    }

    static HWND combo() { return GetDlgItem(Shell.CmdLineDialog, IDC_CMDLINE_COMBO); }
    static std::vector<std::string> history(PalvernRun& run) { return run.harness().listItems(combo()); }
    static bool shown(int id) { return IsWindowVisible(GetDlgItem(Shell.CmdLineDialog, id)) != 0; }
    static std::string field(PalvernRun& run) { return run.harness().windowText(combo()); }

    // Clicks the control of the open dialog that shows `text`.
    static void clickText(PalvernRun& run, const std::string& text) {
        const auto at = run.harness().find(text);
        ASSERT_TRUE(at) << text << "\n" << run.harness().text();
        run.harness().click(at->first, at->second);
    }

    // The status texts of the log that begin with `verb`, in order.
    std::vector<std::string> logged(const std::string& verb) const {
        std::vector<std::string> found;
        std::istringstream lines(TestPrefix::read(logFile()));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::size_t at = line.find("- " + verb);
            if (at != std::string::npos)
                found.push_back(line.substr(at + 2));
        }
        return found;
    }

    // Typed commands that change nothing (no such directory to remove):
    // kept in the history all the same.
    static std::string harmless(int n) { return "rd nothing" + std::to_string(n); }
};

TEST_F(CommandLineFlow, OpensFromTheButtonShiftEnterAndTheSystemMenu) {
    PalvernRun run(prefix);
    start(run);
    open(run);
    EXPECT_TRUE(run.harness().findWindow(kCaption)) << run.harness().text();
    // The whole texts show on the cells; with an empty history the cleanup
    // buttons are hidden and nothing of the run options is checked.
    for (const char* text : {"Cleanup Options", "Run Options", "Load as icon", "Run full screen", "Run normal size"})
        EXPECT_TRUE(run.harness().contains(text)) << text << "\n" << run.harness().text();
    EXPECT_FALSE(shown(IDC_CMDLINE_DELETE));
    EXPECT_FALSE(shown(IDC_CMDLINE_CURRENT));
    EXPECT_FALSE(shown(IDC_CMDLINE_UPWARDS));
    for (int id : {IDC_CMDLINE_ICON, IDC_CMDLINE_FULLSCREEN, IDC_CMDLINE_NORMAL})
        EXPECT_EQ(IsDlgButtonChecked(Shell.CmdLineDialog, id), 0u) << id;
    EXPECT_EQ(run.harness().focus(), GetDlgItem(combo(), 1001));

    // Esc cancels; the loop forgets the dialog.
    run.harness().key(VK_ESCAPE);
    EXPECT_FALSE(Shell.CmdLineDialog);
    EXPECT_FALSE(run.harness().findWindow(kCaption));

    // The button and the system menu's command open it as well; asked for
    // while it is open, the open one is used again.
    run.call([] { SendMessage(Shell.MainWindow, WM_SYSCOMMAND, IDM_CMDLINE, 0); });
    const HWND first = Shell.CmdLineDialog;
    ASSERT_TRUE(first);
    clickText(run, "Command Line");
    EXPECT_EQ(Shell.CmdLineDialog, first);
    int dialogs = 0;
    for (HWND window : run.harness().windows())
        dialogs += run.harness().windowText(window) == kCaption;
    EXPECT_EQ(dialogs, 1);
    clickText(run, "Cancel");
    EXPECT_FALSE(Shell.CmdLineDialog);
}

TEST_F(CommandLineFlow, HistoryKeepsEveryCommandNewestFirst) {
    PalvernRun run(prefix);
    start(run, "KeepOpen=1\n");
    open(run);
    type(run, "record.exe one");
    // A program rebuilds the list, and the field is empty for the next
    // command: one entry, so only Delete Current shows.
    EXPECT_EQ(history(run), std::vector<std::string>{"record.exe one"});
    EXPECT_EQ(field(run), "");
    EXPECT_TRUE(shown(IDC_CMDLINE_DELETE));
    EXPECT_TRUE(shown(IDC_CMDLINE_CURRENT));
    EXPECT_FALSE(shown(IDC_CMDLINE_UPWARDS));
    EXPECT_FALSE(shown(IDC_CMDLINE_DOWNWARDS));
    EXPECT_EQ(IsDlgButtonChecked(Shell.CmdLineDialog, IDC_CMDLINE_CURRENT), 1u);

    // A built-in is kept, but the list shows it only at its next rebuild.
    type(run, harmless(1));
    ASSERT_TRUE(Shell.CmdLineDialog);
    EXPECT_EQ(history(run), std::vector<std::string>{"record.exe one"});
    EXPECT_EQ(field(run), harmless(1));
    EXPECT_EQ(run.harness().focus(), Shell.FileListBox);

    // The same command twice is kept twice.
    type(run, "record.exe one");
    EXPECT_EQ(history(run), (std::vector<std::string>{"record.exe one", harmless(1), "record.exe one"}));
    EXPECT_TRUE(shown(IDC_CMDLINE_UPWARDS));
    EXPECT_TRUE(shown(IDC_CMDLINE_DOWNWARDS));
    EXPECT_EQ(runs(2).size(), 2u);

    // The history outlives the dialog.
    clickText(run, "Cancel");
    ASSERT_FALSE(Shell.CmdLineDialog);
    open(run);
    EXPECT_EQ(history(run), (std::vector<std::string>{"record.exe one", harmless(1), "record.exe one"}));
}

TEST_F(CommandLineFlow, ACommandIsRecalledFromTheDropDownList) {
    PalvernRun run(prefix);
    start(run);
    for (const char* typed : {"record.exe first", "record.exe second", "record.exe third"})
        command(run, typed);
    open(run);
    // F4 opens the list, Down walks it, Enter closes it with the line in
    // the field; the next Enter runs that line again.
    run.harness().key(VK_F4);
    EXPECT_TRUE(run.harness().contains("record.exe first")) << run.harness().text();
    run.harness().key(VK_DOWN);
    run.harness().key(VK_DOWN);
    run.harness().key(VK_RETURN);
    ASSERT_TRUE(Shell.CmdLineDialog);
    EXPECT_EQ(field(run), "record.exe second");
    run.harness().key(VK_RETURN);
    EXPECT_FALSE(Shell.CmdLineDialog);
    const std::vector<RecordedRun> seen = runs(4);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].args, std::vector<std::string>{"second"});
    open(run);
    EXPECT_EQ(history(run), (std::vector<std::string>{"record.exe second", "record.exe third", "record.exe second",
                                                      "record.exe first"}));
}

TEST_F(CommandLineFlow, KeepOpenDecidesWhetherTheDialogCloses) {
    PalvernRun run(prefix);
    start(run);
    struct Case {
        std::int16_t keepOpen;
        std::string typed;
        bool staysOpen;
    };
    const Case cases[] = {
        {0, "", false},
        {1, "", true},
        {0, harmless(1), false},
        {1, harmless(2), true},
        {0, "record.exe x", false},
        {1, "record.exe y", true},
    };
    for (const Case& c : cases) {
        run.call([&] { UserSettings.KeepOpen = c.keepOpen; });
        command(run, c.typed);
        EXPECT_EQ(Shell.CmdLineDialog != 0, c.staysOpen) << c.keepOpen << " '" << c.typed << "'";
        EXPECT_EQ(run.harness().findWindow(kCaption) != 0, c.staysOpen) << c.keepOpen << " '" << c.typed << "'";
    }
    EXPECT_EQ(runs(2).size(), 2u);
}

TEST_F(CommandLineFlow, CleanupDeletesUpwardsDownwardsOrTheCurrentEntry) {
    struct Case {
        const char* option;
        unsigned mnemonic;  // Alt and this letter check the option
        std::vector<std::string> left;
    };
    // Three entries, newest first: rd nothing3, rd nothing2, rd nothing1;
    // the middle one is selected. Alt+O checks Delete Downwards rather than
    // pressing OK, which shares its letter.
    const Case cases[] = {
        {"Delete Upwards", 'U', {harmless(1)}},
        {"Delete Downwards", 'O', {harmless(3)}},
        {"Delete Current", 'R', {harmless(3), harmless(1)}},
    };
    for (const Case& c : cases) {
        PalvernRun run(prefix);
        start(run);
        for (int n = 1; n <= 3; ++n)
            command(run, harmless(n));
        open(run);
        ASSERT_EQ(history(run), (std::vector<std::string>{harmless(3), harmless(2), harmless(1)}));
        run.harness().key(VK_DOWN);
        run.harness().key(VK_DOWN);
        EXPECT_EQ(field(run), harmless(2));
        run.harness().key(c.mnemonic, ModAlt);
        EXPECT_EQ(TypedCommands.Size(), 3u) << c.option;
        run.harness().key('D', ModAlt);
        EXPECT_EQ(history(run), c.left) << c.option;
        EXPECT_EQ(field(run), "") << c.option;
        // The rebuilt list checks Delete Current again and shows the
        // Upwards and Downwards options only for two entries or more.
        EXPECT_EQ(IsDlgButtonChecked(Shell.CmdLineDialog, IDC_CMDLINE_CURRENT), 1u) << c.option;
        EXPECT_EQ(IsDlgButtonChecked(Shell.CmdLineDialog, IDC_CMDLINE_UPWARDS), 0u) << c.option;
        EXPECT_EQ(shown(IDC_CMDLINE_UPWARDS), c.left.size() >= 2) << c.option;
        EXPECT_EQ(shown(IDC_CMDLINE_DOWNWARDS), c.left.size() >= 2) << c.option;
        // With no line selected Delete does nothing.
        run.harness().key('D', ModAlt);
        EXPECT_EQ(history(run), c.left) << c.option;
        EXPECT_TRUE(Shell.CmdLineDialog);
    }
}

TEST_F(CommandLineFlow, CleanupAfterABuiltInDeletesTheLineShown) {
    PalvernRun run(prefix);
    start(run, "KeepOpen=1\n");
    command(run, harmless(1));
    command(run, harmless(2));
    clickText(run, "Cancel");
    open(run);
    // The third command is kept but not shown yet; the lines still name the
    // entries they show.
    type(run, harmless(3));
    run.call([] { SetFocus(combo()); });
    run.harness().key(VK_DOWN);
    ASSERT_EQ(field(run), harmless(2));
    run.harness().key('D', ModAlt);
    EXPECT_EQ(history(run), (std::vector<std::string>{harmless(3), harmless(1)}));
}

TEST_F(CommandLineFlow, DriveChangeStaysOpenAndIsNotKept) {
    PalvernRun run(prefix);
    start(run);
    open(run);
    const std::uint64_t reads = DirectoryReadCount();
    type(run, "d:");  // the current drive: nothing happens
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\");
    EXPECT_EQ(DirectoryReadCount(), reads);
    ASSERT_TRUE(Shell.CmdLineDialog);

    type(run, "e:");
    EXPECT_EQ(Shell.CurrentDirectory, "E:\\");
    EXPECT_EQ(Shell.ShownPath, "E:\\");
    EXPECT_EQ(run.harness().windowText(Shell.PathLabel), "E:\\");
    EXPECT_GE(run.entryIndex("WORK"), 0) << run.harness().text();
    EXPECT_EQ(run.harness().focus(), Shell.FileListBox);
    // Open although KeepOpen is off.
    ASSERT_TRUE(Shell.CmdLineDialog);

    // A drive that does not exist changes nothing.
    type(run, "q:");
    EXPECT_EQ(Shell.CurrentDirectory, "E:\\");
    ASSERT_TRUE(Shell.CmdLineDialog);
    EXPECT_EQ(logged("CHANGING"), (std::vector<std::string>{"CHANGING: to drive e:", "CHANGING: to drive q:"}));

    // None of them was kept.
    clickText(run, "Cancel");
    open(run);
    EXPECT_TRUE(history(run).empty());
    EXPECT_FALSE(shown(IDC_CMDLINE_DELETE));
}

TEST_F(CommandLineFlow, DeleteFilesByNameAndByPatternInAnotherDirectory) {
    for (const char* name : {"a.tmp", "b.tmp", "keep.txt"})
        TestPrefix::write(disk / "sub" / name, name);
    for (const char* name : {"a.tmp", "x.txt", "y.txt", "z.txt", "locked.tmp"})
        TestPrefix::write(disk / name, name);
    TestPrefix::write(disk / "sub" / "locked.tmp", "ro");
    chmod((disk / "sub" / "locked.tmp").c_str(), 0444);
    PalvernRun run(prefix);
    start(run);

    // The pattern deletes in the directory it names, not the files of the
    // same names here; a read-only file is passed over without a word.
    command(run, "del sub\\*.tmp");
    EXPECT_FALSE(fs::exists(disk / "sub" / "a.tmp"));
    EXPECT_FALSE(fs::exists(disk / "sub" / "b.tmp"));
    EXPECT_TRUE(fs::exists(disk / "sub" / "locked.tmp"));
    EXPECT_TRUE(fs::exists(disk / "sub" / "keep.txt"));
    EXPECT_TRUE(fs::exists(disk / "a.tmp"));
    EXPECT_TRUE(fs::exists(disk / "locked.tmp"));
    EXPECT_TRUE(boxes(run).empty());

    // Several names at once, at blanks, commas and semicolons.
    command(run, "del x.txt y.txt,z.txt;nosuch.txt");
    for (const char* name : {"x.txt", "y.txt", "z.txt"})
        EXPECT_FALSE(fs::exists(disk / name)) << name;
    EXPECT_LT(run.entryIndex("x.txt"), 0);

    // A pattern that matches nothing does not even read the list again.
    const std::uint64_t reads = DirectoryReadCount();
    command(run, "del sub\\*.zzz");
    EXPECT_EQ(DirectoryReadCount(), reads);
    EXPECT_TRUE(fs::exists(disk / "sub" / "keep.txt"));

    const std::vector<std::string> deleting = logged("DELETING");
    const std::vector<std::string> expected = {
        "DELETING: file sub\\*.tmp", "DELETING: file A.TMP", "DELETING: file B.TMP",      "DELETING: file LOCKED.TMP",
        "DELETING: file x.txt",      "DELETING: file x.txt", "DELETING: file y.txt",      "DELETING: file y.txt",
        "DELETING: file z.txt",      "DELETING: file z.txt", "DELETING: file nosuch.txt", "DELETING: file nosuch.txt",
        "DELETING: file sub\\*.zzz",
    };
    EXPECT_EQ(deleting, expected);
}

TEST_F(CommandLineFlow, CopyToEveryDestinationAndMoveToOne) {
    TestPrefix::write(disk / "a.txt", "alpha");
    TestPrefix::write(other / "b.txt", "beta");
    TestPrefix::write(disk / "c.txt", "gamma");
    fs::create_directories(other / "second");
    PalvernRun run(prefix);
    start(run);

    command(run, "copy a.txt e:\\work, e:\\second");
    EXPECT_EQ(TestPrefix::read(other / "work" / "a.txt"), "alpha");
    EXPECT_EQ(TestPrefix::read(other / "second" / "a.txt"), "alpha");
    EXPECT_TRUE(fs::exists(disk / "a.txt"));

    // Without a destination the copy comes here.
    command(run, "copy e:\\b.txt");
    EXPECT_EQ(TestPrefix::read(disk / "b.txt"), "beta");

    command(run, "move c.txt sub");
    EXPECT_FALSE(fs::exists(disk / "c.txt"));
    EXPECT_EQ(TestPrefix::read(disk / "sub" / "c.txt"), "gamma");

    // Each destination as typed, and the empty one (the engine's own
    // texts, with the resolved paths, come between them).
    EXPECT_THAT(logged("COPYING"), ::testing::IsSupersetOf({"COPYING: a.txt -> e:\\work",
                                                            "COPYING: a.txt -> e:\\second", "COPYING: e:\\b.txt -> "}));
    // MOVE takes the whole rest as its one destination.
    command(run, "move a.txt e:\\work  e:\\second");
    EXPECT_THAT(logged("MOVING"), ::testing::Contains("MOVING: a.txt => e:\\work  e:\\second"));
    EXPECT_TRUE(fs::exists(disk / "a.txt"));
    const std::vector<SeenBox> seen = boxes(run);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Bad Destination");
    EXPECT_NE(seen[0].text.find("E:\\WORK  E:\\SECOND"), std::string::npos) << seen[0].text;
}

TEST_F(CommandLineFlow, TypedProgramRunsWithItsSwitchesAndPlaceholders) {
    TestPrefix::write(disk / "readme.txt", "r");
    PalvernRun run(prefix);
    start(run, "KeepOpen=1\n");
    makeCurrent(run, "readme");
    open(run);
    type(run, "record.exe -x  !   two  words");
    type(run, "record.exe \"quoted first\"");
    type(run, "  record.exe");
    EXPECT_EQ(executed(), (std::vector<std::string>{"RECORD.EXE -x readme.txt   two  words", "RECORD.EXE quoted first",
                                                    "RECORD.EXE "}));
    const std::vector<RecordedRun> seen = runs(3);
    ASSERT_EQ(seen.size(), 3u);
    // The name reaches the program as the host file.
    EXPECT_EQ(seen[0].args, (std::vector<std::string>{"-x", (disk / "readme.txt").string(), "two", "words"}));
    EXPECT_EQ(seen[1].args, (std::vector<std::string>{"quoted", "first"}));
    EXPECT_TRUE(seen[2].args.empty());
    // The history keeps the commands as they were typed.
    EXPECT_EQ(history(run), (std::vector<std::string>{"  record.exe", "record.exe \"quoted first\"",
                                                      "record.exe -x  !   two  words"}));
    EXPECT_TRUE(run.statusText().empty()) << run.statusText();
}

TEST_F(CommandLineFlow, RunOptionsChooseHowTheProgramIsShown) {
    PalvernRun run(prefix);
    start(run, "KeepOpen=1\nShrinkOnRun=1\n");
    open(run);
    struct Case {
        const char* option;  // the radio button clicked, or none
        bool shellIconic;
    };
    // "Load as icon" starts it minimized without shrinking the shell; the
    // other options shrink it as ShrinkOnRun asks.
    const Case cases[] = {
        {nullptr, true},           {"Load as icon", false},
        {nullptr, false},  // the choice holds while the dialog is open
        {"Run full screen", true}, {"Run normal size", true},
    };
    for (const Case& c : cases) {
        if (c.option)
            clickText(run, c.option);
        type(run, "record.exe");
        EXPECT_EQ(IsIconic(Shell.MainWindow) != 0, c.shellIconic) << (c.option ? c.option : "(none)");
        run.call([] { ShowWindow(Shell.MainWindow, SW_RESTORE); });
    }
    EXPECT_EQ(runs(std::size(cases)).size(), std::size(cases));
}

TEST_F(CommandLineFlow, ShredAsksFirst) {
    TestPrefix::write(disk / "secret.txt", "secret");
    TestPrefix::write(disk / "plan.txt", "plan");
    PalvernRun run(prefix);
    start(run);
    run.script().whenBox("Shredding", "Cancel").whenBox("Shredding", "OK");

    const std::uint64_t reads = DirectoryReadCount();
    command(run, "shred secret.txt plan.txt");
    EXPECT_TRUE(fs::exists(disk / "secret.txt"));
    EXPECT_EQ(DirectoryReadCount(), reads);

    command(run, "shred secret.txt plan.txt");
    EXPECT_FALSE(fs::exists(disk / "secret.txt"));
    EXPECT_FALSE(fs::exists(disk / "plan.txt"));
    EXPECT_LT(run.entryIndex("secret.txt"), 0);

    const std::vector<SeenBox> seen = boxes(run);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Please verify shredding of secret.txt plan.txt.");
    EXPECT_EQ(seen[0].icon, Icon::Question);
    EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(logged("SHREDDING"), std::vector<std::string>(2, "SHREDDING: secret.txt plan.txt"));
}

TEST_F(CommandLineFlow, TheDialogMayBeClosedAndOpenedAgainWhileACommandWaits) {
    TestPrefix::write(disk / "secret.txt", "secret");
    PalvernRun run(prefix);
    start(run);
    open(run);
    const HWND first = Shell.CmdLineDialog;
    // No rule answers the question: the call comes back while it waits.
    type(run, "shred secret.txt");
    ASSERT_TRUE(run.harness().findWindow("Shredding")) << run.harness().text();
    run.call([] {
        SendMessage(Shell.CmdLineDialog, WM_COMMAND, IDC_CMDLINE_CANCEL,
                    MAKELPARAM(GetDlgItem(Shell.CmdLineDialog, IDC_CMDLINE_CANCEL), BN_CLICKED));
        SendMessage(Shell.MainWindow, WM_SYSCOMMAND, IDM_CMDLINE, 0);
    });
    const HWND second = Shell.CmdLineDialog;
    ASSERT_TRUE(second);
    EXPECT_FALSE(IsWindow(first) && first != second);
    // The new dialog is in front of the question: its OK is pressed where
    // the question is.
    const HWND question = run.harness().findWindow("Shredding");
    ASSERT_TRUE(question);
    run.call([question] { SendMessage(question, WM_COMMAND, IDOK, 0); });
    EXPECT_FALSE(fs::exists(disk / "secret.txt"));
    // The shred's command has ended with KeepOpen off; the dialog opened
    // meanwhile is left open, and the loop still serves it.
    EXPECT_EQ(Shell.CmdLineDialog, second);
    EXPECT_TRUE(run.harness().findWindow(kCaption));
    type(run, "");
    EXPECT_FALSE(Shell.CmdLineDialog);
}

TEST_F(CommandLineFlow, DirectoryCommands) {
    fs::create_directories(disk / "old" / "deep");
    TestPrefix::write(disk / "old" / "deep" / "f.txt", "f");
    PalvernRun run(prefix);
    start(run);
    run.script().whenBox("DELDIR", "Yes", 2);

    command(run, "md one two;three");
    for (const char* name : {"one", "two", "three"})
        EXPECT_TRUE(fs::is_directory(disk / name)) << name;
    EXPECT_GE(run.entryIndex("THREE"), 0);

    command(run, "rd one two,nothing");
    EXPECT_FALSE(fs::exists(disk / "one"));
    EXPECT_FALSE(fs::exists(disk / "two"));
    EXPECT_TRUE(fs::exists(disk / "three"));

    command(run, "deldir old");
    EXPECT_FALSE(fs::exists(disk / "old"));

    command(run, "cd three");
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\THREE");
    command(run, "CD e:\\work");
    EXPECT_EQ(Shell.CurrentDirectory, "E:\\WORK");
    EXPECT_EQ(run.harness().windowText(Shell.PathLabel), "E:\\WORK");

    EXPECT_EQ(logged("MAKING"),
              (std::vector<std::string>{"MAKING: directory one", "MAKING: directory two", "MAKING: directory three"}));
    EXPECT_EQ(logged("REMOVING"), (std::vector<std::string>{"REMOVING: directory one", "REMOVING: directory two",
                                                            "REMOVING: directory nothing"}));
    EXPECT_THAT(logged("DELETING"), ::testing::Contains("DELETING: directory old"));
    EXPECT_EQ(logged("CHANGING"), (std::vector<std::string>{"CHANGING: to three", "CHANGING: to e:\\work"}));
    EXPECT_EQ(boxes(run).size(), 2u);  // the two DELDIR questions
}

TEST_F(CommandLineFlow, SearchesGetTheirFirstArgument) {
    PalvernRun run(prefix);
    start(run);
    command(run, "find \"two words\" more");
    command(run, "FIND two words");
    command(run, "where readme.* x");
    command(run, "formfeed now");
    EXPECT_EQ(logged("FINDING"), (std::vector<std::string>{"FINDING: two words", "FINDING: two"}));
    EXPECT_EQ(logged("WHERE IS"), std::vector<std::string>{"WHERE IS: readme.*"});
    EXPECT_EQ(logged("FORMFEED"), std::vector<std::string>{"FORMFEED: to printer..."});
}

TEST_F(CommandLineFlow, BareAndOddCommandsChangeNothing) {
    TestPrefix::write(disk / "a.txt", "alpha");
    PalvernRun run(prefix);
    start(run, "KeepOpen=1\n");
    // What the called operations report, they report in their own boxes.
    run.script()
        .whenBox("Bad Source", "OK", 0)
        .whenBox("Can't Move", "OK", 0)
        .whenBox("Shredding", "OK", 0)
        .whenBox("Command Error", "Cancel", 0);
    const std::string longWord(300, 'x');
    const std::string typed[] = {
        "cd",   "copy",  "move",           "del",        "md", "rd", "deldir", "shred",          "where",
        "find", "cd \"", "copy \"\" \"\"", "del %s%n%s", "1:", "::", longWord, "md " + longWord,
    };
    for (const std::string& text : typed) {
        command(run, text);
        EXPECT_EQ(Shell.CurrentDirectory, "D:\\") << text;
        EXPECT_EQ(TestPrefix::read(disk / "a.txt"), "alpha") << text;
        for (const SeenBox& box : run.script().unanswered())
            EXPECT_EQ(box.kind, platform::headless::BoxKind::Dialog) << text << ": " << box.caption;
        ASSERT_TRUE(Shell.CmdLineDialog) << text;
    }
    EXPECT_TRUE(run.harness().programRunning());
    // The field holds at most 255 characters: the long word is cut there.
    // Kept but the drive changes, and shown up to the last program.
    EXPECT_EQ(TypedCommands.Size(), std::size(typed) - 2);
    EXPECT_EQ(history(run).size(), std::size(typed) - 3);
    EXPECT_THAT(history(run), ::testing::Contains(std::string(255, 'x')));
}

}  // namespace
