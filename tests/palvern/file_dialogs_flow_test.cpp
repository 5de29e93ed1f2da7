// The attribute, date, rename and touch commands in a running Palvern: the
// dialogs filled and answered by the box script, the files checked on the
// host afterwards.
#include "fileops/file_dialogs.h"
#include "tests/support/local_time.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>

#include "core/brace_fields.h"
#include "menus/keywords.h"
#include "resources/PALVERN.H"
#include "tests/palvern/file_flow_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::BoxScript;
using platform::headless::SeenBox;

const char* const kSetDateCaption = "New date and time for file(s)...";
const char* const kAttributesCaption = "Select all attributes to apply...";

class FileDialogsFlow : public FileFlow {
protected:
    void SetUp() override {
        FileFlow::SetUp();
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            DrivePrefix::file(work / name, 3, 2001, 5, 6, 7, 8, 10);
    }

    void Start(const std::string& systemIni = {}) {
        if (!systemIni.empty())
            TestPrefix::write(run.windows() / "SYSTEM.INI", systemIni);
        StartWith("", "ITEM {&Files}\n{&About}{}{}{}{ABOUT}\n");
    }

    bool NoTags() { return TagCount() == 0; }

    unsigned Attributes(const std::string& name) {
        unsigned attributes = 0xFFFF;
        run.call([&] { dos_getfileattr(name.c_str(), &attributes); });
        return attributes;
    }

    // Fills SETDATE and presses OK; a rejection box is answered and the
    // dialog cancelled then.
    void SetDate(const char* caption, const std::string& date, const std::string& time) {
        run.script().whenDialog(caption, {{IDC_SETDATE_DATE, date, {}}, {IDC_SETDATE_TIME, time, {}}}, IDC_SETDATE_OK);
        run.script().whenBoxId(caption, IDC_SETDATE_CANCEL);
    }
};

// ---- Attributes ---------------------------------------------------------------------

