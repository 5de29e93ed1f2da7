// GDI on the screen: device contexts drawing into the cell screen.
//
// A screen device context belongs to a window (GetDC, BeginPaint) or to the
// whole screen (GetDC(0)); it draws straight into the cell screen, clipped to
// the visible part of its window (and, for BeginPaint, to the area being
// painted). Coordinates are pixels of the window's client area; a cell is
// 8 x 16 pixels and a pixel lies in the cell that holds it, so text starts in
// the cell of its x, y and each character takes one cell. Every font shows
// as the 8 x 16 system font. Colours are 24-bit and kept per cell for the
// front-end.
//
// Printer device contexts (CreateDC with a printer driver and port) draw
// pages instead: their coordinates are the device pixels of the driver's
// page at its resolution (GetDeviceCaps tells both), fonts are realized by
// the driver from what CreateFont asks for, and the escapes (or StartDoc and
// the calls beside it) make a document of the pages. The driver delivers the
// document when it ends; see the printing section below.
#pragma once

#include "platform/types.h"

// Stock objects
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;

// Background modes
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Pen styles
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// DrawText formats
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_TABSTOP = 0x0080;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_INTERNAL = 0x1000;

// GetDeviceCaps indexes
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

constexpr int CLIPCAPS = 36;
constexpr int RASTERCAPS = 38;

constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
    int tmOverhang = 0;
    int tmDigitizedAspectX = 0;
    int tmDigitizedAspectY = 0;
};

// Fonts. A font is a request; each device realizes it with the nearest face
// it has (GetTextMetrics tells what it got). The screen shows every font as
// the 8 x 16 system font.
constexpr int LF_FACESIZE = 32;

constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_EXTRALIGHT = 200;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_EXTRABOLD = 800;
constexpr int FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OEM_CHARSET = 255;

constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_CHARACTER_PRECIS = 2;
constexpr BYTE OUT_STROKE_PRECIS = 3;

constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE CLIP_STROKE_PRECIS = 2;

constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;

// The low two bits of the pitch-and-family byte are the pitch, the high four
// the family.
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// tmPitchAndFamily of TEXTMETRIC: the family in the high four bits; the low
// bit set means a variable pitch (clear: fixed), the others tell the kind of
// font.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

struct LOGFONT {
    int lfHeight = 0;  // > 0: the character cell's height; < 0: the character height; 0: the device's default
    int lfWidth = 0;   // the average character width; 0: what suits the height
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = FW_DONTCARE;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = ANSI_CHARSET;
    BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
    BYTE lfClipPrecision = CLIP_DEFAULT_PRECIS;
    BYTE lfQuality = DEFAULT_QUALITY;
    BYTE lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    char lfFaceName[LF_FACESIZE] = {};
};

// `face` may be null or empty: the family and pitch decide then, as they do
// for a face the device does not have.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outputPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* font);

// Objects
HGDIOBJ GetStockObject(int object);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);  // returns the object it replaced; 0 on failure
BOOL DeleteObject(HGDIOBJ object);              // stock objects and selected objects stay
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
// Brushes are solid, so there is no pattern to realign: a brush origin set
// after this takes effect as it is.
BOOL UnrealizeObject(HGDIOBJ object);

// Context state
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);  // -1: the last saved state
int SetBkMode(HDC hdc, int mode);    // returns the previous mode
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
DWORD SetBrushOrg(HDC hdc, int x, int y);  // returns the previous origin, x in the low word
DWORD GetBrushOrg(HDC hdc);
int GetDeviceCaps(HDC hdc, int index);

// Text. The system font is 8 x 16 pixels. On a printer, TextOut places the
// top of the character cell at y, and GetTextExtent adds up the characters'
// whole-pixel advances, the very ones TextOut places them by.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);  // returns the text height
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);  // width in the low word, height in the high word
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);

// Shapes. A shape covers the cells its pixels fall in.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC hdc, const RECT* rect);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);  // outline with the pen, inside with the brush
DWORD MoveTo(HDC hdc, int x, int y);
BOOL LineTo(HDC hdc, int x, int y);

