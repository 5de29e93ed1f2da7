// FIND and WHERE as a person meets them: the keyword asks for the text, the
// dialog opens on what the search found (or a box says nothing was found),
// and Edit or Goto acts on the chosen line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/PALVERN.H"
#include "search/name_search.h"
#include "search/search_dialogs.h"
#include "search/search_results.h"
#include "tests/palvern/commands_fixture.h"
#include "tests/support/data_ranges.h"

namespace {

// The bytes read from one watched file (by its inode), and a bound past
// which its reads give the end of the file, so that a search that reads
// what it should not ends soon and is seen to have read too much.
struct WatchedReads {
    std::atomic<ino_t> inode{0};
    std::atomic<std::uint64_t> bytes{0};
    std::uint64_t bound = 0;
};
WatchedReads g_watched;

bool Watched(int fd) {
    const ino_t inode = g_watched.inode.load();
    struct stat st {};
    return inode != 0 && fstat(fd, &st) == 0 && st.st_ino == inode;
}

// The count of a read of `got` bytes from `fd`; false when the watched file
// has been read past its bound.
bool Counted(int fd, ssize_t got) {
    if (got <= 0 || !Watched(fd))
        return true;
    return g_watched.bytes.fetch_add(static_cast<std::uint64_t>(got)) <= g_watched.bound;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    const auto got = static_cast<ssize_t>(syscall(SYS_read, fd, buffer, count));
    return Counted(fd, got) ? got : 0;
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    const auto got = static_cast<ssize_t>(syscall(SYS_pread64, fd, buffer, count, offset));
    return Counted(fd, got) ? got : 0;
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return pread64(fd, buffer, count, offset);
}

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;

constexpr const char* kFindCaption = "Doubleclick on entry edits that file...";
constexpr const char* kWhereCaption = "Doubleclick on entry changes to that directory...";

class SearchFlow : public CommandsFlow {
protected:
    // Starts Palvern in D:\ with the given [OPTIONS] lines (and sections
    // after them).
    void Start(const std::string& options = {}) { start(run, options); }

    // Runs a keyword whose prompt is answered with `answer`, and returns the
    // lines of the result dialog it opened (empty when none opened). The
    // dialog stays open.
    std::vector<std::string> Search(const char* keyword, const std::string& answer, const char* caption) {
        run.script().whenDialog("Palvern Command Argument", {{IDC_ARGUMENT_EDIT, answer, {}}}, IDC_ARGUMENT_OK);
        run.runKeyword(keyword);
        dialog = run.harness().findWindow(caption);
        if (!dialog)
            return {};
        return run.harness().listItems(
            GetDlgItem(dialog, keyword == std::string("FIND") ? IDC_FIND_LIST : IDC_WHERE_LIST));
    }

    std::vector<std::string> Find(const std::string& text) { return Search("FIND", text, kFindCaption); }
    std::vector<std::string> Where(const std::string& name) { return Search("WHERE", name, kWhereCaption); }

    // "NAME:line" for each result line of a FIND list.
    static std::vector<std::string> Hits(const std::vector<std::string>& lines) {
        std::vector<std::string> hits;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::size_t tab = line.find('\t');
            const std::size_t open = line.find('(');
            std::string name = line.substr(1, tab - 1);
            name.erase(name.find_last_not_of(' ') + 1);
            hits.push_back(name + ":" + std::to_string(std::stoi(line.substr(open + 1))));
        }
        return hits;
    }

    // The boxes seen with this caption.
    std::vector<SeenBox> Boxes(const std::string& caption) {
        std::vector<SeenBox> found;
        for (const SeenBox& box : run.script().seen())
            if (box.caption == caption)
                found.push_back(box);
        return found;
    }

    // Selects line `index` of the open dialog's list and presses a button.
    void Choose(int listId, int index, int buttonId) {
        HWND list = GetDlgItem(dialog, listId);
        HWND button = GetDlgItem(dialog, buttonId);
        HWND target = dialog;
        run.call([list, index, button, buttonId, target] {
            SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
            SendMessage(target, WM_COMMAND, static_cast<WPARAM>(buttonId), MAKELPARAM(button, 0));
        });
    }

    PalvernRun run{prefix};
    HWND dialog = 0;
};

