// Printing on the printer that WIN.INI's [windows] device= line names.
//
// One program-wide PrinterState: the driver module and its setup entry, the
// page measured when the driver was loaded and the two fonts last built stay
// from one print to the next; a printer device context exists only while a
// print runs (or the driver is being loaded). Fonts are rebuilt before a
// print when they are stale: at start, after a driver load, the setup or
// CONFIG dialog, and for every listing, so only consecutive prints of the
// tagged files reuse them.
//
// A print runs inside the message handler that asked for it. It disables the
// main window and shows the modeless ABORTPRINT dialog; messages are pumped
// after every line (with ShareTime) and by the driver through ABORTMSGPROC,
// so the dialog's Cancel sets the user-abort flag and the print ends at the
// next page eject.
#pragma once

#include <string>

#include "platform/api.h"

struct PrinterState {
    HDC PrinterDC = 0;  // only while a print runs or the driver is loaded
    std::string Device;
    std::string Driver;
    std::string Port;
    HINSTANCE DriverModule = 0;  // above 32 when a driver is loaded
    FARPROC DeviceMode = nullptr;
    int PageWidth = 0;   // device pixels
    int PageHeight = 0;  // device pixels
    int Margin = 0;      // half the horizontal pixels per inch
    HFONT HeadingFont = 0;
    HFONT TextFont = 0;      // code page 437, as text files were written
    HFONT Utf8TextFont = 0;  // ANSI: in the UTF-8 code page, for UTF-8 files
    int HeadingUnit = 0;
    int TextWidth = 0;
    bool FontsStale = true;
    bool Ready = false;  // the driver was loaded and the page measured
    bool UserAbort = false;
    HWND AbortDialog = 0;
};

extern PrinterState Printer;

// Prints the open file `listingFile`, from where it stands, as a listing of
// the given kind (1 to 4); with -1, the tagged files of the file list
// (kind 0).
void PrintFiles(int listingFile, int kind);

// PRINT: the tagged files, after loading the driver when it is not ready.
void PrintTaggedFiles();

// Advances the printer by one page (the FORMFEED keyword and command).
void PrintFormFeed();

// PRINTER: the driver's own setup dialog, owned by `owner`.
void PrinterSetup(HWND owner);

// A device context for WIN.INI's printer; 0 when the device line lacks a
// part or the driver refuses it.
HDC CreatePrinterDC();

// Loads the driver, keeps its DEVICEMODE entry and measures the page; a
// driver that cannot be loaded is reported ("No driver").
void LoadPrinterDriver();

// Builds the heading and text fonts for a print kind.
void BuildPrintFonts(int kind);

// Reports a failed printer escape; returns the button chosen, 0 when no box
// was shown. Every answer but Retry ends the print as Cancel in ABORTPRINT
// would.
int ShowPrintError(int code);

// Frees the driver library when one is loaded (the main window's end).
void ReleasePrinterDriver();

BOOL ABORTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABORTMSGPROC(HDC printer, int code);
