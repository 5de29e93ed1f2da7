// The long-name mode in a running Palvern: a directory of names that the
// 8.3 view can only alias (scripts, marks, bad bytes, blanks, leading
// periods and dashes, 255 bytes, two names that differ only in case) is
// listed by its host names and sorted by them, and every command reaches
// exactly the entry of the line it acts on; the Preferences box switches
// the mode and keeps it in PALVERN.INI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "filepanel/file_list.h"
#include "filepanel/list_line.h"
#include "platform/text_case.h"
#include "resources/PALVERN.H"
#include "search/name_search.h"
#include "search/search_results.h"
#include "shell/main_window.h"
#include "tests/palvern/file_flow_fixture.h"

namespace {

namespace fs = std::filesystem;

// Every file holds its own name, so that what arrives somewhere shows which
// entry it came from.
const std::vector<std::string>& FixtureNames() {
    static const std::vector<std::string> names = {
        "résumé.pdf",
        "Ελληνικά.txt",
        "Кириллица.doc",
        "日本語のファイル.txt",
        "😀 party.png",
        "cafe\xCC\x81.txt",  // "e" and a combining acute accent
        "bad\xFF\xFE.bin",
        "Quarterly Report 2026.txt",
        ".bashrc",
        "-rf",
        std::string(251, 'L') + ".txt",
        "ReadMe.TXT",
        "readme.txt",
    };
    return names;
}

constexpr const char* kItems = "ITEM {&File}\n{&About}{}{}{}{ABOUT}\n";

class LongNamesFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture lies in a drive's root: "D:\" and a 255-byte name are
        // a 258-byte path, inside the long-name limit of 259.
        disk = prefix.addDrive('d', "disk");
        other = prefix.addDrive('e', "other");
        fs::create_directories(disk / "sub");
        for (const std::string& name : FixtureNames())
            TestPrefix::write(disk / name, name);
    }

    // The code page is the process's: the next test starts from the default.
    void TearDown() override { SetAnsiCodePage(CP_WINDOWS1252); }

    void Start(const std::string& options = "LongNames=1\n") {
        run.settings("[OPTIONS]\nIgnoreDrives=c\nShareTime=1\n" + options + "[ITEMS]\n" + kItems);
        run.start(disk);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    }

    // The names the list keeps for its entry lines, in list order.
    std::vector<std::string> KeptNames() {
        std::vector<std::string> names;
        run.call([&] {
            for (int i = 0; i < EntryLineCount(); ++i)
                names.push_back(KeptNameOfLine(i).value_or("<none>"));
        });
        return names;
    }

    int LineOf(const std::string& host) {
        const std::vector<std::string> names = KeptNames();
        const auto at = std::find(names.begin(), names.end(), host);
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }

    void KeywordOn(const std::string& host, const char* keyword) {
        const int line = LineOf(host);
        ASSERT_GE(line, 0) << host;
        run.runKeywordOn(line, keyword);
    }

    void TagOnly(const std::vector<std::string>& hosts) {
        run.runKeyword("UNTAG");
        for (const std::string& host : hosts) {
            const int line = LineOf(host);
            ASSERT_GE(line, 0) << host;
            run.call([line] { SendMessage(Shell.FileListBox, LB_SETSEL, TRUE, line); });
        }
    }

    void GoTo(const char* directory) {
        run.call([directory] { ChangeDirectory(Shell.CurrentDirectory, directory, Shell.MainWindow); });
    }

    // Checks that the files of `names` sit in `where` with their own
    // contents, and that nothing else arrived.
    static void ExpectExactly(const fs::path& where, const std::vector<std::string>& names) {
        std::set<std::string> present;
        for (const auto& entry : fs::directory_iterator(where))
            if (entry.is_regular_file())
                present.insert(entry.path().filename().string());
        EXPECT_EQ(present, std::set<std::string>(names.begin(), names.end())) << where;
        for (const std::string& name : names)
            EXPECT_EQ(TestPrefix::read(where / name), name);
    }

    static std::vector<std::string> AllBut(const std::string& gone) {
        std::vector<std::string> rest;
        for (const std::string& name : FixtureNames())
            if (name != gone)
                rest.push_back(name);
        return rest;
    }

    DrivePrefix prefix;
    fs::path disk, other;
    PalvernRun run{prefix};
};

