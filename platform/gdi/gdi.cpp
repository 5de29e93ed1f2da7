#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gdi/device_context.h"
#include "platform/gdi/text_cells.h"

namespace platform::gdi {

namespace {

// Stock objects, then the objects and device contexts the programs make,
// in one table of numbers.
constexpr WORD kStockBase = 0x0100;
constexpr WORD kFirstHandle = 0x0200;
constexpr int kStockCount = SYSTEM_FIXED_FONT + 1;

struct GdiState {
    std::map<WORD, std::unique_ptr<GdiObject>> objects;
    WORD next = kFirstHandle;
    bool stockMade = false;
};

GdiState& gs() {
    static GdiState s;
    return s;
}

void makeStock() {
    auto& s = gs();
    if (s.stockMade)
        return;
    s.stockMade = true;
    auto add = [&](int index, ObjectKind kind, COLORREF color, bool hollow, bool fixed) {
        auto object = std::make_unique<GdiObject>();
        object->kind = kind;
        object->stock = true;
        object->color = color;
        object->hollow = hollow;
        object->fixedPitch = fixed;
        s.objects[static_cast<WORD>(kStockBase + index)] = std::move(object);
    };
    add(WHITE_BRUSH, ObjectKind::Brush, RGB(255, 255, 255), false, false);
    add(LTGRAY_BRUSH, ObjectKind::Brush, RGB(192, 192, 192), false, false);
    add(GRAY_BRUSH, ObjectKind::Brush, RGB(128, 128, 128), false, false);
    add(DKGRAY_BRUSH, ObjectKind::Brush, RGB(64, 64, 64), false, false);
    add(BLACK_BRUSH, ObjectKind::Brush, RGB(0, 0, 0), false, false);
    add(NULL_BRUSH, ObjectKind::Brush, 0, true, false);
    add(WHITE_PEN, ObjectKind::Pen, RGB(255, 255, 255), false, false);
    add(BLACK_PEN, ObjectKind::Pen, RGB(0, 0, 0), false, false);
    add(NULL_PEN, ObjectKind::Pen, 0, true, false);
    add(OEM_FIXED_FONT, ObjectKind::Font, 0, false, true);
    add(ANSI_FIXED_FONT, ObjectKind::Font, 0, false, true);
    add(ANSI_VAR_FONT, ObjectKind::Font, 0, false, false);
    add(SYSTEM_FONT, ObjectKind::Font, 0, false, false);
    add(DEVICE_DEFAULT_FONT, ObjectKind::Font, 0, false, true);
    add(DEFAULT_PALETTE, ObjectKind::Palette, 0, false, false);
    add(SYSTEM_FIXED_FONT, ObjectKind::Font, 0, false, true);
    // What each stock font asks a printer for.
    auto ask = [&](int index, BYTE charSet, BYTE pitchAndFamily, const char* face) {
        LOGFONT& font = s.objects[static_cast<WORD>(kStockBase + index)]->logFont;
        font.lfCharSet = charSet;
        font.lfPitchAndFamily = pitchAndFamily;
        std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    };
    ask(OEM_FIXED_FONT, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal");
    ask(ANSI_FIXED_FONT, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier");
    ask(ANSI_VAR_FONT, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "Helv");
    ask(SYSTEM_FONT, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System");
    ask(DEVICE_DEFAULT_FONT, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier");
    ask(SYSTEM_FIXED_FONT, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys");
}

HGDIOBJ stockHandle(int index) { return HGDIOBJ(kStockBase + index); }

WORD allocate(std::unique_ptr<GdiObject> object) {
    makeStock();
    auto& s = gs();
    for (int tries = 0; tries < 0x10000; ++tries) {
        WORD handle = s.next;
        s.next = static_cast<WORD>(s.next >= 0xFFF0 ? kFirstHandle : s.next + 1);
        if (!s.objects.count(handle)) {
            s.objects[handle] = std::move(object);
            return handle;
        }
    }
    return 0;
}

DcState defaultState() {
    DcState st;
    st.font = stockHandle(SYSTEM_FONT);
    st.brush = stockHandle(WHITE_BRUSH);
    st.pen = stockHandle(BLACK_PEN);
    return st;
}

// The range of cells a pixel rectangle covers: [col0, col1) x [row0, row1).
struct CellRange {
    int col0 = 0, row0 = 0, col1 = 0, row1 = 0;
    bool empty() const { return col0 >= col1 || row0 >= row1; }
};

CellRange cellsOf(const RECT& px) {
    if (px.right <= px.left || px.bottom <= px.top)
        return {};
    return {floorDiv(px.left, kCellWidth), floorDiv(px.top, kCellHeight), floorDiv(px.right - 1, kCellWidth) + 1,
            floorDiv(px.bottom - 1, kCellHeight) + 1};
}

RECT toScreen(const DeviceContext& dc, const RECT& r) {
    POINT o = dcOrigin(dc);
    return {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
}

COLORREF brushColor(HGDIOBJ handle, bool* hollow) {
    *hollow = false;
    // A class brush given as a system colour index + 1.
    if (handle.value() >= 1)
        if (std::optional<COLORREF> color = display().systemColor(handle.value() - 1))
            return *color;
    GdiObject* object = findObject(handle);
    if (!object || object->kind != ObjectKind::Brush) {
        *hollow = true;
        return 0;
    }
    *hollow = object->hollow;
    return object->color;
}

void fillCellRange(const DeviceContext& dc, const CellRange& range, Rgb bg) {
    auto& scr = display().screen();
    CellGate gate(dc);
    for (int row = range.row0; row < range.row1; ++row)
        for (int col = range.col0; col < range.col1; ++col) {
            if (!gate.allows(col, row))
                continue;
            Cell cell = scr.at(col, row);
            applyGlyph(cell, Glyph{});
            cell.bg = bg;
            cell.attrs = AttrNone;
            scr.set(col, row, cell);
        }
}

struct Edges {
    bool top = true, left = true, bottom = true, right = true;
};

// A one-pixel line drawn on the edge cells of a range, with characters that
// sit where the line would: a macron along the top, an underscore along the
// bottom, bars at the sides.
void outlineCellRange(const DeviceContext& dc, const CellRange& range, Rgb fg, Edges edges = {}) {
    auto& scr = display().screen();
    CellGate gate(dc);
    auto mark = [&](int col, int row, std::uint8_t ch) {
        if (!gate.allows(col, row))
            return;
        Cell cell = scr.at(col, row);
        applyGlyph(cell, Glyph{ch});
        cell.fg = fg;
        scr.set(col, row, cell);
    };
    for (int col = range.col0; col < range.col1; ++col) {
        if (edges.top)
            mark(col, range.row0, 0xAF);
        if (edges.bottom && range.row1 - 1 > range.row0)
            mark(col, range.row1 - 1, '_');
    }
    for (int row = range.row0; row < range.row1; ++row) {
        if (edges.left)
            mark(range.col0, row, '|');
        if (edges.right)
            mark(range.col1 - 1, row, '|');
    }
}

// A count longer than the text stops at its terminating zero, so that a
// wrong count never reads past the text.
std::string_view textOf(LPCSTR text, int count) {
    if (!text)
        return {};
    if (count < 0)
        return std::string_view(text);
    return std::string_view(text, strnlen(text, static_cast<std::size_t>(count)));
}

}  // namespace

HGDIOBJ stockObject(int index) {
    makeStock();
    return stockHandle(index);
}

HDC createDC(HWND hwnd, DcKind kind, std::optional<RECT> clipScreenPx) {
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::DC;
    object->dc = std::make_unique<DeviceContext>();
    object->dc->hwnd = hwnd;
    object->dc->kind = kind;
    object->dc->clip = clipScreenPx;
    makeStock();
    object->dc->st = defaultState();
    return HDC(allocate(std::move(object)));
}

BOOL deleteDC(HDC hdc) {
    auto& s = gs();
    auto it = s.objects.find(hdc.value());
    if (it == s.objects.end() || it->second->kind != ObjectKind::DC)
        return FALSE;
    s.objects.erase(it);
    return TRUE;
}

DeviceContext* findDC(HDC hdc) {
    GdiObject* object = findObject(HGDIOBJ(hdc.value()));
    return object && object->kind == ObjectKind::DC ? object->dc.get() : nullptr;
}

GdiObject* findObject(HGDIOBJ handle) {
    makeStock();
    auto& s = gs();
    auto it = s.objects.find(handle.value());
    return it == s.objects.end() ? nullptr : it->second.get();
}

POINT dcOrigin(const DeviceContext& dc) {
    if (dc.kind == DcKind::Screen)
        return {0, 0};
    std::optional<RECT> r = display().windowScreenRect(dc.hwnd, dc.kind);
    if (!r)
        return {0, 0};
    return {r->left, r->top};
}

CellGate::CellGate(const DeviceContext& dc) : m_dc(dc), m_size(display().screen().size()) {}

bool CellGate::allows(int col, int row) {
    if (col < 0 || row < 0 || col >= m_size.cols || row >= m_size.rows)
        return false;
    if (m_dc.clip) {
        int x = col * kCellWidth, y = row * kCellHeight;
        // A cell is inside the clip when the clip covers any of its pixels.
        if (x + kCellWidth <= m_dc.clip->left || x >= m_dc.clip->right || y + kCellHeight <= m_dc.clip->top
            || y >= m_dc.clip->bottom)
            return false;
    }
    if (m_dc.kind == DcKind::Screen)
        return true;
    if (m_dc.hwnd == 0)
        return false;
    if (row != m_row) {
        m_showing.resize(static_cast<std::size_t>(m_size.cols));
        display().showingRow(row, 0, m_size.cols, m_showing.data());
        m_row = row;
    }
    const CellShowing& showing = m_showing[static_cast<std::size_t>(col)];
    if (showing.window != m_dc.hwnd)
        return false;
    return m_dc.kind == DcKind::Window || showing.clientArea;
}

namespace {

// The display while no window system is there: a screen nobody sees, where
// no window shows, so that every context draws nothing.
class UnseenDisplay final : public Display {
public:
    CellScreen& screen() override { return m_screen; }
    CellSize desktopSize() override { return m_screen.size(); }
    std::optional<RECT> windowScreenRect(HWND, DcKind) override { return std::nullopt; }
    CellShowing showingAt(int, int) override { return {}; }
    std::optional<COLORREF> systemColor(int) override { return std::nullopt; }
    void present() override { m_screen.clearChanged(); }

private:
    CellScreen m_screen;
};

Display* g_display = nullptr;

}  // namespace

Display* setDisplay(Display* next) { return std::exchange(g_display, next); }

Display& display() {
    static UnseenDisplay unseen;
    return g_display ? *g_display : unseen;
}

void resetGdi() {
    auto& s = gs();
    s.objects.clear();
    s.next = kFirstHandle;
    s.stockMade = false;
    makeStock();
}

std::size_t gdiObjectCount() {
    makeStock();
    return gs().objects.size();
}

}  // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

HGDIOBJ GetStockObject(int object) {
    if (object < 0 || object >= kStockCount || object == 9)
        return 0;
    makeStock();
    return stockHandle(object);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
    DeviceContext* dc = findDC(hdc);
    GdiObject* object = findObject(handle);
    if (!dc || !object)
        return 0;
    HGDIOBJ* slot = nullptr;
    switch (object->kind) {
    case ObjectKind::Brush: slot = &dc->st.brush; break;
    case ObjectKind::Pen: slot = &dc->st.pen; break;
    case ObjectKind::Font: slot = &dc->st.font; break;
    default: return 0;
    }
    HGDIOBJ previous = *slot;
    *slot = handle;
    return previous;
}

BOOL DeleteObject(HGDIOBJ handle) {
    GdiObject* object = findObject(handle);
    if (!object || object->stock || object->kind == ObjectKind::DC)
        return FALSE;
    // An object still selected into a context stays until it is deselected.
    for (auto& [h, other] : gs().objects) {
        if (other->kind != ObjectKind::DC)
            continue;
        const DcState& st = other->dc->st;
        if (st.brush == handle || st.pen == handle || st.font == handle)
            return FALSE;
    }
    gs().objects.erase(handle.value());
    return TRUE;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outputPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR face) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikeOut;
    font.lfCharSet = charSet;
    font.lfOutPrecision = outputPrecision;
    font.lfClipPrecision = clipPrecision;
    font.lfQuality = quality;
    font.lfPitchAndFamily = pitchAndFamily;
    if (face)
        std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&font);
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font)
        return 0;
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Font;
    object->logFont = *font;
    object->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    object->fixedPitch = (font->lfPitchAndFamily & 0x03) == FIXED_PITCH;
    return HFONT(allocate(std::move(object)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Brush;
    object->color = color & 0xFFFFFF;
    return HBRUSH(allocate(std::move(object)));
}

HPEN CreatePen(int style, int, COLORREF color) {
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Pen;
    object->color = color & 0xFFFFFF;
    object->penStyle = style;
    object->hollow = style == PS_NULL;
    return HPEN(allocate(std::move(object)));
}

BOOL UnrealizeObject(HGDIOBJ handle) { return findObject(handle) ? TRUE : FALSE; }

int SaveDC(HDC hdc) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->st);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    DeviceContext* dc = findDC(hdc);
    if (!dc || dc->saved.empty())
        return FALSE;
    int count = static_cast<int>(dc->saved.size());
    int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count)
        return FALSE;
    dc->st = dc->saved[static_cast<std::size_t>(index)];
    dc->saved.resize(static_cast<std::size_t>(index));
    return TRUE;
}

int SetBkMode(HDC hdc, int mode) {
    DeviceContext* dc = findDC(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = dc->st.bkMode;
    dc->st.bkMode = mode;
    return previous;
}

int GetBkMode(HDC hdc) {
    DeviceContext* dc = findDC(hdc);
    return dc ? dc->st.bkMode : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return 0;
    COLORREF previous = dc->st.textColor;
    dc->st.textColor = color & 0xFFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC hdc) {
    DeviceContext* dc = findDC(hdc);
    return dc ? dc->st.textColor : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return 0;
    COLORREF previous = dc->st.bkColor;
    dc->st.bkColor = color & 0xFFFFFF;
    return previous;
}

COLORREF GetBkColor(HDC hdc) {
    DeviceContext* dc = findDC(hdc);
    return dc ? dc->st.bkColor : 0;
}

DWORD SetBrushOrg(HDC hdc, int x, int y) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return 0;
    POINT previous = dc->st.brushOrg;
    dc->st.brushOrg = {x, y};
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(previous.x), static_cast<WORD>(previous.y)));
}

