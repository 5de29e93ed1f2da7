// Painting: invalid areas, WM_ERASEBKGND and WM_PAINT, device contexts of
// windows, the frames USER draws (borders, captions, scroll bars, icons), the
// desktop, the caret and presenting the screen.
#include <algorithm>

#include "platform/gdi/device_context.h"
#include "platform/gdi/text_cells.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/window_manager.h"

namespace platform::user {

namespace {

// A rectangle in screen cells; col1 and row1 lie just past the last column and row.
struct CellBox {
    int col0 = 0, row0 = 0, col1 = 0, row1 = 0;
};

// Turns a pixel range into cells. Both ends round down, so rectangles that share an edge never
// share a cell: with 8-pixel cells, 0 to 20 gives columns 0 and 1, and 20 to 40 starts at column
// 2. A range that is not empty gets at least one cell, as 3 to 5 gives column 0.
std::pair<int, int> span(int from, int to, int cell) {
    if (to <= from)
        return {floorDiv(from, cell), floorDiv(from, cell)};
    int a = floorDiv(from, cell), b = floorDiv(to, cell);
    if (b <= a)
        b = a + 1;
    return {a, b};
}

CellBox boxOf(const RECT& r) {
    auto [c0, c1] = span(r.left, r.right, kCellWidth);
    auto [r0, r1] = span(r.top, r.bottom, kCellHeight);
    return {c0, r0, c1, r1};
}

// Every frame cell goes through here and is written only where the owner map gives it to this
// window's non-client part. Callers can therefore run over a whole edge without checking for
// overlapping windows. The map must be current, which flushFrames sees to.
void putFrameCell(const Window& w, int col, int row, const Cell& cell) {
    CellOwner owner = ownerAt(col, row);
    if (owner.hwnd == w.handle && owner.part == Part::NonClient)
        screen().set(col, row, cell);
}

// The limit is a screen column, and the cell at that column is already outside.
void putFrameText(const Window& w, int col, int row, std::string_view text, const CellStyle& style, int limit) {
    gdi::layOutText(
        text, [&](int at) { return col + at < limit; },
        [&](int at, std::size_t, const gdi::Glyph& glyph) {
            Cell cell{' ', style.fg, style.bg, style.attrs};
            gdi::applyGlyph(cell, glyph);
            putFrameCell(w, col + at, row, cell);
        });
}

// Columns of the parts of a caption row. Each box is three columns wide from the column given, and
// -1 means the window has none; the title area ends before titleTo.
struct CaptionLayout {
    int sysBox = -1;
    int minBox = -1;
    int maxBox = -1;
    int titleFrom = 0;
    int titleTo = 0;
};

// Shared by drawFrame and hitTest, so a click lands on the box that was drawn. For a window over
// columns 0 to 39 with all three boxes, the system box is at 1, the maximize box at 36, the
// minimize box at 33, and the title runs from 4 up to 33.
CaptionLayout captionLayout(const Window& w, const CellBox& wr) {
    CaptionLayout l;
    int left = wr.col0 + 1, right = wr.col1 - 1;
    if (w.style & WS_SYSMENU) {
        l.sysBox = left;
        left += 3;
    }
    // WS_CAPTION is made of two bits, so both have to be present. Child windows are left out
    // because the box styles share their bits with WS_TABSTOP and WS_GROUP, which mean something
    // else on a control.
    if (!isChildWindow(w) && (w.style & WS_MAXIMIZEBOX) && (w.style & WS_CAPTION) == WS_CAPTION) {
        right -= 3;
        l.maxBox = right;
    }
    if (!isChildWindow(w) && (w.style & WS_MINIMIZEBOX) && (w.style & WS_CAPTION) == WS_CAPTION) {
        right -= 3;
        l.minBox = right;
    }
    l.titleFrom = left;
    // In a narrow window the boxes may meet; the title area is then empty rather than negative.
    l.titleTo = std::max(left, right);
    return l;
}

// The bar lies just outside the client area: in the column to its right, or in the row below it.
// Arrows take the first and last cell and the track the cells between; with two cells there are
// only arrows.
void drawScrollBar(const Window& w, const ScrollBar& bar, bool vertical, const CellBox& cr) {
    CellStyle track{systemColor(COLOR_BTNTEXT), systemColor(COLOR_SCROLLBAR), AttrNone};
    CellStyle arrows{systemColor(COLOR_BTNTEXT), systemColor(COLOR_BTNFACE), AttrNone};
    int n = vertical ? cr.row1 - cr.row0 : cr.col1 - cr.col0;
    auto put = [&](int i, std::uint8_t ch, const CellStyle& st) {
        int col = vertical ? cr.col1 : cr.col0 + i;
        int row = vertical ? cr.row0 + i : cr.row1;
        putFrameCell(w, col, row, Cell{ch, st.fg, st.bg, st.attrs});
    };
    if (n <= 0)
        return;
    if (n == 1) {
        put(0, ' ', track);
        return;
    }
    put(0, vertical ? '^' : '<', arrows);
    put(n - 1, vertical ? 'v' : '>', arrows);
    int length = n - 2;
    for (int i = 0; i < length; ++i)
        put(1 + i, ' ', track);
    // Without a real range there is no thumb, which also keeps the division below from dividing by
    // zero and gives clamp its bounds in order.
    if (length > 0 && bar.maxPos > bar.minPos) {
        int pos = std::clamp(bar.pos, bar.minPos, bar.maxPos);
        // Scales to length - 1 so that the highest position falls on the last track cell. With 10
        // track cells, a range of 0 to 100 and position 50, this is 50 * 9 / 100 = 4. The wider
        // type keeps the product from overflowing.
        int at = static_cast<int>(static_cast<long long>(pos - bar.minPos) * (length - 1) / (bar.maxPos - bar.minPos));
        CellStyle thumb{systemColor(COLOR_BTNTEXT), systemColor(COLOR_BTNFACE), AttrReverse};
        put(1 + at, ' ', thumb);
    }
}

}  // namespace

// The rectangle is in client pixels, and null stands for the whole client area. Nothing is
// recorded for a window that is minimized or not visible, nor for a rectangle that misses the
// client area.
void invalidateClient(Window& w, const RECT* rect, Erase erase) {
    if (!isVisibleOnScreen(w) || w.minimized)
        return;
    RECT c = clientScreenRect(w);
    RECT all{0, 0, c.right - c.left, c.bottom - c.top};
    RECT r = rect ? *rect : all;
    RECT clipped;
    if (!IntersectRect(&clipped, &r, &all))
        return;
    // Must be set whenever an area is recorded, since nextWindowToPaint gives up at once without
    // it.
    state().paintMayBeDue = true;
    if (w.invalid) {
        RECT u;
        // One bounding rectangle is kept per window: adding 50,50,60,60 to 0,0,10,10 makes
        // 0,0,60,60, including the space between.
        UnionRect(&u, &*w.invalid, &clipped);
        w.invalid = u;
    } else {
        w.invalid = clipped;
    }
    // A request without erasing does not cancel an earlier one that asked for it.
    if (erase == Erase::Yes)
        w.eraseNeeded = true;
}

// Only marks the frame; flushFrames draws it later, so several changes cost one drawing.
void invalidateFrame(Window& w) { w.frameDirty = true; }

Window* nextWindowToPaint(HWND filter) {
    auto& s = state();
    if (!s.paintMayBeDue)
        return nullptr;
    // With a filter only that window is considered, not its children.
    if (filter) {
        Window* w = findWindow(filter);
        return w && w->invalid && w->redraw && isVisibleOnScreen(*w) ? w : nullptr;
    }
    // The windows in painting order, top-level ones first, each before its
    // children; the list is kept from call to call (nothing here calls out).
    static std::vector<HWND> stack;
    // Filled in reverse because the stack is taken from the back: the first top-level window comes
    // out first. Children are pushed the same way below.
    stack.assign(s.topLevel.rbegin(), s.topLevel.rend());
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        Window* w = findWindow(h);
        // Skipping a hidden window here also skips everything beneath it, as its children are
        // never pushed.
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        if (w->invalid && w->redraw)
            return w;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    // A hidden window, or one that does not redraw, may keep its invalid
    // area until it shows again; only where none keeps one can later
    // searches be skipped.
    s.paintMayBeDue = std::any_of(s.windows.begin(), s.windows.end(),
                                  [](const auto& entry) { return entry.second->invalid.has_value(); });
    return nullptr;
}

// Takes a point in screen pixels. The client area is tested first and points outside the window
// next, so whatever is left belongs to the frame. A minimized window counts as caption throughout.
WPARAM hitTest(Window& w, POINT pt) {
    if (w.minimized)
        return HTCAPTION;
    int col = floorDiv(pt.x, kCellWidth), row = floorDiv(pt.y, kCellHeight);
    CellBox wr = boxOf(windowScreenRect(w));
    CellBox cr = boxOf(clientScreenRect(w));
    if (col >= cr.col0 && col < cr.col1 && row >= cr.row0 && row < cr.row1)
        return HTCLIENT;
    if (col < wr.col0 || col >= wr.col1 || row < wr.row0 || row >= wr.row1)
        return HTNOWHERE;
    FrameMetrics m = frameMetrics(w);
    // The top row holds the caption or, without one, the plain border.
    if (m.frame && row == wr.row0) {
        if (!m.captionHeight)
            return HTBORDER;
        CaptionLayout l = captionLayout(w, wr);
        if (l.sysBox >= 0 && col >= l.sysBox && col < l.sysBox + 3)
            return HTSYSMENU;
        if (l.minBox >= 0 && col >= l.minBox && col < l.minBox + 3)
            return HTMINBUTTON;
        if (l.maxBox >= 0 && col >= l.maxBox && col < l.maxBox + 3)
            return HTMAXBUTTON;
        return HTCAPTION;
    }
    int menuTop = wr.row0 + (m.frame ? 1 : 0);
    if (m.menuRows && row >= menuTop && row < menuTop + m.menuRows)
        return HTMENU;
    // The bars are looked for in the same cells where drawScrollBar puts them. The corner between
    // two bars belongs to neither and ends up as HTBORDER.
    if ((w.style & WS_VSCROLL) && w.vscroll.shown && col == cr.col1 && row >= cr.row0 && row < cr.row1)
        return HTVSCROLL;
    if ((w.style & WS_HSCROLL) && w.hscroll.shown && row == cr.row1 && col >= cr.col0 && col < cr.col1)
        return HTHSCROLL;
    return HTBORDER;
}

void drawFrame(Window& w) {
    // Cleared even when the window is not visible, so such a window has to be marked again before
    // its frame is drawn.
    w.frameDirty = false;
    if (!isVisibleOnScreen(w))
        return;
    auto& s = state();
    CellBox wr = boxOf(windowScreenRect(w));
    // A flashed window shows the opposite of its real state: an active one looks inactive and the
    // other way round.
    bool active = (s.active == w.handle) != w.flashed;
    if (w.minimized) {
        CellStyle st = active ? highlightStyle() : windowStyle();
        std::string label;
        if (w.cls && w.cls->wc.hIcon)
            label = iconLabel(w.cls->wc.hIcon);
        std::string text = "[";
        if (!label.empty())
            text += label + " ";
        text += w.text;
        int width = wr.col1 - wr.col0;
        // One cell is held back for the closing bracket: in a width of 10 the text is cut to 9
        // cells.
        if (kernel::textCells(text) > width - 1)
            text.resize(kernel::bytesInCells(text, width - 1));
        text += "]";
        for (int col = wr.col0; col < wr.col1; ++col)
            putFrameCell(w, col, wr.row0, Cell{' ', st.fg, st.bg, AttrNone});
        putFrameText(w, wr.col0, wr.row0, text, st, wr.col1);
        return;
    }
    FrameMetrics m = frameMetrics(w);
    CellBox cr = boxOf(clientScreenRect(w));
    if (m.frame) {
        CellStyle border{systemColor(COLOR_WINDOWFRAME),
                         systemColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER), AttrNone};
        // Starts below the top row, which is drawn further down as either caption or border.
        for (int row = wr.row0 + 1; row < wr.row1; ++row) {
            putFrameCell(w, wr.col0, row, Cell{' ', border.fg, border.bg, AttrNone});
            putFrameCell(w, wr.col1 - 1, row, Cell{' ', border.fg, border.bg, AttrNone});
        }
        for (int col = wr.col0; col < wr.col1; ++col)
            putFrameCell(w, col, wr.row1 - 1, Cell{' ', border.fg, border.bg, AttrNone});
        if (m.captionHeight) {
            CellStyle caption =
                active ? CellStyle{systemColor(COLOR_CAPTIONTEXT), systemColor(COLOR_ACTIVECAPTION), AttrBold}
                       : CellStyle{systemColor(COLOR_WINDOWTEXT), systemColor(COLOR_INACTIVECAPTION), AttrNone};
            for (int col = wr.col0; col < wr.col1; ++col)
                putFrameCell(w, col, wr.row0, Cell{' ', caption.fg, caption.bg, caption.attrs});
            CaptionLayout l = captionLayout(w, wr);
            if (l.sysBox >= 0)
                putFrameText(w, l.sysBox, wr.row0, "[-]", caption, wr.col1);
            if (l.minBox >= 0)
                putFrameText(w, l.minBox, wr.row0, "[v]", caption, wr.col1);
            if (l.maxBox >= 0)
                putFrameText(w, l.maxBox, wr.row0, w.maximized ? "[=]" : "[^]", caption, wr.col1);
            int room = l.titleTo - l.titleFrom;
            std::string title = w.text;
            std::string marker = active ? cursorMarker() : std::string();
            if (!marker.empty())
                marker = " " + marker + " ";
            // The marker takes its room from the right end of the title area, and the title is
            // centred in what remains. With a title area from 4 to 33, a 3-cell marker and a
            // 10-cell title, titleRoom is 26 and the title starts at 4 + 16 / 2 = 12.
            int titleRoom = room - static_cast<int>(marker.size());
            if (titleRoom < 0)
                titleRoom = 0;
            if (kernel::textCells(title) > titleRoom)
                title.resize(kernel::bytesInCells(title, titleRoom));
            int at = l.titleFrom + (titleRoom - kernel::textCells(title)) / 2;
            putFrameText(w, at, wr.row0, title, caption, l.titleTo);
            // Where the marker does not fit it is left out altogether; the title has no room then
            // either.
            if (!marker.empty() && room >= static_cast<int>(marker.size())) {
                CellStyle mark{caption.fg, caption.bg, static_cast<std::uint8_t>(caption.attrs | AttrReverse)};
                putFrameText(w, l.titleTo - static_cast<int>(marker.size()), wr.row0, marker, mark, l.titleTo);
            }
        } else {
            for (int col = wr.col0; col < wr.col1; ++col)
                putFrameCell(w, col, wr.row0, Cell{' ', border.fg, border.bg, AttrNone});
        }
    }
    if (m.menuRows)
        drawMenuBar(w);
    // Outside the frame block, because a window without a border can have scroll bars too.
    if ((w.style & WS_VSCROLL) && w.vscroll.shown)
        drawScrollBar(w, w.vscroll, true, cr);
    if ((w.style & WS_HSCROLL) && w.hscroll.shown)
        drawScrollBar(w, w.hscroll, false, cr);
    // The cell where the two bars would meet is covered by neither, so it is filled separately.
    if ((w.style & WS_VSCROLL) && (w.style & WS_HSCROLL) && w.vscroll.shown && w.hscroll.shown)
        putFrameCell(w, cr.col1, cr.row1, Cell{' ', systemColor(COLOR_BTNTEXT), systemColor(COLOR_BTNFACE), AttrNone});
}

