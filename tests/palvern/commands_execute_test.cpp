// Running entries in a running Palvern: the placeholders, the DOS limit of
// the command line, the command interpreter and the retry, the start
// failure, the directory of an entry, and EXAMINE.
#include <gtest/gtest.h>

#include "tests/palvern/commands_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;
using Icon = platform::dialogs::BoxIcon;

// Sets an environment variable for one test and puts it back after.
class ScopedVariable {
public:
    // The old value is copied into m_old before setenv, because the pointer from getenv may no
    // longer be valid once the environment changes.
    ScopedVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts the old value back, or removes the variable if it was absent before, so that later
    // tests don't find it set to an empty value. A ScopedVariable declared ahead of the PalvernRun
    // is destroyed after it, so the program keeps the test's value until it is gone.
    ~ScopedVariable() {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    // Empty when the variable was not set at all; a variable set to an empty string is kept as a
    // string of length zero.
    std::optional<std::string> m_old;
};

TEST_F(CommandsFlow, CurrentFileAndItsName) {
    // Both files exist before the program starts, so that makeCurrent can find their lines in the
    // list.
    TestPrefix::write(disk / "readme.txt", "r");
    TestPrefix::write(disk / "makefile", "m");
    PalvernRun run(prefix);
    start(run);

    struct Case {
        const char* current;
        const char* switches;
        const char* line;
    };
    // "!" stands for the whole file name and "@" for the name without its extension. A file
    // without an extension gets a closing dot from "!", so makefile becomes "makefile."; after "@"
    // the dot has to come from the Switches, as in "-f@.".
    const Case cases[] = {
        {"readme", "!", "RECORD.EXE readme.txt"},
        {"readme", "@ -v", "RECORD.EXE readme -v"},
        {"makefile", "!", "RECORD.EXE makefile."},
        {"makefile", "-f@.", "RECORD.EXE -fmakefile."},
    };
    for (const Case& c : cases) {
        makeCurrent(run, c.current);
        execute(run, program("RECORD.EXE", c.switches));
    }
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(c.line);
    EXPECT_EQ(executed(), expected);
    const std::vector<RecordedRun> seen = runs();
    ASSERT_EQ(seen.size(), 4u);
    // The inserted name reaches the program as the host file.
    EXPECT_EQ(seen[0].args, std::vector<std::string>{(disk / "readme.txt").string()});
    EXPECT_EQ(seen[0].directory, disk.string());
}

TEST_F(CommandsFlow, NoCurrentLineDropsTheRestOfTheField) {
    PalvernRun run(prefix);
    start(run);
    // An emptied list has no current line, so "!" has nothing to insert. The literal switches
    // after it go too: "! /X /Y" leaves just "RECORD.EXE ", the same line as an entry without
    // Switches.
    run.call([] { SendMessage(Shell.FileListBox, LB_RESETCONTENT, 0, 0); });
    execute(run, program("RECORD.EXE", "! /X /Y"));
    execute(run, program("RECORD.EXE"));
    // An entry without Switches ends in a blank as well.
    EXPECT_EQ(executed(), (std::vector<std::string>{"RECORD.EXE ", "RECORD.EXE "}));
    const std::vector<RecordedRun> seen = runs();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].args.empty());
}

TEST_F(CommandsFlow, TaggedNamesKeepWithin120Characters) {
    // Fourteen names need 14 * 11 = 154 characters, well over the limit, so the cut is sure to
    // happen within the tagged files.
    for (int i = 1; i <= 14; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "file%02d.txt", i);
        TestPrefix::write(disk / name, "x");
    }
    fs::create_directories(disk / "adir");
    PalvernRun run(prefix);
    start(run);
    run.call([] {
        const int entries = static_cast<int>(SendMessage(Shell.FileListBox, LB_GETCOUNT, 0, 0)) - DriveLineCount;
        // Tags the lines from 0 to entries - 1. The count is reduced by DriveLineCount so that the
        // drive lines at the end of the list stay untagged.
        SendMessage(Shell.FileListBox, LB_SELITEMRANGE, 1, MAKELPARAM(0, entries - 1));
    });
    execute(run, program("RECORD.EXE", "#"));

    // Each name of ten characters costs eleven: ten fit in 120, the
    // eleventh would not; the tagged directory is passed over.
    std::string names;
    for (int i = 1; i <= 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%sfile%02d.txt", i > 1 ? " " : "", i);
        names += name;
    }
    ASSERT_EQ(executed(), std::vector<std::string>{"RECORD.EXE " + names});
    // Ten names of ten characters and nine blanks between them. Eleven names would come to exactly
    // 120 when joined this way, so stopping at ten shows that a blank is counted for the last name
    // as well: 11 * 11 = 121.
    EXPECT_EQ(names.size(), 109u);
    const std::vector<RecordedRun> seen = runs();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].args.size(), 10u);
    EXPECT_EQ(seen[0].args[9], (disk / "file10.txt").string());
}