DWORD GetBrushOrg(HDC hdc) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return 0;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(dc->st.brushOrg.x), static_cast<WORD>(dc->st.brushOrg.y)));
}

int GetDeviceCaps(HDC hdc, int index) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return 0;
    if (std::optional<int> printer = printerDeviceCaps(*dc, index))
        return *printer;
    CellSize size = display().desktopSize();
    int width = size.cols * kCellWidth, height = size.rows * kCellHeight;
    switch (index) {
    case DRIVERVERSION: return 0x0300;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return width * 254 / 960;
    case VERTSIZE: return height * 254 / 960;
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX: return 10;
    case ASPECTY: return 10;
    case LOGPIXELSX: return 96;
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return FALSE;
    std::string_view s = textOf(text, count < 0 ? 0 : count);
    if (dc->printer)
        return printerTextOut(*dc, x, y, s) ? TRUE : FALSE;
    POINT o = dcOrigin(*dc);
    int col0 = floorDiv(o.x + x, kCellWidth);
    int row = floorDiv(o.y + y, kCellHeight);
    auto& scr = display().screen();
    CellGate gate(*dc);
    Rgb fg = toRgb(dc->st.textColor), bg = toRgb(dc->st.bkColor);
    layOutText(
        s, [&](int at) { return gate.allows(col0 + at, row); },
        [&](int at, std::size_t, const Glyph& glyph) {
            Cell cell = scr.at(col0 + at, row);
            applyGlyph(cell, glyph);
            cell.fg = fg;
            if (dc->st.bkMode == OPAQUE)
                cell.bg = bg;
            cell.attrs = AttrNone;
            scr.set(col0 + at, row, cell);
        });
    return TRUE;
}

