// Printing in a running Palvern, on the layer's PDF driver writing to a file
// port: the tagged files with their headings, page and line numbers, the
// files and lines that are refused, a listing with its heading and its cut
// lines, Cancel in ABORTPRINT, the listings that go through a temporary
// file, and the default device's job reaching a CUPS queue of the test's
// own. Each document is read back as text with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "output/list_export.h"
#include "output/printing.h"
#include "platform/kernel/display_text.h"
#include "platform/printer/printer_test_support.h"
#include "resources/PALVERN.H"
#include "tests/palvern/filepanel_fixture.h"
#include "tests/palvern/temporary_swap.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;

// The text of a PDF as pdftotext lays it out; pages end with a form feed.
std::string PdfText(const fs::path& pdf) {
    const std::string command = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

std::vector<std::string> Pages(const std::string& text) {
    std::vector<std::string> pages;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\f', at)) != std::string::npos; at = end + 1)
        pages.push_back(text.substr(at, end - at));
    return pages;
}

std::string Lines(int count, const char* stem) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += std::string(stem) + std::to_string(i) + "\n";
    return text;
}

class PrintingFlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
        disk = prefix.addDrive('d', "disk");
        work = disk / "work";
        fs::create_directories(work / "sub");
        TestPrefix::write(work / "a.txt", "alpha line\nbeta line\n");
        DrivePrefix::stamp(work / "a.txt", 2001, 5, 6, 13, 8, 10);
        TestPrefix::write(work / "b.txt", "bravo\n");
        TestPrefix::write(work / "c.txt", "charlie");
        TestPrefix::write(run.windows() / "WIN.INI", "[windows]\ndevice=PDF Printer,PDF,D:\\OUT.PDF\n");
    }

    void Start(const std::string& printer = {}) {
        run.settings("[OPTIONS]\nIgnoreDrives=c\n[PRINTER]\n" + printer
                     + "[ITEMS]\nITEM {&Files}\n{&About}{}{}{}{ABOUT}\n");
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
        run.call([] { Printer = PrinterState{}; });
    }

    // Puts `text` (at most 31 characters) on the clipboard as CF_TEXT.
    void PutOnClipboard(const char* text) {
        run.call([text] {
            OpenClipboard(Shell.MainWindow);
            EmptyClipboard();
            const HGLOBAL block = GlobalAlloc(GHND, 32);
            std::strcpy(static_cast<char*>(GlobalLock(block)), text);
            GlobalUnlock(block);
            SetClipboardData(CF_TEXT, block);
            CloseClipboard();
        });
    }

    void Tag(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const int i = run.entryIndex(name);
            ASSERT_GE(i, 0) << name;
            run.call([i] { SendMessage(Shell.FileListBox, LB_SETSEL, TRUE, i); });
        }
    }

    std::string PrintTagged() {
        run.runKeyword("PRINT");
        return PdfText(disk / "out.pdf");
    }

    DrivePrefix prefix;
    fs::path disk;
    fs::path work;
    PalvernRun run{prefix};
};

TEST_F(PrintingFlow, ATaggedFileWithItsHeadingsAndNumbers) {
    Start("Headings=1\nPageNums=1\nLineNums=1\n24Hour=0\n");
    Tag({"a.txt"});
    const std::string text = PrintTagged();
    const std::vector<std::string> pages = Pages(text);
    ASSERT_EQ(pages.size(), 1u) << text;
    // The heading font is proportional: pdftotext shows its runs of blanks
    // as one.
    EXPECT_NE(text.find("A.TXT 05/06/01 01:08pm"), std::string::npos) << text;
    EXPECT_NE(text.find("Printed "), std::string::npos) << text;
    EXPECT_NE(text.find("1> alpha line"), std::string::npos) << text;
    EXPECT_NE(text.find("2> beta line"), std::string::npos) << text;
    EXPECT_NE(text.find("[1]"), std::string::npos) << text;
    // The heading stands above the text, the page number below it.
    EXPECT_LT(text.find("A.TXT"), text.find("alpha"));
    EXPECT_GT(text.find("[1]"), text.find("beta"));
    EXPECT_TRUE(run.script().seen().empty());
    EXPECT_TRUE(IsWindowEnabled(Shell.MainWindow));
}

