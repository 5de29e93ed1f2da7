// The file list of a running Palvern: its lines, orders and summary, drives,
// and moving between directories.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/status_log.h"
#include "platform/text_case.h"
#include "tests/palvern/filepanel_fixture.h"
#include "tests/palvern/list_lines.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;

const std::string A0 = "\xA0";
const std::string AD = "\xAD";

std::string Settings(const std::string& options) {
    return "[OPTIONS]\n" + options + "\n[ITEMS]\nITEM {&Files}\n{&About}{}{}{}{ABOUT}\n";
}

class FileListFlow : public ::testing::Test {
protected:
    void SetUp() override {
        disk = prefix.addDrive('d', "disk");
        work = disk / "work";
        DrivePrefix::directory(work / "sub", 1993, 4, 7, 9, 5, 30);
        DrivePrefix::file(work / "abc", 10, 1992, 12, 31, 0, 15, 0);
        DrivePrefix::file(work / "abc.txt", 1234, 1992, 12, 31, 12, 15, 0);
        DrivePrefix::file(work / "abcd", 0, 1992, 12, 31, 13, 15, 2);
        DrivePrefix::file(work / "ro.dat", 1048576 - 1244 - 7, 2024, 3, 9, 8, 0, 0);
        DrivePrefix::file(work / ".secret", 7, 1999, 2, 3, 23, 59, 58);  // a dot file is hidden
        chmod((work / "ro.dat").c_str(), 0444);
    }

    std::vector<std::string> expectedByName() const {
        return {
            Dir("SUB         ", "  04/07/93  09:05.30a  ...D."),
            File("abc         ", "      10", "  12/31/92  00:15.00a  ....A"),
            File("abc.txt     ", "    1234", "  12/31/92  12:15.00a  ....A"),
            File("abcd        ", "       0", "  12/31/92  01:15.02p  ....A"),
            File("ro.dat      ", " 1047325", "  03/09/24  08:00.00a  R...A"),
        };
    }

    DrivePrefix prefix;
    fs::path disk;
    fs::path work;
};

// The short name of the dot file is the layer's; find it by its size.
std::vector<std::string> WithoutSecret(std::vector<std::string> lines, std::string* secret) {
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it->size() == ENTRY_LINE_LENGTH && it->substr(14, 8) == "       7") {
            *secret = *it;
            lines.erase(it);
            break;
        }
    }
    return lines;
}

TEST_F(FileListFlow, StartDirectoryListedLineForLine) {
    PalvernRun run(prefix);
    run.settings(Settings("IgnoreDrives=c"));
    run.start(work);
    ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();

    std::string secret;
    std::vector<std::string> lines = WithoutSecret(run.entryLines(), &secret);
    EXPECT_EQ(lines, expectedByName());
    // The dot file: hidden, lower case, its date and the 11:59 p.m. hour.
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(secret.substr(0, 1), A0);
    EXPECT_EQ(secret.substr(22), "  02/03/99  11:59.58p  .H..A");

    // IgnoreDrives=c leaves drive D alone at the end.
    std::vector<std::string> drives = run.driveLines();
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].substr(0, 14), AD + "[=D=] Fixed  ");
    EXPECT_EQ(DriveLineCount, 1);

    EXPECT_EQ(run.statusText(), "  Contains:  1 subdirectory and 5 files totalling 1024.00 KB");
}