// Name order as a person reads it: ASCII letters without regard to case,
// the bytes deciding between names that differ in case alone.
bool NameOrder(const std::string& a, const std::string& b) {
    const std::string la = platform::text::lowerAscii(a);
    const std::string lb = platform::text::lowerAscii(b);
    return la != lb ? la < lb : a < b;
}

TEST_F(LongNamesFlow, TheListShowsTheHostNamesWholeOrCutInTheirMiddleAndSortsByThem) {
    Start();
    std::vector<std::string> expected = FixtureNames();
    std::sort(expected.begin(), expected.end(), NameOrder);
    expected.insert(expected.begin(), "sub");
    EXPECT_EQ(KeptNames(), expected);

    const std::vector<std::string> lines = run.entryLines();
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& host = expected[i];
        const std::string& line = lines[i];
        SCOPED_TRACE(host);
        // Today's layout keeps today's columns: a 12-cell name column.
        EXPECT_EQ(DisplayWidth(line), ENTRY_LINE_LENGTH);
        const std::string field = line.substr(1, line.size() - 1 - ENTRY_TAIL_LENGTH);
        if (DisplayWidth(host) <= SHORT_NAME_COLUMN) {
            EXPECT_EQ(field.substr(0, host.size()), host) << "shown whole, in its own case";
        } else {
            const std::string ellipsis = "\xE2\x80\xA6";
            const std::size_t cut = field.find(ellipsis);
            ASSERT_NE(cut, std::string::npos) << "a longer name is cut with the ellipsis";
            EXPECT_EQ(host.compare(0, cut, field, 0, cut), 0) << "its start shows";
            // A character is kept whole or left out, so the column may end
            // in padding.
            std::string end = field.substr(cut + ellipsis.size());
            end.erase(end.find_last_not_of(' ') + 1);
            EXPECT_EQ(host.compare(host.size() - end.size(), end.size(), end), 0) << "its end shows";
        }
        EXPECT_EQ(ParseListLine(line).Directory != 0, host == "sub");
    }
    EXPECT_NE(lines[static_cast<std::size_t>(LineOf("Quarterly Report 2026.txt"))].find(".txt"), std::string::npos)
        << "the extension of a cut name shows";
    EXPECT_EQ(run.statusText().find("Quarterly"), std::string::npos) << "no caret note: the list shows the name";
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\");

    // The extension order takes what follows the last period.
    run.call([] {
        UserSettings.SortMethod = 2;
        RefreshFileList(0);
    });
    std::vector<std::string> byExtension = FixtureNames();
    std::stable_sort(byExtension.begin(), byExtension.end(), [](const std::string& a, const std::string& b) {
        const std::string ea = platform::text::lowerAscii(std::string(LongNameExtension(a)));
        const std::string eb = platform::text::lowerAscii(std::string(LongNameExtension(b)));
        return ea != eb ? ea < eb : NameOrder(a, b);
    });
    byExtension.insert(byExtension.begin(), "sub");
    EXPECT_EQ(KeptNames(), byExtension);
}