TEST_F(PrintingFlow, WithoutHeadingsPageOrLineNumbers) {
    Start("Headings=0\nPageNums=0\nLineNums=0\n24Hour=1\n");
    Tag({"c.txt"});
    const std::string text = PrintTagged();
    // The last line has no line end and keeps its last character.
    EXPECT_NE(text.find("charlie"), std::string::npos) << text;
    EXPECT_EQ(text.find("[1]"), std::string::npos) << text;
    EXPECT_EQ(text.find("Printed"), std::string::npos) << text;
    EXPECT_EQ(text.find(">"), std::string::npos) << text;
}

// Three one-page files, the page numbers read from their feet.
std::vector<std::string> PageNumbers(const std::vector<std::string>& pages) {
    std::vector<std::string> numbers;
    for (const std::string& page : pages) {
        const std::size_t open = page.rfind('[');
        numbers.push_back(open == std::string::npos ? "" : page.substr(open, page.find(']', open) - open + 1));
    }
    return numbers;
}

TEST_F(PrintingFlow, PageNumbersRunOnAcrossFiles) {
    Start("Independent=0\n");
    Tag({"a.txt", "b.txt", "c.txt"});
    EXPECT_EQ(PageNumbers(Pages(PrintTagged())), (std::vector<std::string>{"[1]", "[2]", "[3]"}));
}

TEST_F(PrintingFlow, IndependentPageNumbersStartAgainForEachFile) {
    Start("Independent=1\n");
    Tag({"a.txt", "b.txt", "c.txt"});
    EXPECT_EQ(PageNumbers(Pages(PrintTagged())), (std::vector<std::string>{"[1]", "[1]", "[1]"}));
}

TEST_F(PrintingFlow, ALongFileRunsOverPagesWithItsHeadingOnEach) {
    TestPrefix::write(work / "long.txt", Lines(150, "row "));
    Start("PageNums=1\n");
    Tag({"long.txt"});
    const std::vector<std::string> pages = Pages(PrintTagged());
    ASSERT_GE(pages.size(), 2u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(pages[i].find("LONG.TXT"), std::string::npos) << i;
        EXPECT_NE(pages[i].find("[" + std::to_string(i + 1) + "]"), std::string::npos) << i;
    }
    EXPECT_NE(pages.back().find("150> row 150"), std::string::npos);
}

TEST_F(PrintingFlow, DirectoriesAndBinaryFilesAreRefusedTheRestPrints) {
    std::string binary(600, 'x');
    binary[299] = '\0';
    TestPrefix::write(work / "bin.dat", binary);
    run.script().whenBox("Print Error", "OK", 0);
    Start();
    Tag({"sub", "bin.dat", "a.txt"});
    const std::string text = PrintTagged();
    std::vector<std::string> texts;
    for (const SeenBox& box : run.script().seen())
        texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Current selection is not a file.  Cannot print it.",
                                               "Cannot print a binary file."}));
    EXPECT_EQ(Pages(text).size(), 1u);
    EXPECT_NE(text.find("alpha line"), std::string::npos);
}

TEST_F(PrintingFlow, AListingHasItsHeadingAndCutsLinesToTheLineSize) {
    Start("LineSize=80\n");
    const std::string eighty(80, 'W');
    TestPrefix::write(work / "list.txt", "first\n" + eighty + "\n");
    run.call([] {
        const int handle = dos_open("D:\\WORK\\LIST.TXT", DOS_O_RDONLY | DOS_O_TEXT);
        PrintFiles(handle, FILES_LIST);
        dos_close(handle);
    });
    const std::string text = PdfText(disk / "out.pdf");
    EXPECT_NE(text.find("Files ListBox Contents"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(79, 'W')), std::string::npos) << text;
    EXPECT_EQ(text.find(eighty), std::string::npos) << text;
    // Listings have no line numbers.
    EXPECT_EQ(text.find("1> first"), std::string::npos) << text;
}

// One line of each script the printer's faces have, a combining mark and a
// CJK word (which prints as those characters only where a face has them).
const char kUtf8Line[] =
    "J\xc3\xbcrgen \xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 "
    "Cafe\xcc\x81 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n";

