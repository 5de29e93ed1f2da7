#include "output/printing.h"

#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "output/print_layout.h"
#include "resources/PALVERN.H"

PrinterState Printer;

namespace {

// The escape results a print reports itself; the driver clears the
// not-reported bit of a failure it has shown already.
constexpr int kNotReported = 0x4000;
constexpr int kOutOfDisk = -4;
constexpr int kOutOfMemory = -5;

constexpr int kDefaultLineSize = 80;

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

}  // namespace

int ShowPrintError(int code) {
    if ((code & kNotReported) == 0)
        return 0;
    const HWND owner = Shell.FileListBox;
    int button = 0;
    switch (code) {
    case kOutOfMemory:
        button = MessageBox(owner,
                            "You have run out of memory and the print process cannot continue.  You may want to shut "
                            "down some other programs and RETRY, or select CANCEL to quit.",
                            "Print Error", MB_RETRYCANCEL | MB_ICONEXCLAMATION);
        break;
    case kOutOfDisk:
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

// FIXME: the page itself (device contexts, fonts, escapes and the driver
// library) arrives with the printer device contexts of the layer; until
// then these do nothing.
void PrintFiles(const char*, int) { GuardLineSize(); }
void PrintTaggedFiles() { PrintFiles("", TAGGED_FILES_KIND); }
void PrintFormFeed() {}
void PrinterSetup(HWND) {}
HDC CreatePrinterDC() { return 0; }
void LoadPrinterDriver() {}
void BuildPrintFonts(int) {}
void ReleasePrinterDriver() {}