// Writes without asking who owns the cell; the caller has to make sure that no window does.
void drawDesktopCell(int col, int row) {
    screen().set(col, row, Cell{' ', systemColor(COLOR_WINDOWTEXT), systemColor(COLOR_BACKGROUND), AttrNone});
}

// Brings the screen up to date with pending desktop cells and dirty frames. The owner map comes
// first, because both the desktop test and putFrameCell rely on it.
void flushFrames() {
    auto& s = state();
    ensureOwnerMap();
    // A listed cell may have been taken by a window in the meantime, so ownership is checked again
    // before drawing.
    for (auto [col, row] : s.desktopCells)
        if (ownerAt(col, row).hwnd == 0)
            drawDesktopCell(col, row);
    s.desktopCells.clear();
    // The handles are gathered first and looked up again one by one, so no drawing happens while
    // the window table is being walked.
    std::vector<HWND> dirty;
    for (auto& [h, w] : s.windows)
        if (w->frameDirty)
            dirty.push_back(h);
    for (HWND h : dirty)
        if (Window* w = findWindow(h))
            drawFrame(*w);
}

// The screen cell of the caret, or nothing if it is hidden, covered by another window or outside
// its window's client area.
std::optional<std::pair<int, int>> caretCell() {
    auto& s = state();
    Window* w = findWindow(s.caret.hwnd);
    if (!w || s.caret.hideCount > 0 || !isVisibleOnScreen(*w))
        return std::nullopt;
    RECT c = clientScreenRect(*w);
    int col = floorDiv(c.left + s.caret.x, kCellWidth), row = floorDiv(c.top + s.caret.y, kCellHeight);
    CellOwner owner = ownerAt(col, row);
    if (owner.hwnd != w->handle || owner.part != Part::Client)
        return std::nullopt;
    return std::make_pair(col, row);
}