TEST_F(PrintingFlow, InTheUtf8CodePageAUtf8FilePrintsAsItsCharactersAndAnyOtherAsCodePage437) {
    struct Case {
        platform::kernel::AnsiCodePage page;
        std::vector<std::string> shown;
    } cases[] = {
        {platform::kernel::AnsiCodePage::Utf8, {"Jürgen Ωμέγα Привет Cafe\xcc\x81", "gr\xc3\xbcn"}},
        // As before: every file's bytes are code page 437.
        {platform::kernel::AnsiCodePage::Windows1252, {"J├╝rgen", "grün"}},
    };
    TestPrefix::write(work / "u.txt", kUtf8Line);
    TestPrefix::write(work / "o.txt", "gr\x81n\n");
    Start("LineNums=0\n");
    Tag({"u.txt", "o.txt"});
    for (const Case& c : cases) {
        platform::kernel::ScopedAnsiCodePage page(c.page);
        const std::string text = PrintTagged();
        for (const std::string& shown : c.shown)
            EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
        // No face here may have the CJK word; then it is either itself or
        // the missing glyph, never its bytes in a single-byte code page.
        if (c.page == platform::kernel::AnsiCodePage::Utf8) {
            EXPECT_EQ(text.find("æ—¥"), std::string::npos) << text;
        }
    }
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
        ++count;
    return count;
}

TEST_F(PrintingFlow, InTheUtf8CodePageLongLinesAreCutByCellsBetweenCharacters) {
    std::string umlauts;
    for (int i = 0; i < 100; ++i)
        umlauts += "\xc3\xbc";
    std::string line;
    for (int i = 0; i < 300; ++i)
        line += i % 2 ? "\xc3\xbc" : "\xce\xa9";
    TestPrefix::write(work / "wide.txt", line + "\nend\n");
    // A listing cuts its lines to the line size less one.
    TestPrefix::write(work / "list.txt", umlauts + "\n");
    Start("LineSize=80\nLineNums=0\n");
    // After the start, which takes the code page of its name mode.
    platform::kernel::ScopedAnsiCodePage utf8(platform::kernel::AnsiCodePage::Utf8);
    run.call([] {
        const int handle = dos_open("D:\\WORK\\LIST.TXT", DOS_O_RDONLY | DOS_O_TEXT);
        PrintFiles(handle, FILES_LIST);
        dos_close(handle);
    });
    std::string text = PdfText(disk / "out.pdf");
    EXPECT_EQ(Count(text, "\xc3\xbc"), 79u) << text;
    EXPECT_EQ(text.find("\\x"), std::string::npos) << text;

    // A file's line goes on as the next printed line after 255 cells.
    Tag({"wide.txt"});
    text = PrintTagged();
    EXPECT_EQ(text.find("\\x"), std::string::npos) << text;
    EXPECT_NE(text.find(line.substr(2 * 255, 2 * 45) + "\n"), std::string::npos) << text;
}