// The whole-word rule tests only the first occurrence in a line, with
// blanks, punctuation and the line's ends as word ends; characters above
// 127 are letters.
TEST_F(SearchFlow, WholeWordCatTestsTheFirstOccurrenceOnly) {
    struct Case {
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"a cat, a dog", true},
        {"(cat)", true},
        {"concat", false},
        {"concatenate cat", false},
        {"cat at the start", true},
        {"at the end: cat", true},
        {"cat_or_dog", true},
        {"cats", false},
        {"\xE9"
         "cat",
         false},
        {"\tcat\t", true},
    };
    std::string text;
    std::vector<std::string> expected;
    int number = 0;
    for (const Case& c : cases) {
        text += std::string(c.text) + "\n";
        ++number;
        if (c.found)
            expected.push_back("WORDS.TXT:" + std::to_string(number));
    }
    TestPrefix::write(disk / "words.txt", text);
    Start("FindWholeWord=1\n");
    const std::vector<std::string> lines = Find("cat");
    ASSERT_FALSE(lines.empty()) << run.harness().text();
    EXPECT_EQ(lines[0], " ::: String Target for case-INsensitive, whole-word FIND:  cat :::");
    EXPECT_EQ(Hits(lines), expected);
    EXPECT_EQ(lines[1], " WORDS.TXT   \t(   1)\tA CAT, A DOG");
    run.harness().key(VK_ESCAPE);
    EXPECT_FALSE(run.harness().findWindow(kFindCaption));
}

// Ignoring case, the header shows the target as typed and the lines in
// upper case; with case on, only the exact spelling is found.
TEST_F(SearchFlow, CaseRulesAndTheHeader) {
    TestPrefix::write(disk / "pets.txt", "CAT\ncat\nCat\n  dog\n");
    Start();
    std::vector<std::string> lines = Find("Cat");
    ASSERT_EQ(lines.size(), 4u) << run.harness().text();
    EXPECT_EQ(lines[0], " ::: String Target for case-INsensitive, partial-word FIND:  Cat :::");
    EXPECT_EQ(lines[3], " PETS.TXT    \t(   3)\tCAT");
    run.harness().key(VK_ESCAPE);

    PalvernRun second(prefix);
    start(second, "FindCaseSensitive=1\n");
    second.script().whenDialog("Palvern Command Argument", {{IDC_ARGUMENT_EDIT, "Cat", {}}}, IDC_ARGUMENT_OK);
    second.runKeyword("FIND");
    HWND found = second.harness().findWindow(kFindCaption);
    ASSERT_TRUE(found) << second.harness().text();
    EXPECT_EQ(second.harness().listItems(GetDlgItem(found, IDC_FIND_LIST)),
              (std::vector<std::string>{" ::: String Target for case-sensitive, partial-word FIND:  Cat :::",
                                        " PETS.TXT    \t(   3)\tCat"}));
}

// Pieces of 255 characters count as lines; the first 512 characters (after
// CR LF became one) decide whether a file is binary; Ctrl-Z ends a file.
TEST_F(SearchFlow, LineNumbersPiecesAndBinaryFiles) {
    const std::string nul(1, '\0');
    // A 300-character line: its second piece holds the match.
    TestPrefix::write(disk / "long.txt", std::string(280, 'x') + " mark " + std::string(14, 'x') + "\nmark\n");
    // A line of exactly 255 characters leaves its line feed as a piece.
    TestPrefix::write(disk / "exact.txt", std::string(255, 'y') + "\nmark\n");
    TestPrefix::write(disk / "nul511.dat", "mark\n" + std::string(506, 'z') + nul + "\n");
    TestPrefix::write(disk / "nul512.dat", "mark\n" + std::string(507, 'z') + nul + "\n");
    // Two CR LF pairs before the NUL bring it from byte 512 to character 510.
    TestPrefix::write(disk / "crlf.dat", "mark\r\nz\r\n" + std::string(503, 'z') + nul + "\n");
    TestPrefix::write(disk / "ctrlz.txt", "one\ntwo\x1Amark\n");
    TestPrefix::write(disk / "crlf.txt", "first\r\nsecond mark\r\n");
    Start();
    const std::vector<std::string> lines = Find("mark");
    ASSERT_FALSE(lines.empty()) << run.harness().text();
    EXPECT_EQ(Hits(lines),
              (std::vector<std::string>{"CRLF.TXT:2", "EXACT.TXT:3", "LONG.TXT:2", "LONG.TXT:3", "NUL512.DAT:1"}));
    // The line feed is cut, the carriage return of CR LF was never there.
    EXPECT_EQ(lines[1], " CRLF.TXT    \t(   2)\tSECOND MARK");
}