// Two names that the list cuts alike: a rebuild puts the caret back on the
// entry it was on, and a batch delete takes exactly the tagged one.
TEST_F(LongNamesFlow, NamesCutAlikeStayApart) {
    TestPrefix::write(disk / "Quarterly Review 2026.txt", "the review");
    Start();
    const int review = LineOf("Quarterly Review 2026.txt");
    const int report = LineOf("Quarterly Report 2026.txt");
    ASSERT_GE(review, 0);
    ASSERT_GE(report, 0);
    const std::vector<std::string> lines = run.entryLines();
    ASSERT_EQ(ListLineKey(lines[static_cast<std::size_t>(review)]),
              ListLineKey(lines[static_cast<std::size_t>(report)]))
        << "the two lines show one name";
    run.call([review] {
        SendMessage(Shell.FileListBox, LB_SETCARETINDEX, static_cast<WPARAM>(review), 0);
        RefreshFileList(0);
    });
    LRESULT caret = 0;
    run.call([&] { caret = SendMessage(Shell.FileListBox, LB_GETCARETINDEX, 0, 0); });
    EXPECT_EQ(caret, review);

    TagOnly({"Quarterly Review 2026.txt"});
    run.script().whenBox("Batch Delete", "Yes");
    run.runKeyword("TDELETE");
    EXPECT_FALSE(fs::exists(disk / "Quarterly Review 2026.txt"));
    ExpectExactly(disk, FixtureNames());
}

