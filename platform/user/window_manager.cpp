// Windows and classes: creation, destruction, geometry, order, showing,
// minimizing, enabling, focus and activation, and the owner map.
#include "platform/user/window_manager.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/device_context.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/resources.h"

namespace platform::user {

namespace {

// Stands in when no front-end is set: a screen of the usual size that never
// delivers input, so that layer code runs in unit tests without a harness.
class NullFrontEnd final : public FrontEnd {
public:
    // With no front-end set, desktopSize caches these 80 columns and 30 rows.
    CellSize size() const override { return {80, 30}; }
    // Nothing is drawn, but the change marks are cleared as after a real present, so they do not
    // pile up.
    void present(CellScreen& screen) override { screen.clearChanged(); }
    // Returns at once even when a deadline is given; nullopt tells the caller that no input came.
    std::optional<InputEvent> waitInput(std::optional<Clock::time_point>) override { return std::nullopt; }
    Clock::time_point now() const override { return Clock::now(); }
    void beep() override {}
};

// Compares names without regard to case; a null b matches nothing, so callers may pass an optional
// name straight through.
bool sameName(const std::string& a, LPCSTR b) { return b && text::equalsNoCase(a, b); }

// Handles advance by 2 and wrap to 0x0100 once the counter reaches 0xFF00: 0xFEFE, 0xFF00, 0x0100.
// A freed handle is thus not given out again until the counter has come round. Handles still in
// the window map are skipped, and 0, which means "no window" everywhere here, is returned when no
// free one turns up.
HWND allocateHandle() {
    auto& s = state();
    for (int tries = 0; tries < 0x10000; ++tries) {
        HWND h = s.nextHandle;
        s.nextHandle = HWND(s.nextHandle.value() >= 0xFF00 ? 0x0100 : s.nextHandle.value() + 2);
        if (h != HWND_BROADCAST && !s.windows.count(h))
            return h;
    }
    return 0;
}

// Removes each occurrence of h and does nothing when there is none, so callers need not check
// first.
void eraseFrom(std::vector<HWND>& list, HWND h) { list.erase(std::remove(list.begin(), list.end(), h), list.end()); }

// Returns the live list that holds w, not a copy: the parent's children, or the top-level list
// when w has no parent or the parent is gone. The front of either list is the topmost window.
// Because the answer depends on w.parent, take w out of its list before changing that field.
std::vector<HWND>& siblingsOf(Window& w) {
    if (w.parent) {
        if (Window* p = findWindow(w.parent))
            return p->children;
    }
    return state().topLevel;
}

// Cells [first, last) that a pixel span covers: each edge drops its
// fraction, and a span that is not empty covers at least one cell.
std::pair<int, int> cellSpan(int from, int to, int cell) {
    // With a cell of 8 pixels, the span 8 to 20 gives {1, 2}, and 3 to 5, where both edges fall to
    // 0, is widened to {0, 1}. An empty or reversed span covers no cell.
    if (to <= from)
        return {0, 0};
    int a = floorDiv(from, cell), b = floorDiv(to, cell);
    if (b <= a)
        b = a + 1;
    return {a, b};
}

// Half-open in both directions: col1 and row1 are the first column and row outside the rectangle.
struct CellRect {
    int col0 = 0, row0 = 0, col1 = 0, row1 = 0;
};

CellRect cellRectOf(const RECT& px) {
    auto [c0, c1] = cellSpan(px.left, px.right, kCellWidth);
    auto [r0, r1] = cellSpan(px.top, px.bottom, kCellHeight);
    return {c0, r0, c1, r1};
}

// Rectangles that do not meet give an empty result, not one of negative size: columns [0, 4) and
// [6, 9) first give 6 to 4, which is pulled back to 6 to 6.
CellRect intersect(const CellRect& a, const CellRect& b) {
    CellRect r{std::max(a.col0, b.col0), std::max(a.row0, b.row0), std::min(a.col1, b.col1), std::min(a.row1, b.row1)};
    if (r.col1 < r.col0)
        r.col1 = r.col0;
    if (r.row1 < r.row0)
        r.row1 = r.row0;
    return r;
}

// The loop bounds are clamped to the map, so r may hang over an edge or lie wholly outside.
// Entries are stored row by row.
void fillMap(std::vector<CellOwner>& map, CellSize size, const CellRect& r, CellOwner owner) {
    for (int row = std::max(0, r.row0); row < std::min(size.rows, r.row1); ++row)
        for (int col = std::max(0, r.col0); col < std::min(size.cols, r.col1); ++col)
            map[static_cast<std::size_t>(row) * size.cols + col] = owner;
}

// Works like a painter: the whole window is entered as non-client, its client area is written over
// that, and the children over the client area. Each step is clipped to the one before, so a child
// owns no cell outside its parent's client area.
void mapWindow(std::vector<CellOwner>& map, CellSize size, Window& w, const CellRect& clip) {
    CellRect wr = intersect(cellRectOf(windowScreenRect(w)), clip);
    fillMap(map, size, wr, {w.handle, Part::NonClient, w.generation});
    // An icon has neither a client area nor children on the screen, so its cells stay non-client.
    if (w.minimized)
        return;
    CellRect cr = intersect(cellRectOf(clientScreenRect(w)), wr);
    fillMap(map, size, cr, {w.handle, Part::Client, w.generation});
    // The front of the list is topmost, so the walk runs from the back and the topmost child is
    // written last and wins the shared cells.
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        Window* child = findWindow(*it);
        if (child && (child->style & WS_VISIBLE))
            mapWindow(map, size, *child, cr);
    }
}

// Minimized is tested first because a window can be both: minimizeNow leaves the maximized flag
// set. The sizes are those of the client area, which is empty for an icon, so the icon's message
// carries 0 by 0.
void sendSize(Window& w) {
    RECT c = clientScreenRect(w);
    WPARAM kind = w.minimized ? SIZE_MINIMIZED : w.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    sendMessage(w, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
}

// Reports the client corner, not the window corner: relative to the parent's client area for a
// child, to the screen otherwise. The casts keep the low 16 bits, so -8 travels as 0xFFF8 and the
// receiver has to read the halves as signed.
void sendMove(Window& w) {
    RECT c = clientScreenRect(w);
    POINT p{c.left, c.top};
    if (w.parent)
        if (Window* parent = findWindow(w.parent)) {
            RECT pc = clientScreenRect(*parent);
            p.x -= pc.left;
            p.y -= pc.top;
        }
    sendMessage(w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

// Call this after changing anything that affects where a window or its client area lies. It only
// leaves marks, which the next ensureOwnerMap turns into repainting; callers that need WM_SIZE or
// WM_MOVE send them themselves.
void changedGeometry(Window& w) {
    ++w.generation;
    w.frameDirty = true;
    markMapDirty();
}

// Follows the parent links and not the owner links, so a dialog does not count as inside the
// window that owns it. A zero or dead hwnd gives false.
bool isDescendantOrSelf(HWND ancestor, HWND hwnd) {
    for (Window* w = findWindow(hwnd); w; w = w->parent ? findWindow(w->parent) : nullptr)
        if (w->handle == ancestor)
            return true;
    return false;
}

// The window that takes over when the active one goes: its owner when that
// can take it, else the topmost visible, enabled, top-level window.
HWND successorOf(HWND leaving) {
    auto& s = state();
    Window* w = findWindow(leaving);
    if (w && w->owner) {
        Window* owner = findWindow(w->owner);
        if (owner && !owner->destroying && (owner->style & WS_VISIBLE) && !(owner->style & WS_DISABLED))
            return owner->handle;
    }
    // The list runs from top to bottom, so the first window that passes is the topmost. Windows
    // being destroyed and menu popups are passed over; 0 means that nobody can take over.
    for (HWND h : s.topLevel) {
        Window* other = findWindow(h);
        if (h != leaving && other && !other->destroying && (other->style & WS_VISIBLE) && !(other->style & WS_DISABLED)
            && other->cls && !sameName(other->cls->name, kMenuClassName))
            return h;
    }
    return 0;
}

// Takes the focus away when hwnd or a window inside it holds it. The focus is cleared before the
// message goes out, so the procedure already finds no focus and a nested call does nothing. A
// focus window that is itself marked as being destroyed gets no message.
void loseFocusInside(HWND hwnd) {
    auto& s = state();
    if (s.focus && isDescendantOrSelf(hwnd, s.focus)) {
        HWND old = s.focus;
        s.focus = 0;
        if (Window* w = findWindow(old))
            if (!w->destroying)
                sendMessage(*w, WM_KILLFOCUS, 0, 0);
    }
}

// The caller sets the destroying flag first; it makes a DestroyWindow call from inside a procedure
// return without starting again. For a parent A with a child B the order is WM_DESTROY to A,
// WM_DESTROY to B, WM_NCDESTROY to B, WM_NCDESTROY to A. Any message can run arbitrary code, so
// the window is looked up by handle after each one, and w is not used after the first.
void destroyTree(Window& w) {
    auto& s = state();
    HWND h = w.handle;
    sendMessage(w, WM_DESTROY, 0, 0);
    // The procedure may have destroyed children itself; walk what is left.
    while (true) {
        Window* self = findWindow(h);
        if (!self || self->children.empty())
            break;
        HWND childHandle = self->children.front();
        Window* child = findWindow(childHandle);
        // A handle without a window is dropped from the list; otherwise the loop would meet it at
        // the front forever.
        if (!child) {
            eraseFrom(self->children, childHandle);
            continue;
        }
        // Another call further up the stack is already destroying this child. Unlinking it here
        // lets the loop end, and that call finishes the child.
        if (child->destroying) {
            eraseFrom(self->children, childHandle);
            continue;
        }
        child->destroying = true;
        destroyTree(*child);
    }
    Window* self = findWindow(h);
    if (!self)
        return;
    sendMessage(*self, WM_NCDESTROY, 0, 0);
    self = findWindow(h);
    if (!self)
        return;
    // Handles are given out again in time, so nothing in the shared state may keep naming this
    // one: a later window would inherit the timer, caret, focus, capture or activation.
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == h; }),
                   s.timers.end());
    if (s.caret.hwnd == h)
        s.caret = Caret{};
    if (s.focus == h)
        s.focus = 0;
    if (s.capture == h)
        s.capture = 0;
    if (s.active == h)
        s.active = 0;
    // For a child the menu argument of CreateWindowEx is its id, so a menu tree is destroyed here
    // only for windows without WS_CHILD.
    if (!(self->style & WS_CHILD) && self->menu)
        destroyMenuTree(self->menu);
    if (self->systemMenu)
        destroyMenuTree(self->systemMenu);
    // Must come before the window leaves the map, as siblingsOf reads its parent field.
    eraseFrom(siblingsOf(*self), h);
    // The Window is taken out of the map before its object is released, so code run by the
    // object's destructor no longer finds the handle. The struct itself lives on in owned until
    // the function returns.
    std::unique_ptr<Window> owned = std::move(s.windows[h]);
    s.windows.erase(h);
    owned->object.reset();
    markMapDirty();
}

NullFrontEnd g_nullFrontEnd;

}  // namespace

