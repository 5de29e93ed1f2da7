#include "output/printing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "filepanel/file_list.h"
#include "filepanel/list_line.h"
#include "output/list_export.h"
#include "output/print_layout.h"
#include "platform/text_case.h"
#include "resources/PALVERN.H"

PrinterState Printer;

namespace {

constexpr int kDefaultLineSize = 80;
constexpr unsigned kLongestPiece = 255;
constexpr unsigned kBinaryProbe = 512;

// A line size of 0 or less leaves no room for a character; the print goes on
// at the default size, and the box says where the number came from.
void GuardLineSize() {
    if (UserSettings.LineSize > 0)
        return;
    MessageBoxPrintf(Shell.MainWindow, "Print Configuration", MB_ICONEXCLAMATION | MB_OK,
                     "The line size of %d in the PRINTER section of your settings file leaves no room for text.  "
                     "Palvern prints %d characters per line until you choose a line length in the printing "
                     "configuration.",
                     UserSettings.LineSize, kDefaultLineSize);
    UserSettings.LineSize = kDefaultLineSize;
}

bool DriverLoaded() { return Printer.DriverModule.value() >= 32; }

void DeletePrinterDC() {
    if (Printer.PrinterDC)
        DeleteDC(Printer.PrinterDC);
    Printer.PrinterDC = 0;
}

void DeleteFonts() {
    for (HFONT* font : {&Printer.HeadingFont, &Printer.TextFont, &Printer.Utf8TextFont}) {
        if (*font)
            DeleteObject(*font);
        *font = 0;
    }
}

// Whether bytes are UTF-8 through and through, fed one by one.
class Utf8Check {
public:
    void add(unsigned char byte) {
        if (!m_valid)
            return;
        if (m_left > 0) {
            m_valid = byte >= m_low && byte <= m_high;
            m_low = 0x80;
            m_high = 0xBF;
            --m_left;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            m_left = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            // No overlong forms and no surrogates.
            m_left = 2;
            m_low = byte == 0xE0 ? 0xA0 : 0x80;
            m_high = byte == 0xED ? 0x9F : 0xBF;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            m_left = 3;
            m_low = byte == 0xF0 ? 0x90 : 0x80;
            m_high = byte == 0xF4 ? 0x8F : 0xBF;
        } else {
            m_valid = byte < 0x80;
        }
    }
    bool valid() const { return m_valid && m_left == 0; }
    bool broken() const { return !m_valid; }

private:
    bool m_valid = true;
    int m_left = 0;
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
};

// In the UTF-8 code page, whether the file from where it stands to its end
// is UTF-8, and so prints as it is rather than as code page 437. The file is
// left where it stood.
bool PrintsAsUtf8(int handle) {
    if (GetACP() != CP_UTF8)
        return false;
    const LONG start = dos_lseek(handle, 0, 1);
    Utf8Check check;
    char buffer[4096];
    for (int got; !check.broken() && (got = dos_read(handle, buffer, sizeof buffer)) > 0;)
        for (int i = 0; i < got; ++i)
            check.add(static_cast<unsigned char>(buffer[i]));
    dos_lseek(handle, start, 0);
    return check.valid();
}

// The pieces a text file is read in: a line with its line feed, or the
// first 255 characters of a longer one (the rest comes as the next pieces).
// A UTF-8 file goes by the cells its characters take, and a piece never
// ends inside a character.
class PieceReader {
public:
    PieceReader(int handle, bool utf8) : m_handle(handle), m_utf8(utf8) {}

    bool next(std::string& piece) {
        piece.swap(m_carried);
        m_carried.clear();
        // Enough bytes for 255 cells of any characters.
        const std::size_t longest = m_utf8 ? 4 * kLongestPiece : kLongestPiece;
        while (piece.size() < longest && (piece.empty() || piece.back() != '\n')) {
            if (m_at == m_length) {
                const int got = dos_read(m_handle, m_buffer, sizeof m_buffer);
                if (got <= 0)
                    break;
                m_length = static_cast<unsigned>(got);
                m_at = 0;
            }
            piece += m_buffer[m_at++];
        }
        if (m_utf8)
            CarryBeyondCells(piece, piece.size() == longest);
        return !piece.empty();
    }

private:
    // Cuts the piece at the last character that ends within 255 cells and
    // keeps the rest for the next piece.
    void CarryBeyondCells(std::string& piece, bool full) {
        const std::size_t text = piece.size() - (!piece.empty() && piece.back() == '\n' ? 1 : 0);
        auto keep = static_cast<std::size_t>(
            GetTextBytesInCells(piece.c_str(), static_cast<int>(text), static_cast<int>(kLongestPiece)));
        if (keep == text && full) {
            // All of it fits, but the last character may go on.
            const auto last = static_cast<std::size_t>(AnsiPrev(piece.c_str(), piece.c_str() + text) - piece.c_str());
            if (last > 0)
                keep = last;
        }
        if (keep < text) {
            m_carried = piece.substr(keep);
            piece.resize(keep);
        }
    }