namespace {

struct TextLine {
    std::string text;
    int mnemonic = -1;
};

std::string expandTabs(std::string_view line) {
    std::string out;
    for (char c : line) {
        if (c == '\t') {
            do
                out += ' ';
            while (out.size() % 8 != 0);
        } else {
            out += c;
        }
    }
    return out;
}

TextLine prefixed(std::string_view line, bool prefix) {
    TextLine out;
    if (!prefix || line.find('&') == std::string_view::npos) {
        out.text = line;
        return out;
    }
    out.text.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (prefix && line[i] == '&' && i + 1 < line.size()) {
            ++i;
            if (line[i] != '&' && out.mnemonic < 0)
                out.mnemonic = static_cast<int>(out.text.size());
        }
        out.text += line[i];
    }
    return out;
}

std::vector<std::string> wrapWords(const std::string& line, int widthCells) {
    std::vector<std::string> out;
    if (widthCells <= 0 || kernel::textCells(line) <= widthCells) {
        out.push_back(line);
        return out;
    }
    std::size_t start = 0;
    while (start < line.size()) {
        std::string_view rest = std::string_view(line).substr(start);
        if (kernel::textCells(rest) <= widthCells) {
            out.push_back(line.substr(start));
            break;
        }
        std::size_t end = start + kernel::bytesInCells(rest, widthCells);
        if (end == start)  // a character wider than the line
            end = kernel::nextBoundary(line, start);
        std::size_t brk = line.rfind(' ', end);
        if (brk == std::string::npos || brk < start || brk == start) {
            out.push_back(line.substr(start, end - start));
            start = end;
        } else {
            out.push_back(line.substr(start, brk - start));
            start = brk + 1;
        }
        while (start < line.size() && line[start] == ' ')
            ++start;
    }
    return out;
}

}  // namespace

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    DeviceContext* dc = findDC(hdc);
    if (!dc || !rect)
        return 0;
    std::string_view all = textOf(text, count);
    // The lines are views of the text; only a line that tabs, wrapping or
    // a mnemonic change is copied, so that a panel redrawn once a second
    // (the clock's) allocates little.
    std::string one;
    std::vector<std::string_view> raw;
    if (format & DT_SINGLELINE) {
        for (char c : all)
            one += (c == '\r' || c == '\n') ? ' ' : c;
        raw.push_back(one);
    } else {
        raw.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1);
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t nl = all.find('\n', start);
            std::string_view line =
                all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            raw.push_back(line);
            if (nl == std::string_view::npos)
                break;
            start = nl + 1;
        }
    }
    int widthCells = (rect->right - rect->left) / kCellWidth;
    const bool prefix = !(format & DT_NOPREFIX);
    std::vector<TextLine> lines;
    lines.reserve(raw.size());
    for (std::string_view r : raw) {
        std::string expanded;
        if (format & DT_EXPANDTABS) {
            expanded = expandTabs(r);
            r = expanded;
        }
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            for (const std::string& p : wrapWords(std::string(r), widthCells))
                lines.push_back(prefixed(p, prefix));
        } else {
            lines.push_back(prefixed(r, prefix));
        }
    }
    int height = static_cast<int>(lines.size()) * kCellHeight;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (auto& l : lines)
            widest = std::max(widest, kernel::textCells(l.text));
        rect->right = rect->left + widest * kCellWidth;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - kCellHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - kCellHeight;
    }
    CellRange clip = cellsOf(toScreen(*dc, *rect));
    POINT o = dcOrigin(*dc);
    auto& scr = display().screen();
    CellGate gate(*dc);
    Rgb fg = toRgb(dc->st.textColor), bg = toRgb(dc->st.bkColor);
    for (auto& line : lines) {
        int w = kernel::textCells(line.text) * kCellWidth;
        int x = rect->left;
        if (format & DT_RIGHT)
            x = rect->right - w;
        else if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - w) / 2;
        int col0 = floorDiv(o.x + x, kCellWidth);
        int row = floorDiv(o.y + y, kCellHeight);
        auto allows = [&](int at) {
            const int col = col0 + at;
            if (!(format & DT_NOCLIP) && (col < clip.col0 || col >= clip.col1 || row < clip.row0 || row >= clip.row1))
                return false;
            return gate.allows(col, row);
        };
        layOutText(line.text, allows, [&](int at, std::size_t byte, const Glyph& glyph) {
            Cell cell = scr.at(col0 + at, row);
            applyGlyph(cell, glyph);
            cell.fg = fg;
            if (dc->st.bkMode == OPAQUE)
                cell.bg = bg;
            cell.attrs = static_cast<int>(byte) == line.mnemonic ? AttrUnderline : AttrNone;
            scr.set(col0 + at, row, cell);
        });
        y += kCellHeight;
    }
    return height;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return 0;
    if (std::optional<DWORD> printer = printerTextExtent(*dc, textOf(text, count < 0 ? 0 : count)))
        return *printer;
    int n = count < 0 ? 0 : kernel::textCells(textOf(text, count));
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(n * kCellWidth), static_cast<WORD>(kCellHeight)));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
    DeviceContext* dc = findDC(hdc);
    if (!dc || !metrics)
        return FALSE;
    if (dc->printer)
        return printerTextMetrics(*dc, metrics) ? TRUE : FALSE;
    *metrics = TEXTMETRIC{};
    metrics->tmHeight = kCellHeight;
    metrics->tmAscent = 13;
    metrics->tmDescent = 3;
    metrics->tmAveCharWidth = kCellWidth;
    metrics->tmMaxCharWidth = kCellWidth;
    metrics->tmWeight = 700;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x80;
    metrics->tmBreakChar = 0x20;
    metrics->tmPitchAndFamily = 0x30;  // modern family; the low bit clear: fixed pitch
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = findDC(hdc);
    if (!dc || !rect)
        return 0;
    bool hollow = false;
    COLORREF color = brushColor(brush, &hollow);
    if (!hollow)
        fillCellRange(*dc, cellsOf(toScreen(*dc, *rect)), toRgb(color));
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = findDC(hdc);
    if (!dc || !rect)
        return 0;
    bool hollow = false;
    COLORREF color = brushColor(brush, &hollow);
    if (!hollow)
        outlineCellRange(*dc, cellsOf(toScreen(*dc, *rect)), toRgb(color));
    return 1;
}