TEST_F(PrintingFlow, PrintListAndPrintClipGoThroughATemporaryFileInTemp) {
    const fs::path temp = disk / "temp";
    fs::create_directories(temp);
    prefix.setEnv("TEMP", "D:\\TEMP");
    Start();
    Tag({"a.txt", "b.txt"});
    run.runKeyword("PRINTLIST");
    std::string text = PdfText(disk / "out.pdf");
    EXPECT_NE(text.find("Files ListBox Contents"), std::string::npos) << text;
    EXPECT_NE(text.find("a.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("b.txt"), std::string::npos) << text;
    EXPECT_EQ(text.find("c.txt"), std::string::npos) << text;

    PutOnClipboard("clipped text\r\n");
    run.runKeyword("PRINTCLIP");
    text = PdfText(disk / "out.pdf");
    EXPECT_NE(text.find("clipped text"), std::string::npos) << text;
    EXPECT_TRUE(run.script().seen().empty());
    // The temporary files are gone again.
    EXPECT_TRUE(fs::is_empty(temp));
}

// The name of the temporary file is another entry right after the file was
// made: a link to a file of the user's, or a file of another user's. The
// print still prints what it wrote, the file behind the link keeps what it
// held, and the other user's file neither receives the listing nor goes.
TEST_F(PrintingFlow, ATemporaryFileWhoseNameIsTakenIsUsedThroughItsHandle) {
    const fs::path temp = disk / "temp";
    fs::create_directories(temp);
    prefix.setEnv("TEMP", "D:\\TEMP");
    const fs::path victim = prefix.root() / "victim.txt";
    const fs::path intruder = disk / "intruder";
    Start();
    Tag({"a.txt", "b.txt"});
    PutOnClipboard("clipped text\r\n");
    for (const char* keyword : {"PRINTLIST", "PRINTCLIP"}) {
        for (const bool link : {true, false}) {
            SCOPED_TRACE(std::string(keyword) + (link ? ", a link" : ", another user's file"));
            TestPrefix::write(victim, "the user's own data");
            fs::remove(disk / "out.pdf");
            if (link)
                fs::create_symlink(victim, intruder);
            else
                TestPrefix::write(intruder, "the intruder's data");
            std::string taken;
            {
                SwapNewTemporary swap(intruder);
                run.runKeyword(keyword);
                taken = swap.swappedName();
            }
            ASSERT_FALSE(taken.empty());
            const std::string text = PdfText(disk / "out.pdf");
            if (std::string(keyword) == "PRINTLIST") {
                EXPECT_NE(text.find("a.txt"), std::string::npos) << text;
                EXPECT_NE(text.find("b.txt"), std::string::npos) << text;
            } else {
                EXPECT_NE(text.find("clipped text"), std::string::npos) << text;
            }
            EXPECT_EQ(TestPrefix::read(victim), "the user's own data");
            if (link)
                EXPECT_TRUE(fs::is_symlink(taken));
            else
                EXPECT_EQ(TestPrefix::read(taken), "the intruder's data");
            fs::remove(taken);
        }
    }
    EXPECT_TRUE(run.script().seen().empty());
    EXPECT_TRUE(fs::is_empty(temp));
}

// The default setup's printer, "PDF" on LPT1:, sends the job to the default
// CUPS queue: here that of a scheduler the test starts, whose raw queue
// hands it to a socket the test listens on.
TEST_F(PrintingFlow, PrintOnTheDefaultDeviceReachesTheCupsQueue) {
    using namespace platform::printer::testing;
    PrivateCups cups(prefix.root() / "cups");
    const std::string why = cups.start();
    if (!why.empty())
        GTEST_SKIP() << why;
    prefix.setEnv("CUPS_SERVER", cups.server());
    SocketPrinter printer(prefix.root() / "queue.pdf", prefix.root() / "queue.log");
    ASSERT_TRUE(printer.listening());
    ASSERT_TRUE(cups.addRawQueue("office", printer.port()));
    ASSERT_TRUE(cups.run({"lpadmin", "-d", "office"}));
    TestPrefix::write(run.windows() / "WIN.INI", "[windows]\ndevice=PDF Printer,PDF,LPT1:\n");

    Start("Headings=1\nPageNums=1\nLineNums=1\n");
    Tag({"a.txt"});
    run.runKeyword("PRINT");
    ASSERT_TRUE(printer.received()) << cups.jobs();
    const std::string text = PdfText(prefix.root() / "queue.pdf");
    EXPECT_NE(text.find("A.TXT"), std::string::npos) << text;
    EXPECT_NE(text.find("1> alpha line"), std::string::npos) << text;
    EXPECT_TRUE(run.script().seen().empty());
    cups.stop();
}

TEST_F(PrintingFlow, ALineSizeOfZeroPrintsAtTheDefault) {
    run.script().whenBox("Print Configuration", "OK");
    Start("LineSize=0\n");
    Tag({"a.txt"});
    const std::string text = PrintTagged();
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_NE(run.script().seen()[0].text.find("line size of 0"), std::string::npos);
    EXPECT_EQ(UserSettings.LineSize, 80);
    EXPECT_NE(text.find("alpha line"), std::string::npos);
}

// What the print showed when Cancel was pressed.
struct AtCancel {
    bool mainWindowEnabled = true;
    std::string file;
    std::string page;
};
AtCancel g_atCancel;

std::string ItemText(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Presses Cancel in the print dialog as soon as the print lets messages run
// while the dialog shows: the message comes back until it does.
LRESULT CancelPrint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_USER)
        return DefWindowProc(window, message, wParam, lParam);
    if (!Printer.AbortDialog) {
        PostMessage(window, WM_USER, 0, 0);
        return 0;
    }
    g_atCancel = {IsWindowEnabled(Shell.MainWindow) != 0, ItemText(Printer.AbortDialog, IDC_ABORT_FILE),
                  ItemText(Printer.AbortDialog, IDC_ABORT_PAGE)};
    SendMessage(Printer.AbortDialog, WM_COMMAND, IDC_ABORT_CANCEL, 0);
    return 0;
}

TEST_F(PrintingFlow, CancelEndsThePrintAfterThePage) {
    TestPrefix::write(work / "long.txt", Lines(300, "row "));
    TestPrefix::write(work / "z.txt", "zulu\n");
    Start();
    Tag({"long.txt", "z.txt"});
    run.call([] {
        WNDCLASS wc;
        wc.lpfnWndProc = CancelPrint;
        wc.hInstance = Shell.Instance;
        wc.lpszClassName = "CancelPrint";
        RegisterClass(&wc);
        const HWND canceller = CreateWindow("CancelPrint", "", WS_POPUP, 0, 0, 1, 1, 0, 0, Shell.Instance, 0);
        PostMessage(canceller, WM_USER, 0, 0);
        UserSettings.ShareTime = 1;
        PrintTaggedFiles();
        DestroyWindow(canceller);
    });
    // The page being printed when Cancel came is the last one, and the
    // next file is not begun.
    const std::vector<std::string> pages = Pages(PdfText(disk / "out.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("1> row 1"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("[1]"), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find("zulu"), std::string::npos) << pages[0];
    EXPECT_FALSE(g_atCancel.mainWindowEnabled);
    EXPECT_EQ(g_atCancel.file, "LONG.TXT");
    EXPECT_EQ(g_atCancel.page, "1");
    EXPECT_TRUE(IsWindowEnabled(Shell.MainWindow));
    EXPECT_FALSE(Printer.AbortDialog);
    EXPECT_FALSE(run.harness().findWindow("Palvern Printing"));
}

TEST_F(PrintingFlow, FormFeedEjectsOneBlankPage) {
    Start();
    run.runKeyword("FORMFEED");
    const std::string text = PdfText(disk / "out.pdf");
    EXPECT_EQ(Pages(text).size(), 1u) << text;
    EXPECT_EQ(text.find_first_not_of(" \n\f"), std::string::npos) << text;
    EXPECT_TRUE(run.script().seen().empty());
}

TEST_F(PrintingFlow, PrinterOpensTheDriversSetup) {
    run.script().whenBox("PDF Printer Setup", "Cancel");
    Start();
    run.runKeyword("PRINTER");
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].caption, "PDF Printer Setup");
    EXPECT_TRUE(Printer.FontsStale);
}

TEST_F(PrintingFlow, APortThatCannotBeWrittenEndsThePrintWithItsBox) {
    TestPrefix::write(run.windows() / "WIN.INI", "[windows]\ndevice=PDF Printer,PDF,D:\\NOWHERE\\OUT.PDF\n");
    run.script().whenBox("Print Error", "OK", 0);
    Start();
    Tag({"a.txt", "b.txt"});
    run.runKeyword("PRINT");
    // One box for the print, not one for every page.
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text,
              "Your print process has stopped because of an error, and must be cancelled.");
    EXPECT_TRUE(IsWindowEnabled(Shell.MainWindow));
    EXPECT_FALSE(run.harness().findWindow("Palvern Printing"));
    EXPECT_FALSE(fs::exists(disk / "nowhere"));
}

TEST_F(PrintingFlow, NoPrinterWithoutADeviceLine) {
    TestPrefix::write(run.windows() / "WIN.INI", "[windows]\n");
    run.script().whenBox("No driver", "OK").whenBox("No Printer!", "OK");
    Start();
    Tag({"a.txt"});
    run.runKeyword("PRINT");
    std::vector<std::string> captions;
    for (const SeenBox& box : run.script().seen())
        captions.push_back(box.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"No driver", "No Printer!"}));
    EXPECT_FALSE(fs::exists(disk / "out.pdf"));
}

}  // namespace