// In a file whose line 3 fails the whole-word rule and line 4 passes, the
// match is reported as line 4.
TEST_F(SearchFlow, AWordRejectedOnOneLineLeavesTheNumberingAsItIs) {
    TestPrefix::write(disk / "notes.txt", "alpha\nbeta\nconcatenate\nthe cat sat\n");
    Start("FindWholeWord=1\n");
    EXPECT_EQ(Hits(Find("cat")), std::vector<std::string>{"NOTES.TXT:4"});
}

// A directory with only directories, or nothing holding the text: a box
// captioned with the (upper-cased) target, and no dialog.
TEST_F(SearchFlow, NothingFoundSaysSoAndOpensNoList) {
    fs::create_directories(disk / "only" / "inner");
    TestPrefix::write(disk / "only" / "inner" / "deep.txt", "needle\n");
    Start();
    run.script().whenBox("NEEDLE", "OK");
    run.call([] { ChangeDirectory(Shell.CurrentDirectory, "D:\\ONLY", Shell.MainWindow); });
    EXPECT_TRUE(Find("needle").empty());
    ASSERT_EQ(Boxes("NEEDLE").size(), 1u);
    EXPECT_EQ(Boxes("NEEDLE")[0].text, "No files found containing this string.");
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\ONLY");

    run.script().whenBox("nothing.*", "OK");
    EXPECT_TRUE(Where("nothing").empty());
    ASSERT_EQ(Boxes("nothing.*").size(), 1u);
    EXPECT_EQ(Boxes("nothing.*")[0].text, "No files found matching this name.");
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\ONLY");
    char cwd[80] = {};
    run.call([&cwd] { dos_getcwd(cwd, sizeof cwd); });
    EXPECT_STREQ(cwd, "D:\\ONLY");
}

// Edit starts the editor with the file as one argument and EditLine glued
// to the line number; a batch-file editor runs through the interpreter.
TEST_F(SearchFlow, EditOpensTheEditorAtTheLine) {
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += i == 25 ? "the word\n" : "filler\n";
    TestPrefix::write(disk / "autoexec.bat", text);
    Start("[EDITOR]\nEditorName=C:\\WINDOWS\\RECORD.EXE\nEditLine=-l\n");
    const std::vector<std::string> lines = Find("word");
    ASSERT_EQ(lines.size(), 2u) << run.harness().text();
    // The header is never acted on: the dialog stays.
    Choose(IDC_FIND_LIST, 0, IDC_FIND_EDIT);
    ASSERT_TRUE(run.harness().findWindow(kFindCaption));
    Choose(IDC_FIND_LIST, 1, IDC_FIND_EDIT);
    EXPECT_FALSE(run.harness().findWindow(kFindCaption));
    const std::vector<RecordedRun> seen = runs(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].program, "RECORD.EXE");
    EXPECT_EQ(seen[0].args, (std::vector<std::string>{(disk / "autoexec.bat").string(), "-l25"}));
    EXPECT_EQ(executed(), std::vector<std::string>{"editing AUTOEXEC.BAT"});

    std::string batch, plain;
    run.call([&] {
        UserSettings.EditorName = "C:\\TOOLS\\ED.BAT";
        UserSettings.EditLine = "";
        batch = EditorCommand("AUTOEXEC.BAT", "25").text();
        UserSettings.EditorName = "C:\\WINDOWS\\RECORD.EXE";
        UserSettings.EditLine = "+";
        plain = EditorCommand("README.TXT", "7").text();
    });
    EXPECT_EQ(batch, "C:\\COMMAND.COM /c C:\\TOOLS\\ED.BAT AUTOEXEC.BAT ");
    EXPECT_EQ(plain, "C:\\WINDOWS\\RECORD.EXE README.TXT +7");
}

