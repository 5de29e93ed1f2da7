// The Preferences dialog in a running Palvern: what Accept puts into the
// running program (the sort order with its rebuild and log entry, the flags,
// the function keys, the caption, the log switch), what Save writes and in
// which order, what Reset shows, and the colour values it refuses.
#include "prefs/preferences.h"

#include <gtest/gtest.h>

#include "filepanel/file_list.h"
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_templates.h"
#include "tests/palvern/commands_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;

constexpr const char* kCaption = "Palvern Preferences";

class Preferences : public CommandsFlow {
protected:
    void SetUp() override {
        CommandsFlow::SetUp();
        // Name order and date order (the newest first) differ.
        DrivePrefix::file(disk / "alpha.txt", 10, 2020, 5, 1, 12, 0, 0);
        DrivePrefix::file(disk / "beta.txt", 10, 2024, 5, 1, 12, 0, 0);
    }

    // Starts Palvern with logging on, the function keys F3 and F4 and the
    // given further [OPTIONS] lines and sections.
    void Start(const std::string& options = {}, const std::string& sections = {}) {
        run.settings("[OPTIONS]\nWinClose=0\nLogActive=1\nLogFilePath=C:\\PV.LOG\n"
                     "User3={Old}{}{RECORD.EXE}{old}{}\nUser4={Max}{}{RECORD.EXE}{}{MAXIMIZE}\n"
                     + options + "[ITEMS]\nITEM {&File}\n{&About}{}{}{}{ABOUT}\n" + sections);
        run.start(disk);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    }

    // Opens the dialog; the call comes back while it waits for the user.
    HWND Open() {
        run.call([] { RunKeyword(Shell.MainWindow, "PREFER"); });
        HWND dialog = run.harness().findWindow(kCaption);
        EXPECT_TRUE(dialog) << run.harness().text();
        return dialog;
    }

    // Presses a button of the open dialog as a click would.
    void Press(HWND dialog, int id) {
        run.call([dialog, id] {
            SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dialog, id), BN_CLICKED));
        });
    }

    std::string Field(HWND dialog, int id) { return run.harness().windowText(GetDlgItem(dialog, id)); }
    bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }

    // The person picks F3 from the list and types a new ending over "{old} {}".
    void EditF3(HWND dialog, const std::string& ending) {
        const HWND combo = GetDlgItem(dialog, IDC_PREF_KEYS);
        run.call([combo] {
            SetFocus(combo);
            SendMessage(combo, CB_SETCURSEL, 2, 0);
        });
        ASSERT_EQ(run.harness().windowText(combo), "[F 3] = {Old} {} {RECORD.EXE} {old} {}");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_PREF_CHANGE))) << "a choice from the list is no edit";
        run.harness().key(VK_END);
        for (int i = 0; i < 8; ++i)
            run.harness().key(VK_BACK);
        run.harness().type(ending);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_PREF_CHANGE)));
    }

    std::string Log() { return TestPrefix::read(logFile()); }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    PalvernRun run{prefix};
};

TEST_F(Preferences, ChangingTheSortLogsItAndRebuildsTheListAtOnce) {
    Start();
    EXPECT_LT(run.entryIndex("ALPHA.TXT"), run.entryIndex("BETA.TXT"));
    run.script().whenDialog(kCaption, {{IDC_PREF_SORT_NAME, std::nullopt, 0u}, {IDC_PREF_SORT_DATE, std::nullopt, 1u}},
                            IDC_PREF_ACCEPT);
    run.runKeyword("PREFER");
    EXPECT_EQ(UserSettings.SortMethod, 3);
    EXPECT_LT(run.entryIndex("BETA.TXT"), run.entryIndex("ALPHA.TXT")) << "rebuilt in date order";
    EXPECT_EQ(Count(Log(), "- DISPLAY: changed sort from NAME to DATE"), 1) << Log();

    // Unchanged: no rebuild and no entry.
    const std::uint64_t reads = DirectoryReadCount();
    run.script().whenDialog(kCaption, {}, IDC_PREF_ACCEPT);
    run.runKeyword("PREFER");
    EXPECT_EQ(DirectoryReadCount(), reads);
    EXPECT_EQ(Count(Log(), "DISPLAY:"), 1);
}

TEST_F(Preferences, AnUnknownSortMethodLeavesTheRadiosClearAndIsKept) {
    Start("SortMethod=5\n");
    const HWND dialog = Open();
    for (int id : {IDC_PREF_SORT_NAME, IDC_PREF_SORT_EXTENSION, IDC_PREF_SORT_DATE})
        EXPECT_FALSE(Checked(dialog, id)) << id;
    Press(dialog, IDC_PREF_ACCEPT);
    EXPECT_FALSE(run.harness().findWindow(kCaption));
    EXPECT_EQ(UserSettings.SortMethod, 5);
    EXPECT_EQ(Count(Log(), "DISPLAY:"), 0);
}