TEST_F(CommandsFlow, PromptsAskInTheArgumentDialog) {
    PalvernRun run(prefix);
    start(run);
    // The call comes back while the dialog waits for the user.
    run.call([] { ExecuteEntry(Shell.MainWindow, program("RECORD.EXE", "?First value?-x ?Second")); });
    ASSERT_TRUE(run.harness().findWindow("Palvern Command Argument")) << run.harness().text();
    EXPECT_TRUE(run.harness().contains("Enter value for")) << run.harness().text();
    EXPECT_TRUE(run.harness().contains("First value")) << run.harness().text();
    EXPECT_EQ(ArgumentText, "First value");
    // The blanks at both ends and the double blank inside would reveal any trimming or joining of
    // the typed value.
    run.harness().type(" two  words ");
    run.harness().key(VK_RETURN);
    ASSERT_TRUE(run.harness().contains("Second")) << run.harness().text();
    // Text is typed before Escape so that the test would notice if a cancelled prompt still passed
    // on its value.
    run.harness().type("ignored");
    run.harness().key(VK_ESCAPE);

    // The value is used exactly as typed; a cancelled prompt inserts
    // nothing and the command still runs.
    EXPECT_FALSE(run.harness().findWindow("Palvern Command Argument"));
    EXPECT_EQ(executed(), std::vector<std::string>{"RECORD.EXE  two  words -x "});
    EXPECT_EQ(ArgumentText, "");
}

TEST_F(CommandsFlow, EnvironmentVariablesAndTheWindowsDirectory) {
    // A fixed value makes the expected line predictable. It must still lead to the standard tools,
    // since the recording script calls basename.
    ScopedVariable path("PATH", "/usr/bin:/bin");
    unsetenv("PALVERN_TEST_UNSET");
    PalvernRun run(prefix);
    start(run);
    // A name may end at "%", at "}" or at the end of the field, and its case doesn't matter:
    // "%Path}x" gives the value of PATH followed directly by "x". An unset variable leaves nothing
    // between its brackets.
    execute(run, program("RECORD.EXE", "%windir% [%PATH%] [%PALVERN_TEST_UNSET%] %Path}x %windir"));
    EXPECT_EQ(executed(),
              std::vector<std::string>{"RECORD.EXE C:\\WINDOWS [/usr/bin:/bin] [] /usr/bin:/binx C:\\WINDOWS"});
    const std::vector<RecordedRun> seen = runs();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_FALSE(seen[0].args.empty());
    // The log keeps the DOS form C:\WINDOWS, while the started program receives the host path of
    // that directory.
    EXPECT_EQ(seen[0].args[0], windows().string());
}

TEST_F(CommandsFlow, TheDosLimitOf127Characters) {
    PalvernRun run(prefix);
    // The two rules answer the same caption in turn: OK for the first line that is too long,
    // Cancel for the second.
    run.script().whenBox("Command Error", "OK").whenBox("Command Error", "Cancel");
    start(run);
    const std::string words = std::string(60, 'a') + " ";
    // "RECORD.EXE " takes 11 characters, the a's and their blank 61, and the b's 55, which makes
    // exactly 127. One more b gives 128, so the two entries lie on either side of the limit.
    const MenuEntry exact = program("RECORD.EXE", words + std::string(55, 'b'));  // 11 + 116
    const MenuEntry over = program("RECORD.EXE", words + std::string(56, 'b'));   // 128
    execute(run, exact);
    EXPECT_TRUE(run.script().seen().empty());
    execute(run, over);
    execute(run, over);

    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Command line exceeds the DOS limit of 127 characters.  Select OK to truncate the command "
                            "line and continue, or CANCEL to quit.");
    EXPECT_EQ(seen[0].icon, Icon::Exclamation);
    EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    // OK cuts at the last blank of the first 127 characters; Cancel runs
    // nothing.
    const std::vector<std::string> lines = executed();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 127u);
    // The last blank within the limit stands after the a's, so the whole word of b's is lost and
    // 71 characters remain.
    EXPECT_EQ(lines[1], "RECORD.EXE " + std::string(60, 'a'));
    EXPECT_EQ(runs().size(), 2u);
}