TEST_F(LongNamesFlow, TheNameColumnWidensWithTheList) {
    EXPECT_EQ(NameColumnWidth(DEFAULT_LIST_CLIENT_CELLS), SHORT_NAME_COLUMN);
    EXPECT_EQ(NameColumnWidth(DEFAULT_LIST_CLIENT_CELLS - 5), SHORT_NAME_COLUMN);
    EXPECT_EQ(NameColumnWidth(DEFAULT_LIST_CLIENT_CELLS + 30), SHORT_NAME_COLUMN + 30);

    ListEntry entry;
    entry.Name = "QUARTE~1.TXT";
    const std::string host = "Quarterly Report 2026.txt";
    const std::string wide = FormatLongListLine(entry, host, 42);
    EXPECT_EQ(wide.size(), ENTRY_LINE_LENGTH + 30);
    EXPECT_EQ(wide.substr(1, host.size()), host);
    // The columns after the name are read from the end of a wider line.
    entry.Attribute = ATTR_DIRECTORY | ATTR_HIDDEN;
    const ListLineFields fields = ParseListLine(FormatLongListLine(entry, host, 42));
    EXPECT_TRUE(fields.Directory && fields.Hidden && !fields.ReadOnly);

    // The list that is laid out today is as wide as the default.
    Start();
    EXPECT_EQ(CutInTheMiddle(host, 12), "Quarte\xE2\x80\xA6"
                                        "6.txt");
    std::size_t width = 0;
    run.call([&] { width = ListNameColumnWidth(); });
    EXPECT_EQ(width, SHORT_NAME_COLUMN);

    // A list eight cells wider gets a name column eight cells wider.
    run.call([] {
        RECT r{};
        GetWindowRect(Shell.FileListBox, &r);
        SetWindowPos(Shell.FileListBox, 0, 0, 0, r.right - r.left + 8 * Shell.BaseX, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        RefreshFileList(0);
    });
    const std::vector<std::string> lines = run.entryLines();
    const int report = LineOf(host);
    ASSERT_GE(report, 0);
    const std::string& line = lines[static_cast<std::size_t>(report)];
    EXPECT_EQ(DisplayWidth(line), ENTRY_LINE_LENGTH + 8);
    const std::string cut = CutInTheMiddle(host, 20);
    EXPECT_EQ(line.substr(1, cut.size()), cut);
}

TEST_F(LongNamesFlow, CopyAndRenameReachExactlyTheirEntry) {
    Start();
    for (const std::string& name : FixtureNames()) {
        run.script().whenDialog("Palvern SAFE File Copy", {{IDC_ONEFILECOPY_DEST, std::string("E:\\"), {}}},
                                IDC_ONEFILECOPY_OK);
        KeywordOn(name, "COPY");
    }
    ExpectExactly(other, FixtureNames());
    ExpectExactly(disk, FixtureNames());

    std::vector<std::string> renamed;
    for (const std::string& name : FixtureNames()) {
        // A blank in a long name is no fault; the 255-byte name keeps its
        // length.
        const std::string to = name.size() < 255 ? "N " + name : "N" + name.substr(1);
        run.script().whenDialog("Palvern File Rename", {{IDC_RENAME_NAME, to, {}}}, IDC_RENAME_OK);
        KeywordOn(name, "RENAME");
        ASSERT_TRUE(fs::exists(disk / to)) << to;
        EXPECT_EQ(TestPrefix::read(disk / to), name);
        renamed.push_back(to);
    }
    EXPECT_GE(LineOf("N readme.txt"), 0);
    EXPECT_GE(LineOf("N ReadMe.TXT"), 0);
    for (const platform::headless::SeenBox& box : run.script().seen())
        EXPECT_EQ(box.kind, platform::headless::BoxKind::Dialog) << box.caption << ": " << box.text;
}

TEST_F(LongNamesFlow, MoveTakesEachEntryAndAQuotedDestinationWithBlanks) {
    fs::create_directories(disk / "Old Stuff");
    Start();
    run.script().whenDialog("Palvern Move One File", {{IDC_ONEFILEMOVE_DEST, std::string("\"Old Stuff\""), {}}},
                            IDC_ONEFILEMOVE_OK);
    KeywordOn("Quarterly Report 2026.txt", "MOVE");
    ExpectExactly(disk / "Old Stuff", {"Quarterly Report 2026.txt"});

    for (const std::string& name : AllBut("Quarterly Report 2026.txt")) {
        run.script().whenDialog("Palvern Move One File", {{IDC_ONEFILEMOVE_DEST, std::string("E:\\"), {}}},
                                IDC_ONEFILEMOVE_OK);
        KeywordOn(name, "MOVE");
    }
    ExpectExactly(other, AllBut("Quarterly Report 2026.txt"));
    ExpectExactly(disk, {});

    // The tagged copy takes a quoted destination as one.
    GoTo("E:\\");
    fs::create_directories(other / "Two Words");
    TagOnly({"readme.txt", "日本語のファイル.txt"});
    run.script().whenDialog("Palvern SAFE File Copy", {{IDC_FILECOPY_DEST, std::string("\"Two Words\""), {}}},
                            IDC_FILECOPY_OK);
    run.runKeyword("TCOPY");
    ExpectExactly(other / "Two Words", {"readme.txt", "日本語のファイル.txt"});
}

TEST_F(LongNamesFlow, DeleteAndShredRemoveOnlyTheirEntry) {
    Start();
    std::vector<std::string> left = FixtureNames();
    for (std::size_t i = 0; i < FixtureNames().size(); ++i) {
        const std::string& name = FixtureNames()[i];
        const bool shred = i % 2 == 1;
        run.script().whenBox(shred ? "Shred?" : "Delete?", "OK");
        KeywordOn(name, shred ? "SHRED" : "DELETE");
        left.erase(std::find(left.begin(), left.end(), name));
        ExpectExactly(disk, left);
        EXPECT_EQ(LineOf(name), -1);
    }
    ASSERT_EQ(run.script().seen().size(), FixtureNames().size());
    EXPECT_EQ(run.script().seen()[7].text, "Please confirm shredding of Quarterly Report 2026.txt:");
    EXPECT_EQ(run.script().seen()[12].text, "Please confirm deletion of readme.txt:");
}

TEST_F(LongNamesFlow, PickUpAndDeliverEveryName) {
    Start();
    TagOnly(FixtureNames());
    run.runKeyword("PICKUP");
    run.script().whenBox("Packing List of Files: ", "OK");
    run.runKeyword("PACKING");
    ASSERT_EQ(run.script().seen().size(), 1u);
    for (const std::string& name : FixtureNames())
        EXPECT_NE(run.script().seen()[0].text.find("D:\\" + name + "\n"), std::string::npos) << name;

    GoTo("E:\\");
    EXPECT_EQ(Shell.CurrentDirectory, "E:\\");
    run.runKeyword("DELIVER");
    ExpectExactly(other, FixtureNames());
}

TEST_F(LongNamesFlow, FindAndWhereGiveTheEntriesThemselves) {
    fs::create_directories(disk / "sub" / "Deeper Down");
    TestPrefix::write(disk / "sub" / "Deeper Down" / "readme.txt", "elsewhere");
    Start();

    // FIND: every file holds its own name, so ".txt" is in those named so
    // (in any case), each named whole on its line.
    run.script().whenDialog("Palvern Command Argument", {{IDC_ARGUMENT_EDIT, std::string(".txt"), {}}},
                            IDC_ARGUMENT_OK);
    run.runKeyword("FIND");
    HWND dialog = run.harness().findWindow("Doubleclick on entry edits that file...");
    ASSERT_TRUE(dialog) << run.harness().text();
    HWND results = GetDlgItem(dialog, IDC_FIND_LIST);
    std::vector<std::string> lines = run.harness().listItems(results);
    std::set<std::string> found;
    run.call([&] {
        for (int i = 1; i < static_cast<int>(lines.size()); ++i)
            found.insert(KeptResultName(results, i).value_or("<none>"));
    });
    const std::set<std::string> withTxt = {"Ελληνικά.txt",
                                           "日本語のファイル.txt",
                                           "cafe\xCC\x81.txt",
                                           "Quarterly Report 2026.txt",
                                           std::string(251, 'L') + ".txt",
                                           "ReadMe.TXT",
                                           "readme.txt"};
    EXPECT_EQ(found, withTxt);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(std::any_of(withTxt.begin(), withTxt.end(), [&](const std::string& name) {
            const std::string head = lines[i].substr(0, lines[i].find('\t'));
            return head.rfind(" " + name, 0) == 0 && head.find_first_not_of(' ', name.size() + 1) == std::string::npos;
        })) << lines[i];
    run.call([dialog] { SendMessage(dialog, WM_COMMAND, IDC_FIND_CANCEL, 0); });

    // WHERE: the two readme files of the drive; Goto on the one below
    // enters its long path and tags exactly that entry.
    run.script().whenDialog("Palvern Command Argument", {{IDC_ARGUMENT_EDIT, std::string("readme.txt"), {}}},
                            IDC_ARGUMENT_OK);
    run.runKeyword("WHERE");
    dialog = run.harness().findWindow("Doubleclick on entry changes to that directory...");
    ASSERT_TRUE(dialog) << run.harness().text();
    results = GetDlgItem(dialog, IDC_WHERE_LIST);
    lines = run.harness().listItems(results);
    ASSERT_EQ(lines.size(), 4u) << "the header, readme.txt twice and ReadMe.TXT";
    int below = -1;
    for (int i = 1; i < 4; ++i)
        if (lines[static_cast<std::size_t>(i)].substr(45) == "D:\\sub\\Deeper Down")
            below = i;
    ASSERT_GE(below, 0) << lines[1] << "\n" << lines[2] << "\n" << lines[3];
    run.call([results, below, dialog] {
        SendMessage(results, LB_SETCURSEL, static_cast<WPARAM>(below), 0);
        SendMessage(dialog, WM_COMMAND, IDC_WHERE_GOTO, 0);
    });
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\sub\\Deeper Down");
    const int line = LineOf("readme.txt");
    ASSERT_GE(line, 0);
    EXPECT_EQ(run.harness().listSelection(Shell.FileListBox), std::vector<int>{line});
}

// The clipboard export gives the names whole, in a column as wide as the
// longest, whatever the list shows.
TEST_F(LongNamesFlow, TheClipboardExportNamesTheEntriesWhole) {
    Start();
    const std::string longest = std::string(251, 'L') + ".txt";
    TagOnly({"Quarterly Report 2026.txt", longest});
    run.runKeyword("FILEINFO");
    const std::string text = run.clipboardText().value_or("");
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(lines[0].rfind(longest + " ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Quarterly Report 2026.txt ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[0].size(), lines[1].size()) << "the columns line up behind the longest name";
}

// Printing opens each tagged file by its kept name and heads it with that
// name: of two names that differ in case, the tagged one prints.
TEST_F(LongNamesFlow, PrintingHeadsEachFileWithItsLongName) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    TestPrefix::write(run.windows() / "WIN.INI", "[windows]\ndevice=PDF Printer,PDF,E:\\OUT.PDF\n");
    Start("LongNames=1\n[PRINTER]\nHeadings=1\n");
    TagOnly({"Quarterly Report 2026.txt", "readme.txt"});
    run.runKeyword("PRINT");
    // A new name is made as it is given: the device's name, in capitals.
    const std::string command = "pdftotext -layout '" + (other / "OUT.PDF").string() + "' - 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        pclose(pipe);
    }
    EXPECT_NE(text.find("Quarterly Report 2026.txt "), std::string::npos) << text;
    EXPECT_NE(text.find("readme.txt "), std::string::npos) << text;
    EXPECT_NE(text.find("1> readme.txt"), std::string::npos) << "the tagged entry itself printed\n" << text;
    EXPECT_EQ(text.find("ReadMe.TXT"), std::string::npos) << "its case twin was not tagged\n" << text;
}

// The command line takes quoted long names with blanks: CD's, COPY's
// source and destinations, MOVE's one destination.
TEST_F(LongNamesFlow, TheCommandLineTakesQuotedNamesWithBlanks) {
    fs::create_directories(disk / "Old Stuff");
    fs::create_directories(disk / "Two Words");
    Start();
    auto command = [this](const std::string& text) {
        run.call([] { SetFocus(Shell.FileListBox); });
        if (!Shell.CmdLineDialog)
            run.harness().key(VK_RETURN, platform::ModShift);
        ASSERT_TRUE(Shell.CmdLineDialog);
        run.call([] {
            const HWND combo = GetDlgItem(Shell.CmdLineDialog, IDC_CMDLINE_COMBO);
            SetWindowText(combo, "");
            SetFocus(combo);
        });
        run.harness().type(text);
        run.harness().key(VK_RETURN);
    };
    command("copy \"Quarterly Report 2026.txt\" \"Old Stuff\", \"Two Words\"");
    ExpectExactly(disk / "Old Stuff", {"Quarterly Report 2026.txt"});
    ExpectExactly(disk / "Two Words", {"Quarterly Report 2026.txt"});
    command("move readme.txt \"Old Stuff\"");
    ExpectExactly(disk / "Old Stuff", {"Quarterly Report 2026.txt", "readme.txt"});
    EXPECT_TRUE(fs::exists(disk / "ReadMe.TXT")) << "its case twin stays";
    command("cd \"Two Words\"");
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\Two Words");
    EXPECT_GE(LineOf("Quarterly Report 2026.txt"), 0);
}

TEST_F(LongNamesFlow, PreferencesSwitchesTheModeAndSavesIt) {
    Start("");
    EXPECT_EQ(KeptNames(), std::vector<std::string>(FixtureNames().size() + 1, "<none>")) << "8.3 lines";
    run.script().whenDialog("Palvern Preferences", {{IDC_PREF_LONGNAMES, std::nullopt, 1u}}, IDC_PREF_SAVE);
    run.runKeyword("PREFER");
    EXPECT_EQ(UserSettings.LongNames, 1);
    EXPECT_NE(TestPrefix::read(run.windows() / "PALVERN.INI").find("LongNames=1"), std::string::npos);
    EXPECT_GE(LineOf("readme.txt"), 0) << "the list was rebuilt with long names";
    EXPECT_GE(LineOf("ReadMe.TXT"), 0);

    run.script().whenDialog("Palvern Preferences", {{IDC_PREF_LONGNAMES, std::nullopt, 0u}}, IDC_PREF_ACCEPT);
    run.runKeyword("PREFER");
    EXPECT_EQ(UserSettings.LongNames, 0);
    EXPECT_EQ(run.entryIndex("Quarterly Report 2026.txt"), -1) << "aliases again";
    EXPECT_FALSE(run.shownName("Quarterly Report 2026.txt").empty());
    EXPECT_EQ(KeptNames(), std::vector<std::string>(FixtureNames().size() + 1, "<none>"));
}

}  // namespace