// A name that sorts before the header (a digit, "!", "-") puts its line at
// the top: that line is acted on, the header never is, wherever it went.
// The export buttons leave the dialog open with the focus on Edit.
TEST_F(SearchFlow, TheHeaderIsNeverActedOnWhereverSortingPutsIt) {
    TestPrefix::write(disk / "1.txt", "one word\n");
    Start("[EDITOR]\nEditorName=C:\\WINDOWS\\RECORD.EXE\n");
    const std::vector<std::string> lines = Find("word");
    ASSERT_EQ(lines.size(), 2u) << run.harness().text();
    ASSERT_EQ(lines[1].rfind(" ::: String Target", 0), 0u) << lines[1];
    // This prefix's printer cannot be reached: the print says so, and the
    // dialog stays.
    run.script().whenBox("Print Error", "OK");
    for (const int button : {IDC_FIND_CLIPBOARD, IDC_FIND_PRINT}) {
        Choose(IDC_FIND_LIST, 1, button);
        ASSERT_TRUE(run.harness().findWindow(kFindCaption));
        EXPECT_EQ(run.harness().focus(), GetDlgItem(dialog, IDC_FIND_EDIT));
    }
    Choose(IDC_FIND_LIST, 1, IDC_FIND_EDIT);
    ASSERT_TRUE(run.harness().findWindow(kFindCaption));
    Choose(IDC_FIND_LIST, 0, IDC_FIND_EDIT);
    EXPECT_FALSE(run.harness().findWindow(kFindCaption));
    const std::vector<RecordedRun> seen = runs(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].args, (std::vector<std::string>{(disk / "1.txt").string()}));
}

TEST_F(SearchFlow, ABatchFileEditorGetsTheFileAndLine) {
    recorder(windows() / "ED.BAT");
    TestPrefix::write(disk / "one.txt", "the word\n");
    Start("[EDITOR]\nEditorName=C:\\WINDOWS\\ED.BAT\nEditLine=-l\n");
    ASSERT_EQ(Find("word").size(), 2u) << run.harness().text();
    Choose(IDC_FIND_LIST, 1, IDC_FIND_EDIT);
    const std::vector<RecordedRun> seen = runs(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].program, "ED.BAT");
    EXPECT_EQ(seen[0].args, (std::vector<std::string>{(disk / "one.txt").string(), "-l1"}));
}

// WHERE README searches README.*; README. finds the file without an
// extension; the root's files are listed too, each with its directory.
TEST_F(SearchFlow, WhereMatchesNamesOverTheWholeDrive) {
    fs::create_directories(disk / "docs" / "old");
    DrivePrefix::file(disk / "readme.txt", 12, 2024, 3, 4, 13, 5, 6);
    DrivePrefix::file(disk / "readme", 3, 2024, 3, 4, 9, 0, 0);
    DrivePrefix::file(disk / "docs" / "old" / "readme.doc", 1234, 2023, 12, 31, 23, 59, 58);
    DrivePrefix::file(disk / "docs" / "other.txt", 1, 2023, 1, 1, 0, 0, 0);
    fs::create_directories(disk / "docs" / "readme.dir");
    Start();
    run.call([] { ChangeDirectory(Shell.CurrentDirectory, "D:\\DOCS", Shell.MainWindow); });
    std::vector<std::string> lines = Where("README");
    ASSERT_EQ(lines.size(), 3u) << run.harness().text();
    EXPECT_EQ(lines[0], " ::: File Target for WHERE:  README.* :::");
    EXPECT_EQ(lines[1].substr(0, 45), FormatListLine([] {
                                          dos_find_t f;
                                          f.attrib = DOS_A_ARCH;
                                          f.wr_date = static_cast<WORD>((2023 - 1980) << 9 | 12 << 5 | 31);
                                          f.wr_time = static_cast<WORD>(23 << 11 | 59 << 5 | 29);
                                          f.size = 1234;
                                          f.size64 = 1234;
                                          std::strcpy(f.name, "README.DOC");
                                          return f;
                                      }())
                                          .substr(0, 45));
    EXPECT_EQ(lines[1].substr(45), "d:\\docs\\old");
    EXPECT_EQ(lines[2].substr(45), "d:\\");
    EXPECT_EQ(lines[2].substr(0, 11), "\xA0readme.txt");
    // The search left the current directory as it was.
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\DOCS");
    run.harness().key(VK_ESCAPE);

    lines = Where("README.");
    ASSERT_EQ(lines.size(), 2u) << run.harness().text();
    EXPECT_EQ(lines[1].substr(0, 13), "\xA0readme      ");
    EXPECT_EQ(lines[1].substr(45), "d:\\");
}