TEST_F(FileListFlow, TheThreeSortOrders) {
    const struct {
        const char* sortMethod;
        std::vector<std::string> names;
    } cases[] = {
        {"SortMethod=1", {"SUB", "abc", "abc.txt", "abcd", "ro.dat"}},
        {"SortMethod=2", {"SUB", "abc", "abcd", "ro.dat", "abc.txt"}},
        {"SortMethod=3", {"SUB", "ro.dat", "abcd", "abc.txt", "abc"}},
        {"SortMethod=9", {"SUB", "abc", "abc.txt", "abcd", "ro.dat"}},
    };
    fs::remove(work / ".secret");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortMethod);
        PalvernRun run(prefix);
        run.settings(Settings(c.sortMethod));
        run.start(work);
        std::vector<std::string> names;
        for (const std::string& line : run.entryLines())
            names.push_back(ListEntryName(ParseListLine(line)));
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(FileListFlow, EqualDateKeysKeepTheOrderFound) {
    fs::path same = disk / "same";
    for (const char* name : {"same.zz", "same.aa", "same.mm", "same.bb"})
        DrivePrefix::file(same / name, 1, 1995, 1, 1, 10, 0, 0);

    // The order the file system gives them in.
    std::vector<std::string> found;
    {
        PalvernRun probe(prefix);
        probe.settings(Settings("SortMethod=3"));
        probe.start(same);
        dos_find_t entry;
        for (int rc = dos_findfirst("*.*", 0x37, &entry); rc == 0; rc = dos_findnext(&entry)) {
            if (entry.name[0] == '.')
                continue;
            found.push_back(platform::text::lowerAscii(entry.name));
        }
        std::vector<std::string> shown;
        for (const std::string& line : probe.entryLines()) {
            ListLineFields f = ParseListLine(line);
            shown.push_back(f.Name + "." + f.Extension);
        }
        EXPECT_EQ(shown, found);
    }
    EXPECT_EQ(found.size(), 4u);
}

TEST_F(FileListFlow, SummarySingularFormsAndTheMegabyteBoundary) {
    fs::path one = disk / "one";
    DrivePrefix::directory(one / "only", 1990, 1, 1, 0, 0, 0);
    DrivePrefix::file(one / "mega.bin", 1048576, 1990, 1, 1, 0, 0, 0);
    PalvernRun run(prefix);
    run.settings(Settings(""));
    run.start(one);
    EXPECT_EQ(run.statusText(), "  Contains:  1 subdirectory and 1 file totalling 1024.00 KB");

    std::ofstream(one / "mega.bin", std::ios::app) << "+";
    run.call([] { RefreshFileList(1); });
    EXPECT_EQ(run.statusText(), "  Contains:  1 subdirectory and 1 file totalling 1.00 MB");

    // Without the summary the status line keeps what it shows.
    run.call([] { SetWindowText(Shell.StatusLine, "kept"); });
    run.call([] { RefreshFileList(0); });
    EXPECT_EQ(run.statusText(), "kept");
}

TEST_F(FileListFlow, VolumeLineComesFirstInALabelledRoot) {
    DrivePrefix::write(disk / ".windows-label", "FIXTURE");
    PalvernRun run(prefix);
    run.settings(Settings("SortMethod=3"));
    run.start(disk);
    std::vector<std::string> lines = run.entryLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "  <Volume> FIXTURE      ");
}