    int m_handle;
    bool m_utf8;
    std::string m_carried;
    char m_buffer[4096];
    unsigned m_at = 0;
    unsigned m_length = 0;
};

// What one print carries from page to page.
struct PrintJob {
    HDC dc = 0;
    int kind = 0;
    bool listing = false;
    int charsPerLine = 0;
    int lineHeight = 1;
    PageRows rows;
    int page = 0;
    std::string leftHeading;
    std::string rightHeading;
};

HWND BoxOwner() { return Printer.AbortDialog ? Printer.AbortDialog : Shell.MainWindow; }

void ShowPageInDialog(const PrintJob& job) {
    if (Printer.AbortDialog)
        SetDlgItemText(Printer.AbortDialog, IDC_ABORT_PAGE, std::to_string(job.page + 1).c_str());
}

void ShowFileInDialog(const char* name) {
    if (Printer.AbortDialog)
        SetDlgItemText(Printer.AbortDialog, IDC_ABORT_FILE, name);
}

void PrintHeadings(const PrintJob& job) {
    SelectObject(job.dc, Printer.HeadingFont);
    const int y = 2 * job.lineHeight;
    TextOut(job.dc, 10 * Printer.TextWidth, y, job.leftHeading.c_str(), static_cast<int>(job.leftHeading.size()));
    const int width =
        LOWORD(GetTextExtent(job.dc, job.rightHeading.c_str(), static_cast<int>(job.rightHeading.size())));
    TextOut(job.dc, Printer.PageWidth - 2 * Printer.Margin - width, y, job.rightHeading.c_str(),
            static_cast<int>(job.rightHeading.size()));
}

// Ends a page: its number at the foot, then the eject. False when the whole
// print is to end: the person cancelled, or an error ended it.
bool EjectPage(PrintJob& job) {
    ++job.page;
    if (UserSettings.PageNums) {
        SelectObject(job.dc, Printer.HeadingFont);
        const std::string number = PageNumberText(job.page);
        TextOut(job.dc, Printer.PageWidth / 2, Printer.PageHeight - 2 * job.lineHeight, number.c_str(),
                static_cast<int>(number.size()));
    }
    const int result = Escape(job.dc, NEWFRAME, 0, nullptr, nullptr);
    if (result < 0) {
        if (Printer.UserAbort)
            return false;
        ShowPrintError(result);
        if (Printer.UserAbort)
            return false;
    }
    return true;
}

// The body of one file, from its first piece to its last page eject. False
// when the whole print is to end.
bool PrintBody(PrintJob& job, int handle) {
    const bool headings = UserSettings.Headings != 0;
    int row = job.rows.First;
    if (headings)
        PrintHeadings(job);
    const bool utf8 = PrintsAsUtf8(handle);
    PieceReader reader(handle, utf8);
    std::string piece;
    int lineNumber = 0;
    while (reader.next(piece)) {
        if (UserSettings.ShareTime)
            PumpMessages();
        if (row > job.rows.Last) {
            if (!EjectPage(job))
                return false;
            ShowPageInDialog(job);
            if (headings && !job.listing)
                PrintHeadings(job);
            row = job.rows.First;
        }
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
        // A line is text up to its first NUL (the saved clipboard ends with
        // one).
        piece.resize(std::strlen(piece.c_str()));
        std::string text = piece;
        if (job.listing) {
            if (job.charsPerLine > 0 && utf8)
                text.resize(static_cast<std::size_t>(
                    GetTextBytesInCells(text.c_str(), static_cast<int>(text.size()), job.charsPerLine - 1)));
            else if (job.charsPerLine > 0 && static_cast<int>(text.size()) > job.charsPerLine - 1)
                text.resize(static_cast<std::size_t>(job.charsPerLine - 1));
        } else if (UserSettings.LineNums) {
            char number[16];
            std::snprintf(number, sizeof number, "%5d> ", ++lineNumber);
            text = number + piece;
        }
        SelectObject(job.dc, utf8 ? Printer.Utf8TextFont : Printer.TextFont);
        ++row;
        TextOut(job.dc, Printer.Margin, row * job.lineHeight, text.c_str(), static_cast<int>(text.size()));
    }
    return EjectPage(job);
}

std::string PrintedNow(bool hour24) { return PrintedHeading(LocalNow(), hour24); }

// False when the whole print is to end.
bool PrintListing(PrintJob& job, int handle) {
    ShowFileInDialog(ListName(job.kind));
    ShowPageInDialog(job);
    job.leftHeading = ListingHeading(ListName(job.kind));
    return PrintBody(job, handle);
}

bool IsBinary(int handle) {
    char probe[kBinaryProbe];
    const int got = dos_read(handle, probe, sizeof probe);
    for (int i = 0; i < got; ++i)
        if (probe[i] == '\0')
            return true;
    return false;
}

// The tagged lines before the drive lines, read before the first page so
// that a rebuild of the list while pages are pumped changes nothing.
struct TaggedLine {
    std::string text;
    std::optional<std::string> kept;  // its kept name in long-name mode
};

std::vector<TaggedLine> TaggedLines() {
    std::vector<TaggedLine> lines;
    const LRESULT count = SendMessage(Shell.FileListBox, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i + DriveLineCount < count; ++i)
        if (SendMessage(Shell.FileListBox, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            lines.push_back({ListBoxLine(Shell.FileListBox, static_cast<int>(i)), KeptNameOfLine(static_cast<int>(i))});
    return lines;
}

void PrintTaggedLines(PrintJob& job) {
    for (const TaggedLine& tagged : TaggedLines()) {
        const std::string& line = tagged.text;
        const ListLineFields fields = ParseListLine(line);
        if (fields.Directory || fields.Volume || IsDriveLine(line)) {
            MessageBox(BoxOwner(), "Current selection is not a file.  Cannot print it.", "Print Error",
                       MB_ICONEXCLAMATION | MB_OK);
            continue;
        }
        const std::string name = tagged.kept.value_or(platform::text::upperAscii(fields.Name + "." + fields.Extension));
        ShowFileInDialog(name.c_str());
        ShowPageInDialog(job);
        const int handle = dos_open(name.c_str(), DOS_O_RDONLY | DOS_O_TEXT);
        if (handle < 0) {
            MessageBoxPrintf(BoxOwner(), "File Error", MB_ICONEXCLAMATION | MB_OK,
                             "Cannot open file \n\n     %s \n\nfor printing.  Must skip this file.", name.c_str());
            continue;
        }
        if (IsBinary(handle)) {
            MessageBox(BoxOwner(), "Cannot print a binary file.", "Print Error", MB_ICONEXCLAMATION | MB_OK);
            dos_close(handle);
            continue;
        }
        dos_lseek(handle, 0, 0);
        WORD date = 0;
        WORD time = 0;
        dos_getftime(handle, &date, &time);
        job.leftHeading = FileHeading(name, date, time, UserSettings.Hour24 != 0);
        const bool goOn = PrintBody(job, handle);
        dos_close(handle);
        if (!goOn)
            return;
        if (UserSettings.Independent)
            job.page = 0;
    }
}

}  // namespace

HDC CreatePrinterDC() {
    char line[80] = {};
    GetProfileString("windows", "device", "...", line, sizeof line);
    const PrinterDevice device = SplitDeviceLine(line);
    Printer.Device = device.Device;
    Printer.Driver = device.Driver;
    Printer.Port = device.Port;
    if (!device.complete())
        return 0;
    return CreateDC(device.Driver.c_str(), device.Device.c_str(), device.Port.c_str(), nullptr);
}

void LoadPrinterDriver() {
    if (!Printer.PrinterDC)
        Printer.PrinterDC = CreatePrinterDC();
    const HINSTANCE module = Printer.Driver.empty() ? HINSTANCE(0) : LoadLibrary(Printer.Driver.c_str());
    Printer.FontsStale = true;
    if (module.value() < 32 || !Printer.PrinterDC) {
        if (module.value() >= 32)
            FreeLibrary(module);
        MessageBox(Shell.FileListBox, "Unable to load printer driver.  Check your printer setup in WIN.INI.",
                   "No driver", MB_ICONEXCLAMATION | MB_OK);
        DeletePrinterDC();
        Printer.Ready = false;
        return;
    }
    // Every load counts; the module of an earlier load is given back, so
    // that one release at the end frees the driver.
    if (DriverLoaded())
        FreeLibrary(Printer.DriverModule);
    Printer.DriverModule = module;
    Printer.DeviceMode = GetProcAddress(module, "DEVICEMODE");
    Printer.PageWidth = GetDeviceCaps(Printer.PrinterDC, HORZRES);
    Printer.PageHeight = GetDeviceCaps(Printer.PrinterDC, VERTRES);
    Printer.Margin = GetDeviceCaps(Printer.PrinterDC, LOGPIXELSX) / 2;
    Printer.Ready = true;
    DeletePrinterDC();
}

void ReleasePrinterDriver() {
    DeleteFonts();
    if (DriverLoaded())
        FreeLibrary(Printer.DriverModule);
    Printer.DriverModule = 0;
    Printer.DeviceMode = nullptr;
    Printer.Ready = false;
    Printer.FontsStale = true;
}

void PrinterSetup(HWND owner) {
    if (!Printer.Ready)
        LoadPrinterDriver();
    if (Printer.Ready && Printer.DeviceMode) {
        const auto deviceMode = reinterpret_cast<DEVICEMODEPROC>(Printer.DeviceMode);
        deviceMode(owner, Printer.DriverModule, Printer.Device.c_str(), Printer.Port.c_str());
    }
    Printer.FontsStale = true;
}

void BuildPrintFonts(int kind) {
    GuardLineSize();
    const int chars = PrintCharsPerLine(kind, UserSettings.LineSize);
    const bool fixed = PrintFixedPitch(kind, UserSettings.TextFixed != 0);
    LoadPrinterDriver();
    if (!Printer.Ready)
        return;
    const int usable = Printer.PageWidth - 2 * Printer.Margin;
    const PrintFontUnits units = PrintFontSizes(usable, chars, UserSettings.LineNums != 0 && kind == TAGGED_FILES_KIND);
    DeleteFonts();
    const bool draft = UserSettings.Draft != 0;
    Printer.HeadingFont =
        CreateFont(2 * units.HeadingUnit, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, draft ? DRAFT_QUALITY : DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Helv");
    // "NULL" names no face, so the family and pitch choose a proportional one.
    Printer.TextFont =
        CreateFont(2 * units.TextWidth, 0, 0, 0, FW_DONTCARE, 0, 0, 0, OEM_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, draft ? DRAFT_QUALITY : PROOF_QUALITY,
                   fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_ROMAN, fixed ? "Courier" : "NULL");
    Printer.Utf8TextFont =
        CreateFont(2 * units.TextWidth, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, draft ? DRAFT_QUALITY : PROOF_QUALITY,
                   fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_ROMAN, fixed ? "Courier" : "NULL");
    Printer.HeadingUnit = units.HeadingUnit;
    Printer.TextWidth = units.TextWidth;
    Printer.FontsStale = kind != TAGGED_FILES_KIND;
}

void PrintFiles(int listingFile, int kind) {
    const bool listing = listingFile >= 0;
    const std::string printed = PrintedNow(UserSettings.Hour24 != 0);
    if (listing)
        Printer.FontsStale = true;
    if (Printer.FontsStale)
        BuildPrintFonts(kind);
    if (!Printer.Ready)
        return;
    Printer.PrinterDC = CreatePrinterDC();
    if (!Printer.PrinterDC)
        return;
    PrintJob job;
    job.dc = Printer.PrinterDC;
    job.kind = kind;
    job.listing = listing;
    job.charsPerLine = PrintCharsPerLine(kind, UserSettings.LineSize);
    job.rightHeading = printed;
    SelectObject(job.dc, Printer.TextFont);
    TEXTMETRIC metrics;
    GetTextMetrics(job.dc, &metrics);
    job.lineHeight = std::max(1, metrics.tmHeight + metrics.tmExternalLeading);
    job.rows =
        PrintPageRows(Printer.PageHeight / job.lineHeight, UserSettings.Headings != 0, UserSettings.PageNums != 0);

    Printer.UserAbort = false;
    const ABORTPROC abortProc = MakeProcInstance(ABORTMSGPROC, Shell.Instance);
    const DialogProc dialogProc = MakeProcInstance(ABORTDLGPROC, Shell.Instance);
    Escape(job.dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(abortProc), nullptr);
    const int started = Escape(job.dc, STARTDOC, 8, "PV Print", nullptr);
    if (started < 0)
        ShowPrintError(started);
    if (!Printer.UserAbort) {
        Printer.AbortDialog = CreateDialog(Shell.Instance, "ABORTPRINT", Shell.MainWindow, dialogProc);
        ShowWindow(Printer.AbortDialog, SW_SHOWNORMAL);
        EnableWindow(Shell.MainWindow, FALSE);
        if (listing)
            PrintListing(job, listingFile);
        else
            PrintTaggedLines(job);
    }

    EnableWindow(Shell.MainWindow, TRUE);
    if (Printer.AbortDialog)
        DestroyWindow(Printer.AbortDialog);
    Printer.AbortDialog = 0;
    Escape(job.dc, ENDDOC, 0, nullptr, nullptr);
    FreeProcInstance(abortProc);
    FreeProcInstance(dialogProc);
    DeletePrinterDC();
    SetCursor(Shell.ArrowCursor);
    if (UserSettings.Beep)
        SignalTaskDone();
}

void PrintTaggedFiles() {
    if (!Printer.Ready)
        LoadPrinterDriver();
    if (!Printer.Ready) {
        MessageBox(Shell.MainWindow, "Failure loading printer driver.  Please check your WIN.INI.", "No Printer!",
                   MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    PrintFiles(-1, TAGGED_FILES_KIND);
}

void PrintFormFeed() {
    const HDC dc = CreatePrinterDC();
    if (!dc) {
        MessageBox(Shell.MainWindow, "Failure loading printer driver.  Please check your WIN.INI.", "No Printer!",
                   MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    const int started = Escape(dc, STARTDOC, 8, "FORMFEED", nullptr);
    if (started < 0)
        ShowPrintError(started);
    else
        Escape(dc, ENDDOC, 0, nullptr, nullptr);
    DeleteDC(dc);
    if (UserSettings.Beep)
        SignalTaskDone();
}

int ShowPrintError(int code) {
    if ((code & SP_NOTREPORTED) == 0)
        return 0;
    const HWND owner = Shell.FileListBox;
    int button = 0;
    switch (code) {
    case SP_OUTOFMEMORY:
        button = MessageBox(owner,
                            "You have run out of memory and the print process cannot continue.  You may want to shut "
                            "down some other programs and RETRY, or select CANCEL to quit.",
                            "Print Error", MB_RETRYCANCEL | MB_ICONEXCLAMATION);
        break;
    case SP_OUTOFDISK:
        button = MessageBox(owner,
                            "Your disk has become full and the print process cannot continue.  You may want to delete "
                            "some unnecessary files and RETRY, or select CANCEL to quit.",
                            "Print Error", MB_RETRYCANCEL | MB_ICONEXCLAMATION);
        break;
    default:
        button = MessageBox(owner, "Your print process has stopped because of an error, and must be cancelled.",
                            "Print Error", MB_OK | MB_ICONEXCLAMATION);
        break;
    }
    if (button != IDRETRY)
        Printer.UserAbort = true;
    return button;
}

BOOL ABORTDLGPROC(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: SetFocus(dialog); return TRUE;
    case WM_COMMAND:
        Printer.UserAbort = true;
        DestroyWindow(dialog);
        Printer.AbortDialog = 0;
        return TRUE;
    default: return FALSE;
    }
}

BOOL ABORTMSGPROC(HDC, int) {
    MSG msg;
    while (!Printer.UserAbort && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (!Printer.AbortDialog || !IsDialogMessage(Printer.AbortDialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return !Printer.UserAbort;
}