TEST_F(Preferences, AnEditedKeyRunsItsNewCommandOnlyAfterChange) {
    Start();
    // Accept without Change: the edit is lost.
    HWND dialog = Open();
    EditF3(dialog, "{new} {}");
    Press(dialog, IDC_PREF_ACCEPT);
    run.harness().key(VK_F3);
    ASSERT_EQ(executed(), std::vector<std::string>{"RECORD.EXE old"});

    // Change, then Accept: F3 runs the new command at once, and its label
    // shows the new name.
    dialog = Open();
    EditF3(dialog, "{new} {}");
    run.harness().key(VK_HOME);
    for (int i = 0; i < 9; ++i)  // to the name, after "[F 3] = {"
        run.harness().key(VK_RIGHT);
    run.harness().key(VK_DELETE);
    run.harness().key(VK_DELETE);
    run.harness().key(VK_DELETE);
    run.harness().type("New");
    Press(dialog, IDC_PREF_CHANGE);
    EXPECT_EQ(run.harness().listItems(GetDlgItem(dialog, IDC_PREF_KEYS)).size(), 12u);
    Press(dialog, IDC_PREF_ACCEPT);
    run.harness().key(VK_F3);
    EXPECT_EQ(executed(), (std::vector<std::string>{"RECORD.EXE old", "RECORD.EXE new"}));
    EXPECT_EQ(KeyTable[2].Label, "New");
    EXPECT_TRUE(run.harness().contains("<F3 > New ")) << run.harness().text();
}

TEST_F(Preferences, ChangeKeepsOneItemForEachKey) {
    Start();
    const HWND dialog = Open();
    const HWND combo = GetDlgItem(dialog, IDC_PREF_KEYS);
    // Edited as F3, then F4 picked from the list: Change replaces F4, the
    // key the text now names, and F3 stays.
    EditF3(dialog, "{new} {}");
    run.call([combo] { SendMessage(combo, CB_SETCURSEL, 3, 0); });
    Press(dialog, IDC_PREF_CHANGE);
    std::vector<std::string> items = run.harness().listItems(combo);
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[2], "[F 3] = {Old} {} {RECORD.EXE} {old} {}");
    EXPECT_EQ(items[3], "[F 4] = {Max} {} {RECORD.EXE} {} {MAXIMIZE}");

    // A text without a key's label is refused.
    run.call([combo] { SetWindowText(combo, ""); });
    run.harness().type("{Stray}{}{RECORD.EXE}{}{}");
    run.script().whenBox("No Such Function Key", "OK");
    Press(dialog, IDC_PREF_CHANGE);
    ASSERT_EQ(run.script().seen().size(), 2u);  // the dialog, then the box
    EXPECT_EQ(run.script().seen()[1].caption, "No Such Function Key");
    items = run.harness().listItems(combo);
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0], "[F 1] = {} {} {} {} {}");
    Press(dialog, IDC_PREF_CANCEL);
}

TEST_F(Preferences, FlagsCaptionAndVisualBeepAfterAccept) {
    Start("Beep=0\n");
    run.script().whenDialog(kCaption,
                            {{IDC_PREF_VISUALBEEP, std::nullopt, 1u},
                             {IDC_PREF_BEEP, std::nullopt, 0u},
                             {IDC_PREF_WHOLEWORD, std::nullopt, 1u},
                             {IDC_PREF_CAPTION, "Office", std::nullopt},
                             {IDC_PREF_IGNORE, "ab", std::nullopt}},
                            IDC_PREF_ACCEPT);
    run.runKeyword("PREFER");
    EXPECT_EQ(UserSettings.VisualBeep, 1);
    EXPECT_EQ(UserSettings.Beep, 1) << "the visual beep is a beep";
    EXPECT_EQ(UserSettings.FindWholeWord, 1);
    EXPECT_EQ(UserSettings.IgnoreDrives, "AB");
    const std::string caption = run.harness().windowText(Shell.MainWindow);
    EXPECT_EQ(caption.rfind("Palvern 2.10a [", 0), 0u) << caption;
    EXPECT_EQ(caption.substr(caption.size() - 10), "] - Office") << caption;
    EXPECT_EQ(Shell.CaptionText, caption);
    // Accept stores nothing.
    EXPECT_EQ(TestPrefix::read(run.windows() / "PALVERN.INI").find("Office"), std::string::npos);
}