TEST_F(FileListFlow, ChangeDirectoryUpAndDownAndToAnotherDrive) {
    prefix.addDrive('e', "other");
    DrivePrefix::file(prefix.root() / "other" / "e.txt", 1, 1990, 1, 1, 0, 0, 0);
    PalvernRun run(prefix);
    run.settings(Settings("IgnoreDrives=C"));
    run.start(work);

    int rc = 1;
    run.call([&] { rc = ChangeDirectory(Shell.CurrentDirectory, "SUB", Shell.MainWindow); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\WORK\\SUB");
    EXPECT_EQ(Shell.ShownPath, "D:\\WORK\\SUB");
    EXPECT_EQ(run.harness().windowText(Shell.PathLabel), "D:\\WORK\\SUB");
    EXPECT_EQ(run.entryLines().size(), 0u);
    EXPECT_EQ(run.statusText(), "  Contains:  0 subdirectories and 0 files totalling 0.00 KB");
    EXPECT_EQ(run.harness().focus(), Shell.FileListBox);

    run.call([&] { rc = ChangeDirectory(Shell.CurrentDirectory, "..", Shell.MainWindow); });
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\WORK");
    EXPECT_EQ(run.entryLines().size(), 6u);

    run.call([&] { rc = ChangeDirectory(Shell.CurrentDirectory, "E:", Shell.MainWindow); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Shell.CurrentDirectory, "E:\\");
    EXPECT_EQ(run.entryLines().size(), 1u);
    EXPECT_TRUE(Shell.CurrentDriveFixed);
    EXPECT_TRUE(run.script().unanswered().empty());
}

TEST_F(FileListFlow, MissingDirectoryOnAnotherDrive) {
    prefix.addDrive('e', "other");
    PalvernRun run(prefix);
    run.settings(Settings(""));
    run.script().whenBox("Bad Directory", "OK");
    run.start(work);
    std::vector<std::string> before = run.listLines();

    int rc = 0;
    run.call([&] { rc = ChangeDirectory(Shell.CurrentDirectory, "E:\\NOWHERE", Shell.MainWindow); });
    EXPECT_EQ(rc, -1);
    ASSERT_EQ(run.script().seen().size(), 1u);
    const SeenBox& box = run.script().seen()[0];
    EXPECT_EQ(box.caption, "Bad Directory");
    EXPECT_EQ(box.text, "Cannot locate specified directory.");
    EXPECT_EQ(box.icon, platform::dialogs::BoxIcon::Exclamation);
    // The drive change stays: when the window has the focus again, it shows
    // the current directory of drive E.
    unsigned drive = 0;
    dos_getdrive(&drive);
    EXPECT_EQ(drive, 5u);
    EXPECT_EQ(Shell.CurrentDirectory, "E:\\");
    EXPECT_TRUE(run.entryLines().empty());
    EXPECT_NE(run.listLines(), before);
    EXPECT_EQ(run.statusText(), "");
}

TEST_F(FileListFlow, VanishedDirectoryAndDrive) {
    fs::path gone = disk / "gone";
    fs::create_directories(gone);
    prefix.link('e', (prefix.root() / "no-target").string());
    PalvernRun run(prefix);
    run.settings(Settings("Beep=1"));
    run.start(gone);
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\GONE");
    // Drive E points nowhere: no line for it.
    for (const std::string& line : run.driveLines())
        EXPECT_NE(line.substr(0, 6), AD + "[=E");

    fs::remove(gone);
    run.call([] { RefreshFileList(1); });
    EXPECT_TRUE(run.entryLines().empty());
    EXPECT_EQ(run.statusText(), "  Cannot read this directory: it is no longer there");
    EXPECT_FALSE(run.driveLines().empty());

    // Changing to the drive without a target beeps and changes nothing.
    int beeps = run.harness().beeps();
    int rc = 0;
    run.call([&] { rc = ChangeDirectory(Shell.CurrentDirectory, "E:", Shell.MainWindow); });
    EXPECT_EQ(rc, -1);
    EXPECT_GT(run.harness().beeps(), beeps);
    EXPECT_EQ(Shell.CurrentDirectory, "D:\\GONE");
    EXPECT_TRUE(run.script().seen().empty());
}

// Host names longer than 8.3 show as aliases; name order still follows the
// names the entries have, and the caret on an alias line tells that name.
class LongNames : public FileListFlow {
protected:
    void SetUp() override {
        FileListFlow::SetUp();
        names = disk / "names";
        for (const char* dir : {"archive", "My Projects", "Old Stuff"})
            DrivePrefix::directory(names / dir, 2020, 1, 1, 0, 0, 0);
        // Names that share their first letters get aliases that differ only
        // in a hash: by alias they would come in no sensible order.
        for (const char* file : {"report 2026 march.txt", "Report summary.txt", "repo.txt", "report 2025 final.txt",
                                 "report 2026 april.txt", "notes.txt", "Notes.txt", "Quarterly Report 2026.txt",
                                 "quarterly report 2025.txt", "zz.txt"})
            DrivePrefix::file(names / file, 3, 2020, 1, 2, 0, 0, 0);
    }

    fs::path names;
};

TEST_F(LongNames, NameOrderFollowsTheHostNames) {
    PalvernRun run(prefix);
    run.settings(Settings("IgnoreDrives=C"));
    run.start(names);
    std::vector<std::string> hosts;
    run.call([&] {
        for (const std::string& line : run.entryLines())
            hosts.push_back(HostNameOfLine(line));
    });
    EXPECT_EQ(hosts, (std::vector<std::string>{"archive", "My Projects", "Old Stuff", "Notes.txt", "notes.txt",
                                               "quarterly report 2025.txt", "Quarterly Report 2026.txt", "repo.txt",
                                               "report 2025 final.txt", "report 2026 april.txt",
                                               "report 2026 march.txt", "Report summary.txt", "zz.txt"}));
    // The lines themselves are the 8.3 lines: aliases, lower case for files.
    std::vector<std::string> lines = run.entryLines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[3].substr(0, 13), A0 + "notes.txt   ");
    EXPECT_EQ(lines[7].substr(0, 13), A0 + "repo.txt    ");
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), ENTRY_LINE_LENGTH) << line;

    // A line inserted later goes to its place among the host names too.
    DrivePrefix::file(names / "report 2026 may.txt", 3, 2020, 1, 2, 0, 0, 0);
    std::string may;
    dos_find_t entry;
    for (int rc = dos_findfirst("*.*", 0x37, &entry); rc == 0; rc = dos_findnext(&entry)) {
        if (std::string(entry.host_name) == "report 2026 may.txt")
            may = FormatListLine(entry);
    }
    ASSERT_FALSE(may.empty());
    run.call([&] { InsertSortedLine(may.c_str()); });
    EXPECT_EQ(run.entryLines().at(11), may);

    // The other orders go by the lines as before: by extension, the names
    // that the lines show decide among equal extensions.
    PalvernRun byExtension(prefix);
    byExtension.settings(Settings("IgnoreDrives=C\nSortMethod=2"));
    byExtension.start(names);
    lines = byExtension.entryLines();
    EXPECT_TRUE(std::is_sorted(lines.begin() + 3, lines.end(),
                               [](const std::string& a, const std::string& b) { return a < b; }));
}

