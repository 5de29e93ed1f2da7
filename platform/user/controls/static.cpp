#include "platform/user/controls/static.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/display_text.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/controls/text_wrap.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/window_support.h"

namespace platform::controls {

namespace {

void paintStatic(HWND hwnd, HDC hdc) {
    RECT client;
    GetClientRect(hwnd, &client);
    DWORD style = platform::windowStyle(hwnd);
    DWORD kind = style & 0x0F;
    CellStyle normal = platform::windowStyle();
    switch (kind) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        CellStyle fill = normal;
        fill.bg = kind == SS_BLACKRECT ? Rgb{0, 0, 0} : kind == SS_GRAYRECT ? Rgb{128, 128, 128} : Rgb{255, 255, 255};
        fillCells(hdc, client, ' ', fill);
        return;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        fillCells(hdc, client, ' ', normal);
        int cols = (client.right - client.left) / kCellWidth, rows = (client.bottom - client.top) / kCellHeight;
        if (cols < 1 || rows < 1)
            return;
        std::string edge(static_cast<std::size_t>(cols), '-');
        if (cols >= 2)
            edge.front() = edge.back() = '+';
        drawCells(hdc, 0, 0, edge, normal);
        if (rows >= 2)
            drawCells(hdc, 0, (rows - 1) * kCellHeight, edge, normal);
        for (int r = 1; r + 1 < rows; ++r) {
            drawCells(hdc, 0, r * kCellHeight, "|", normal);
            drawCells(hdc, (cols - 1) * kCellWidth, r * kCellHeight, "|", normal);
        }
        return;
    }
    default: break;
    }

    CellStyle text = IsWindowEnabled(hwnd) ? normal : grayedStyle();
    fillCells(hdc, client, ' ', normal);
    int cols = (client.right - client.left) / kCellWidth;
    int rows = (client.bottom - client.top) / kCellHeight;
    std::string caption = platform::windowText(hwnd);
    bool prefix = (style & SS_NOPREFIX) == 0 && kind != SS_ICON;
    WordWrap wrap = (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) ? WordWrap::Yes : WordWrap::No;

    if (prefix && caption.find('\n') == std::string::npos) {
        MnemonicText plain = parseMnemonic(caption);
        if (kernel::textCells(plain.text) <= cols || wrap == WordWrap::No) {
            // One line with its mnemonic underlined.
            int width = kernel::textCells(plain.text);
            int x = kind == SS_RIGHT ? cols - width : kind == SS_CENTER ? (cols - width) / 2 : 0;
            drawMnemonicCells(hdc, std::max(0, x) * kCellWidth, 0, caption, text);
            return;
        }
        caption = plain.text;
    }
    auto lines = layoutText(caption, static_cast<std::size_t>(std::max(cols, 1)), wrap);
    for (int r = 0; r < rows && r < static_cast<int>(lines.size()); ++r) {
        const auto& line = lines[static_cast<std::size_t>(r)];
        int width = kernel::textCells(line);
        int x = kind == SS_RIGHT ? cols - width : kind == SS_CENTER ? (cols - width) / 2 : 0;
        drawCells(hdc, std::max(0, x) * kCellWidth, r * kCellHeight, line, text);
    }
}

void paintNow(HWND hwnd) { paintAtOnce(hwnd, paintStatic); }

}  // namespace

LRESULT staticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintStatic(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // the paint fills every cell
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        paintNow(hwnd);
        return r;
    }
    case WM_ENABLE: paintNow(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST:
        // Clicks on a static go to the window beneath it, its parent.
        return static_cast<LRESULT>(HTTRANSPARENT);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void registerStaticClass() {
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = staticWindowProc;
    wc.lpszClassName = "STATIC";
    registerSystemClass(wc);
}

}  // namespace platform::controls
