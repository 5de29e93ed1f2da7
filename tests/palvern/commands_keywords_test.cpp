// The keyword commands in a running Palvern: the dispatch and its unknown
// words, the boxes of ABOUT, SYSTEM and MAIL, the home directory, the
// window position, RELOAD, the DELETE and SHRED confirmations, the editor
// calls, the log, the DOS session, the end requests and the prompts.
#include <gtest/gtest.h>

#include "resources/PALVERN.H"
#include "tests/palvern/commands_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;
using Icon = platform::dialogs::BoxIcon;

std::vector<std::string> Captions(const std::vector<SeenBox>& seen) {
    std::vector<std::string> captions;
    for (const SeenBox& box : seen)
        captions.push_back(box.caption);
    return captions;
}

TEST_F(CommandsFlow, UnknownWordsAndTheCaseOfExit) {
    PalvernRun run(prefix);
    run.script().whenBox("Bad Keyword", "OK", 0).whenBox("Exit Palvern", "Yes");
    start(run);
    // The text is compared whole after it is upper-cased.
    for (const char* word : {"EXIT ", "Exits", "PHONES"})
        execute(run, keyword(word));
    std::vector<std::string> texts;
    for (const SeenBox& box : run.script().seen()) {
        texts.push_back(box.text);
        EXPECT_EQ(box.icon, Icon::Exclamation);
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Unknown function\nattempted:  EXIT ", "Unknown function\nattempted:  EXITS",
                                        "Unknown function\nattempted:  PHONES"}));
    ASSERT_TRUE(run.harness().programRunning());

    execute(run, keyword("exit"));
    EXPECT_EQ(Captions(run.script().seen()).back(), "Exit Palvern");
    EXPECT_FALSE(run.harness().programRunning());
    EXPECT_NE(TestPrefix::read(logFile()).find("- Closing Palvern and exiting Windows"), std::string::npos);
}

TEST_F(CommandsFlow, RebootAndRestartAskTheCloseQuestion) {
    PalvernRun run(prefix);
    run.script().whenBox("Restart Windows", "No", 0);
    start(run);
    run.call([] { Shell.IsRoot = 1; });
    execute(run, keyword("REBOOT"));
    execute(run, keyword("restart"));
    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Want to end your Palvern session and REBOOT your computer?");
    EXPECT_EQ(seen[1].text, "Want to end your Palvern session and RESTART Windows?");
    // Refused: both requests are dropped and the window stays.
    EXPECT_TRUE(run.harness().programRunning());
    EXPECT_EQ(Shell.RebootRequested, 0);
    EXPECT_EQ(Shell.RestartRequested, 0);
    const std::string log = TestPrefix::read(logFile());
    EXPECT_NE(log.find("- REBOOTING computer"), std::string::npos);
    EXPECT_NE(log.find("- RESTARTING: Palvern main window"), std::string::npos);
}

TEST_F(CommandsFlow, AboutAndSystemInTheFirstRootCopy) {
    PalvernRun run(prefix);
    run.script().whenBox("About Palvern...", "OK").whenBox("Palvern System Info...", "OK");
    start(run);
    int resources = -1;
    run.call([&] {
        Shell.IsRoot = 1;
        Shell.IsFirstInstance = 1;
        resources = FreeSystemResources();
    });
    execute(run, keyword("ABOUT"));
    execute(run, keyword("SYSTEM"));
    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Palvern for Windows, a programmer's resource\n\nVersion 2.10a.\n\nThis original copy of "
                            "Palvern is being used as your main Windows shell.");
    EXPECT_EQ(seen[0].icon, Icon::None);
    EXPECT_EQ(seen[0].buttons, std::vector<std::string>{"OK"});
    // The layer reports enhanced mode on an 80486 with a coprocessor.
    EXPECT_EQ(seen[1].text, "This is your original Palvern window, and it is running as your main Windows shell in "
                            "Enh386 mode on an 80486 CPU with an Intel math coprocessor.\n\nFree System Resources = "
                                + std::to_string(resources) + "%");
    EXPECT_EQ(seen[1].icon, Icon::Information);
    EXPECT_GT(resources, 0);
    EXPECT_LE(resources, 100);
}