namespace {

// Enter on a line goes by the name kept beside it: a directory whose name
// holds blanks is entered, however its line is cut.
TEST_F(LongNamesFlow, EnterOpensTheDirectoryOfItsLine) {
    fs::create_directories(disk / "sub" / "Deeper Down");
    Start();
    for (const char* name : {"sub", "Deeper Down"}) {
        const int line = LineOf(name);
        ASSERT_GE(line, 0) << name;
        run.call([line] {
            SendMessage(Shell.FileListBox, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
            OpenSelectedLine(Shell.MainWindow);
        });
    }
    std::string current;
    run.call([&] { current = Shell.CurrentDirectory; });
    EXPECT_EQ(current, "D:\\sub\\Deeper Down");
}

// A SAFE copy stages its file beside the destination: in a directory whose
// long path is past the 8.3 limit of 79 characters as well.
TEST_F(LongNamesFlow, ASafeCopyReachesADirectoryPastTheShortPathLimit) {
    const std::string deep = "a directory whose name alone is longer than any 8.3 path could be";
    fs::create_directories(other / deep);
    Start();
    run.script().whenDialog("Palvern SAFE File Copy",
                            {{IDC_ONEFILECOPY_DEST, "\"E:\\" + deep + "\\" + deep + ".txt\"", {}}}, IDC_ONEFILECOPY_OK);
    KeywordOn("readme.txt", "COPY");
    EXPECT_EQ(TestPrefix::read(other / deep / (deep + ".txt")), "readme.txt");
    EXPECT_TRUE(run.script().unanswered().empty());
}

}  // namespace

namespace {

// The window filling a wider terminal gives the name column its room: the
// list is built again for it, with the caret and the tags where they were.
TEST_F(LongNamesFlow, AWindowThatFillsTheTerminalWidensTheNameColumnAndKeepsTheTags) {
    const std::string host = "Quarterly Report 2026.txt";
    TestPrefix::write(disk / host, host);
    Start();
    TagOnly({host, "readme.txt"});
    std::size_t before = 0;
    run.call([&] { before = BuiltNameColumnWidth(); });
    EXPECT_EQ(before, SHORT_NAME_COLUMN);
    run.call([] { ShowWindow(Shell.MainWindow, SW_SHOWMAXIMIZED); });
    std::size_t after = 0;
    std::vector<int> tagged;
    run.call([&] {
        after = BuiltNameColumnWidth();
        for (int i = 0; i < EntryLineCount(); ++i)
            if (SendMessage(Shell.FileListBox, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
                tagged.push_back(i);
    });
    EXPECT_GT(after, host.size());
    EXPECT_EQ(tagged, (std::vector<int>{LineOf(host), LineOf("readme.txt")}));
    const std::string line = run.entryLines()[static_cast<std::size_t>(LineOf(host))];
    EXPECT_EQ(line.substr(1, host.size()), host) << "whole now";
}

}  // namespace

namespace {

// The same names in the 8.3 mode: each shows by its alias, and every
// command on its line reaches exactly that entry, with its Linux name kept
// wherever it goes.
TEST_F(LongNamesFlow, InThe83ModeEveryNameIsReachedThroughItsAlias) {
    Start("LongNames=0\n");
    auto lineOf = [&](const std::string& host) { return run.entryIndex(run.shownName(host)); };
    std::vector<std::string> names = FixtureNames();
    // The 255-byte name's DOS path is short; only its Linux path is long.
    for (const std::string& name : names)
        EXPECT_GE(lineOf(name), 0) << name;

    // Copied to E: one by one, each keeps its own Linux name and contents.
    for (const std::string& name : names) {
        run.script().whenDialog("Palvern SAFE File Copy", {{IDC_ONEFILECOPY_DEST, std::string("E:\\"), {}}},
                                IDC_ONEFILECOPY_OK);
        run.runKeywordOn(lineOf(name), "COPY");
    }
    ExpectExactly(other, names);

    // Picked up from E: and delivered into D:\SUB, each under its own name.
    GoTo("E:\\");
    run.runKeyword("UNTAG");
    for (const std::string& name : names)
        run.call([i = lineOf(name)] { SendMessage(Shell.FileListBox, LB_SETSEL, TRUE, i); });
    run.runKeyword("PICKUP");
    GoTo("D:\\SUB");
    run.script().clear();
    run.runKeyword("DELIVER");
    for (const auto& box : run.script().seen())
        ADD_FAILURE() << box.caption << ": " << box.text;
    ExpectExactly(disk / "sub", names);

    // Moved one by one from D:\SUB to E:\MOVED, each keeping its name; but
    // once ReadMe.TXT is there as README.TXT, readme.txt, alone in D:\SUB
    // now and so README.TXT as well, has the same DOS name: that move is
    // refused and the file stays.
    fs::create_directories(other / "moved");
    run.script().clear();
    run.script().whenBox("Can't Move", "OK");
    for (const std::string& name : names) {
        run.script().whenDialog("Palvern Move One File", {{IDC_ONEFILEMOVE_DEST, std::string("E:\\MOVED"), {}}},
                                IDC_ONEFILEMOVE_OK);
        const int line = lineOf(name);
        ASSERT_GE(line, 0) << name;
        run.runKeywordOn(line, "MOVE");
    }
    std::vector<std::string> moved = names;
    moved.erase(std::find(moved.begin(), moved.end(), "readme.txt"));
    ExpectExactly(other / "moved", moved);
    ExpectExactly(disk / "sub", {"readme.txt"});
    ASSERT_EQ(run.script().seen().size(), names.size() + 1);
    EXPECT_EQ(run.script().seen().back().caption, "Can't Move");
    GoTo("D:\\");

    // Deleted and shredded by turns: only the entry of the line goes.
    std::vector<std::string> left = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool shred = i % 2 == 1;
        run.script().whenBox(shred ? "Shred?" : "Delete?", "OK");
        const int line = lineOf(names[i]);
        ASSERT_GE(line, 0) << names[i];
        run.runKeywordOn(line, shred ? "SHRED" : "DELETE");
        left.erase(std::find(left.begin(), left.end(), names[i]));
        ExpectExactly(disk, left);
    }
}

}  // namespace

namespace {

// A WHERE line of a long name takes 45 cells before its directory, however
// many bytes its characters take, and never ends inside one.
TEST(LongWhereLines, TheEntryTakesItsCellsBeforeTheDirectory) {
    SetAnsiCodePage(CP_UTF8);
    dos_find_t found;
    found.size64 = found.size = 22;
    for (const std::string name : {"\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0.doc",
                                   "Quarterly Report 2026.txt", "readme.txt"}) {
        SCOPED_TRACE(name);
        const std::string line = FormatLongWhereLine(found, name, "D:\\sub");
        ASSERT_GE(line.size(), 6u);
        const std::string entry = line.substr(0, line.size() - 6);
        EXPECT_EQ(line.substr(line.size() - 6), "D:\\sub");
        EXPECT_EQ(DisplayWidth(entry), WHERE_DIRECTORY_COLUMN);
        EXPECT_EQ(entry, CutInTheMiddle(entry, WHERE_DIRECTORY_COLUMN));
    }
    SetAnsiCodePage(CP_WINDOWS1252);
}

}  // namespace