const char* const kMenuClassName = "#MenuPopup";

UserState& state() {
    static UserState s;
    // A local static, so the lower layers are joined once, on the first call, when s already
    // exists. joinLowerLayers must not call state() itself: it would enter the initialization of
    // joined again, which is undefined.
    static const bool joined = (joinLowerLayers(), true);
    (void)joined;
    return s;
}

// The result is not null, so callers use it unchecked. The current front-end is asked for on each
// call and should not be cached by callers.
FrontEnd* frontEnd() {
    FrontEnd* fe = currentFrontEnd();
    return fe ? fe : &g_nullFrontEnd;
}

// Created on first use at the desktop size; fitSurface may make it larger later. Both marks are
// set because a new surface holds nothing yet, neither windows nor desktop.
CellScreen& screen() {
    auto& s = state();
    if (!s.screen) {
        s.screen = std::make_unique<CellScreen>(desktopSize());
        s.mapDirty = true;
        s.desktopDirty = true;
    }
    return *s.screen;
}

// The front-end is asked once and the answer kept; after that the size changes only through
// setDesktopSize.
CellSize desktopSize() {
    auto& s = state();
    if (!s.desktop)
        s.desktop = frontEnd()->size();
    return *s.desktop;
}

// The new size has to be stored before fitSurface runs, because that function starts from
// desktopSize. Windows are not moved here: one that no longer fits is pulled in when fitOnDesktop
// is next called for it.
void setDesktopSize(CellSize size) {
    state().desktop = size;
    markMapDirty();
    fitSurface();
}

// The view is held between one cell and the desktop in each direction. The desktop itself must be
// at least 1 by 1, since std::clamp needs its lower bound not to exceed its upper one.
CellSize viewSize() {
    CellSize desktop = desktopSize(), view = frontEnd()->viewSize();
    return {std::clamp(view.cols, 1, desktop.cols), std::clamp(view.rows, 1, desktop.rows)};
}

Clock::time_point now() { return frontEnd()->now(); }

// Gives null for 0 and for a window that is gone. The pointer holds until the window is destroyed,
// and other windows coming and going do not move it. Any message can destroy the window, so after
// a send look the handle up again and do not reuse an older pointer.
Window* findWindow(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    auto& s = state();
    auto it = s.windows.find(hwnd);
    return it == s.windows.end() ? nullptr : it->second.get();
}

// Accepts null and then returns null. When a parent in the chain is gone, the last window that
// could be reached is returned.
Window* topLevelOf(Window* w) {
    while (w && (w->style & WS_CHILD) && w->parent) {
        Window* p = findWindow(w->parent);
        if (!p)
            break;
        w = p;
    }
    return w;
}

bool isChildWindow(const Window& w) { return (w.style & WS_CHILD) && w.parent; }

// Each window from this one up to its top-level window must have WS_VISIBLE. Being covered by
// others or lying inside an icon does not count as hidden here, but a child whose parent is gone
// does.
bool isVisibleOnScreen(const Window& window) {
    const Window* w = &window;
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (!isChildWindow(*w))
            return true;
        w = findWindow(w->parent);
    }
    return false;
}

// The thickness, in pixels, of what surrounds the client area. The caption is drawn in the top
// frame row, so captionHeight is not added to top: a framed window with a one-line menu has a top
// of two cells, one for the frame and one for the menu. A minimized window has no thickness at
// all.
FrameMetrics frameMetrics(const Window& w) {
    FrameMetrics m;
    if (w.minimized)
        return m;
    if (!isChildWindow(w)) {
        bool framed = (w.style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) || (w.exStyle & WS_EX_DLGMODALFRAME);
        if (framed) {
            m.frame = true;
            m.left = kCellWidth;
            m.right = kCellWidth;
            m.top = kCellHeight;
            m.bottom = kCellHeight;
            // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both have to be
            // present; a plain bit test would also pass with one of them.
            if ((w.style & WS_CAPTION) == WS_CAPTION)
                m.captionHeight = kCellHeight;
        }
        if (w.menu) {
            RECT r = w.rect;
            // The menu bar may need several rows, depending on the width left inside the frame: a
            // framed window 40 cells wide offers it 38.
            int widthCells = cellSpan(r.left, r.right, kCellWidth).second - cellSpan(r.left, r.right, kCellWidth).first;
            if (m.frame)
                widthCells -= 2;
            m.menuRows = menuBarRows(w, widthCells);
            m.top += m.menuRows * kCellHeight;
        }
    }
    // A scroll bar takes room only while it is shown, not merely because the style allows it. This
    // holds for child windows as well as top-level ones.
    if ((w.style & WS_VSCROLL) && w.vscroll.shown)
        m.right += kCellWidth;
    if ((w.style & WS_HSCROLL) && w.hscroll.shown)
        m.bottom += kCellHeight;
    return m;
}