TEST_F(LongNames, CaretOnAnAliasLineShowsItsHostName) {
    PalvernRun run(prefix);
    run.settings(Settings("IgnoreDrives=C\nLogActive=1\nLogFilePath=C:\\WINDOWS\\PALVERN.LOG"));
    run.start(names);
    const std::string summary = run.statusText();
    ASSERT_EQ(summary.substr(0, 12), "  Contains: ");
    std::vector<std::string> lines = run.entryLines();
    auto shownName = [&](int index) { return ListLineName(lines.at(static_cast<std::size_t>(index))); };

    run.harness().key(VK_HOME);
    EXPECT_EQ(run.statusText(), summary) << "ARCHIVE is its own name";
    run.harness().key(VK_DOWN);
    EXPECT_EQ(run.statusText(), "  " + shownName(1) + ": My Projects");
    EXPECT_NE(run.harness().text().find(" " + shownName(1) + ": My Projects"), std::string::npos);
    run.harness().key(VK_END);
    run.harness().key(VK_UP);
    run.harness().key(VK_UP);
    EXPECT_EQ(run.statusText(), "  " + shownName(11) + ": Report summary.txt");
    // Back on a line that shows its own name the note goes.
    run.harness().key(VK_DOWN);
    EXPECT_EQ(run.statusText(), "");
    run.harness().key(VK_UP);
    // Any status text replaces the note.
    run.call([] { ShowStatus("COPYING: %s", "x"); });
    EXPECT_EQ(run.statusText(), "");
    EXPECT_NE(run.harness().text().find(" COPYING: x"), std::string::npos);
    EXPECT_EQ(run.harness().text().find("Report summary.txt"), std::string::npos);
    // The note is no status message: the log has none of them.
    std::ifstream log(run.windows() / "palvern.log");
    std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("COPYING: x"), std::string::npos);
    EXPECT_EQ(logged.find("My Projects"), std::string::npos);
    EXPECT_EQ(logged.find("Report summary"), std::string::npos);
}

// The note follows the caret, not only the selection: Ctrl+arrows move the
// caret alone, Insert tags a line and steps on, Space tags the caret line.
TEST_F(LongNames, TheNoteFollowsTheCaret) {
    PalvernRun run(prefix);
    run.settings(Settings("IgnoreDrives=C"));
    run.start(names);
    const std::vector<std::string> lines = run.entryLines();
    auto noteOf = [&](int index) {
        const std::string line = lines.at(static_cast<std::size_t>(index));
        std::string host;
        run.call([&] { host = HostNameOfLine(line); });
        return HostNameNote(line, host);
    };
    ASSERT_FALSE(noteOf(1).empty());
    ASSERT_FALSE(noteOf(2).empty());
    ASSERT_TRUE(noteOf(3).empty()) << "notes.txt shows its own name";
    ASSERT_FALSE(noteOf(4).empty());

    run.harness().key(VK_HOME);
    run.harness().key(VK_DOWN);
    EXPECT_EQ(run.statusText(), noteOf(1));
    run.harness().key(VK_DOWN, platform::ModCtrl);
    EXPECT_EQ(run.statusText(), noteOf(2));
    run.harness().key(VK_DOWN, platform::ModCtrl);
    EXPECT_EQ(run.statusText(), "");
    run.harness().key(VK_UP, platform::ModCtrl);
    EXPECT_EQ(run.statusText(), noteOf(2));
    run.harness().key(VK_SPACE);
    EXPECT_EQ(run.statusText(), noteOf(2));
    run.harness().key(VK_UP, platform::ModCtrl);
    run.harness().key(VK_INSERT);
    EXPECT_EQ(run.statusText(), noteOf(2));
    run.harness().key(VK_INSERT);
    EXPECT_EQ(run.statusText(), "");
    run.harness().key(VK_INSERT);
    EXPECT_EQ(run.statusText(), noteOf(4));
}

