// The clipboard and list export commands and the printing configuration in a
// running Palvern: FILEINFO, FILECLIP, ISCLIP, a FIND list on the clipboard,
// the temporary file of a printed list, the CONFIG dialog and the printer's
// error boxes.
#include <gtest/gtest.h>

#include <cstring>

#include "output/list_export.h"
#include "output/print_config.h"
#include "output/printing.h"
#include "resources/PALVERN.H"
#include "tests/palvern/filepanel_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;

const char* const kConfigCaption = "Palvern Printing Configuration";

class OutputFlow : public ::testing::Test {
protected:
    void SetUp() override {
        work = prefix.addDrive('d', "disk") / "work";
        fs::create_directories(work / "sub");
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            DrivePrefix::file(work / name, 3, 2001, 5, 6, 7, 8, 10);
        prefix.setEnv("TEMP", "D:\\WORK\\SUB");
    }

    void Start(const std::string& printer = {}) {
        run.settings("[OPTIONS]\nIgnoreDrives=c\n" + printer + "[ITEMS]\nITEM {&Files}\n{&About}{}{}{}{ABOUT}\n");
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    }

    void Tag(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const int i = run.entryIndex(name);
            ASSERT_GE(i, 0) << name;
            run.call([i] { SendMessage(Shell.FileListBox, LB_SETSEL, TRUE, i); });
        }
    }

    // Puts a block in the clipboard in the given format, as another program
    // would.
    void Clip(UINT format, const std::string& bytes) {
        run.call([&] {
            const HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(bytes.size() + 1));
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
            GlobalUnlock(block);
            OpenClipboard(Shell.MainWindow);
            EmptyClipboard();
            SetClipboardData(format, block);
            CloseClipboard();
        });
    }

    // The clipboard's CF_TEXT, or nothing.
    std::optional<std::string> ClipText() { return run.clipboardText(); }

    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (const SeenBox& box : run.script().seen())
            captions.push_back(box.caption);
        return captions;
    }

    DrivePrefix prefix;
    fs::path work;
    PalvernRun run{prefix};
};

TEST_F(OutputFlow, FileInfoCopiesTheTaggedLinesWithoutTheirMarker) {
    Start();
    // Nothing tagged still replaces the clipboard, with an empty text.
    Clip(CF_TEXT, "before");
    run.runKeyword("FILEINFO");
    EXPECT_EQ(ClipText(), "");

    Tag({"sub", "b.txt"});
    const std::vector<std::string> lines = run.entryLines();
    std::string expected;
    for (const std::string& line : lines)
        if (line.find("SUB") != std::string::npos || line.find("b.txt") != std::string::npos)
            expected += line.substr(1) + "\r\n";
    run.runKeyword("FILEINFO");
    EXPECT_EQ(ClipText(), expected);
    EXPECT_EQ(expected.substr(0, 3), "SUB");
    EXPECT_TRUE(run.script().seen().empty());
}

TEST_F(OutputFlow, AFindListGoesToTheClipboardEdited) {
    Start();
    std::vector<std::string> found;
    run.call([&] {
        const HWND list = CreateWindow("LISTBOX", "", WS_CHILD, 0, 0, 100, 50, Shell.MainWindow, 0, Shell.Instance, 0);
        SendMessage(list, LB_ADDSTRING, 0,
                    (LPARAM) " ::: String Target for case-INsensitive, partial-word FIND:  path :::");
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM) " AUTOEXEC.BAT\t(   3)\tPATH C:\\DOS");
        CopyListToClipboard(list, FIND_LIST);
        DestroyWindow(list);
    });
    EXPECT_EQ(ClipText(), "::: String Target for case-INsensitive, partial-word FIND:  path :::\r\n"
                          "AUTOEXEC.BAT (   3) PATH C:\\DOS\r\n");
}

TEST_F(OutputFlow, FileClipWritesTheTextAndItsTerminator) {
    run.script().whenDialog("Palvern Command Argument", {{IDC_ARGUMENT_EDIT, std::string("SAVED.TXT"), {}}},
                            IDC_ARGUMENT_OK);
    Start();
    Clip(CF_TEXT, "one\r\ntwo");
    run.runKeyword("FILECLIP");
    EXPECT_EQ(TestPrefix::read(work / "saved.txt"), std::string("one\r\ntwo\0", 9));
}