void InvertRect(HDC hdc, const RECT* rect) {
    DeviceContext* dc = findDC(hdc);
    if (!dc || !rect)
        return;
    CellRange range = cellsOf(toScreen(*dc, *rect));
    auto& scr = display().screen();
    CellGate gate(*dc);
    for (int row = range.row0; row < range.row1; ++row)
        for (int col = range.col0; col < range.col1; ++col) {
            if (!gate.allows(col, row))
                continue;
            Cell cell = scr.at(col, row);
            cell.attrs ^= AttrReverse;
            scr.set(col, row, cell);
        }
    // Outside a paint an inversion is feedback (a flash) that must show
    // now, even when the program goes on without waiting for input.
    if (!dc->clip)
        display().present();
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return FALSE;
    RECT r{left, top, right, bottom};
    CellRange range = cellsOf(toScreen(*dc, r));
    bool hollow = false;
    COLORREF color = brushColor(dc->st.brush, &hollow);
    if (!hollow)
        fillCellRange(*dc, range, toRgb(color));
    GdiObject* pen = findObject(dc->st.pen);
    if (pen && pen->kind == ObjectKind::Pen && !pen->hollow) {
        // A line along the edge of a client area would sit beside the
        // window's frame, which a cell already draws: it is left out rather
        // than given a row or column of its own.
        Edges edges;
        if (dc->kind == DcKind::Client) {
            const RECT screen = display().windowScreenRect(dc->hwnd, DcKind::Client).value_or(RECT{});
            const RECT client{0, 0, screen.right - screen.left, screen.bottom - screen.top};
            edges.top = top > 0;
            edges.left = left > 0;
            edges.right = right < client.right;
            edges.bottom = bottom < client.bottom;
        }
        outlineCellRange(*dc, range, toRgb(pen->color), edges);
    }
    return TRUE;
}