TEST(SystemInfoText, TheFieldsByFlag) {
    struct Case {
        bool first, root;
        DWORD flags;
        const char* text;
    };
    const Case cases[] = {
        {true, true, WF_ENHANCED | WF_CPU386 | WF_80x87 | WF_PMODE,
         "This is your original Palvern window, and it is running as your main Windows shell in Enh386 mode on an "
         "80386 CPU with an Intel math coprocessor.\n\nFree System Resources = 45%"},
        {false, false, WF_STANDARD | WF_CPU286 | WF_LARGEFRAME,
         "This is an additional Palvern window, and it is running as a separate Windows application in Std286 mode "
         "on an 80286 CPU.\n\nUsing large-frame EMS configuration.\n\nFree System Resources = 45%"},
        {true, false, WF_CPU086 | WF_CPU386 | WF_SMALLFRAME,
         "This is your original Palvern window, and it is running as a separate Windows application in Real mode on "
         "an 8086 CPU.\n\nUsing small-frame EMS configuration.\n\nFree System Resources = 45%"},
        {false, true, 0,
         "This is an additional Palvern window, and it is running as your main Windows shell in Real mode on an "
         "unknown CPU.\n\nFree System Resources = 45%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfoText(c.first, c.root, c.flags, 45), c.text) << std::hex << c.flags;
    EXPECT_EQ(AboutText(false, false), "Palvern for Windows, a programmer's resource\n\nVersion 2.10a.\n\nThis "
                                       "additional copy of Palvern is being used as a separate Windows application.");
}

// GDI with 60 % of its heap free, USER with 45 %.
DWORD FakeHeapSpaces(HMODULE module) {
    if (module == GetModuleHandle("GDI"))
        return (1000u << 16) | 600u;
    if (module == GetModuleHandle("USER"))
        return (2000u << 16) | 900u;
    return 0;
}

DWORD EmptyHeapSpaces(HMODULE) { return 0; }

TEST(FreeSystemResources, TheSmallerShareOfGdiAndUser) {
    const auto saved = Shell.HeapSpacesProc;
    Shell.HeapSpacesProc = reinterpret_cast<void (*)()>(&FakeHeapSpaces);
    EXPECT_EQ(FreeSystemResources(), 45);
    // A heap that reports no size shows nothing free, without a division
    // by zero.
    Shell.HeapSpacesProc = reinterpret_cast<void (*)()>(&EmptyHeapSpaces);
    EXPECT_EQ(FreeSystemResources(), 0);
    Shell.HeapSpacesProc = nullptr;
    EXPECT_EQ(FreeSystemResources(), 0);
    Shell.HeapSpacesProc = saved;
}

TEST_F(CommandsFlow, MailFlagsAreTestedForExistence) {
    TestPrefix::write(disk / "inbox.txt", "");
    PalvernRun run(prefix);
    run.script().whenBox("Mail Status", "OK", 0);
    start(run, "MAIL_IN=D:\\INBOX.TXT\nMAIL_OUT=\n");
    execute(run, keyword("MAIL"));
    fs::remove(disk / "inbox.txt");
    execute(run, keyword("MAIL"));
    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Incoming mail to be read:  YES \n\nOutgoing mail to be sent:  NO");
    EXPECT_EQ(seen[0].icon, Icon::None);
    EXPECT_EQ(seen[1].text, "Incoming mail to be read:  NO \n\nOutgoing mail to be sent:  NO");
}

TEST_F(CommandsFlow, HomeThenOrigpathReturnsThere) {
    PalvernRun run(prefix);
    start(run);
    run.call([] { ChangeDirectory(Shell.CurrentDirectory, "D:\\SUB", Shell.MainWindow); });
    execute(run, keyword("HOME"));
    EXPECT_EQ(Shell.HomeDirectory, "D:\\SUB");
    run.call([] { ChangeDirectory(Shell.CurrentDirectory, "E:\\WORK", Shell.MainWindow); });
    ASSERT_EQ(Shell.CurrentDirectory, "E:\\WORK");
    execute(run, keyword("ORIGPATH"));
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\SUB");
    EXPECT_EQ(Shell.ShownPath, "D:\\SUB");
    char cwd[80] = {};
    run.call([&] { dos_getcwd(cwd, sizeof cwd); });
    EXPECT_STREQ(cwd, "D:\\SUB");
}

TEST_F(CommandsFlow, PositionWritesTheWindowsCorner) {
    PalvernRun run(prefix);
    start(run);
    // The layer keeps windows on its cell grid of 8 x 16 pixels.
    run.call([] { SetWindowPos(Shell.MainWindow, 0, -8, 16, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
    execute(run, keyword("POSITION"));
    char x[16] = {}, y[16] = {};
    run.call([&] {
        GetPrivateProfileString("OPTIONS", "StartX", "", x, sizeof x, Shell.IniPath.c_str());
        GetPrivateProfileString("OPTIONS", "StartY", "", y, sizeof y, Shell.IniPath.c_str());
    });
    EXPECT_STREQ(x, "-8");
    EXPECT_STREQ(y, "16");

    // A corner off the grid is written as it is, sign and all.
    run.call([] { WriteStartPosition(Shell.IniPath, -4, 10); });
    const std::string ini = TestPrefix::read(run.windows() / "PALVERN.INI");
    EXPECT_NE(ini.find("StartX=-4\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("StartY=10\n"), std::string::npos) << ini;
    // The start-up reads it back as a signed number.
    EXPECT_EQ(ReadProfileInt(Shell.IniPath, "OPTIONS", "StartX", 0), -4);
}

TEST_F(CommandsFlow, ReloadReadsTheMenusAgainAndSizesTheWindow) {
    PalvernRun run(prefix);
    start(run);
    run.call([] { SetWindowPos(Shell.MainWindow, 0, 0, 0, 79 * Shell.BaseX, 20 * Shell.BaseY, SWP_NOMOVE); });
    run.settings("[OPTIONS]\nWinClose=0\nUser2={Fresh}{}{}{}{ABOUT}\n"
                 "[ITEMS]\nITEM {&File}\n{&About}{}{}{}{ABOUT}\nITEM {&More}\n{&Mail}{}{}{}{MAIL}\n");
    execute(run, keyword("RELOAD"));
    RECT window{};
    int items = 0;
    run.call([&] {
        GetWindowRect(Shell.MainWindow, &window);
        items = GetMenuItemCount(GetMenu(Shell.MainWindow));
    });
    EXPECT_EQ(window.right - window.left, 80 * Shell.BaseX);  // one unit wider than the start
    EXPECT_EQ(window.bottom - window.top, 27 * Shell.BaseY);
    EXPECT_EQ(items, 2);
    EXPECT_EQ(Menus.Entries.size(), 2u);
    EXPECT_EQ(KeyTable[1].Label, "Fresh");
}

TEST_F(CommandsFlow, ReloadWithoutTheSettingsFileEndsTheProgram) {
    PalvernRun run(prefix);
    run.script().whenBox("No .INI File!", "OK");
    start(run);
    fs::remove(run.windows() / "PALVERN.INI");
    execute(run, keyword("RELOAD"));
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text, "Cannot open requested initialization file.");
    run.harness().runUntilIdle();
    EXPECT_FALSE(run.harness().programRunning());
}

TEST_F(CommandsFlow, DeleteAndShredAskAboutTheCurrentFile) {
    TestPrefix::write(disk / "makefile", "m");
    TestPrefix::write(disk / "notes.txt", "n");
    PalvernRun run(prefix);
    run.script().whenBox("Delete?", "Cancel").whenBox("Shred?", "Cancel").whenBox("Delete?", "OK");
    start(run);
    makeCurrent(run, "makefile");
    execute(run, keyword("DELETE"));
    makeCurrent(run, "notes");
    execute(run, keyword("SHRED"));
    EXPECT_TRUE(fs::exists(disk / "makefile"));
    EXPECT_TRUE(fs::exists(disk / "notes.txt"));
    makeCurrent(run, "makefile");
    execute(run, keyword("DELETE"));
    EXPECT_FALSE(fs::exists(disk / "makefile"));
    // A drive line is no file: nothing is asked.
    const std::vector<std::string> drives = run.driveLines();
    ASSERT_FALSE(drives.empty());
    makeCurrent(run, drives[0].substr(1, 5));
    execute(run, keyword("DELETE"));

    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, "Please confirm deletion of makefile.:");
    EXPECT_EQ(seen[0].icon, Icon::Question);
    EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(seen[1].text, "Please confirm shredding of notes.txt:");
    EXPECT_EQ(seen[2].caption, "Delete?");
    // The list is rebuilt after either answer.
    for (const std::string& line : run.entryLines())
        EXPECT_EQ(line.find("makefile"), std::string::npos) << line;
}

TEST_F(CommandsFlow, TheEditorGetsTheFilesPathAsWritten) {
    TestPrefix::write(disk / "a!b.log", "log");
    PalvernRun run(prefix);
    run.script().whenBox("No editor...", "OK");
    start(run);
    run.call([] { UserSettings.EditorName = "RECORD.EXE"; });
    execute(run, keyword("EDITINI"));
    run.call([] {
        UserSettings.LogActive = 0;
        UserSettings.LogFilePath = "D:\\A!B.LOG";
    });
    execute(run, keyword("EDITLOG"));
    run.call([] { UserSettings.EditorName.clear(); });
    execute(run, keyword("EDITINI"));

    const std::vector<RecordedRun> seen = runs();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].args, std::vector<std::string>{(run.windows() / "PALVERN.INI").string()});
    // "!" in the log's name is a character of the name, not a placeholder.
    EXPECT_EQ(seen[1].args, std::vector<std::string>{(disk / "a!b.log").string()});
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text,
              "You have not established an editor pathname in the Preferences dialog.  Until you do, you will need "
              "to run your editor in the normal way, providing the file name to edit.");
    EXPECT_EQ(run.script().seen()[0].icon, Icon::Stop);
}

TEST_F(CommandsFlow, DosSessionAndDellog) {
    recorder(windows() / "RECSH.EXE");
    setenv("COMSPEC", "C:\\WINDOWS\\RECSH.EXE", 1);
    PalvernRun run(prefix);
    start(run);
    execute(run, keyword("COMMAND"));
    const std::vector<RecordedRun> seen = runs();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].program, "RECSH.EXE");
    EXPECT_TRUE(seen[0].args.empty());
    EXPECT_NE(TestPrefix::read(logFile()).find("- STARTING: DOS session"), std::string::npos);

    ASSERT_TRUE(fs::exists(logFile()));
    run.call([] { UserSettings.LogActive = 0; });
    execute(run, keyword("DELLOG"));
    EXPECT_FALSE(fs::exists(logFile()));
    EXPECT_TRUE(run.script().seen().empty());
}