// A child's rect is relative to its parent's client area, so this function and clientScreenRect
// call each other up the parent chain until a top-level window ends it. A minimized top-level
// window is where its icon is; its own rect is left alone.
RECT windowScreenRect(const Window& w) {
    if (w.minimized && !isChildWindow(w))
        return iconRect(w.iconSlot);
    RECT r = w.rect;
    if (isChildWindow(w))
        if (Window* p = findWindow(w.parent)) {
            RECT pc = clientScreenRect(*p);
            r.left += pc.left;
            r.right += pc.left;
            r.top += pc.top;
            r.bottom += pc.top;
        }
    return r;
}

// The result has no negative size: for a window one cell wide with a frame on both sides, right
// would land left of left and is pulled back to it. A minimized window gets an empty rectangle at
// its icon's corner.
RECT clientScreenRect(const Window& w) {
    RECT r = windowScreenRect(w);
    if (w.minimized)
        return {r.left, r.top, r.left, r.top};
    FrameMetrics m = frameMetrics(w);
    RECT c{r.left + m.left, r.top + m.top, r.right - m.right, r.bottom - m.bottom};
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    return c;
}

// Slots fill the bottom row from the left and then go upwards. On 80 by 30 cells a row holds 5
// icons, so slot 6 is in row 28 and starts at column 16. An icon is 15 cells wide, which leaves a
// free column before the next. A negative slot is placed like slot 0.
RECT iconRect(int slot) {
    CellSize size = desktopSize();
    constexpr int kIconCells = 16;
    int perRow = std::max(1, size.cols / kIconCells);
    int row = size.rows - 1 - (slot < 0 ? 0 : slot / perRow);
    int col = (slot < 0 ? 0 : slot % perRow) * kIconCells;
    return {col * kCellWidth, row * kCellHeight, (col + kIconCells - 1) * kCellWidth, (row + 1) * kCellHeight};
}

RECT maximizedRect(Window& w) {
    // What the terminal shows: on a terminal smaller than the screen a
    // maximized window is whole in view.
    CellSize size = viewSize();
    MINMAXINFO info{};
    // The rest of info is zero, so a procedure that changes nothing gets the top left corner as
    // its position.
    info.ptMaxSize = {size.cols * kCellWidth, size.rows * kCellHeight};
    info.ptMinTrackSize = {kCellWidth, kCellHeight};
    info.ptMaxTrackSize = info.ptMaxSize;
    sendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The procedure may have changed the position and size. The position is rounded down to a
    // cell, as for other top-level windows, and the size is held to at least one cell in each
    // direction.
    int left = floorDiv(info.ptMaxPosition.x, kCellWidth) * kCellWidth;
    int top = floorDiv(info.ptMaxPosition.y, kCellHeight) * kCellHeight;
    return {left, top, left + std::max(kCellWidth, info.ptMaxSize.x), top + std::max(kCellHeight, info.ptMaxSize.y)};
}

// Returns the lowest slot no minimized window uses. The loop ends because with n icons at least
// one of the slots 0 to n is free.
int freeIconSlot() {
    auto& s = state();
    for (int slot = 0;; ++slot) {
        bool used = false;
        for (auto& [h, w] : s.windows)
            if (w->minimized && w->iconSlot == slot)
                used = true;
        if (!used)
            return slot;
    }
}

void markMapDirty() { state().mapDirty = true; }

// The surface is the desktop, extended right and down far enough to hold each visible top-level
// window: on 80 columns, a window that ends at column 100 makes it 100 wide. Once that window goes
// or moves back, the next call shrinks the surface again. Parts left of or above the origin add
// nothing.
void fitSurface() {
    auto& s = state();
    // A bound on the cells kept, for a window a program moves far away.
    constexpr CellSize kLimit{1024, 512};
    CellSize desktop = desktopSize(), wanted = desktop;
    for (HWND h : s.topLevel) {
        Window* w = findWindow(h);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        CellRect r = cellRectOf(windowScreenRect(*w));
        // The limit applies to the reach of the window, not to the desktop, so a desktop larger
        // than the limit keeps its full size.
        wanted.cols = std::max(wanted.cols, std::min(r.col1, kLimit.cols));
        wanted.rows = std::max(wanted.rows, std::min(r.row1, kLimit.rows));
    }
    CellScreen& scr = screen();
    if (scr.size() == wanted)
        return;
    // The cells change their place in a surface of another size, so windows and desktop both have
    // to be worked out afresh.
    scr.resize(wanted);
    s.desktopDirty = true;
    s.mapDirty = true;
}

// Moves the window, without resizing it, so that it lies on the desktop, and returns whether it
// moved so that the caller can send WM_MOVE. On 80 columns, a window 60 cells wide at column 30
// goes to column 20. One wider than the desktop goes to column 0 and still runs over the right
// edge.
bool fitOnDesktop(Window& w) {
    if (isChildWindow(w) || w.minimized || w.maximized)
        return false;
    CellSize desktop = desktopSize();
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    // The corner stays on a cell, as every top-level window's does.
    int maxX = std::max(0, floorDiv(desktop.cols * kCellWidth - width, kCellWidth) * kCellWidth);
    int maxY = std::max(0, floorDiv(desktop.rows * kCellHeight - height, kCellHeight) * kCellHeight);
    int x = std::clamp(static_cast<int>(w.rect.left), 0, maxX);
    int y = std::clamp(static_cast<int>(w.rect.top), 0, maxY);
    if (x == w.rect.left && y == w.rect.top)
        return false;
    w.rect = {x, y, x + width, y + height};
    // The window is neither minimized nor maximized here, so its rect is also the place to restore
    // it to.
    w.restoreRect = w.rect;
    changedGeometry(w);
    return true;
}

// Rebuilds the map of which window owns each cell and compares it with the last one; cells with a
// new owner become repaint work. This is how uncovering, moving and hiding windows lead to
// drawing, so those operations need only call markMapDirty. It returns early when nothing is
// marked and the size is the same.
void ensureOwnerMap() {
    auto& s = state();
    // Goes first because it may resize the surface, and the size read below must be the final one.
    if (s.mapDirty)
        fitSurface();
    CellScreen& scr = screen();
    CellSize size = scr.size();
    if (!s.mapDirty && size == s.mapSize)
        return;
    // Cleared before the work and not after it, so a mark set while the cells are compared
    // survives and causes another rebuild on the next call.
    s.mapDirty = false;
    std::vector<CellOwner> map(static_cast<std::size_t>(size.cols) * size.rows);
    CellRect all{0, 0, size.cols, size.rows};
    // From bottom to top, so that the topmost window is written last and keeps the cells it shares
    // with others.
    for (auto it = s.topLevel.rbegin(); it != s.topLevel.rend(); ++it) {
        Window* w = findWindow(*it);
        if (w && (w->style & WS_VISIBLE))
            mapWindow(map, size, *w, all);
    }
    // After a size change the same index means another cell, so the old map is no use for
    // comparison and each cell counts as changed.
    bool sameSize = size == s.mapSize && s.ownerMap.size() == map.size();
    for (int row = 0; row < size.rows; ++row)
        for (int col = 0; col < size.cols; ++col) {
            std::size_t i = static_cast<std::size_t>(row) * size.cols + col;
            const CellOwner& now = map[i];
            bool unchanged = sameSize && s.ownerMap[i] == now;
            // A desktop cell is queued again even with the same owner when the desktop as a whole
            // is to be redrawn.
            if (unchanged && !(now.hwnd == 0 && s.desktopDirty))
                continue;
            if (now.hwnd == 0) {
                s.desktopCells.emplace_back(col, row);
                continue;
            }
            Window* w = findWindow(now.hwnd);
            if (!w)
                continue;
            // A changed frame cell has the whole frame drawn again, while a client cell
            // invalidates only itself.
            if (now.part == Part::NonClient) {
                w->frameDirty = true;
            } else {
                // The cell is converted to client coordinates: cell column 12 in a client area
                // that starts at column 10 becomes the pixels of client column 2.
                RECT c = clientScreenRect(*w);
                RECT cell{col * kCellWidth - c.left, row * kCellHeight - c.top, (col + 1) * kCellWidth - c.left,
                          (row + 1) * kCellHeight - c.top};
                invalidateClient(*w, &cell, Erase::Yes);
            }
        }
    s.desktopDirty = false;
    // Replaced only now, since the loop above still needed the old map.
    s.ownerMap = std::move(map);
    s.mapSize = size;
}