namespace {

// Empty until the first frame, which is therefore due at once.
std::optional<Clock::time_point> lastPresented;

}  // namespace

// A long operation that draws a line per step would otherwise spend its
// time writing frames nobody can read.
bool frameDue() { return !lastPresented || frontEnd()->now() - *lastPresented >= frontEnd()->frameInterval(); }

// A frame that comes too soon is simply skipped. What was drawn stays in the cell screen and goes
// out with the next one.
void presentScreenPaced() {
    if (frameDue())
        presentScreen();
}

void presentScreen() {
    auto& s = state();
    // Taken before the drawing, so the interval runs from the start of one frame to the start of
    // the next.
    lastPresented = frontEnd()->now();
    // Has to come before caretCell, which reads the owner map that this call brings up to date.
    flushFrames();
    CellScreen& scr = screen();
    scr.setCaret(caretCell());
    // Where the person works, for a front-end that shows only part of the screen.
    auto cellsOf = [](const Window* w) -> std::optional<CellRect> {
        if (!w || !isVisibleOnScreen(*w))
            return std::nullopt;
        // Here the right and bottom edges round up, so a partly covered cell is included: a right
        // edge at pixel 20 gives 27 / 8 = 3, where boxOf would give 2.
        RECT r = windowScreenRect(*w);
        return CellRect{floorDiv(r.left, kCellWidth), floorDiv(r.top, kCellHeight),
                        floorDiv(r.right + kCellWidth - 1, kCellWidth),
                        floorDiv(r.bottom + kCellHeight - 1, kCellHeight)};
    };
    // A menu in use takes precedence over the active window and the focus.
    if (auto menu = menuFocusArea())
        scr.setFocusArea(menu->window, menu->entry);
    else
        scr.setFocusArea(cellsOf(findWindow(s.active)), cellsOf(findWindow(s.focus)));
    frontEnd()->present(scr);
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    Window* w = findWindow(hwnd);
    if (!w || !paint)
        return 0;
    ensureOwnerMap();
    flushFrames();
    // The window is looked up anew after the frames are drawn rather than trusting the earlier
    // pointer.
    if (!(w = findWindow(hwnd)))
        return 0;
    RECT invalid = w->invalid.value_or(RECT{});
    bool erase = w->eraseNeeded;
    // The area is taken over and cleared before WM_ERASEBKGND is sent. If the handler invalidates
    // something, that starts a new area instead of being wiped out here.
    w->invalid.reset();
    w->eraseNeeded = false;
    RECT c = clientScreenRect(*w);
    // The invalid area is in client pixels and the clip in screen pixels: with the client area at
    // 80,48, the area 8,0,40,16 becomes 88,48,120,64. With nothing invalid the clip is empty.
    RECT clip{invalid.left + c.left, invalid.top + c.top, invalid.right + c.left, invalid.bottom + c.top};
    HDC hdc = gdi::createDC(hwnd, gdi::DcKind::Client, clip);
    *paint = PAINTSTRUCT{};
    paint->hdc = hdc;
    paint->rcPaint = invalid;
    paint->fErase = FALSE;
    // The erase message goes out through the new context, so erasing is clipped to the invalid
    // area as well. fErase stays TRUE only if the handler returned 0, which leaves the background
    // to the program.
    if (erase && !IsRectEmpty(&invalid)) {
        if (Window* again = findWindow(hwnd))
            paint->fErase = sendMessage(*again, WM_ERASEBKGND, static_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    }
    return hdc;
}

// Only the context is released; BeginPaint has already cleared the invalid area.
void EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint)
        gdi::deleteDC(paint->hdc);
}