TEST_F(FileDialogsFlow, AttributesAreExactlyTheCheckedBoxes) {
    Start();
    // Start from every attribute but system on a, read-only on b.
    run.call([] {
        dos_setfileattr("A.TXT", DOS_A_RDONLY | DOS_A_HIDDEN | DOS_A_ARCH);
        dos_setfileattr("B.TXT", DOS_A_RDONLY);
    });
    run.call([] { RefreshFileList(0); });
    Tag({"a.txt", "b.txt", "c.txt"});
    run.script().whenDialog(kAttributesCaption, {{IDC_CHGATTR_HIDDEN, {}, 1u}}, IDC_CHGATTR_OK);
    Keyword("ATTRIB");
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        EXPECT_EQ(Attributes(name), DOS_A_HIDDEN) << name;
    EXPECT_TRUE(NoTags());

    // Read-only and archive on a tagged file and a tagged directory; the
    // directory keeps its directory bit, the untagged file is left alone.
    Tag({"SUB", "c.txt"});
    run.script().whenDialog(kAttributesCaption, {{IDC_CHGATTR_READONLY, {}, 1u}, {IDC_CHGATTR_ARCHIVE, {}, 1u}},
                            IDC_CHGATTR_OK);
    Keyword("TATTRIB");
    EXPECT_EQ(Attributes("C.TXT"), DOS_A_RDONLY | DOS_A_ARCH);
    EXPECT_EQ(Attributes("SUB"), DOS_A_SUBDIR | DOS_A_RDONLY | DOS_A_ARCH);
    EXPECT_EQ(Attributes("A.TXT"), DOS_A_HIDDEN);
    struct stat st {};
    ASSERT_EQ(stat((work / "c.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only takes every write bit";

    // Cancel changes nothing and keeps the tags.
    Tag({"c.txt"});
    run.script().whenBoxId(kAttributesCaption, IDC_CHGATTR_CANCEL);
    Keyword("ATTRIB");
    EXPECT_EQ(Attributes("C.TXT"), DOS_A_RDONLY | DOS_A_ARCH);
    EXPECT_FALSE(NoTags());
    EXPECT_TRUE(run.script().unanswered().empty());
}

// ---- SETDATE ------------------------------------------------------------------------

TEST_F(FileDialogsFlow, SetDateRefusesWhatItsChecksRefuse) {
    Start();
    struct Case {
        const char* date;
        const char* time;
        const char* caption;  // "" when accepted
        const char* text;
    };
    const char* const fullDate = "Full date required, or click on [Cancel] button to quit.";
    const char* const badDay = "30 days hath September, April, June and November...";
    const char* const badYear = "DOS file year must be between 1981 and 1999.";
    const Case cases[] = {
        {"", "10:00", "No Date", fullDate},
        {"13", "10:00", "No Day", fullDate},
        {"13/1", "10:00", "Bad Month", "The month you have entered doesn't exist."},
        {"2/30/91", "10:00", "Bad Day", badDay},
        {"4/0/91", "10:00", "Bad Day", badDay},
        {"4/31/91", "10:00", "Bad Day", badDay},
        {"1/32/91", "10:00", "Bad Day", badDay},
        {"1/1", "10:00", "No Year", fullDate},
        {"1/1/1991", "10:00", "Bad Year", badYear},
        {"1/1/100", "10:00", "Bad Year", badYear},
        {"1/1/2000", "10:00", "Bad Year", badYear},
        {"1/1/91", "", "No Time", "Hour and minute required, or click on [Cancel] button to quit."},
        {"1/1/91", "25", "No Minute", "Minute required, or click on [Cancel] button to quit."},
        {"1/1/91", "25:00", "Bad Hour", "Hour must be between 1 and 23."},
        {"1/1/91", "23:60", "Bad Minute", "Minute must be between 1 and 59."},
    };
    Tag({"a.txt"});
    const std::time_t before = ModifiedAt(work / "a.txt");
    for (const Case& c : cases) {
        run.script().clear();
        SetDate(kSetDateCaption, c.date, c.time);
        run.script().whenBox(c.caption, "OK");
        Keyword("SETDATE");
        const std::vector<SeenBox>& seen = run.script().seen();
        ASSERT_EQ(seen.size(), 2u) << c.date << " " << c.time;
        EXPECT_EQ(seen[1].caption, c.caption) << c.date << " " << c.time;
        EXPECT_EQ(seen[1].text, c.text) << c.date << " " << c.time;
        EXPECT_EQ(seen[1].icon, platform::dialogs::BoxIcon::Exclamation);
        EXPECT_TRUE(run.script().unusedRules().empty()) << c.date << " " << c.time;
    }
    EXPECT_EQ(ModifiedAt(work / "a.txt"), before);
    EXPECT_FALSE(NoTags()) << "a refused date leaves the tags";
}

TEST_F(FileDialogsFlow, SetDateStampsTheTaggedFiles) {
    Start();
    struct Case {
        const char* date;
        const char* time;
        std::time_t expected;
        const char* listed;  // the date column
    };
    const Case cases[] = {
        {"12-25-91", "18:30", LocalTime(1991, 12, 25, 18, 30, 0), "12/25/91"},
        {"2/29/91", "0:00", LocalTime(1991, 3, 1, 0, 0, 0), nullptr},  // accepted; DOS makes it March 1st
        {"1/1/80", "0:00", LocalTime(1980, 1, 1, 0, 0, 0), "01/01/80"},
        {"7/4/26", "9:05", LocalTime(2026, 7, 4, 9, 5, 0), "07/04/26"},
        {"2/29/00", "23:59", LocalTime(2000, 2, 29, 23, 59, 0), "02/29/00"},
        {"12/31/79", "12:00", LocalTime(2079, 12, 31, 12, 0, 0), "12/31/79"},
    };
    for (const Case& c : cases) {
        run.script().clear();
        Tag({"a.txt", "b.txt", "SUB"});
        const std::time_t subBefore = ModifiedAt(work / "sub");
        run.script().whenDialog(kSetDateCaption, {{IDC_SETDATE_DATE, c.date, {}}, {IDC_SETDATE_TIME, c.time, {}}},
                                IDC_SETDATE_OK);
        Keyword("SETDATE");
        ASSERT_EQ(run.script().seen().size(), 1u) << c.date;
        if (c.listed) {
            EXPECT_EQ(ModifiedAt(work / "a.txt"), c.expected) << c.date;
            EXPECT_EQ(ModifiedAt(work / "b.txt"), c.expected) << c.date;
            EXPECT_EQ(run.entryLines()[static_cast<std::size_t>(Index("a.txt"))].substr(24, 8), c.listed);
        }
        EXPECT_EQ(ModifiedAt(work / "sub"), subBefore) << "a directory keeps its date";
        EXPECT_NE(ModifiedAt(work / "c.txt"), c.expected) << "an untagged file keeps its date";
        EXPECT_TRUE(NoTags());
    }
    // The next opening shows what was typed last, the year as two digits.
    const SetDateValues kept = SetDateState();
    EXPECT_EQ(kept.Year, 99);
    EXPECT_EQ(kept.Month, 12);
}

// ---- TOUCH --------------------------------------------------------------------------

TEST_F(FileDialogsFlow, TouchGivesTheClockToTheMinute) {
    Start();
    run.setClock(LocalTime(2024, 3, 5, 14, 7, 33));
    const std::time_t stamp = LocalTime(2024, 3, 5, 14, 7, 0);

    KeywordOn("a.txt", "TOUCH");
    EXPECT_EQ(ModifiedAt(work / "a.txt"), stamp);
    EXPECT_NE(ModifiedAt(work / "b.txt"), stamp);

    const std::time_t subBefore = ModifiedAt(work / "sub");
    KeywordOn("SUB", "TOUCH");
    EXPECT_EQ(ModifiedAt(work / "sub"), subBefore);

    Tag({"b.txt", "c.txt", "SUB"});
    Keyword("TTOUCH");
    EXPECT_EQ(ModifiedAt(work / "b.txt"), stamp);
    EXPECT_EQ(ModifiedAt(work / "c.txt"), stamp);
    EXPECT_EQ(ModifiedAt(work / "sub"), subBefore);
    EXPECT_TRUE(NoTags());
    EXPECT_TRUE(run.script().seen().empty());
}

// In SAFE mode the walk lets messages through after each file; one of them
// rebuilds the list (as a re-activation of the main window would) and so
// drops every tag. The walk still reaches every file tagged when it began.
LRESULT RebuildOnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        RefreshFileList(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(FileDialogsFlow, ARebuildInMidWalkLosesNoTaggedFile) {
    Start();
    ASSERT_NE(UserSettings.ShareTime, 0) << "SAFE mode is the default";
    run.setClock(LocalTime(2024, 3, 5, 14, 7, 33));
    const std::time_t stamp = LocalTime(2024, 3, 5, 14, 7, 0);
    Tag({"a.txt", "b.txt", "c.txt"});
    run.call([] {
        WNDCLASS rebuilder;
        rebuilder.lpfnWndProc = RebuildOnUserMessage;
        rebuilder.hInstance = Shell.Instance;
        rebuilder.lpszClassName = "Rebuilder";
        RegisterClass(&rebuilder);
        HWND window = CreateWindow("Rebuilder", "", WS_POPUP, 0, 0, 1, 1, 0, 0, Shell.Instance, nullptr);
        PostMessage(window, WM_USER, 0, 0);
        RunKeyword(Shell.MainWindow, "TTOUCH");
        DestroyWindow(window);
    });
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(ModifiedAt(work / name), stamp) << name;
}

// ---- RENAME -------------------------------------------------------------------------

// A typed name with a blank in it is no DOS name: the box says so, names
// the part at fault, and nothing is renamed or moved.
TEST_F(FileDialogsFlow, ANameWithABlankIsNoDosName) {
    fs::create_directories(disk / "Old Stuff");
    Start();
    const struct {
        const char* keyword;
        const char* dialog;
        int field;
        int ok;
        const char* typed;
        const char* named;
    } cases[] = {
        {"RENAME", "Palvern File Rename", IDC_RENAME_NAME, IDC_RENAME_OK, "Old Stuff", "Old Stuff"},
        {"RENAME", "Palvern File Rename", IDC_RENAME_NAME, IDC_RENAME_OK, "..\\Old Stuff\\A.TXT", "Old Stuff"},
        {"MOVE", "Palvern Move One File", IDC_ONEFILEMOVE_DEST, IDC_ONEFILEMOVE_OK, "..\\Old Stuff", "Old Stuff"},
        {"MOVE", "Palvern Move One File", IDC_ONEFILEMOVE_DEST, IDC_ONEFILEMOVE_OK, "my a.txt", "my a.txt"},
        // The copy field takes several destinations at blanks; one in
        // double quotes is one name.
        {"COPY", "Palvern SAFE File Copy", IDC_ONEFILECOPY_DEST, IDC_ONEFILECOPY_OK, "\"..\\Old Stuff\"", "Old Stuff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        run.script().clear();
        run.script().whenBox("Bad Destination", "OK");
        run.script().whenDialog(c.dialog, {{c.field, std::string(c.typed), {}}}, c.ok);
        KeywordOn("a.txt", c.keyword);
        const auto seen = run.script().seen();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].caption, "Bad Destination");
        EXPECT_EQ(seen[1].text, std::string(c.named) + " is not a valid DOS file name.");
        EXPECT_EQ(TestPrefix::read(work / "a.txt"), "xxx");
        EXPECT_TRUE(fs::is_empty(disk / "Old Stuff"));
    }
}

TEST_F(FileDialogsFlow, RenameTakesTheTypedNameAndNeverReplaces) {
    TestPrefix::write(work / "it's $x & y.txt", "odd");
    TestPrefix::write(work / "-rf", "dash");
    Start();
    auto renameTo = [&](const std::string& line, const std::string& newName, bool refused = false) {
        run.script().clear();
        if (refused)
            run.script().whenBox("Can't Move", "OK");
        run.script().whenDialog("Palvern File Rename", {{IDC_RENAME_NAME, newName, {}}}, IDC_RENAME_OK);
        KeywordOn(line, "RENAME");
    };

    renameTo("a.txt", "NEW.TXT");
    EXPECT_FALSE(fs::exists(work / "a.txt"));
    EXPECT_EQ(TestPrefix::read(work / "new.txt"), "xxx");
    EXPECT_GE(Index("new.txt"), 0);

    // Onto an existing name: refused with the box, both files whole.
    renameTo("b.txt", "C.TXT", true);
    ASSERT_EQ(run.script().seen().size(), 2u);
    EXPECT_EQ(run.script().seen()[1].text, "Unable to move file, may already exist.");
    EXPECT_EQ(TestPrefix::read(work / "b.txt"), "xxx");
    EXPECT_EQ(TestPrefix::read(work / "c.txt"), "xxx");

    // A directory too, and never onto a directory that is there.
    renameTo("c.txt", "SUB", true);
    EXPECT_EQ(run.script().seen().size(), 2u);
    EXPECT_TRUE(fs::is_directory(work / "sub"));
    EXPECT_EQ(TestPrefix::read(work / "c.txt"), "xxx");
    renameTo("SUB", "DIR2");
    EXPECT_TRUE(fs::is_directory(work / "dir2"));
    EXPECT_FALSE(fs::exists(work / "sub"));

    // To another drive: a copy under the new name, then the original goes.
    const fs::path other = prefix.addDrive('e', "other");
    DrivePrefix::file(work / "e.txt", 4, 1995, 12, 24, 18, 30, 0);
    run.call([] { RefreshFileList(0); });
    renameTo("e.txt", "E:\\MOVED.TXT");
    EXPECT_EQ(TestPrefix::read(other / "moved.txt"), "xxxx");
    EXPECT_EQ(ModifiedAt(other / "moved.txt"), LocalTime(1995, 12, 24, 18, 30, 0));
    EXPECT_FALSE(fs::exists(work / "e.txt"));
    EXPECT_EQ(Index("e.txt"), -1);
    // Onto a file there: refused, both kept.
    TestPrefix::write(other / "taken.txt", "taken");
    renameTo("c.txt", "E:\\TAKEN.TXT", true);
    EXPECT_EQ(run.script().seen().back().text, "Cannot move - file already exists.\nUse COPY command instead of MOVE.");
    EXPECT_EQ(TestPrefix::read(work / "c.txt"), "xxx");
    EXPECT_EQ(TestPrefix::read(other / "taken.txt"), "taken");

    // Files with names a shell would read are found by their aliases and
    // renamed as themselves; nothing else moves.
    const std::string oddLine = run.shownName("it's $x & y.txt");
    const std::string dashLine = run.shownName("-rf");
    ASSERT_FALSE(oddLine.empty());
    ASSERT_FALSE(dashLine.empty());
    renameTo(oddLine, "PLAIN.TXT");
    EXPECT_EQ(TestPrefix::read(work / "plain.txt"), "odd");
    EXPECT_FALSE(fs::exists(work / "it's $x & y.txt"));
    renameTo(dashLine, "DASH");
    EXPECT_EQ(TestPrefix::read(work / "dash"), "dash");
    EXPECT_FALSE(fs::exists(work / "-rf"));
    EXPECT_EQ(TestPrefix::read(work / "b.txt"), "xxx");
    EXPECT_TRUE(run.script().unanswered().empty());
}

// ---- SYSDATE ------------------------------------------------------------------------

TEST_F(FileDialogsFlow, SystemClockIsSetOnlyWhenAllowedAndSaysSoOtherwise) {
    struct Case {
        const char* systemIni;
        bool maySet;
        const char* reason;  // part of the box's text; nullptr when the clock is set
    };
    const Case cases[] = {
        {"[boot]\r\nshell=PALVERN.EXE\r\n", true, "SetClock=1"},
        {"[Session]\r\nSetClock=0\r\n", true, "SetClock=1"},
        {"[Session]\r\nSetClock=1\r\n", false, "no privilege"},
        {"[Session]\r\nSetClock=1\r\n", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemIni);
        PalvernRun clockRun{prefix};
        TestPrefix::write(clockRun.windows() / "SYSTEM.INI", c.systemIni);
        clockRun.settings("[OPTIONS]\nIgnoreDrives=c\n[ITEMS]\nITEM {&Files}\n{&About}{}{}{}{ABOUT}\n");
        clockRun.start(work);
        ASSERT_TRUE(clockRun.harness().programRunning());
        clockRun.harness().hostClock().setMaySet(c.maySet);
        clockRun.script().whenDialog("Change SYSTEM Date/Time",
                                     {{IDC_SETDATE_DATE, "12/24/91", {}}, {IDC_SETDATE_TIME, "18:30", {}}},
                                     IDC_SETDATE_OK);
        clockRun.script().whenBox("System Clock Not Changed", "OK");
        clockRun.call([] { RunKeyword(Shell.MainWindow, "SYSDATE"); });
        const std::vector<SeenBox>& seen = clockRun.script().seen();
        const std::optional<timespec> set = clockRun.harness().hostClock().lastSet();
        if (c.reason) {
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[1].icon, platform::dialogs::BoxIcon::Exclamation);
            EXPECT_EQ(seen[1].text.rfind("The system clock was not changed.", 0), 0u) << seen[1].text;
            EXPECT_NE(seen[1].text.find(c.reason), std::string::npos) << seen[1].text;
            EXPECT_NE(seen[1].text.find("timedatectl"), std::string::npos) << seen[1].text;
            EXPECT_FALSE(set.has_value());
        } else {
            EXPECT_EQ(seen.size(), 1u);
            ASSERT_TRUE(set.has_value());
            EXPECT_EQ(set->tv_sec, LocalTime(1991, 12, 24, 18, 30, 0));
            EXPECT_EQ(set->tv_nsec, 0);
        }
    }
}

// The dialog opens on the clock's date and time in system mode, and empty in
// file mode until a year has been read.
TEST_F(FileDialogsFlow, SetDateOpensOnTheClockOrOnWhatWasTypedLast) {
    Start();
    SetDateState() = SetDateValues{};
    run.setClock(LocalTime(2031, 8, 9, 7, 6, 5));
    std::string date, time;
    auto readAndCancel = [&](const char* caption) {
        HWND dialog = run.harness().findWindow(caption);
        ASSERT_NE(dialog, HWND(0)) << caption;
        char text[32] = {};
        GetDlgItemText(dialog, IDC_SETDATE_DATE, text, sizeof text);
        date = text;
        GetDlgItemText(dialog, IDC_SETDATE_TIME, text, sizeof text);
        time = text;
        EXPECT_EQ(run.harness().focus(), GetDlgItem(dialog, IDC_SETDATE_DATE));
        run.harness().key(VK_ESCAPE);
    };
    Keyword("SYSDATE");
    EXPECT_TRUE(run.harness().contains("Date : MM / DD / YY")) << run.harness().text();
    EXPECT_TRUE(run.harness().contains("Time:  HH : MM")) << run.harness().text();
    readAndCancel("Change SYSTEM Date/Time");
    EXPECT_EQ(date, "08/09/31");
    EXPECT_EQ(time, "07:06");

    SetDateState() = SetDateValues{};
    Keyword("SETDATE");
    readAndCancel(kSetDateCaption);
    EXPECT_EQ(date, "");
    EXPECT_EQ(time, "");
}

}  // namespace

namespace {

// The default setup reaches every one of these commands from its menus: a
// menu letter and an entry letter open each dialog, and the touch entries
// touch.
TEST(FileDialogsMenus, TheDefaultMenusReachEachCommand) {
    DrivePrefix prefix;
    const fs::path work = prefix.addDrive('d', "disk") / "work";
    DrivePrefix::file(work / "a.txt", 1, 2001, 5, 6, 7, 8, 10);
    DrivePrefix::file(work / "b.txt", 1, 2001, 5, 6, 7, 8, 10);
    PalvernRun run(prefix);
    run.start(work);  // no PALVERN.INI: the default one is written and read
    ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    platform::headless::Harness& h = run.harness();

    struct Entry {
        char menu;
        char entry;
        const char* caption;
    };
    const Entry dialogs[] = {
        {'F', 'A', "Select all attributes to apply..."},
        {'F', 'E', "New date and time for file(s)..."},
        {'F', 'I', "Change SYSTEM Date/Time"},
        {'F', 'R', "Palvern File Rename"},
        {'T', 'R', "Select all attributes to apply..."},
        {'F', 'C', "Palvern SAFE File Copy"},
        {'F', 'M', "Palvern Move One File"},
        {'T', 'C', "Palvern SAFE File Copy"},
        {'T', 'M', "Palvern Move Tagged Files"},
    };
    for (const Entry& e : dialogs) {
        h.key(e.menu, platform::ModAlt);
        h.key(e.entry);
        EXPECT_TRUE(h.findWindow(e.caption)) << e.menu << e.entry << "\n" << h.text();
        h.key(VK_ESCAPE);
        EXPECT_FALSE(h.findWindow(e.caption));
    }

    run.setClock(LocalTime(2024, 3, 5, 14, 7, 33));
    const std::time_t stamp = LocalTime(2024, 3, 5, 14, 7, 0);
    h.key(VK_HOME);
    h.key('F', platform::ModAlt);
    h.key('T');
    EXPECT_EQ(ModifiedAt(work / "a.txt"), stamp) << h.text();
    run.call([] { SendMessage(Shell.FileListBox, LB_SETSEL, TRUE, -1); });
    h.key('T', platform::ModAlt);
    h.key('H');
    EXPECT_EQ(ModifiedAt(work / "b.txt"), stamp) << h.text();
}

// Every entry of the default setup's menus and function keys names a
// keyword that runs, or a show word: no default entry meets "Bad Keyword".
TEST(FileDialogsMenus, EveryKeywordOfTheDefaultSetupRuns) {
    std::ifstream in(std::string(PALVERN_SOURCE_DIR) + "/resources/defaults/PALVERN.INI");
    ASSERT_TRUE(in);
    int keywords = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.back() != '}' || line.find('{') == std::string::npos || line[0] == ';')
            continue;
        const std::size_t open = line.rfind('{');
        const std::string fifth = line.substr(open + 1, line.size() - open - 2);
        if (fifth.empty() || std::count(line.begin(), line.end(), '{') < 5)
            continue;
        MenuEntry entry;
        if (ApplyShowWord(entry, fifth))
            continue;
        EXPECT_TRUE(IsKeyword(fifth)) << line;
        ++keywords;
    }
    EXPECT_GT(keywords, 70) << "the default menus were not read";
}

}  // namespace