// Brings the map up to date first, so the answer reflects the present order of the windows.
// Outside the map a default CellOwner is returned, as for a bare desktop cell.
CellOwner ownerAt(int col, int row) {
    ensureOwnerMap();
    auto& s = state();
    if (col < 0 || row < 0 || col >= s.mapSize.cols || row >= s.mapSize.rows)
        return {};
    return s.ownerMap[static_cast<std::size_t>(row) * s.mapSize.cols + col];
}

// Changes the order only: it neither activates the window nor sends a message.
void moveToTop(Window& w) {
    auto& list = siblingsOf(w);
    eraseFrom(list, w.handle);
    list.insert(list.begin(), w.handle);
    if (!isChildWindow(w)) {
        // Owned windows stay above their owner.
        std::vector<HWND> owned;
        // The handles are collected first because the loop below edits the same list.
        for (HWND h : state().topLevel)
            if (Window* o = findWindow(h); o && o->owner == w.handle)
                owned.push_back(h);
        // Inserting at the front reverses the order, so the walk goes backwards to keep it: with A
        // above B, both owned by w, B goes in first and then A, giving A, B, w.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            eraseFrom(state().topLevel, *it);
            state().topLevel.insert(state().topLevel.begin(), *it);
        }
    }
    markMapDirty();
}

// Makes the top-level window of hwnd the active one, or none when hwnd is 0. The old window hears
// of its loss first, then the new one is raised and told, and the focus follows last. Each message
// may destroy a window or activate yet another, so the windows are looked up again after each step
// and s.active is compared with target.
void activateWindow(HWND hwnd, WORD how) {
    auto& s = state();
    Window* next = findWindow(hwnd);
    if (next && isChildWindow(*next))
        next = topLevelOf(next);
    HWND target = next ? next->handle : 0;
    // No activation messages for the window that is already active: it is raised, and the focus is
    // brought back only if it lies outside.
    if (target == s.active) {
        if (next) {
            moveToTop(*next);
            if (!next->minimized && (!s.focus || !isDescendantOrSelf(target, s.focus)))
                SetFocus(target);
        }
        return;
    }
    HWND old = s.active;
    // Set before any message, so a procedure that asks gets the new answer, and a nested
    // activation shows up later as s.active differing from target.
    s.active = target;
    if (Window* o = findWindow(old)) {
        o->frameDirty = true;
        sendMessage(*o, WM_NCACTIVATE, FALSE, 0);
        // The low word names the other window and the high word tells whether the receiver is
        // minimized.
        if ((o = findWindow(old)))
            sendMessage(*o, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(target, static_cast<WORD>(o->minimized ? 1 : 0)));
    }
    next = findWindow(target);
    // Either there is no window to activate, and then the focus goes too, or a procedure has
    // activated another one, and that nested call has already done the rest.
    if (!next || s.active != target) {
        if (!next && s.focus)
            loseFocusInside(s.focus);
        return;
    }
    moveToTop(*next);
    next->frameDirty = true;
    sendMessage(*next, WM_NCACTIVATE, TRUE, 0);
    if ((next = findWindow(target)))
        sendMessage(*next, WM_ACTIVATE, how, MAKELPARAM(old, static_cast<WORD>(next->minimized ? 1 : 0)));
    next = findWindow(target);
    if (next && s.active == target) {
        // An icon holds no focus. A procedure may have set it again while losing it, hence the
        // second check.
        if (next->minimized) {
            loseFocusInside(s.focus ? s.focus : 0);
            if (s.focus && !isDescendantOrSelf(target, s.focus))
                SetFocus(0);
        } else if (!s.focus || !isDescendantOrSelf(target, s.focus)) {
            // The target is already active here, so SetFocus does not call back into
            // activateWindow. If the procedure put the focus on one of its children during
            // WM_ACTIVATE, this step is skipped.
            SetFocus(target);
        }
    }
}

// The person came back to the terminal (from another tmux window, or from a
// program run in the foreground). On a desktop the window they return to is
// activated again, and its procedure checks what changed meanwhile when it
// gets the focus back; here the window that is active is taken through the
// same deactivation and activation. A focus-out changes nothing: keys that
// still arrive (typed into a pane beside ours, sent by tmux) must find their
// window, and nothing waits for the deactivation while the person is away.
void terminalFocusChanged(bool gained) {
    auto& s = state();
    if (!gained || !s.active)
        return;
    Window* w = findWindow(s.active);
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED))
        return;
    // Remembered because the first call below sets s.active to 0. That call also drops the focus,
    // and the second gives it to the window itself unless the procedure chooses a child.
    HWND back = s.active;
    activateWindow(0, WA_INACTIVE);
    activateWindow(back, WA_ACTIVE);
}

// Searches from narrow to wide: the application's own class, then system and CS_GLOBALCLASS
// classes, then a class of that name from any instance. A private class therefore wins over a
// global one that another instance registered under the same name.
ClassEntry* findClass(LPCSTR name, HINSTANCE instance) {
    ensureSystemClasses();
    if (!name)
        return nullptr;
    auto& s = state();
    std::string wanted;
    if (IS_INTRESOURCE(name)) {
        // A class atom.
        auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        for (auto& c : s.classes)
            if (c->atom == atom)
                return c.get();
        return nullptr;
    }
    for (auto& c : s.classes)
        if (!c->system && c->wc.hInstance == instance && sameName(c->name, name))
            return c.get();
    for (auto& c : s.classes)
        if ((c->system || (c->wc.style & CS_GLOBALCLASS)) && sameName(c->name, name))
            return c.get();
    for (auto& c : s.classes)
        if (sameName(c->name, name))
            return c.get();
    return nullptr;
}

}  // namespace platform::user

// ---------------------------------------------------------------------------
// The layer-internal API of window_support.h
// ---------------------------------------------------------------------------

namespace platform {

using namespace user;

namespace {

// Returns 0 for a missing name, an atom in place of a name, a missing procedure or a clash. Two
// instances may use the same name, but nobody may reuse the name of a system class, nor register
// one twice for the same instance.
ATOM addClass(const WNDCLASS& wc, bool system) {
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !wc.lpfnWndProc)
        return 0;
    auto& s = state();
    for (auto& c : s.classes) {
        if (!sameName(c->name, wc.lpszClassName))
            continue;
        if (system || c->system || c->wc.hInstance == wc.hInstance)
            return 0;
    }
    auto entry = std::make_shared<ClassEntry>();
    entry->wc = wc;
    entry->name = wc.lpszClassName;
    // A numeric menu id is turned into text too, so that CreateWindowEx can pass one kind of name
    // to LoadMenu.
    if (wc.lpszMenuName)
        entry->menuName = IS_INTRESOURCE(wc.lpszMenuName) ? resourceName(wc.lpszMenuName) : wc.lpszMenuName;
    // The caller's strings need not outlive the call. The entry keeps its own copies, and the
    // pointers are cleared so that nobody follows them later.
    entry->wc.lpszClassName = nullptr;
    entry->wc.lpszMenuName = nullptr;
    entry->system = system;
    entry->atom = s.nextAtom++;
    s.classes.push_back(entry);
    return entry->atom;
}

}  // namespace