// No window means the whole screen. In contrast to BeginPaint no clip rectangle is passed, and the
// invalid area remains pending.
HDC GetDC(HWND hwnd) {
    if (!hwnd)
        return gdi::createDC(0, gdi::DcKind::Screen, std::nullopt);
    if (!IsWindow(hwnd))
        return 0;
    ensureOwnerMap();
    flushFrames();
    return gdi::createDC(hwnd, gdi::DcKind::Client, std::nullopt);
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd)
        return gdi::createDC(0, gdi::DcKind::Screen, std::nullopt);
    if (!IsWindow(hwnd))
        return 0;
    return gdi::createDC(hwnd, gdi::DcKind::Window, std::nullopt);
}

// An unknown context returns 0 and presents nothing.
int ReleaseDC(HWND, HDC hdc) {
    if (!gdi::deleteDC(hdc))
        return 0;
    // What a program draws outside WM_PAINT (a status line during a long
    // operation) shows without waiting for the program to wait for input:
    // at once, or with the next frame when one was shown just now. That
    // frame comes when the program draws again, looks for a message, waits
    // or sets the cursor, as a busy cursor is set before long work.
    presentScreenPaced();
    return 1;
}

BOOL IsFrameDue() { return frameDue() ? TRUE : FALSE; }

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // Without a window everything is redrawn, and rect is ignored: client areas, frames, the
    // desktop and the owner map.
    if (!hwnd) {
        for (auto& [h, w] : state().windows) {
            invalidateClient(*w, nullptr, erase ? Erase::Yes : Erase::No);
            w->frameDirty = true;
        }
        state().desktopDirty = true;
        markMapDirty();
        return;
    }
    Window* w = findWindow(hwnd);
    if (w)
        invalidateClient(*w, rect, erase ? Erase::Yes : Erase::No);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = findWindow(hwnd);
    if (!w || !w->invalid)
        return;
    if (!rect) {
        w->invalid.reset();
        w->eraseNeeded = false;
        return;
    }
    const RECT& inv = *w->invalid;
    // The area is one rectangle and cannot have a part cut out, so it is dropped only when rect
    // covers it completely. With 0,0,80,32 invalid, validating 0,0,80,16 changes nothing.
    if (rect->left <= inv.left && rect->top <= inv.top && rect->right >= inv.right && rect->bottom >= inv.bottom) {
        w->invalid.reset();
        w->eraseNeeded = false;
    }
}