// The note tells the name the listing read for each line: after a line is
// taken out of the list (as a delete does) every other line keeps its own
// note, and an entry renamed behind the list's back keeps the note of what
// its line shows until the list is read again.
TEST_F(LongNames, EachLineKeepsTheNoteOfItsListedEntry) {
    PalvernRun run(prefix);
    run.settings(Settings("IgnoreDrives=C"));
    run.start(names);
    std::vector<std::string> lines = run.entryLines();
    std::vector<std::string> notes;
    run.call([&] {
        for (const std::string& line : lines)
            notes.push_back(HostNameNote(line, HostNameOfLine(line)));
    });
    ASSERT_EQ(notes.size(), 13u);
    ASSERT_FALSE(notes[1].empty());
    fs::rename(names / "report 2025 final.txt", names / "report 2025 renamed.txt");
    run.call([] { SendMessage(Shell.FileListBox, LB_DELETESTRING, 0, 0); });
    notes.erase(notes.begin());
    run.harness().key(VK_HOME);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(lines[i + 1]);
        if (!notes[i].empty())
            EXPECT_EQ(run.statusText(), notes[i]);
        else
            EXPECT_EQ(run.statusText().find(": "), std::string::npos) << run.statusText();
        run.harness().key(VK_DOWN);
    }
}

// Every character of the screen's code page shows as itself in the note,
// those Windows-1252 keeps at 0x80-0x9F too.
TEST_F(FileListFlow, TheNoteShowsEveryCharacterOfTheCodePage) {
    const fs::path typographic = disk / "typographic";
    DrivePrefix::file(typographic / "It\xE2\x80\x99s \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x93 5 \xE2\x82\xAC.txt", 1,
                      2020, 1, 2, 0, 0, 0);
    PalvernRun run(prefix);
    run.settings(Settings("IgnoreDrives=C"));
    run.start(typographic);
    run.harness().key(VK_HOME);
    const std::string status = run.statusText();
    EXPECT_NE(status.find(": It\x92s \x93quoted\x94 \x96 5 \x80.txt"), std::string::npos) << status;
}