ATOM registerSystemClass(const WNDCLASS& wndClass) { return addClass(wndClass, true); }

// Takes ownership, and an object set earlier is destroyed. If the window is gone, the new object
// is destroyed when the call returns. Otherwise it lives until destroyTree releases it, after
// WM_NCDESTROY.
void setWindowObject(HWND hwnd, std::unique_ptr<WindowObject> object) {
    if (Window* w = findWindow(hwnd))
        w->object = std::move(object);
}

WindowObject* windowObject(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->object.get() : nullptr;
}

// A copy, so the caller can go through it while messages create and destroy windows; a handle in
// it may be dead by the time it is reached.
std::vector<HWND> topLevelWindows() { return state().topLevel; }

std::vector<HWND> childWindows(HWND parent) {
    Window* w = findWindow(parent);
    return w ? w->children : std::vector<HWND>{};
}

// The list of children changes with the stacking order; this one stays as they were made. Dead
// handles are removed before sorting because the comparison uses findWindow without a check.
std::vector<HWND> childrenInCreationOrder(HWND parent) {
    std::vector<HWND> list = childWindows(parent);
    list.erase(std::remove_if(list.begin(), list.end(), [](HWND h) { return !findWindow(h); }), list.end());
    std::sort(list.begin(), list.end(),
              [](HWND a, HWND b) { return findWindow(a)->creationOrder < findWindow(b)->creationOrder; });
    return list;
}

// The text is asked for by message, so a procedure that keeps its own text can answer. For a
// length of 5 the buffer has 6 bytes, one for the terminator, and the count returned is held
// between 0 and 5 in case the second answer does not agree with the first.
std::string windowText(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w)
        return {};
    int length = static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int got = static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data())));
    text.resize(static_cast<std::size_t>(std::clamp(got, 0, length)));
    return text;
}

std::string windowClassName(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && w->cls ? w->cls->name : std::string{};
}

DWORD windowStyle(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->style : 0;
}

// Replaces the whole style, WS_VISIBLE included, and sends no message, whereas SetWindowLong
// preserves the show-state bits.
void setWindowStyle(HWND hwnd, DWORD style) {
    if (Window* w = findWindow(hwnd)) {
        w->style = style;
        changedGeometry(*w);
    }
}

HINSTANCE windowInstance(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->instance : 0;
}

HWND windowOwner(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->owner : 0;
}

std::uint8_t currentModifiers() { return state().modifiers; }

void setWaitHook(WaitHook hook) { state().waitHook = std::move(hook); }

}  // namespace platform

// ---------------------------------------------------------------------------
// The Windows-style API
// ---------------------------------------------------------------------------

using namespace platform;
using namespace platform::user;

ATOM RegisterClass(const WNDCLASS* wndClass) {
    if (!wndClass)
        return 0;
    // The system classes are registered first, so an application cannot take one of their names
    // before they exist.
    ensureSystemClasses();
    return addClass(*wndClass, false);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
    auto& s = state();
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
        if ((*it)->system || (*it)->wc.hInstance != instance || !sameName((*it)->name, className))
            continue;
        // A class cannot be removed while a window still uses it; the call then fails and the
        // class stays.
        for (auto& [h, w] : s.windows)
            if (w->cls == *it)
                return FALSE;
        s.classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wndClass) {
    ClassEntry* c = findClass(className, instance);
    if (!c || !wndClass)
        return FALSE;
    *wndClass = c->wc;
    // The stored structure has no name pointer, so the caller gets back the one it passed in.
    wndClass->lpszClassName = className;
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR className, int maxCount) {
    Window* w = findWindow(hwnd);
    if (!w || !className || maxCount <= 0)
        return 0;
    // Leaves room for the terminator: with maxCount 4, "Button" becomes "But" and the result is 3.
    std::size_t n = std::min<std::size_t>(w->cls->name.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(className, w->cls->name.data(), n);
    className[n] = '\0';
    return static_cast<int>(n);
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

// The window is built, linked into the map and its list, and only then told of its creation, so
// its procedure can use the handle from WM_NCCREATE on. It starts hidden whatever the style says
// and is shown at the end. The result is 0 if a procedure refuses or destroys the window on the
// way.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto& s = state();
    ClassEntry* cls = findClass(className, instance);
    if (!cls)
        return 0;
    Window* parentWindow = findWindow(parent);
    bool child = (style & WS_CHILD) != 0;
    if (child && !parentWindow)
        return 0;
    HWND handle = allocateHandle();
    if (!handle)
        return 0;
    auto window = std::make_unique<Window>();
    Window& w = *window;
    w.handle = handle;
    // Finds the shared pointer for the class, so the window holds a share in the entry and does
    // not depend on a bare pointer.
    for (auto& c : s.classes)
        if (c.get() == cls)
            w.cls = c;
    w.proc = cls->wc.lpfnWndProc;
    w.instance = instance;
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    // A resource id in place of a title gives an empty text.
    w.text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    // The extra bytes start as zeros, and a negative count is taken as none.
    w.extra.assign(static_cast<std::size_t>(std::max(0, cls->wc.cbWndExtra)), 0);
    w.creationOrder = ++s.creationCounter;
    CellSize size = desktopSize();
    int screenW = size.cols * kCellWidth, screenH = size.rows * kCellHeight;
    if (child) {
        w.parent = parent;
        w.id = static_cast<int>(menu);
        // The default in x decides for y as well, and the one in width for height.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    } else {
        // If the given parent is a child, its top-level window becomes the owner.
        if (parentWindow)
            w.owner = topLevelOf(parentWindow)->handle;
        // Default places step down and to the right with the number of top-level windows and start
        // over after eight: with two open, the new one is at column 5, row 3.
        if (x == CW_USEDEFAULT) {
            int n = static_cast<int>(s.topLevel.size() % 8);
            x = (1 + 2 * n) * kCellWidth;
            y = (1 + n) * kCellHeight;
        }
        if (width == CW_USEDEFAULT) {
            width = screenW * 3 / 4;
            height = screenH * 3 / 4;
        }
    }
    if (!child) {
        // A top-level window starts on a cell: its frame is drawn in cells,
        // and its children then fall on the same cells wherever it stands.
        x = floorDiv(x, kCellWidth) * kCellWidth;
        y = floorDiv(y, kCellHeight) * kCellHeight;
    }
    w.rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    w.restoreRect = w.rect;
    // A position saved on a larger screen would leave part of the window
    // where the person cannot see it.
    fitOnDesktop(w);
    // Read back so that the CREATESTRUCT below gives the place the window really has.
    x = w.rect.left;
    y = w.rect.top;
    // Moves only the pointer: w still refers to the same Window, now owned by the map.
    s.windows[handle] = std::move(window);
    // A new child goes below its siblings, and a new top-level window above the others.
    if (child)
        parentWindow->children.push_back(handle);
    else
        s.topLevel.insert(s.topLevel.begin(), handle);

    if (!child) {
        // A menu passed by the caller takes precedence over the one named by the class.
        HMENU m = menu;
        if (!m && !cls->menuName.empty())
            m = LoadMenu(instance, cls->menuName.c_str());
        findWindow(handle)->menu = m;
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    // The style as asked for, so the procedure can see WS_VISIBLE here although the window does
    // not have it yet.
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    auto lp = reinterpret_cast<LPARAM>(&cs);
    // A result of 0 refuses the creation. If the procedure has destroyed the window itself, the
    // DestroyWindow call finds nothing and does no harm.
    if (!sendMessage(*findWindow(handle), WM_NCCREATE, 0, lp) || !findWindow(handle)) {
        DestroyWindow(handle);
        return 0;
    }
    // Here -1 is the refusal; any other result lets the creation go on.
    if (!findWindow(handle) || sendMessage(*findWindow(handle), WM_CREATE, 0, lp) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    Window* made = findWindow(handle);
    if (!made)
        return 0;
    // Size and position are reported before the window is shown, with a fresh lookup after each
    // message.
    sendSize(*made);
    if ((made = findWindow(handle)))
        sendMove(*made);
    if (!(made = findWindow(handle)))
        return 0;
    if (style & WS_VISIBLE) {
        if (style & WS_MINIMIZE)
            ShowWindow(handle, SW_SHOWMINIMIZED);
        else if (style & WS_MAXIMIZE)
            ShowWindow(handle, SW_SHOWMAXIMIZED);
        else
            ShowWindow(handle, SW_SHOW);
    }
    markMapDirty();
    // Showing sends messages too, so the window may be gone by now.
    return IsWindow(handle) ? handle : 0;
}

// The window is hidden, its owned windows are destroyed, capture, activation and focus move away,
// and destroyTree takes the rest apart. It stays in the map until then, so it can still receive
// its messages.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w)
        return FALSE;
    // A procedure that calls DestroyWindow on itself while it is being destroyed ends here, which
    // stops the recursion.
    if (w->destroying)
        return TRUE;
    // Set before anything else: from here on successorOf passes over the window and SetFocus
    // refuses it.
    w->destroying = true;
    auto& s = state();
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        markMapDirty();
    }
    // Owned windows go first.
    std::vector<HWND> owned;
    for (HWND h : s.topLevel)
        if (Window* o = findWindow(h); o && o->owner == hwnd)
            owned.push_back(h);
    for (HWND h : owned)
        DestroyWindow(h);
    if (s.capture && isDescendantOrSelf(hwnd, s.capture))
        s.capture = 0;
    if (s.active == hwnd) {
        activateWindow(successorOf(hwnd), WA_ACTIVE);
        loseFocusInside(hwnd);
    } else {
        loseFocusInside(hwnd);
    }
    if ((w = findWindow(hwnd)))
        destroyTree(*w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return findWindow(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && isVisibleOnScreen(*w);
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && w->minimized;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && w->maximized;
}

// True for a descendant at any depth, but not for the window itself.
BOOL IsChild(HWND parent, HWND hwnd) { return hwnd != parent && isDescendantOrSelf(parent, hwnd); }

// For a top-level window the answer is its owner, which may be 0.
HWND GetParent(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    return isChildWindow(*w) ? w->parent : w->owner;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    Window* w = findWindow(hwnd);
    Window* p = findWindow(newParent);
    // Only a child can be moved to another parent, and not into itself or its own descendants,
    // which would close the parent chain into a loop.
    if (!w || !isChildWindow(*w) || !p || isDescendantOrSelf(hwnd, newParent))
        return 0;
    HWND old = w->parent;
    // Has to happen while w->parent still names the old parent. The rect is not converted, so the
    // window keeps the same offset in the new parent's client area.
    eraseFrom(siblingsOf(*w), hwnd);
    w->parent = newParent;
    p->children.insert(p->children.begin(), hwnd);
    changedGeometry(*w);
    return old;
}

// Next means one step down in the order and previous one step up; past either end the result is 0.
HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    if (relation == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    if (relation == GW_OWNER)
        return isChildWindow(*w) ? 0 : w->owner;
    auto& list = siblingsOf(*w);
    if (list.empty())
        return 0;
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == list.end() || it == list.begin()) ? 0 : *(it - 1);
    default: return 0;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd)
        return state().topLevel.empty() ? 0 : state().topLevel.front();
    return GetWindow(hwnd, GW_CHILD);
}

// The desktop has no Window of its own; 0 stands for it, as it does in GetTopWindow.
HWND GetDesktopWindow() { return 0; }

// Looks at top-level windows from top to bottom. A null argument matches any window; the class
// name ignores case, while the title must equal the stored text exactly.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (HWND h : state().topLevel) {
        Window* w = findWindow(h);
        if (!w)
            continue;
        if (className && !sameName(w->cls->name, className))
            continue;
        if (windowName && w->text != windowName)
            continue;
        return h;
    }
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && isChildWindow(*w) ? w->id : 0;
}