TEST_F(OutputFlow, FileClipWithoutTextLeavesTheTargetAlone) {
    TestPrefix::write(work / "keep.txt", "kept");
    run.script()
        .whenDialog("Palvern Command Argument", {{IDC_ARGUMENT_EDIT, std::string("KEEP.TXT"), {}}}, IDC_ARGUMENT_OK, 2)
        .whenBox("No Text", "OK", 2);
    Start();
    // A bitmap only, then an empty clipboard.
    Clip(CF_BITMAP, "pixels");
    run.runKeyword("FILECLIP");
    run.call([] {
        OpenClipboard(Shell.MainWindow);
        EmptyClipboard();
        CloseClipboard();
    });
    run.runKeyword("FILECLIP");
    EXPECT_EQ(TestPrefix::read(work / "keep.txt"), "kept");
    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].text, "There is no text in the clipboard, so PV is unable to write it to a text file.");
    EXPECT_EQ(seen[3].caption, "No Text");
}

TEST_F(OutputFlow, FileClipToADirectoryThatIsNotThere) {
    run.script()
        .whenDialog("Palvern Command Argument", {{IDC_ARGUMENT_EDIT, std::string("NOWHERE\\X.TXT"), {}}},
                    IDC_ARGUMENT_OK)
        .whenBox("Bad Destination", "OK");
    Start();
    Clip(CF_TEXT, "text");
    run.runKeyword("FILECLIP");
    ASSERT_EQ(run.script().seen().size(), 2u);
    EXPECT_EQ(run.script().seen()[1].text, "Unable to open destination NOWHERE\\X.TXT");
    EXPECT_FALSE(fs::exists(work / "nowhere"));
}

TEST_F(OutputFlow, IsClipNamesTheTextFormats) {
    run.script().whenBox("Clipboard Check", "OK", 0);
    Start();
    run.call([] {
        OpenClipboard(Shell.MainWindow);
        EmptyClipboard();
        CloseClipboard();
    });
    run.runKeyword("ISCLIP");
    Clip(CF_OEMTEXT, "dir");
    run.runKeyword("ISCLIP");
    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 2u);
    const char* const note =
        " data.\n\n(Note that there may be data in the clipboard in other special formats - Palvern looks only for "
        "the two text formats.)";
    EXPECT_EQ(seen[0].text, std::string("The clipboard currently contains NO text") + note);
    // Each text format is offered from the other.
    EXPECT_EQ(seen[1].text, std::string("The clipboard currently contains TEXT and OEM TEXT") + note);
    EXPECT_EQ(run.statusText(), "");
}

TEST_F(OutputFlow, AListIsWrittenForPrintingWithItsMarkersBlanked) {
    Start();
    run.call([&] {
        const HWND list = CreateWindow("LISTBOX", "", WS_CHILD, 0, 0, 100, 50, Shell.MainWindow, 0, Shell.Instance, 0);
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM) " ::: File Target for WHERE:  A.* :::");
        SendMessage(list, LB_ADDSTRING, 0,
                    (LPARAM) "\xA0"
                             "a.txt        3 05-06-01  7:08a d:\\work");
        const int handle = dos_open("D:\\WORK\\SUB\\LIST.TXT", DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TEXT);
        WriteListToFile(list, handle, WHERE_LIST);
        dos_close(handle);
        DestroyWindow(list);
    });
    EXPECT_EQ(TestPrefix::read(work / "sub" / "list.txt"),
              " ::: File Target for WHERE:  A.* :::\r\n a.txt        3 05-06-01  7:08a d:\\work\r\n");
}

// Each is a file of its own, made new in TEMP for its owner alone, and goes
// again through its handle.
TEST_F(OutputFlow, TheTemporaryFileStandsInTemp) {
    Start();
    std::vector<int> handles;
    for (const char* temp : {"D:\\WORK\\SUB", "D:\\WORK\\SUB\\"}) {
        prefix.setEnv("TEMP", temp);
        run.call([&] { handles.push_back(CreateTemporaryListFile()); });
        EXPECT_GE(handles.back(), 0) << temp;
    }
    std::size_t made = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(work / "sub")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.rfind("pv~", 0), 0u) << name;
        EXPECT_EQ(name.size(), 12u) << name;
        EXPECT_EQ(fs::symlink_status(entry.path()).permissions(), fs::perms(0600)) << name;
        ++made;
    }
    EXPECT_EQ(made, 2u);
    run.call([&] {
        for (const int handle : handles) {
            EXPECT_EQ(dos_unlinktemp(handle), 0);
            dos_close(handle);
        }
    });
    EXPECT_TRUE(fs::is_empty(work / "sub"));
}

TEST_F(OutputFlow, ATempTooLongForTheNameIsReportedNotCut) {
    // 57 characters: with a backslash and a 12-character name the path would
    // be 70 long.
    const std::string temp = "D:\\WORK\\" + std::string(49, 'T');
    ASSERT_EQ(temp.size(), 57u);
    prefix.setEnv("TEMP", temp);
    run.script().whenBox("File Write Problem", "OK", 2);
    Start();
    Clip(CF_TEXT, "text");
    run.runKeyword("PRINTLIST");
    run.runKeyword("PRINTCLIP");
    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].text.find(temp), std::string::npos) << seen[0].text;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix.root() / "disk"))
        EXPECT_EQ(entry.path().filename().string().find("pv~"), std::string::npos) << entry.path();
}

