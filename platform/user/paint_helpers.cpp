/*
 * Draws text, fills and attribute changes into the shared cell screen on behalf of a device
 * context. Each drawing function takes the same path: look up the context, add its origin to get
 * screen pixels, divide down to cells, and ask a CellGate about a cell before touching it. An
 * unknown context draws nothing. The mnemonic functions first strip the marks and then draw
 * through drawCells, so they inherit its clipping.
 */
#include "platform/user/paint_helpers.h"

#include "platform/gdi/device_context.h"
#include "platform/gdi/text_cells.h"
#include "platform/text_case.h"
#include "platform/user/window_manager.h"

namespace platform {

namespace {

using user::floorDiv;
using user::kCellHeight;
using user::kCellWidth;

// The colours of a 16-colour display's standard scheme.
constexpr COLORREF kSystemColors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
};

}  // namespace

Rgb systemColor(int index) {
    // The table is indexed directly, so its order must follow the COLOR_ values and this bound
    // must match its last entry. Other indices give black.
    if (index < 0 || index > COLOR_BTNTEXT)
        return {0, 0, 0};
    return toRgb(kSystemColors[index]);
}

CellStyle windowStyle() { return {systemColor(COLOR_WINDOWTEXT), systemColor(COLOR_WINDOW), AttrNone}; }
CellStyle highlightStyle() { return {systemColor(COLOR_HIGHLIGHTTEXT), systemColor(COLOR_HIGHLIGHT), AttrNone}; }
CellStyle buttonStyle() { return {systemColor(COLOR_BTNTEXT), systemColor(COLOR_BTNFACE), AttrNone}; }
CellStyle grayedStyle() { return {systemColor(COLOR_GRAYTEXT), systemColor(COLOR_WINDOW), AttrNone}; }
CellStyle menuStyle() { return {systemColor(COLOR_MENUTEXT), systemColor(COLOR_MENU), AttrNone}; }

int drawCells(HDC hdc, int x, int y, std::string_view text, const CellStyle& style) {
    gdi::DeviceContext* dc = gdi::findDC(hdc);
    if (!dc)
        return 0;
    POINT o = gdi::dcOrigin(*dc);
    // Rounds down rather than towards zero: pixel -4 belongs to column -1, while plain division
    // would put it in column 0.
    int col0 = floorDiv(o.x + x, kCellWidth);
    int row = floorDiv(o.y + y, kCellHeight);
    auto& scr = user::screen();
    gdi::CellGate gate(*dc);
    return gdi::layOutText(
        text, [&](int at) { return gate.allows(col0 + at, row); },
        [&](int at, std::size_t, const gdi::Glyph& glyph) {
            Cell cell{' ', style.fg, style.bg, style.attrs};
            gdi::applyGlyph(cell, glyph);
            scr.set(col0 + at, row, cell);
        });
}

void fillCells(HDC hdc, const RECT& rect, std::uint8_t ch, const CellStyle& style) {
    gdi::DeviceContext* dc = gdi::findDC(hdc);
    // An empty rectangle has to be turned away here: with left and right both 4 the formula below
    // would still give col1 = 1 and fill a cell.
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    POINT o = gdi::dcOrigin(*dc);
    // The right edge is exclusive, so the last pixel covered is right - 1, and a cell touched by a
    // single pixel is filled whole. From an origin of 0, left 4 and right 17 give columns 0 to 2.
    int col0 = floorDiv(o.x + rect.left, kCellWidth), col1 = floorDiv(o.x + rect.right - 1, kCellWidth) + 1;
    int row0 = floorDiv(o.y + rect.top, kCellHeight), row1 = floorDiv(o.y + rect.bottom - 1, kCellHeight) + 1;
    auto& scr = user::screen();
    gdi::CellGate gate(*dc);
    for (int row = row0; row < row1; ++row)
        for (int col = col0; col < col1; ++col)
            if (gate.allows(col, row))
                scr.set(col, row, Cell{ch, style.fg, style.bg, style.attrs});
}

void addCellAttributes(HDC hdc, const RECT& rect, std::uint8_t attrs) {
    gdi::DeviceContext* dc = gdi::findDC(hdc);
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    POINT o = gdi::dcOrigin(*dc);
    int col0 = floorDiv(o.x + rect.left, kCellWidth), col1 = floorDiv(o.x + rect.right - 1, kCellWidth) + 1;
    int row0 = floorDiv(o.y + rect.top, kCellHeight), row1 = floorDiv(o.y + rect.bottom - 1, kCellHeight) + 1;
    auto& scr = user::screen();
    gdi::CellGate gate(*dc);
    for (int row = row0; row < row1; ++row)
        for (int col = col0; col < col1; ++col)
            if (gate.allows(col, row)) {
                Cell cell = scr.at(col, row);
                // Attributes are only ever added, so a second call with the same ones changes
                // nothing.
                cell.attrs |= attrs;
                scr.set(col, row, cell);
            }
}

MnemonicText parseMnemonic(std::string_view marked) {
    MnemonicText out;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] == '&' && i + 1 < marked.size()) {
            ++i;
            // The first mark wins; later ones vanish from the text without being recorded.
            // "A&&B&C" gives "A&BC" with index 3. A lone "&" at the very end is kept as text.
            if (marked[i] != '&' && out.mnemonicIndex < 0)
                out.mnemonicIndex = static_cast<int>(out.text.size());
        }
        out.text += marked[i];
    }
    return out;
}

char mnemonicOf(std::string_view marked) {
    MnemonicText m = parseMnemonic(marked);
    if (m.mnemonicIndex < 0)
        return 0;
    return text::upperAscii(m.text[static_cast<std::size_t>(m.mnemonicIndex)]);
}

int drawMnemonicCells(HDC hdc, int x, int y, std::string_view marked, const CellStyle& style) {
    MnemonicText m = parseMnemonic(marked);
    // The whole text is drawn first and the mnemonic again on top of it. Only this first count is
    // returned, so the mnemonic is not counted twice.
    int written = drawCells(hdc, x, y, m.text, style);
    if (m.mnemonicIndex >= 0) {
        CellStyle underlined = style;
        underlined.attrs |= AttrUnderline;
        const auto at = static_cast<std::size_t>(m.mnemonicIndex);
        const std::string_view before = std::string_view(m.text).substr(0, at);
        // The index counts bytes while the screen counts cells, so the offset is measured with
        // textCells, and the piece drawn runs to the next character boundary.
        drawCells(hdc, x + kernel::textCells(before) * kCellWidth, y,
                  std::string_view(m.text).substr(at, kernel::nextBoundary(m.text, at) - at), underlined);
    }
    return written;
}

}  // namespace platform