namespace {

void showNow(Window& w) {
    if (w.style & WS_VISIBLE)
        return;
    HWND h = w.handle;
    // Sent while the window is still hidden. Its procedure may destroy it or change its rect, so
    // the lookup and the fitting come afterwards, and the window enters the map in its final
    // place.
    sendMessage(w, WM_SHOWWINDOW, TRUE, 0);
    Window* again = findWindow(h);
    if (!again)
        return;
    // A window that grew or was placed while hidden, or that the screen
    // shrank under, comes into sight where it fits.
    bool moved = fitOnDesktop(*again);
    again->style |= WS_VISIBLE;
    changedGeometry(*again);
    if (moved)
        sendMove(*again);
}

void hideNow(Window& w) {
    if (!(w.style & WS_VISIBLE))
        return;
    HWND h = w.handle;
    sendMessage(w, WM_SHOWWINDOW, FALSE, 0);
    Window* again = findWindow(h);
    if (!again)
        return;
    // Hidden before a successor is activated, so the next map no longer includes it.
    again->style &= ~WS_VISIBLE;
    markMapDirty();
    auto& s = state();
    if (s.active == h) {
        activateWindow(successorOf(h), WA_ACTIVE);
    }
    // A child is not the active window, so its focus is handled here and not by the activation
    // above.
    if (s.focus && isDescendantOrSelf(h, s.focus))
        loseFocusInside(h);
}

void minimizeNow(Window& w) {
    if (w.minimized)
        return;
    // When the window is maximized, restoreRect already holds its normal place and must not be
    // overwritten. The maximized flag stays set so that restoreNow can go back to that state.
    if (!w.maximized)
        w.restoreRect = w.rect;
    w.minimized = true;
    w.style |= WS_MINIMIZE;
    w.iconSlot = freeIconSlot();
    changedGeometry(w);
    loseFocusInside(w.handle);
    sendSize(w);
}

void restoreNow(Window& w) {
    if (!w.minimized && !w.maximized)
        return;
    bool wasMin = w.minimized;
    w.minimized = false;
    w.style &= ~WS_MINIMIZE;
    w.iconSlot = -1;
    // An icon that was maximized before goes back to maximized and keeps its rect. In the other
    // cases the window returns to its normal place.
    if (!wasMin || !w.maximized) {
        w.rect = w.restoreRect;
        w.maximized = false;
        w.style &= ~WS_MAXIMIZE;
    }
    changedGeometry(w);
    sendSize(w);
}

void maximizeNow(Window& w) {
    if (w.maximized && !w.minimized)
        return;
    // An icon's normal place is already in restoreRect, saved by minimizeNow or an earlier
    // maximizeNow; otherwise the present rect is saved.
    if (w.minimized) {
        w.minimized = false;
        w.style &= ~WS_MINIMIZE;
        w.iconSlot = -1;
    } else {
        w.restoreRect = w.rect;
    }
    RECT screen = maximizedRect(w);
    w.maximized = true;
    w.style |= WS_MAXIMIZE;
    w.rect = screen;
    changedGeometry(w);
    sendSize(w);
}

}  // namespace