// The limit counts characters kept. In "ab cd ef" with 6, the sixth character is the blank, so "ab
// cd" survives; in "ab cdef" it falls inside a word, and the cut goes back to "ab". A line that
// just fits keeps even its trailing blank.
TEST(CutCommandLine, AtTheLastBlankOrTheLimit) {
    EXPECT_EQ(CutCommandLine("ab cd", 10), "ab cd");
    EXPECT_EQ(CutCommandLine("ab cd ef", 6), "ab cd");
    EXPECT_EQ(CutCommandLine("ab cdef", 6), "ab");
    EXPECT_EQ(CutCommandLine("ab cdef ", 8), "ab cdef ");
    // With no blank to cut at, the line is held to the limit itself.
    EXPECT_EQ(CutCommandLine("abcdefgh", 5), "abcde");
}

TEST(NeedsCommandInterpreter, TheProgramWordAndRedirection) {
    struct Case {
        const char* line;
        bool interpreted;
    };
    // Just the first word counts as the program, so readme.bat as an argument changes nothing. A
    // redirection or pipe sign counts anywhere in the line, with or without blanks around it. A
    // bare name such as DIR goes to the interpreter too, since it may be a built-in command.
    const Case cases[] = {
        {"DIR /w ", true},
        {"c:\\bin\\go.bat x", true},
        {"TOOL.COM ", true},
        {"EDIT.EXE a<b ", true},
        {"EDIT.EXE a|b", true},
        {"EDIT.EXE >x", true},
        {"EDIT.EXE readme.bat", false},
        {"C:\\TOOLS\\EDIT.EXE ", false},
        {"edit.exe ", false},
        {"A.COMMAND.EXE ", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeedsCommandInterpreter(c.line), c.interpreted) << c.line;
}

TEST_F(CommandsFlow, StartingAnotherPalvernOrShrinkingOnRun) {
    recorder(disk / "palvern.exe");
    PalvernRun run(prefix);
    start(run);
    struct Case {
        std::int16_t shrinkOnRun;
        WORD runMode;
        const char* exePath;
        bool iconic;
    };
    // ShrinkOnRun minimizes the shell for a normal start but not for a program that itself starts
    // minimized. A program named palvern.exe minimizes it whatever the setting, the run mode, the
    // path or the case of the name.
    const Case cases[] = {
        {0, RUNMODE_NORMAL, "RECORD.EXE", false},
        {1, RUNMODE_NORMAL, "RECORD.EXE", true},
        {1, RUNMODE_MINIMIZED_NOACTIVATE, "RECORD.EXE", false},
        {0, RUNMODE_NORMAL, ".\\palvern.exe", true},
        {0, RUNMODE_MINIMIZED_NOACTIVATE, "D:\\PALVERN.EXE", true},
    };
    for (const Case& c : cases) {
        MenuEntry entry = program(c.exePath);
        entry.RunMode = c.runMode;
        bool iconic = false;
        run.call([&] {
            UserSettings.ShrinkOnRun = c.shrinkOnRun;
            ExecuteEntry(Shell.MainWindow, entry);
            // The state is read in the same call as the start, and the window is restored at once
            // so that the next case doesn't begin with a minimized shell.
            iconic = IsIconic(Shell.MainWindow) != 0;
            ShowWindow(Shell.MainWindow, SW_RESTORE);
        });
        EXPECT_EQ(iconic, c.iconic) << c.exePath << " " << c.shrinkOnRun << " " << c.runMode;
    }
    // The minimized starts run in the background, so the expected number is passed to make runs
    // wait for them.
    EXPECT_EQ(runs(std::size(cases)).size(), std::size(cases));
}

TEST_F(CommandsFlow, TheCommandInterpreterAndTheRetry) {
    // The interpreter is itself a copy of the recorder. It notes the arguments it was given and
    // runs nothing, so a case can name programs that don't exist.
    recorder(windows() / "RECSH.EXE");
    ScopedVariable comspec("COMSPEC", "C:\\WINDOWS\\RECSH.EXE");
    PalvernRun run(prefix);
    start(run);
    struct Case {
        const char* exePath;
        const char* switches;
        const char* program;
        std::vector<std::string> args;
    };
    // The interpreter gets "/c" and the line as the shell runs it.
    const std::string recorder = "'" + (windows() / "RECORD.EXE").string() + "'";
    const Case cases[] = {
        {"TYPEIT", "/w", "RECSH.EXE", {"-c", "TYPEIT /w"}},
        {"go.bat", "x", "RECSH.EXE", {"-c", "go.bat x"}},
        {"TOOL.COM", nullptr, "RECSH.EXE", {"-c", "TOOL.COM "}},
        {"RECORD.EXE", "> OUT.TXT", "RECSH.EXE", {"-c", recorder + " > OUT.TXT"}},
        {"RECORD.EXE", "plain", "RECORD.EXE", {"plain"}},
        // Started directly first; when that fails, once more through the
        // interpreter.
        {"NOSUCH.EXE", "a", "RECSH.EXE", {"-c", "NOSUCH.EXE a"}},
    };
    for (const Case& c : cases)
        execute(run, program(c.exePath, c.switches ? std::optional<std::string>(c.switches) : std::nullopt));
    const std::vector<RecordedRun> seen = runs();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].exePath);
        EXPECT_EQ(seen[i].program, cases[i].program);
        EXPECT_EQ(seen[i].args, cases[i].args);
    }
    // The failed direct start of NOSUCH.EXE stays silent because the second attempt through the
    // interpreter succeeded.
    EXPECT_TRUE(run.script().seen().empty());
}

