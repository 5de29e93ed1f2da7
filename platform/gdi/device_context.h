// Screen device contexts and GDI objects: the state behind HDC, HBRUSH, HPEN
// and HFONT. Internal to the layer.
//
// A context draws into the cell screen through the display's owner map
// (platform/gdi/display.h, which USER provides): a client
// context reaches the cells where its window's client area shows, a window
// context those of the whole window, the screen context every cell. A paint
// context is further clipped to the rectangle being painted. Handles start
// above the system colour indexes, so that a class brush given as
// COLOR_WINDOW + 1 is never taken for an object.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/types.h"

namespace platform::gdi {

struct DcState {
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    HGDIOBJ font = 0;
    HGDIOBJ brush = 0;
    HGDIOBJ pen = 0;
    POINT brushOrg;
    POINT penPos;
};

struct PrinterContext;

struct DeviceContext {
    DeviceContext();
    ~DeviceContext();

    HWND hwnd = 0;
    DcKind kind = DcKind::Client;
    std::optional<RECT> clip;  // screen pixels
    DcState st;
    std::vector<DcState> saved;
    bool made = false;                        // by CreateDC, so DeleteDC's to delete
    std::unique_ptr<PrinterContext> printer;  // a printer context's document and device
};

enum class ObjectKind { Brush, Pen, Font, Palette, DC };

struct GdiObject {
    ObjectKind kind = ObjectKind::Brush;
    bool stock = false;
    COLORREF color = 0;  // brushes and pens
    int penStyle = PS_SOLID;
    bool hollow = false;  // NULL_BRUSH, NULL_PEN
    bool fixedPitch = false;
    LOGFONT logFont;  // fonts: what was asked for (the stock fonts: what they stand for)
    std::unique_ptr<DeviceContext> dc;
};

HGDIOBJ stockObject(int index);
HDC createDC(HWND hwnd, DcKind kind, std::optional<RECT> clipScreenPx);
BOOL deleteDC(HDC hdc);
DeviceContext* findDC(HDC hdc);
GdiObject* findObject(HGDIOBJ handle);

// The screen-pixel origin of the context's coordinates.
POINT dcOrigin(const DeviceContext& dc);

// Which cells a context may draw into: those on the screen and inside its
// clip, and for a window's context those where the window shows (its client
// area, for a client context). A gate serves one drawing call, while no
// window moves: it asks the display what shows on a row once, not per cell.
class CellGate {
public:
    explicit CellGate(const DeviceContext& dc);
    bool allows(int col, int row);

private:
    const DeviceContext& m_dc;
    CellSize m_size;
    int m_row = -1;
    std::vector<CellShowing> m_showing;  // of m_row
};

// A printer context's drawing, or false for a screen context (the caller
// then draws on the screen). Both in platform/gdi/printer_dc.cpp.
bool printerTextOut(DeviceContext& dc, int x, int y, std::string_view text);
bool printerTextMetrics(DeviceContext& dc, TEXTMETRIC* metrics);
std::optional<DWORD> printerTextExtent(DeviceContext& dc, std::string_view text);
std::optional<int> printerDeviceCaps(DeviceContext& dc, int index);

// Every object and context goes; the stock objects are made anew.
void resetGdi();
std::size_t gdiObjectCount();

}  // namespace platform::gdi