// The result tells whether the window had WS_VISIBLE before, whatever the state of its parents.
// The helpers send messages, so the window is looked up again between steps.
BOOL ShowWindow(HWND hwnd, int showCommand) {
    Window* w = findWindow(hwnd);
    if (!w)
        return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool top = !isChildWindow(*w);
    auto again = [&]() { return findWindow(hwnd); };
    switch (showCommand) {
    case SW_HIDE: hideNow(*w); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // A child cannot become an icon here; it is hidden instead.
        if (!top) {
            hideNow(*w);
            break;
        }
        minimizeNow(*w);
        if ((w = again()))
            showNow(*w);
        if ((w = again())) {
            // An icon stays active when no other window can take over.
            HWND next = state().active == hwnd ? successorOf(hwnd) : 0;
            // SW_SHOWMINIMIZED makes the icon the active window, while the other two commands pass
            // the activation on if the window had it.
            if (showCommand == SW_SHOWMINIMIZED)
                activateWindow(hwnd, WA_ACTIVE);
            else if (next)
                activateWindow(next, WA_ACTIVE);
        }
        break;
    case SW_SHOWMAXIMIZED:
        if (top)
            maximizeNow(*w);
        if ((w = again()))
            showNow(*w);
        if (top && (w = again()))
            activateWindow(hwnd, WA_ACTIVE);
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOW:
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    default:
        // SW_SHOW and SW_SHOWNA leave an icon an icon. The restoring commands, and unknown ones
        // applied to an icon, bring the window back first.
        if (showCommand == SW_SHOWNORMAL || showCommand == SW_RESTORE || showCommand == SW_SHOWNOACTIVATE
            || (w->minimized && showCommand != SW_SHOW && showCommand != SW_SHOWNA))
            restoreNow(*w);
        if ((w = again()))
            showNow(*w);
        if (top && (w = again()) && showCommand != SW_SHOWNOACTIVATE && showCommand != SW_SHOWNA)
            activateWindow(hwnd, WA_ACTIVE);
        break;
    }
    return wasVisible;
}

// Works out the new rectangle first and stores it, then changes the order, and sends messages only
// after that, so procedures see the finished state. The size is reported before the move, and
// showing, hiding and activation come last.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* w = findWindow(hwnd);
    if (!w)
        return FALSE;
    // For an icon the change goes to its normal place and shows only once it is restored; no size
    // or move message is sent for it.
    RECT r = w->minimized ? w->restoreRect : w->rect;
    RECT next = r;
    if (!(flags & SWP_NOMOVE)) {
        if (!isChildWindow(*w)) {
            x = floorDiv(x, kCellWidth) * kCellWidth;
            y = floorDiv(y, kCellHeight) * kCellHeight;
        }
        next.left = x;
        next.top = y;
        // A move keeps the size; SWP_NOSIZE absent, the lines below then replace right and bottom.
        next.right = x + (r.right - r.left);
        next.bottom = y + (r.bottom - r.top);
    }
    if (!(flags & SWP_NOSIZE)) {
        next.right = next.left + std::max(0, width);
        next.bottom = next.top + std::max(0, height);
    }
    bool moved = next.left != r.left || next.top != r.top;
    bool sized = (next.right - next.left) != (r.right - r.left) || (next.bottom - next.top) != (r.bottom - r.top);
    if (w->minimized) {
        w->restoreRect = next;
    } else if (moved || sized) {
        // Placing a maximized window ends its maximized state, as its rect is no longer the one
        // maximizedRect gave.
        w->rect = next;
        w->maximized = false;
        w->style &= ~WS_MAXIMIZE;
        changedGeometry(*w);
        // Everything of a window that moved is drawn again: there is no
        // backing store to move its picture with.
        invalidateClient(*w, nullptr, Erase::Yes);
        // The children keep their rects, which are relative, but now lie elsewhere on the screen.
        for (HWND c : w->children)
            if (Window* child = findWindow(c))
                changedGeometry(*child);
    }
    if (!(flags & SWP_NOZORDER)) {
        auto& list = siblingsOf(*w);
        if (insertAfter == HWND_TOP) {
            moveToTop(*w);
        } else if (insertAfter == HWND_BOTTOM) {
            eraseFrom(list, hwnd);
            list.push_back(hwnd);
            markMapDirty();
        } else if (Window* after = findWindow(insertAfter); after && &siblingsOf(*after) == &list) {
            // The position is searched for after the erase, since erasing shifts the entries
            // behind it. The window goes directly below insertAfter, and only if both are in the
            // same list.
            eraseFrom(list, hwnd);
            auto it = std::find(list.begin(), list.end(), insertAfter);
            list.insert(it == list.end() ? list.end() : it + 1, hwnd);
            markMapDirty();
        }
    }
    if (sized && (w = findWindow(hwnd)) && !w->minimized)
        sendSize(*w);
    if (moved && (w = findWindow(hwnd)) && !w->minimized)
        sendMove(*w);
    if ((flags & SWP_SHOWWINDOW) && (w = findWindow(hwnd)))
        showNow(*w);
    if ((flags & SWP_HIDEWINDOW) && (w = findWindow(hwnd)))
        hideNow(*w);
    // Activation belongs to a request for the top place; other places in the order leave the
    // active window as it is.
    if (!(flags & (SWP_NOACTIVATE | SWP_NOZORDER)) && insertAfter == HWND_TOP && (w = findWindow(hwnd))
        && !isChildWindow(*w) && (w->style & WS_VISIBLE))
        activateWindow(hwnd, WA_ACTIVE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL BringWindowToTop(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w)
        return FALSE;
    if (!isChildWindow(*w) && (w->style & WS_VISIBLE))
        activateWindow(hwnd, WA_ACTIVE);
    else
        moveToTop(*w);
    return TRUE;
}

BOOL OpenIcon(HWND hwnd) {
    if (!IsIconic(hwnd))
        return FALSE;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return TRUE;
}

BOOL CloseWindow(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    // Despite its name this minimizes the window and does not destroy it.
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
    return TRUE;
}

// A window that is gone gives a rectangle of zeros, so the caller's memory is not left unset.
void GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = findWindow(hwnd);
    if (!rect)
        return;
    *rect = w ? windowScreenRect(*w) : RECT{};
}

void GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = findWindow(hwnd);
    if (!rect)
        return;
    if (!w) {
        *rect = {};
        return;
    }
    RECT c = clientScreenRect(*w);
    *rect = {0, 0, c.right - c.left, c.bottom - c.top};
}

void ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = findWindow(hwnd);
    if (!w || !point)
        return;
    RECT c = clientScreenRect(*w);
    point->x += c.left;
    point->y += c.top;
}

void ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = findWindow(hwnd);
    if (!w || !point)
        return;
    RECT c = clientScreenRect(*w);
    point->x -= c.left;
    point->y -= c.top;
}

// Answers from the owner map, so covered windows are not found and all pixels of one cell give the
// same result. floorDiv sends -1 to cell -1, which is outside the map, where a division towards
// zero would hit column 0.
HWND WindowFromPoint(POINT point) {
    CellOwner owner = ownerAt(floorDiv(point.x, kCellWidth), floorDiv(point.y, kCellHeight));
    return owner.hwnd;
}