TEST_F(OutputFlow, ConfigAcceptAndSaveWritesTheEightKeys) {
    run.script().whenDialog(
        kConfigCaption,
        {{IDC_CONFIG_132, {}, 1u}, {IDC_CONFIG_80, {}, 0u}, {IDC_CONFIG_LINENUMS, {}, 0u}, {IDC_CONFIG_24HOUR, {}, 1u}},
        IDC_CONFIG_SAVE);
    Start("[PRINTER]\nLineSize=80\n");
    run.runKeyword("CONFIG");
    EXPECT_EQ(UserSettings.LineSize, 132);
    EXPECT_EQ(UserSettings.LineNums, 0);
    EXPECT_EQ(UserSettings.Hour24, 1);
    const std::string ini = TestPrefix::read(run.windows() / "PALVERN.INI");
    EXPECT_NE(ini.find("[PRINTER]\nLINESIZE=132\nHEADINGS=1\nPAGENUMS=1\n24HOUR=1\nLINENUMS=0\nINDEPENDENT=0\nDRAFT=0\n"
                       "TEXTFIXED=1\n"),
              std::string::npos)
        << ini;
}

TEST_F(OutputFlow, ConfigResetThenCancelKeepsWhatWasRead) {
    // The file has no TEXTFIXED: start-up takes 1, Reset 0.
    run.script()
        .whenDialog(kConfigCaption, {{IDC_CONFIG_HEADINGS, {}, 0u}}, IDC_CONFIG_RESET)
        .whenBoxId(kConfigCaption, IDC_CONFIG_CANCEL);
    Start("[PRINTER]\nLineSize=110\nHeadings=1\n");
    EXPECT_EQ(UserSettings.TextFixed, 1);
    run.call([] { UserSettings.LineSize = 132; });
    run.runKeyword("CONFIG");
    EXPECT_EQ(UserSettings.TextFixed, 0);
    EXPECT_EQ(UserSettings.LineSize, 110);
    EXPECT_EQ(UserSettings.Headings, 1);
    EXPECT_EQ(TestPrefix::read(run.windows() / "PALVERN.INI").find("LINESIZE"), std::string::npos);
}

TEST_F(OutputFlow, ConfigShowsTheLineSizeAtOrBelowIt) {
    struct Case {
        int lineSize;
        int checked;
    };
    const Case cases[] = {{200, IDC_CONFIG_132}, {120, IDC_CONFIG_110}, {80, IDC_CONFIG_80}, {79, 0}};
    Start();
    for (const Case& c : cases) {
        std::vector<int> checked;
        run.call([&] {
            UserSettings.LineSize = static_cast<std::int16_t>(c.lineSize);
            const HWND dialog = CreateDialog(Shell.Instance, "CONFIG", Shell.MainWindow, CONFIGPROC);
            for (int id : {IDC_CONFIG_80, IDC_CONFIG_110, IDC_CONFIG_132})
                if (IsDlgButtonChecked(dialog, id))
                    checked.push_back(id);
            // Accept with no radio button checked keeps the line size.
            SendMessage(dialog, WM_COMMAND, IDC_CONFIG_ACCEPT, 0);
        });
        EXPECT_EQ(checked, c.checked ? std::vector<int>{c.checked} : std::vector<int>{}) << c.lineSize;
        EXPECT_EQ(UserSettings.LineSize, c.checked ? UserSettings.LineSize : c.lineSize);
    }
}

TEST_F(OutputFlow, PrintErrorBoxesByCode) {
    struct Case {
        int code;
        const char* button;  // empty: no box
        bool aborts;
    };
    const Case cases[] = {
        {-5, "Retry", false}, {-5, "Cancel", true}, {-4, "Cancel", true},
        {-1, "OK", true},     {-3, "OK", true},     {-1 & ~0x4000, "", false},
    };
    Start();
    for (const Case& c : cases) {
        run.script().clear();
        if (*c.button)
            run.script().whenBox("Print Error", c.button);
        int result = -1;
        bool aborted = false;
        run.call([&] {
            Printer.UserAbort = false;
            result = ShowPrintError(c.code);
            aborted = Printer.UserAbort;
        });
        EXPECT_EQ(run.script().seen().size(), *c.button ? 1u : 0u) << c.code;
        EXPECT_EQ(result == 0, !*c.button) << c.code;
        EXPECT_EQ(aborted, c.aborts) << c.code << " " << c.button;
    }
}

}  // namespace