TEST_F(CommandsFlow, AProgramThatCannotStartIsNamedAsConfigured) {
    // With an interpreter that doesn't exist either, the retry fails as well, and only then does
    // the error box appear.
    ScopedVariable comspec("COMSPEC", "NOSH.EXE");
    PalvernRun run(prefix);
    run.script().whenBox("Execution Error", "OK");
    start(run);
    // The variable in the path tells the two forms apart: the box must show the path as
    // configured, not as expanded.
    execute(run, program("%PALVERN_TEST_UNSET%NOSUCH.EXE", "!"));
    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Attempted to execute %PALVERN_TEST_UNSET%NOSUCH.EXE:\n\nFile not found.");
    EXPECT_EQ(seen[0].icon, Icon::Exclamation);
    EXPECT_EQ(seen[0].buttons, std::vector<std::string>{"OK"});
    // The status line is cleared and the shell's directory kept.
    EXPECT_EQ(run.statusText(), "");
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\");
}

TEST_F(CommandsFlow, ADirectoryOnlyEntryMovesTheShell) {
    TestPrefix::write(disk / "sub" / "inner.txt", "i");
    PalvernRun run(prefix);
    start(run);
    MenuEntry entry;
    entry.RunMode = RUNMODE_NORMAL;
    // Written in lower case to show that the shell stores and displays the path in upper case.
    entry.DirPath = "d:\\sub";
    execute(run, entry);
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\SUB");
    EXPECT_EQ(Shell.ShownPath, "D:\\SUB");
    // An ordinary move leaves the home directory alone, unlike the move during startup below.
    EXPECT_EQ(Shell.HomeDirectory, "D:\\");
    const std::vector<std::string> lines = run.entryLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("inner"), std::string::npos);

    // During the startup programs it also becomes the home directory, and
    // the list is emptied but not rebuilt.
    entry.DirPath = "E:\\WORK";
    // The flag is set and cleared within one call, so nothing else in the program runs while it is
    // on.
    run.call([&] {
        Shell.StartupInProgress = 1;
        ExecuteEntry(Shell.MainWindow, entry);
        Shell.StartupInProgress = 0;
    });
    EXPECT_EQ(Shell.CurrentDirectory, "E:\\WORK");
    EXPECT_EQ(Shell.HomeDirectory, "E:\\WORK");
    EXPECT_TRUE(run.listLines().empty());
    char cwd[80] = {};
    run.call([&] { dos_getcwd(cwd, sizeof cwd); });
    EXPECT_STREQ(cwd, "E:\\WORK");
}

TEST_F(CommandsFlow, AProgramsDirectoryLastsOnlyForItsStart) {
    PalvernRun run(prefix);
    start(run);
    execute(run, program("RECORD.EXE", std::nullopt, "E:\\WORK"));
    // The first entry changes to another drive, the second changes the directory on the shell's
    // own drive. Without a restore after the start, the second would leave the shell in D:\SUB.
    execute(run, program("RECORD.EXE", std::nullopt, "D:\\SUB"));
    const std::vector<RecordedRun> seen = runs();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].directory, (other / "work").string());
    EXPECT_EQ(seen[1].directory, (disk / "sub").string());

    // The shell's drive and directory are current again; drive E keeps the
    // entry's directory as its own.
    char shell[80] = {}, driveE[80] = {};
    run.call([&] {
        dos_getcwd(shell, sizeof shell);
        // Drives are numbered from 1 for A, so 5 is E.
        dos_getdcwd(5, driveE, sizeof driveE);
    });
    EXPECT_STREQ(shell, "D:\\");
    EXPECT_STREQ(driveE, "E:\\WORK");
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\");
}