// The point is in the client coordinates of parent. Only its direct children are tried, from top
// to bottom, by rectangle and not by the owner map; failing those, the parent itself is returned
// if the point is in its client area.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Window* p = findWindow(parent);
    if (!p)
        return 0;
    for (HWND h : p->children) {
        Window* c = findWindow(h);
        if (c && (c->style & WS_VISIBLE) && point.x >= c->rect.left && point.x < c->rect.right && point.y >= c->rect.top
            && point.y < c->rect.bottom)
            return h;
    }
    RECT cr;
    GetClientRect(parent, &cr);
    return PtInRect(&cr, point) ? parent : 0;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    if (IsWindow(hwnd))
        SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
    if (!IsWindow(hwnd) || !buffer || maxCount <= 0)
        return 0;
    // Leaves an empty string in the buffer if the procedure does not write to it.
    buffer[0] = '\0';
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!IsWindow(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace {

// The window extra bytes of the class: a value of type T at a byte offset,
// or nothing when the offset does not leave room for it.
template <typename T>
bool readExtra(const Window& w, int index, T& value) {
    // The whole value has to fit: with 4 extra bytes a WORD at offset 2 is read, but at offset 3
    // it would end at 5 and is refused.
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(T) > w.extra.size())
        return false;
    // Copied byte by byte because the offset need not be aligned for T.
    std::memcpy(&value, w.extra.data() + index, sizeof(T));
    return true;
}

template <typename T>
bool writeExtra(Window& w, int index, T value) {
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(T) > w.extra.size())
        return false;
    std::memcpy(w.extra.data() + index, &value, sizeof(T));
    return true;
}

}  // namespace

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWW_HINSTANCE: return w->instance.value();
    case GWW_HWNDPARENT: return (isChildWindow(*w) ? w->parent : w->owner).value();
    case GWW_ID: return static_cast<WORD>(w->id);
    default: break;
    }
    // Other indexes are offsets into the extra bytes; out of range they give 0.
    WORD v = 0;
    return readExtra(*w, index, v) ? v : 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    WORD old = GetWindowWord(hwnd, index);
    // Of the named values only the id can be set. A result of 0 may mean failure or an old value
    // of 0.
    if (index == GWW_ID) {
        w->id = value;
        return old;
    }
    return writeExtra(*w, index, value) ? old : 0;
}

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_WNDPROC: return 0;  // a procedure does not fit in 32 bits here
    default: break;
    }
    LONG v = 0;
    return readExtra(*w, index, v) ? v : 0;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    LONG old = GetWindowLong(hwnd, index);
    if (index == GWL_STYLE) {
        // Visibility and the minimized state change only through ShowWindow.
        DWORD keep = w->style & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        w->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) | keep;
        changedGeometry(*w);
        return old;
    }
    if (index == GWL_EXSTYLE) {
        w->exStyle = static_cast<DWORD>(value);
        return old;
    }
    return writeExtra(*w, index, value) ? old : 0;
}

// Returns the earlier state, TRUE if the window was disabled, and sends WM_ENABLE only on a real
// change.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = findWindow(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable == !wasDisabled)
        return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    w->frameDirty = true;
    sendMessage(*w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    auto& s = state();
    if (!enable && s.focus && isDescendantOrSelf(hwnd, s.focus) && s.focus == hwnd)
        loseFocusInside(hwnd);
    if (!enable && s.capture && isDescendantOrSelf(hwnd, s.capture))
        s.capture = 0;
    return wasDisabled;
}

// Activates the top-level window if need be, tells the old focus window, stores the new focus and
// tells the new window. It returns the window that had the focus before, or 0 when hwnd cannot
// take it.
HWND SetFocus(HWND hwnd) {
    auto& s = state();
    HWND old = s.focus;
    if (!hwnd) {
        if (old) {
            s.focus = 0;
            if (Window* o = findWindow(old))
                sendMessage(*o, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = findWindow(hwnd);
    if (!w || w->destroying)
        return 0;
    // A disabled window, or one inside a disabled top-level window (the
    // owner of a modal dialog), takes no focus.
    if ((w->style & WS_DISABLED) || (topLevelOf(w)->style & WS_DISABLED))
        return 0;
    Window* top = topLevelOf(w);
    if (top->handle != s.active && (top->style & WS_VISIBLE)) {
        activateWindow(top->handle, WA_ACTIVE);
        // activateWindow may have moved the focus itself, so the window to notify is read again.
        old = s.focus;
        if (!IsWindow(hwnd))
            return 0;
    }
    if (s.focus == hwnd)
        return old;
    if (old) {
        // During WM_KILLFOCUS s.focus still names the old window; the new one is given in wParam.
        if (Window* o = findWindow(old); o && !o->destroying)
            sendMessage(*o, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
    }
    // The procedure that just lost the focus may have destroyed the window about to get it.
    if (!IsWindow(hwnd))
        return old;
    s.focus = hwnd;
    sendMessage(*findWindow(hwnd), WM_SETFOCUS, static_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return state().focus; }

HWND GetActiveWindow() { return state().active; }

HWND SetActiveWindow(HWND hwnd) {
    HWND old = state().active;
    Window* w = findWindow(hwnd);
    // A child cannot be made active by this call; 0 is returned and nothing changes.
    if (!w || isChildWindow(*w))
        return 0;
    activateWindow(hwnd, WA_ACTIVE);
    return old;
}

HWND SetCapture(HWND hwnd) {
    HWND old = state().capture;
    // A handle without a window releases the capture.
    state().capture = IsWindow(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture() { state().capture = 0; }

HWND GetCapture() { return state().capture; }

// The values are in pixels and follow from the cell size and the desktop, so they agree with the
// layout in frameMetrics and iconRect. SM_CYCAPTION, SM_CYMENU and SM_CYFRAME add up to two cells,
// the top of a framed window with a one-line menu.
int GetSystemMetrics(int index) {
    CellSize size = desktopSize();
    int w = size.cols * kCellWidth, h = size.rows * kCellHeight;
    switch (index) {
    case SM_CXSCREEN: return w;
    case SM_CYSCREEN: return h;
    case SM_CXVSCROLL: return kCellWidth;
    case SM_CYHSCROLL: return kCellHeight;
    // The caption is the top border row of a framed window; the sizing frame
    // adds nothing below it, so caption + menu + frame is exactly the
    // non-client top of a window with a one-line menu bar.
    case SM_CYCAPTION: return kCellHeight;
    case SM_CXBORDER: return kCellWidth;
    case SM_CYBORDER: return kCellHeight;
    case SM_CXDLGFRAME: return kCellWidth;
    case SM_CYDLGFRAME: return 0;
    case SM_CYVTHUMB: return kCellHeight;
    case SM_CXHTHUMB: return kCellWidth;
    case SM_CXICON: return 16 * kCellWidth;
    case SM_CYICON: return kCellHeight;
    case SM_CXCURSOR: return kCellWidth;
    case SM_CYCURSOR: return kCellHeight;
    case SM_CYMENU: return kCellHeight;
    case SM_CXFULLSCREEN: return w;
    // The full height less one row for the caption.
    case SM_CYFULLSCREEN: return h - kCellHeight;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return kCellHeight;
    case SM_CXHSCROLL: return kCellWidth;
    case SM_CXMIN: return 12 * kCellWidth;
    case SM_CYMIN: return 3 * kCellHeight;
    case SM_CXSIZE: return 3 * kCellWidth;
    case SM_CYSIZE: return kCellHeight;
    case SM_CXFRAME: return kCellWidth;
    case SM_CYFRAME: return 0;
    case SM_CXMINTRACK: return 12 * kCellWidth;
    case SM_CYMINTRACK: return 3 * kCellHeight;
    default: return 0;
    }
}

LONG GetDialogBaseUnits() { return MAKELONG(kCellWidth, kCellHeight); }

DWORD GetSysColor(int index) { return toColorRef(systemColor(index)); }

BOOL FlashWindow(HWND hwnd, BOOL invert) {
    Window* w = findWindow(hwnd);
    if (!w)
        return FALSE;
    Window* top = topLevelOf(w);
    // A flashed window looks the opposite of what it is, so the two are compared: active and
    // flashed gives FALSE, inactive and flashed gives TRUE.
    BOOL wasActive = (state().active == top->handle) != top->flashed;
    // A false invert ends the flashing look and goes back to the true state.
    top->flashed = invert ? !top->flashed : false;
    top->frameDirty = true;
    // Drawn and presented at once, so the flash is shown without waiting for the message loop.
    flushFrames();
    presentScreen();
    return wasActive;
}

void MessageBeep(UINT) { frontEnd()->beep(); }