TEST_F(CommandsFlow, ThePromptsOfFileclipFindAndWhere) {
    PalvernRun run(prefix);
    const std::string caption = "Palvern Command Argument";
    run.script()
        .whenDialog(caption, {{IDC_ARGUMENT_EDIT, std::string(130, 'c'), std::nullopt}}, IDC_ARGUMENT_OK)
        .whenDialog(caption, {{IDC_ARGUMENT_EDIT, std::string("needle"), std::nullopt}}, IDC_ARGUMENT_OK)
        .whenDialog(caption, {{IDC_ARGUMENT_EDIT, std::string("*.C"), std::nullopt}}, IDC_ARGUMENT_OK)
        .whenDialog(caption, {{IDC_ARGUMENT_EDIT, std::string("x"), std::nullopt}}, IDC_ARGUMENT_CANCEL, 3);
    start(run);
    std::vector<std::string> calls;
    auto record = [&](const char* what) {
        return [&calls, what](const char* answer) { calls.push_back(std::string(what) + " " + answer); };
    };
    run.call([&] {
        FileClipPrompt(Shell.MainWindow, record("save"));
        FindPrompt(record("find"));
        WherePrompt(record("where"));
        // Cancelled, none of them goes on.
        FileClipPrompt(Shell.MainWindow, record("save"));
        FindPrompt(record("find"));
        WherePrompt(record("where"));
    });
    // A value holds at most 127 characters.
    EXPECT_EQ(calls, (std::vector<std::string>{"save " + std::string(127, 'c'), "find needle", "where *.C"}));
    EXPECT_EQ(run.script().seen().size(), 6u);
    const std::string log = TestPrefix::read(logFile());
    EXPECT_NE(log.find("- FINDING: needle"), std::string::npos);
    EXPECT_NE(log.find("- WHERE IS: *.C"), std::string::npos);
}

}  // namespace