TEST_F(Preferences, TheLogSwitchWritesItsEntries) {
    Start();
    run.script().whenDialog(kCaption, {{IDC_PREF_LOG, std::nullopt, 0u}}, IDC_PREF_SAVE);
    run.runKeyword("PREFER");
    EXPECT_EQ(UserSettings.LogActive, 0);
    std::string log = Log();
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r'))
        log.pop_back();
    const std::string off = "- LOGGING: turned OFF in preferences";
    ASSERT_GE(log.size(), off.size());
    EXPECT_EQ(log.substr(log.size() - off.size()), off) << "the last entry:\n" << log;

    run.script().whenDialog(kCaption, {{IDC_PREF_LOG, std::nullopt, 1u}}, IDC_PREF_ACCEPT);
    run.runKeyword("PREFER");
    EXPECT_EQ(UserSettings.LogActive, 1);
    EXPECT_EQ(Count(Log(), "- LOGGING: turned ON in preferences"), 1);
}

TEST_F(Preferences, SaveWritesEveryKeyInItsOrderAndSpelling) {
    Start();
    run.script().whenDialog(kCaption,
                            {{IDC_PREF_SPEED, "38400", std::nullopt}, {IDC_PREF_MAIL_IN, "C:\\MAIL.IN", std::nullopt}},
                            IDC_PREF_SAVE);
    run.runKeyword("PREFER");
    const std::string file = TestPrefix::read(run.windows() / "PALVERN.INI");
    // The keys the file had stay where they were; the others follow in the
    // order they are written, new sections at the end.
    const char* const expected[] = {"[OPTIONS]",
                                    "WinClose=0",
                                    "LogActive=1",
                                    "LogFilePath=C:\\PV.LOG",
                                    "User3={Old} {} {RECORD.EXE} {old} {}",
                                    "User4={Max} {} {RECORD.EXE} {} {MAXIMIZE}",
                                    "KeepOpen=0",
                                    "FindWholeWord=0",
                                    "FindCaseSensitive=0",
                                    "RequireConf=1",
                                    "AllowDial=0",
                                    "FlexSize=0",
                                    "ShareTime=1",
                                    "Beep=0",
                                    "ShrinkOnRun=0",
                                    "SortMethod=1",
                                    "VisualBeep=0",
                                    "IgnoreDrives=",
                                    "PVCaption=",
                                    "User1={} {} {} {} {}",
                                    "User2=",
                                    "User5=",
                                    "User12={} {} {} {} {}",
                                    "MAIL_IN=C:\\MAIL.IN",
                                    "MAIL_OUT=",
                                    "[ITEMS]",
                                    "[EDITOR]",
                                    "EDITORNAME=NOTEPAD.EXE",
                                    "EDITLINE=",
                                    "[COLOR]",
                                    "BkRed=255",
                                    "BkGreen=255",
                                    "BkBlue=235",
                                    "[MODEM]",
                                    "ModemInit=",
                                    "ModemSpeed=38400",
                                    "ComPort=1",
                                    "DialPrefix=ATDT",
                                    "DialSuffix="};
    std::size_t at = 0;
    for (const char* line : expected) {
        const std::size_t found = file.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after offset " << at << " in\n" << file;
        at = found + 1;
    }
    EXPECT_EQ(Count(Log(), "- WRITING: Preferences -> "), 1);
    // The show word of F4 survives the round trip.
    EXPECT_EQ(UserSettings.FunctionKeys[3].RunMode, RUNMODE_MAXIMIZED);
}

TEST_F(Preferences, ResetShowsTheFilesValuesWithItsOwnDefaults) {
    Start("IgnoreDrives=e\nPVCaption=Desk\nShareTime=1\n");
    const HWND dialog = Open();
    EXPECT_EQ(Field(dialog, IDC_PREF_RED), "255") << "the running colour, without a [COLOR] section";
    run.call([dialog] {
        SetDlgItemText(dialog, IDC_PREF_CAPTION, "Edited");
        SetDlgItemText(dialog, IDC_PREF_EDITOR, "OTHER.EXE");
        CheckDlgButton(dialog, IDC_PREF_REQUIRECONF, 0);
        CheckDlgButton(dialog, IDC_PREF_SORT_NAME, 0);
    });
    // The file changes behind the running program.
    TestPrefix::write(run.windows() / "PALVERN.INI",
                      "[OPTIONS]\nIgnoreDrives=xy\nPVCaption=From file\nSortMethod=2\nUser1={One}{}{A.EXE}{}{}\n"
                      "[EDITOR]\nEditorName=vi\n[ITEMS]\nITEM {&File}\n{&About}{}{}{}{ABOUT}\n");
    Press(dialog, IDC_PREF_RESET);
    ASSERT_TRUE(run.harness().findWindow(kCaption)) << "Reset keeps the dialog open";
    const struct {
        int id;
        const char* text;
    } fields[] = {
        {IDC_PREF_CAPTION, "From file"}, {IDC_PREF_EDITOR, "VI"}, {IDC_PREF_IGNORE, "XY"},
        {IDC_PREF_RED, "150"},           {IDC_PREF_GREEN, "255"}, {IDC_PREF_BLUE, "255"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(Field(dialog, f.id), f.text) << f.id;
    EXPECT_TRUE(Checked(dialog, IDC_PREF_REQUIRECONF));
    EXPECT_FALSE(Checked(dialog, IDC_PREF_SHARETIME)) << "the dialog's own default for a missing key";
    EXPECT_TRUE(Checked(dialog, IDC_PREF_SORT_EXTENSION));
    EXPECT_FALSE(Checked(dialog, IDC_PREF_SORT_NAME));
    const std::vector<std::string> items = run.harness().listItems(GetDlgItem(dialog, IDC_PREF_KEYS));
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0], "[F 1] = {One}{}{A.EXE}{}{}");
    EXPECT_EQ(items[2], "[F 3] = ");
    EXPECT_EQ(items[11], "[F12] = ");
    // The running program keeps its values until Accept.
    EXPECT_EQ(UserSettings.PVCaption, "Desk");
    EXPECT_EQ(UserSettings.IgnoreDrives, "E");
    Press(dialog, IDC_PREF_CANCEL);
    EXPECT_EQ(UserSettings.PVCaption, "Desk");
    EXPECT_EQ(UserSettings.FunctionKeys[2].Name, "Old");
}