DWORD MoveTo(HDC hdc, int x, int y) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return 0;
    POINT previous = dc->st.penPos;
    dc->st.penPos = {x, y};
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(previous.x), static_cast<WORD>(previous.y)));
}

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return FALSE;
    GdiObject* pen = findObject(dc->st.pen);
    POINT from = dc->st.penPos;
    dc->st.penPos = {x, y};
    if (!pen || pen->kind != ObjectKind::Pen || pen->hollow)
        return TRUE;
    POINT o = dcOrigin(*dc);
    int c0 = floorDiv(o.x + from.x, kCellWidth), r0 = floorDiv(o.y + from.y, kCellHeight);
    int c1 = floorDiv(o.x + x, kCellWidth), r1 = floorDiv(o.y + y, kCellHeight);
    Rgb fg = toRgb(pen->color);
    auto& scr = display().screen();
    CellGate gate(*dc);
    auto mark = [&](int col, int row, std::uint8_t ch) {
        if (!gate.allows(col, row))
            return;
        Cell cell = scr.at(col, row);
        applyGlyph(cell, Glyph{ch});
        cell.fg = fg;
        scr.set(col, row, cell);
    };
    // Lines are drawn up to, not including, their end point.
    if (r0 == r1) {
        for (int col = std::min(c0, c1); col < std::max(c0, c1); ++col)
            mark(col, r0, '-');
    } else if (c0 == c1) {
        for (int row = std::min(r0, r1); row < std::max(r0, r1); ++row)
            mark(c0, row, '|');
    } else {
        int steps = std::max(std::abs(c1 - c0), std::abs(r1 - r0));
        for (int i = 0; i < steps; ++i)
            mark(c0 + (c1 - c0) * i / steps, r0 + (r1 - r0) * i / steps,
                 ((c1 - c0) > 0) == ((r1 - r0) > 0) ? '\\' : '/');
    }
    return TRUE;
}

void SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (rect)
        *rect = {left, top, right, bottom};
}

void SetRectEmpty(RECT* rect) {
    if (rect)
        *rect = {};
}

void CopyRect(RECT* destination, const RECT* source) {
    if (destination && source)
        *destination = *source;
}

void InflateRect(RECT* rect, int dx, int dy) {
    if (!rect)
        return;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
}

void OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect)
        return;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL IntersectRect(RECT* destination, const RECT* a, const RECT* b) {
    if (!destination || !a || !b)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *destination = {};
        return FALSE;
    }
    *destination = r;
    return TRUE;
}

BOOL UnionRect(RECT* destination, const RECT* a, const RECT* b) {
    if (!destination || !a || !b)
        return FALSE;
    if (IsRectEmpty(a)) {
        *destination = IsRectEmpty(b) ? RECT{} : *b;
    } else if (IsRectEmpty(b)) {
        *destination = *a;
    } else {
        *destination = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                        std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(destination);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