TEST(HostNameNote, WhatTheStatusLineSays) {
    const struct {
        std::string line;
        std::string host;
        std::string note;
    } cases[] = {
        {File("quar~obl.txt", "       1", "  01/01/20  10:00.00a  ....A"), "Quarterly Report 2026.txt",
         "  quar~obl.txt: Quarterly Report 2026.txt"},
        {Dir("MYPR~VWU   ", "  01/01/20  10:00.00a  ...D."), "My Projects", "  MYPR~VWU: My Projects"},
        {File("readme      ", "       1", "  01/01/20  10:00.00a  ....A"), "README", ""},
        {File("abc.txt     ", "       1", "  01/01/20  10:00.00a  ....A"), "abc.txt", ""},
        // What the screen cannot show is a question mark, never a control.
        {File("cafe~z1v.txt", "       1", "  01/01/20  10:00.00a  ....A"), "Caf\xC3\xA9 \x1B[2J\xFF.txt",
         "  cafe~z1v.txt: Caf\xE9 ?[2J?.txt"},
        // The code page's characters at 0x80-0x9F are its own; the C1
        // controls that share those numbers in Unicode are not.
        {File("quot~a1b.txt", "       1", "  01/01/20  10:00.00a  ....A"),
         "\xE2\x80\x98q\xE2\x80\x99 \xE2\x80\x94 \xC5\x93 \xE2\x84\xA2 \xC2\x85\xC2\x9F \xE2\x80\x9A\xE2\x80\xA1.txt",
         "  quot~a1b.txt: \x91q\x92 \x97 \x9C \x99 ?? \x82\x87.txt"},
        {AD + "[=D=] Fixed    12.00", "D", ""},
        {"  <Volume> FIXTURE      ", "FIXTURE", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostNameNote(c.line, c.host), c.note) << c.line;
}

TEST_F(FileListFlow, FocusCheckReadsTheDirectoryOnlyAfterAChange) {
    PalvernRun run(prefix);
    run.settings(Settings(""));
    run.start(work);
    std::uint32_t listed = Shell.ListSignature;
    std::uint64_t reads = DirectoryReadCount();
    std::uint32_t now = 0;
    run.call([&] { now = DirectorySignature(); });
    EXPECT_EQ(now, listed);
    EXPECT_EQ(DirectoryReadCount(), reads);

    DrivePrefix::file(work / "later.txt", 5, 2001, 1, 1, 0, 0, 0);
    run.call([&] { now = DirectorySignature(); });
    EXPECT_NE(now, listed);
    EXPECT_EQ(DirectoryReadCount(), reads + 1);
}

// Closing a box leaves the person where they were: after Esc in the DELETE
// question (whose answer rebuilds the list) the caret and the top line are
// as before, so the next DELETE asks for the same entry; after the entry is
// deleted the caret is on the line that took its place. A box that removes
// nothing (About, a cancelled DELETE) keeps the tags as well.
TEST_F(FileListFlow, ClosingABoxKeepsTheCaretTheTopLineAndTheTags) {
    for (int i = 10; i < 50; ++i)
        DrivePrefix::file(work / ("f" + std::to_string(i) + ".txt"), 1, 2001, 1, 1, 0, 0, 0);
    PalvernRun run(prefix);
    run.settings("[OPTIONS]\nIgnoreDrives=c\n[ITEMS]\nITEM {&Files}\n{&Delete}{}{}{}{DELETE}\n{&About}{}{}{}{ABOUT}\n");
    run.start(work);
    auto& h = run.harness();
    struct Place {
        long caret, top;
        std::vector<int> tags;
        bool operator==(const Place&) const = default;
    };
    auto place = [&] {
        Place p{};
        run.call([&] {
            p.caret = static_cast<long>(SendMessage(Shell.FileListBox, LB_GETCARETINDEX, 0, 0));
            p.top = static_cast<long>(SendMessage(Shell.FileListBox, LB_GETTOPINDEX, 0, 0));
        });
        p.tags = h.listSelection(Shell.FileListBox);
        return p;
    };
    auto caretLine = [&] { return run.listLines().at(static_cast<std::size_t>(place().caret)); };
    const std::vector<std::string> lines = run.listLines();
    std::size_t index = 0;
    while (index < lines.size() && lines[index].find("f35.txt") == std::string::npos)
        ++index;
    for (std::size_t i = 0; i < index; ++i)
        h.key(VK_DOWN);
    const Place before = place();
    ASSERT_GT(before.top, 0);
    const std::string chosen = caretLine();
    ASSERT_NE(chosen.find("f35.txt"), std::string::npos) << chosen;

    h.key('F', platform::ModAlt);
    h.key('D');
    ASSERT_EQ(run.script().seen().size(), 1u);
    // The question waits with the arrow, not the busy marker.
    EXPECT_TRUE(h.contains("Please confirm deletion of f35.txt:")) << h.text();
    EXPECT_FALSE(h.contains("Zzz")) << h.text();
    h.key(VK_ESCAPE);
    EXPECT_TRUE(fs::exists(work / "f35.txt"));
    EXPECT_EQ(place().caret, before.caret);
    EXPECT_EQ(place().top, before.top);
    EXPECT_EQ(caretLine(), chosen);

    run.script().whenBox("Delete?", "OK");
    h.key('F', platform::ModAlt);
    h.key('D');
    ASSERT_EQ(run.script().seen().size(), 2u);
    EXPECT_EQ(run.script().seen()[1].text, "Please confirm deletion of f35.txt:");
    EXPECT_FALSE(fs::exists(work / "f35.txt"));
    EXPECT_EQ(place().caret, before.caret);
    EXPECT_EQ(place().top, before.top);
    EXPECT_NE(caretLine().find("f36.txt"), std::string::npos) << caretLine();

    // Two lines tagged, then the About box and Esc.
    h.key(VK_DOWN, platform::ModShift);
    const Place tagged = place();
    ASSERT_EQ(tagged.tags.size(), 2u);
    h.key('F', platform::ModAlt);
    h.key('A');
    ASSERT_EQ(run.script().seen().size(), 3u);
    h.key(VK_ESCAPE);
    EXPECT_EQ(place(), tagged);
    EXPECT_EQ(h.focus(), Shell.FileListBox);

    // Cancel in the DELETE question keeps the tags too: nothing was removed.
    run.script().whenBox("Delete?", "Cancel");
    h.key('F', platform::ModAlt);
    h.key('D');
    ASSERT_EQ(run.script().seen().size(), 4u);
    EXPECT_EQ(place(), tagged);
}

TEST_F(FileListFlow, FocusCheckAfterAFileChangedInPlaceLooksAtThatFileAlone) {
    DrivePrefix::file(work / "Quarterly Report 2026.txt", 5, 2001, 1, 1, 0, 0, 0);
    PalvernRun run(prefix);
    run.settings(Settings(""));
    run.start(work);
    const std::uint32_t listed = Shell.ListSignature;
    // What a fresh reading of the directory gives, as the listing computes it.
    auto freshSignature = [&] {
        std::vector<std::string> lines;
        std::uint32_t fresh = 0;
        run.call([&] { fresh = BuildEntryLines(lines, 1).Signature; });
        return fresh;
    };

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"appended to", [&] { std::ofstream(work / "abc.txt", std::ios::app) << "more"; }},
        {"dated", [&] { DrivePrefix::stamp(work / "abcd", 2010, 5, 5, 5, 5, 6); }},
        {"made read-only", [&] { chmod((work / "abc").c_str(), 0444); }},
        {"written under a long name", [&] { std::ofstream(work / "Quarterly Report 2026.txt", std::ios::app) << "x"; }},
        {"hidden", [&] { ASSERT_EQ(dos_setfileattr("D:\\WORK\\ABC", DOS_A_HIDDEN), 0); }},
    };
    std::uint32_t before = listed;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::uint64_t reads = DirectoryReadCount();
        std::uint32_t now = 0;
        run.call([&] { now = DirectorySignature(); });
        EXPECT_NE(now, before);
        EXPECT_EQ(DirectoryReadCount(), reads) << "the directory was not read again";
        run.call([&] { EXPECT_EQ(DirectorySignature(), now) << "and nothing changed since"; });
        EXPECT_EQ(DirectoryReadCount(), reads);
        EXPECT_EQ(now, freshSignature());
        before = now;
    }
    // A file that comes still has the directory read again.
    DrivePrefix::file(work / "new.txt", 1, 2001, 1, 1, 0, 0, 0);
    const std::uint64_t reads = DirectoryReadCount();
    std::uint32_t now = 0;
    run.call([&] { now = DirectorySignature(); });
    EXPECT_EQ(DirectoryReadCount(), reads + 1);
    EXPECT_EQ(now, freshSignature());
}