// Rectangle arithmetic (USER's, declared here beside the drawing calls)
void SetRect(RECT* rect, int left, int top, int right, int bottom);
void SetRectEmpty(RECT* rect);
void CopyRect(RECT* destination, const RECT* source);
void InflateRect(RECT* rect, int dx, int dy);
void OffsetRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* destination, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* destination, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);

// ---------------------------------------------------------------------------
// Printing
//
// A printer device context is made for a driver, a device and a port, as
// WIN.INI [windows] device=DEVICE,DRIVER,PORT names them. The layer's driver
// is "PDF": it lays the pages out as a PDF document and delivers it when the
// document ends, to CUPS for a port such as LPT1: (the queue SYSTEM.INI
// [Printer] Queue= names, else the default one), or to a file for a port
// that is a file name; for FILE: it asks for the file's name when the
// document starts. The driver is also a module (LoadLibrary("PDF")) whose
// DEVICEMODE export is its setup dialog.
//
// A document: SETABORTPROC (optional), STARTDOC, the drawing of each page
// ended by NEWFRAME, ENDDOC. The abort procedure is called after each page
// is laid out and between the pieces of the delivery; when it returns FALSE,
// NEWFRAME answers SP_APPABORT, nothing more is drawn, and ENDDOC delivers
// the pages ended so far. ABORTDOC throws the whole document away. Nothing is
// delivered in part: a delivery that fails sends nothing, or cancels what it
// had begun to send. An empty document still gives one blank page (a form
// feed).
// ---------------------------------------------------------------------------

// "DISPLAY" makes a context of the whole screen; any other driver must be
// one of the layer's printer drivers. 0 when the driver is unknown or the
// device and port are missing. `initData` is not used.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const void* initData);
// Deletes a context made by CreateDC; a document still open is thrown away.
BOOL DeleteDC(HDC hdc);

// Escapes
constexpr int NEWFRAME = 1;
constexpr int ABORTDOC = 2;
constexpr int QUERYESCSUPPORT = 8;  // in: the escape number (an int)
constexpr int SETABORTPROC = 9;     // in: the ABORTPROC
constexpr int STARTDOC = 10;        // in: the document's name, count its length
constexpr int ENDDOC = 11;
constexpr int GETPHYSPAGESIZE = 12;    // out: a POINT, the page in device pixels
constexpr int GETPRINTINGOFFSET = 13;  // out: a POINT, where the printable area starts

// Results of the escapes: positive for success, 0 for an escape the device
// does not know, negative for a failure. The failures have SP_NOTREPORTED
// set: the layer shows no message of its own, so the program reports them.
constexpr int SP_NOTREPORTED = 0x4000;
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
constexpr int SP_USERABORT = -3;
constexpr int SP_OUTOFDISK = -4;
constexpr int SP_OUTOFMEMORY = -5;

// Called with the printer context and 0 (or SP_OUTOFDISK); TRUE goes on.
using ABORTPROC = BOOL (*)(HDC hdc, int code);

// `inData` carries what the escape takes (text, an int, or the abort
// procedure cast to LPCSTR); `count` is its size in bytes.
int Escape(HDC hdc, int escape, int count, LPCSTR inData, LPVOID outData);

// The same document as calls of their own.
struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    LPCSTR lpszDocName = nullptr;
    LPCSTR lpszOutput = nullptr;  // a file to print to instead of the context's port
};
int SetAbortProc(HDC hdc, ABORTPROC abortProc);
int StartDoc(HDC hdc, const DOCINFO* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);  // NEWFRAME
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);

// A printer driver's setup dialog, its export "DEVICEMODE": called with the
// owner window, the driver's module, the device name and the port. IDOK when
// the choice was stored, IDCANCEL when the person cancelled.
using DEVICEMODEPROC = int (*)(HWND owner, HMODULE driver, LPCSTR device, LPCSTR port);