// Links are never followed: a loop under the drive neither hangs the walk
// nor lists a file twice, and a linked directory's files stay unlisted.
TEST_F(SearchFlow, WhereNeverWalksThroughALink) {
    fs::create_directories(disk / "a" / "b");
    TestPrefix::write(disk / "a" / "b" / "found.txt", "x");
    fs::create_directory_symlink(disk / "a", disk / "a" / "b" / "loop");
    fs::create_directory_symlink(other / "work", disk / "away");
    TestPrefix::write(other / "work" / "found.txt", "y");
    Start();
    const std::vector<std::string> lines = Where("found.txt");
    ASSERT_EQ(lines.size(), 2u) << run.harness().text();
    EXPECT_EQ(lines[1].substr(45), "d:\\a\\b");
}

// Goto makes the line's directory current and tags its file there;
// Cancel makes the file list's directory current again.
TEST_F(SearchFlow, GotoSelectsTheFileInItsDirectory) {
    fs::create_directories(disk / "deep" / "er");
    for (const char* name : {"aaa.txt", "target.c", "target.h", "zzz.txt"})
        TestPrefix::write(disk / "deep" / "er" / name, "x");
    Start();
    std::vector<std::string> lines = Where("TARGET.C");
    ASSERT_EQ(lines.size(), 2u) << run.harness().text();
    Choose(IDC_WHERE_LIST, 1, IDC_WHERE_GOTO);
    EXPECT_FALSE(run.harness().findWindow(kWhereCaption));
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\DEEP\\ER");
    const int index = run.entryIndex("target.c");
    ASSERT_GE(index, 0);
    EXPECT_EQ(run.harness().listSelection(Shell.FileListBox), std::vector<int>{index});

    // The walk started at the root; Esc makes the listed directory current
    // again.
    lines = Where("*.TXT");
    ASSERT_EQ(lines.size(), 3u) << run.harness().text();
    run.harness().key(VK_ESCAPE);
    EXPECT_FALSE(run.harness().findWindow(kWhereCaption));
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\DEEP\\ER");
    char cwd[80] = {};
    run.call([&cwd] { dos_getcwd(cwd, sizeof cwd); });
    EXPECT_STREQ(cwd, "D:\\DEEP\\ER");
}

// Esc pressed while the walk runs stops it; the box says so, the list
// shows what was found until then, and the Esc reaches no window (in the
// file list it would have gone up to the parent directory).
TEST_F(SearchFlow, EscStopsTheWalk) {
    for (int i = 0; i < 20; ++i)
        TestPrefix::write(disk / "sub" / ("f" + std::to_string(i) + ".txt"), "x");
    Start();
    run.call([] { ChangeDirectory(Shell.CurrentDirectory, "D:\\SUB", Shell.MainWindow); });
    run.script().whenBox("Search Stopped", "OK");
    run.call([] {
        PostMessage(Shell.FileListBox, WM_KEYDOWN, VK_ESCAPE, 0);
        WhereIsFile(Shell.MainWindow, "*.TXT");
    });
    const std::vector<SeenBox> stopped = Boxes("Search Stopped");
    ASSERT_EQ(stopped.size(), 1u) << run.harness().text();
    EXPECT_NE(stopped[0].text.find("stopped with Esc"), std::string::npos) << stopped[0].text;
    dialog = run.harness().findWindow(kWhereCaption);
    const std::size_t listed = dialog ? run.harness().listItems(GetDlgItem(dialog, IDC_WHERE_LIST)).size() - 1 : 0;
    EXPECT_LT(listed, 20u);
    EXPECT_NE(stopped[0].text.find(": " + std::to_string(listed) + "."), std::string::npos) << stopped[0].text;
    if (dialog)
        run.harness().key(VK_ESCAPE);
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\SUB");
}