// Only reports the area, which stays invalid. With nothing to paint the rectangle is zeroed.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    Window* w = findWindow(hwnd);
    ensureOwnerMap();
    if (!w || !w->invalid) {
        if (rect)
            *rect = {};
        return FALSE;
    }
    if (rect)
        *rect = *w->invalid;
    return TRUE;
}

// Sends WM_PAINT directly instead of waiting for the message loop, to the window first and then
// down through its children. The children are visited even if the window itself had nothing to
// paint.
void UpdateWindow(HWND hwnd) {
    ensureOwnerMap();
    flushFrames();
    Window* w = findWindow(hwnd);
    if (!w)
        return;
    if (w->invalid && w->redraw && isVisibleOnScreen(*w)) {
        sendMessage(*w, WM_PAINT, 0, 0);
        // A handler that never calls BeginPaint would leave the area in place and be asked to
        // paint again and again, so it is cleared here. The window may have been destroyed by the
        // handler, hence the new lookup.
        if (Window* again = findWindow(hwnd)) {
            again->invalid.reset();
            again->eraseNeeded = false;
        }
    }
    // Works on a copy, since painting a child may change the list. A child that has gone by its
    // turn is skipped by the recursive call.
    std::vector<HWND> children;
    if (Window* again = findWindow(hwnd))
        children = again->children;
    for (HWND c : children)
        UpdateWindow(c);
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

void CreateCaret(HWND hwnd, HANDLE, int width, int height) {
    if (!IsWindow(hwnd))
        return;
    // There is one caret for all windows, so this replaces the previous one. The last value is the
    // hide count: a new caret stays hidden until ShowCaret is called once.
    state().caret = Caret{hwnd, 0, 0, width, height, 1};
}

void DestroyCaret() { state().caret = Caret{}; }

// The position is in client pixels of the caret's window; it is turned into a cell when the screen
// is next presented.
void SetCaretPos(int x, int y) {
    auto& c = state().caret;
    c.x = x;
    c.y = y;
}

void GetCaretPos(POINT* point) {
    if (point)
        *point = {state().caret.x, state().caret.y};
}

// Hiding adds up: after two calls of HideCaret it takes two of ShowCaret. The count stops at 0, so
// extra calls do not build up credit. A window of 0 stands for whichever one has the caret.
void ShowCaret(HWND hwnd) {
    auto& c = state().caret;
    if (c.hwnd && (hwnd == 0 || hwnd == c.hwnd) && c.hideCount > 0)
        --c.hideCount;
}

void HideCaret(HWND hwnd) {
    auto& c = state().caret;
    if (c.hwnd && (hwnd == 0 || hwnd == c.hwnd))
        ++c.hideCount;
}

namespace {

// The pointer leads into the window itself, so it is good only as long as the window exists.
// Anything but SB_VERT and SB_HORZ gives null.
ScrollBar* barOf(HWND hwnd, int bar) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    if (bar == SB_VERT)
        return &w->vscroll;
    if (bar == SB_HORZ)
        return &w->hscroll;
    return nullptr;
}

}  // namespace

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw) {
    ScrollBar* b = barOf(hwnd, bar);
    if (!b)
        return 0;
    int old = b->pos;
    // A range may be stored backwards, while clamp needs its bounds in order. For a range from 100
    // to 0, position 120 becomes 100.
    b->pos = std::clamp(position, std::min(b->minPos, b->maxPos), std::max(b->minPos, b->maxPos));
    // The window is certain to be found, as barOf has just found it.
    if (redraw)
        findWindow(hwnd)->frameDirty = true;
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    ScrollBar* b = barOf(hwnd, bar);
    return b ? b->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    ScrollBar* b = barOf(hwnd, bar);
    if (!b)
        return;
    b->minPos = minPos;
    b->maxPos = maxPos;
    // The position is pulled into the new range: 80 becomes 50 when the range shrinks to 0 to 50.
    b->pos = std::clamp(b->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
    if (redraw)
        findWindow(hwnd)->frameDirty = true;
}

void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    ScrollBar* b = barOf(hwnd, bar);
    if (minPos)
        *minPos = b ? b->minPos : 0;
    if (maxPos)
        *maxPos = b ? b->maxPos : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = findWindow(hwnd);
    if (!w)
        return;
    bool changed = false;
    if (bar == SB_VERT || bar == SB_BOTH) {
        changed |= w->vscroll.shown != (show != FALSE);
        w->vscroll.shown = show != FALSE;
    }
    if (bar == SB_HORZ || bar == SB_BOTH) {
        changed |= w->hscroll.shown != (show != FALSE);
        w->hscroll.shown = show != FALSE;
    }
    // Only a real change goes further, so a WM_SIZE handler that asks for the same state again
    // does not start an endless round of messages.
    if (changed) {
        ++w->generation;
        w->frameDirty = true;
        markMapDirty();
        RECT c = clientScreenRect(*w);
        // Sent last, when the flags and marks are already in place. The handler may destroy the
        // window, so w must not be used after this.
        sendMessage(*w, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
    }
}