TEST_F(Preferences, AColourAbove255IsRefusedAndNothingIsTaken) {
    Start();
    run.script()
        .whenDialog(kCaption, {{IDC_PREF_GREEN, "256", std::nullopt}, {IDC_PREF_CAPTION, "Changed", std::nullopt}},
                    IDC_PREF_SAVE)
        .whenBox("Bad Color Value", "OK")
        .whenDialog(kCaption, {}, IDC_PREF_CANCEL);
    run.runKeyword("PREFER");
    ASSERT_EQ(run.script().seen().size(), 2u);  // the dialog, then the box
    const SeenBox& box = run.script().seen()[1];
    EXPECT_EQ(box.text, "The Green value must be a number from 0 to 255.");
    EXPECT_EQ(box.icon, platform::dialogs::BoxIcon::Exclamation);
    EXPECT_EQ(UserSettings.BkGreen, 255);
    EXPECT_EQ(UserSettings.PVCaption, "");
    EXPECT_EQ(TestPrefix::read(run.windows() / "PALVERN.INI").find("[COLOR]"), std::string::npos);

    // 255 itself is taken.
    run.script().whenDialog(kCaption, {{IDC_PREF_GREEN, "255", std::nullopt}, {IDC_PREF_BLUE, "7", std::nullopt}},
                            IDC_PREF_ACCEPT);
    run.runKeyword("PREFER");
    EXPECT_EQ(UserSettings.BkBlue, 7);
}

// Both dialogs of the preferences fit a terminal of 80 x 25 cells, caption
// and frame included, and every text shows whole inside its own control.
TEST(PreferenceDialogs, FitEightyByTwentyFiveCellsWithEveryTextWhole) {
    DrivePrefix prefix;
    const fs::path work = prefix.addDrive('d', "disk");
    PalvernRun run(prefix, {80, 25});
    run.settings("[OPTIONS]\nIgnoreDrives=c\n[ITEMS]\nITEM {&File}\n{&About}{}{}{}{ABOUT}\n");
    run.start(work);
    ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    const struct {
        const char* keyword;
        platform::DialogTemplate layout;
    } dialogs[] = {{"PREFER", PreferencesDialog()}, {"EXTENSIONS", ExtensionDialog()}};
    for (const auto& [keyword, layout] : dialogs) {
        run.call([keyword] { RunKeyword(Shell.MainWindow, keyword); });
        const HWND dialog = run.harness().findWindow(layout.caption);
        ASSERT_TRUE(dialog) << keyword;
        RECT frame;
        GetWindowRect(dialog, &frame);
        EXPECT_GE(frame.left, 0) << keyword;
        EXPECT_GE(frame.top, 0) << keyword;
        EXPECT_LE(frame.right, 80 * 8) << keyword;
        EXPECT_LE(frame.bottom, 25 * 16) << keyword;
        for (const platform::DialogItemTemplate& item : layout.items) {
            if (item.text.empty() || item.id == IDC_PREF_CHANGE)  // Change shows only after an edit
                continue;
            std::string text = item.text;
            std::erase(text, '&');
            RECT at;
            GetWindowRect(GetDlgItem(dialog, item.id), &at);
            const std::string cells =
                run.harness()
                    .row(at.top / 16)
                    .substr(static_cast<std::size_t>(at.left / 8), static_cast<std::size_t>((at.right - at.left) / 8));
            EXPECT_NE(cells.find(text), std::string::npos) << text << " in \"" << cells << "\"";
        }
        run.call([dialog] { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
        EXPECT_FALSE(run.harness().findWindow(layout.caption));
    }
}

}  // namespace