TEST_F(CommandsFlow, ADirectoryThatCannotBeEntered) {
    PalvernRun run(prefix);
    run.script().whenBox("Bad Drive", "OK").whenBox("Bad Directory", "OK");
    start(run);
    // Q has no drive behind it, so the change of drive fails. E exists but has no NOPE, so there
    // the drive is accepted and the directory fails. In both cases the program must not start.
    execute(run, program("RECORD.EXE", std::nullopt, "Q:\\X"));
    execute(run, program("RECORD.EXE", std::nullopt, "E:\\NOPE"));
    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Cannot change to drive Q \n\nClick [Ok] to continue...");
    EXPECT_EQ(seen[0].icon, Icon::Exclamation);
    EXPECT_EQ(seen[1].text, "Cannot change to directory \\NOPE \n\nClick [Ok] to continue...");
    EXPECT_TRUE(runs().empty());
    char shell[80] = {};
    run.call([&] { dos_getcwd(shell, sizeof shell); });
    // The attempt on E must not leave the shell on that drive.
    EXPECT_STREQ(shell, "D:\\");
}

TEST_F(CommandsFlow, ExamineShowsTheNextEntryOnce) {
    PalvernRun run(prefix);
    // The two captions given with 0 come up twice each and need a single rule. "Examing Command"
    // has two rules, used in turn: OK for the first examined entry, Cancel for the second.
    run.script()
        .whenBox("Examine Next Command", "OK", 0)
        .whenBox("Examing Command", "OK")
        .whenBox("About Palvern...", "OK", 0)
        .whenBox("Examing Command", "Cancel");
    start(run);
    // The entry also has a path and a program, which fill the fields of the examine box. The
    // keyword takes precedence: the About box opens and X.EXE is not started.
    MenuEntry about = keyword("about");
    about.Name = "About it";
    about.DirPath = "D:\\";
    about.ExePath = "X.EXE";
    execute(run, keyword("EXAMINE"));
    EXPECT_EQ(ExamineNext, 1);
    execute(run, about);
    // The same entry again, now without the examine box, because the first run used up
    // ExamineNext.
    execute(run, about);

    std::vector<std::string> captions;
    for (const SeenBox& box : run.script().seen())
        captions.push_back(box.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Examine Next Command", "Examing Command", "About Palvern...",
                                                  "About Palvern..."}));
    ASSERT_GE(run.script().seen().size(), 2u);
    EXPECT_EQ(run.script().seen()[0].text,
              "The component fields for the next command will be displayed for your examination, after which you "
              "may execute the command or cancel it.\n\nThese fields represent the five sets of braces  { }  that "
              "you used for that menu entry.");
    const SeenBox& examined = run.script().seen()[1];
    EXPECT_EQ(examined.text, "The five fields you used in this command entry:\n\nName\t{About it}\nDirPath\t{D:\\}\n"
                             "ExePath\t{X.EXE}\nSwitches\t{}\nKeyword\t{about}\n\nOk to go ahead and execute this "
                             "command?");
    EXPECT_EQ(examined.icon, Icon::None);
    EXPECT_EQ(examined.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(ExamineNext, 0);

    // Cancelled, nothing of the entry runs.
    execute(run, keyword("EXAMINE"));
    execute(run, program("RECORD.EXE"));
    EXPECT_TRUE(runs().empty());
    // Cancel uses up the request as OK does, so a later entry would run without being examined.
    EXPECT_EQ(ExamineNext, 0);
    EXPECT_EQ(run.statusText(), "");
}

TEST_F(CommandsFlow, AFunctionKeyRunsItsEntry) {
    TestPrefix::write(disk / "notes.txt", "n");
    PalvernRun run(prefix);
    // User5 belongs to F5. Its five fields are name, directory, program, switches and keyword; the
    // empty directory leaves the program in the shell's own.
    start(run, "User5={Record}{}{RECORD.EXE}{!}{}\n");
    makeCurrent(run, "notes");
    run.harness().key(VK_F5);
    EXPECT_EQ(executed(), std::vector<std::string>{"RECORD.EXE notes.txt"});
    ASSERT_EQ(runs().size(), 1u);
}

}  // namespace