// A list that refuses a line (LB_ERRSPACE: it is full) stops the walk with
// what it holds, and the box says how many were found.
LRESULT ListHoldingThree(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static int held = 0;
    if (message == WM_CREATE)
        held = 0;
    if (message == LB_ADDSTRING)
        return held < 3 ? held++ : LB_ERRSPACE;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(SearchFlow, AFullListStopsTheSearchAndSaysHowManyItHolds) {
    for (int i = 0; i < 20; ++i)
        TestPrefix::write(disk / "sub" / ("f" + std::to_string(i) + ".txt"), "x");
    Start();
    run.script().whenBox("Search Stopped", "OK");
    int found = 0;
    SearchStop reason = SearchStop::None;
    run.call([&] {
        WNDCLASS wc;
        wc.lpfnWndProc = ListHoldingThree;
        wc.lpszClassName = "HOLDSTHREE";
        RegisterClass(&wc);
        HWND list = CreateWindow("HOLDSTHREE", "", WS_POPUP, 0, 0, 80, 80, 0, 0, 0, nullptr);
        BeginSearch();
        WalkDriveForName(list, "*.TXT", "D:\\");
        found = SearchMatchCount;
        reason = SearchStopReason;
        ReportEarlyStop(Shell.MainWindow, "Files");
        DestroyWindow(list);
    });
    EXPECT_EQ(found, 3);
    EXPECT_EQ(reason, SearchStop::ListFull);
    const std::vector<SeenBox> stopped = Boxes("Search Stopped");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].text, "The list is full, so the search stopped.  Files found: 3.");
}