TEST(InsertSortedLine, BinaryInsertionKeepsTiesInArrivalOrder) {
    DrivePrefix prefix;
    PalvernRun run(prefix);
    run.settings(Settings("SortMethod=3"));
    run.start(prefix.addDrive('d', "empty"));
    // Lines built by hand: same date key for b.2 and a.1 (base names differ),
    // then ties in date and name.
    auto line = [](const char* name12, const char* date) {
        return File(name12, "       1", (std::string("  ") + date + "  10:00.00a  ....A").c_str());
    };
    std::vector<std::string> arrivals = {
        line("old         ", "01/01/90"), line("tie.z       ", "06/06/96"), line("new         ", "01/01/05"),
        line("tie.a       ", "06/06/96"), line("mid         ", "03/03/93"), line("tie.m       ", "06/06/96"),
    };
    run.call([&] {
        SendMessage(Shell.FileListBox, LB_RESETCONTENT, 0, 0);
        DriveLineCount = 0;
        for (const std::string& l : arrivals)
            InsertSortedLine(l.c_str());
    });
    std::vector<std::string> expected = {arrivals[2], arrivals[1], arrivals[3], arrivals[5], arrivals[4], arrivals[0]};
    EXPECT_EQ(run.listLines(), expected);
}

}  // namespace