// SAFE mode serves the messages every few milliseconds, not after every
// entry, but to the end of a long walk: an Esc that comes only when a
// thousand files have been found (posted by the list as it takes the
// thousandth line) still stops the walk before its end.
LRESULT ListPostingEscapeAtAThousand(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static int held = 0;
    if (message == WM_CREATE)
        held = 0;
    if (message == LB_ADDSTRING) {
        if (++held == 1000)
            PostMessage(Shell.FileListBox, WM_KEYDOWN, VK_ESCAPE, 0);
        return held - 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(SearchFlow, AnEscLateInALongWalkStillStopsIt) {
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        TestPrefix::write(disk / "many" / ("f" + std::to_string(i) + ".txt"), "");
    Start();
    const std::string before = Shell.CurrentDirectory;
    int found = 0;
    SearchStop reason = SearchStop::None;
    run.call([&] {
        WNDCLASS wc;
        wc.lpfnWndProc = ListPostingEscapeAtAThousand;
        wc.lpszClassName = "ESCATATHOUSAND";
        RegisterClass(&wc);
        HWND list = CreateWindow("ESCATATHOUSAND", "", WS_POPUP, 0, 0, 80, 80, 0, 0, 0, nullptr);
        UserSettings.ShareTime = 1;
        BeginSearch();
        WalkDriveForName(list, "*.TXT", "D:\\");
        found = SearchMatchCount;
        reason = SearchStopReason;
        DestroyWindow(list);
    });
    EXPECT_EQ(reason, SearchStop::Escape);
    EXPECT_GE(found, 1000);
    EXPECT_LT(found, kFiles);
    // The Esc was taken by the walk, not passed to the file list.
    EXPECT_EQ(Shell.CurrentDirectory, before);
}

// With ShareTime on, other work runs between the walk's steps and the
// status line names the directory being searched; with it off, nothing
// runs until the walk is done.
std::vector<std::string>& StatusSeen() {
    static std::vector<std::string> seen;
    return seen;
}

LRESULT StatusSpy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        char text[128] = {};
        GetWindowText(Shell.StatusLine, text, sizeof text);
        StatusSeen().push_back(text);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(SearchFlow, ShareTimeLetsWorkRunAndNamesTheDirectory) {
    TestPrefix::write(disk / "sub" / "f.txt", "x");
    Start();
    for (const int shareTime : {1, 0}) {
        StatusSeen().clear();
        run.call([shareTime] {
            WNDCLASS wc;
            wc.lpfnWndProc = StatusSpy;
            wc.lpszClassName = "STATUSSPY";
            RegisterClass(&wc);
            HWND spy = CreateWindow("STATUSSPY", "", WS_POPUP, 0, 0, 8, 8, 0, 0, 0, nullptr);
            HWND list = CreateWindow("LISTBOX", "", WS_POPUP | LBS_SORT, 0, 0, 80, 80, 0, 0, 0, nullptr);
            UserSettings.ShareTime = static_cast<std::int16_t>(shareTime);
            PostMessage(spy, WM_USER, 0, 0);
            BeginSearch();
            WalkDriveForName(list, "*.TXT", "D:\\");
            StatusSeen().push_back("walked");
            DestroyWindow(list);
            DestroyWindow(spy);
        });
        if (shareTime) {
            ASSERT_EQ(StatusSeen().size(), 2u);
            EXPECT_EQ(StatusSeen()[0].rfind(" SEARCHING: d:\\", 0), 0u) << StatusSeen()[0];
            EXPECT_EQ(StatusSeen()[1], "walked");
        } else {
            EXPECT_EQ(StatusSeen(), std::vector<std::string>{"walked"});
        }
    }
}

// Esc also stops FIND inside a long file, between the blocks it reads.
TEST_F(SearchFlow, EscStopsFindInsideALongFile) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "a line with the word in it\n";
    TestPrefix::write(disk / "long.txt", text);
    Start();
    run.script().whenBox("Search Stopped", "OK");
    run.call([] {
        PostMessage(Shell.FileListBox, WM_KEYDOWN, VK_ESCAPE, 0);
        FindTextInFiles(Shell.MainWindow, "word");
    });
    const std::vector<SeenBox> stopped = Boxes("Search Stopped");
    ASSERT_EQ(stopped.size(), 1u) << run.harness().text();
    dialog = run.harness().findWindow(kFindCaption);
    ASSERT_TRUE(dialog);
    const std::size_t listed = run.harness().listItems(GetDlgItem(dialog, IDC_FIND_LIST)).size() - 1;
    EXPECT_GT(listed, 0u);
    EXPECT_LT(listed, 20000u);
    EXPECT_NE(stopped[0].text.find("Lines found until then: " + std::to_string(listed) + "."), std::string::npos)
        << stopped[0].text;
    run.harness().key(VK_ESCAPE);
    EXPECT_FALSE(run.harness().findWindow(kFindCaption));
}

// A sparse file costs FIND its data, not its length: in a 20 GiB file of
// holes but for its head and a line at 8 and at 16 GiB, both lines are
// found at the line numbers reading it whole gives (every 255 NULs of a
// hole count as a piece), with a few blocks read.
TEST_F(SearchFlow, ASparseFileCostsItsDataNotItsLength) {
    constexpr off_t kGiB = off_t{1} << 30;
    const fs::path probe = disk / "probe.dat";
    if (!MakeSparseFile(probe, 4 << 20, {{0, "x"}}) || DataRanges(probe).size() != 1 || fs::file_size(probe) != 4u << 20
        || DataRanges(probe)[0].second >= 4 << 20)
        GTEST_SKIP() << "the file system of " << disk << " keeps no holes";
    fs::remove(probe);
    std::string head;
    for (int i = 1; i <= 30; ++i)
        head += "line " + std::to_string(i) + " of the head\n";
    const std::string one = "\nmark one\n";
    const std::string two = "\nmark two\n";
    const fs::path file = disk / "sparse.dat";
    if (!MakeSparseFile(file, 20 * kGiB, {{0, head}, {8 * kGiB, one}, {16 * kGiB, two}}))
        GTEST_SKIP() << "cannot make a 20 GiB sparse file in " << disk;
    // A run of NULs and the line feed after it are its length / 255 pieces
    // and one more for the NULs left over and the line feed.
    auto nulsAndFeed = [](off_t nuls) { return static_cast<int>(nuls / 255) + 1; };
    const int lineOne = 30 + nulsAndFeed(8 * kGiB - static_cast<off_t>(head.size())) + 1;
    const int lineTwo = lineOne + nulsAndFeed(16 * kGiB - 8 * kGiB - static_cast<off_t>(one.size())) + 1;
    Start();
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    g_watched.bound = 16u << 20;
    g_watched.bytes = 0;
    g_watched.inode = st.st_ino;
    const std::vector<std::string> lines = Find("mark");
    g_watched.inode = 0;
    EXPECT_LT(g_watched.bytes.load(), 1u << 20) << "bytes read of the sparse file";
    EXPECT_EQ(Hits(lines), (std::vector<std::string>{"SPARSE.DAT:" + std::to_string(lineOne),
                                                     "SPARSE.DAT:" + std::to_string(lineTwo)}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(lines[1].rfind('\t')), "\tMARK ONE");
}

}  // namespace
