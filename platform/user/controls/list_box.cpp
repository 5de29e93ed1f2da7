#include "platform/user/controls/list_box.h"

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/display_text.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/controls/list_box_model.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/window_support.h"

namespace platform::controls {

namespace {

constexpr int kDefaultTabColumns = 8;

struct ListBoxState : WindowObject {
    ListBoxState(SelectionMode mode, Sorted sorted) : model(mode, sorted, LB_MAXLINES) {}
    ~ListBoxState() override;
    ListBoxModel model;
    bool redraw = true;
    bool focused = false;
    bool tracking = false;
    int extent = 0;             // horizontal extent in pixels
    int firstColumn = 0;        // horizontal scroll, in cells
    std::vector<int> tabStops;  // in cells
    std::size_t lastRead = 0;   // the line LB_GETTEXT read last
};

// The list box that received the last message and its state. A search sends
// one list hundreds of LB_GETTEXT in a row, and each would otherwise look the
// window up in the window table. The state forgets itself when it is
// destroyed, and a handle is not reused while its window's state lives, so
// the pair is never stale.
struct LastList {
    HWND hwnd = 0;
    ListBoxState* state = nullptr;
};
LastList g_lastList;

ListBoxState::~ListBoxState() {
    if (g_lastList.state == this)
        g_lastList = {};
}

// Only this procedure sets the object of a list box window, and only this
// procedure calls stateOf(), so the cast needs no check.
ListBoxState* stateOf(HWND hwnd) {
    if (hwnd == g_lastList.hwnd && g_lastList.state)
        return g_lastList.state;
    auto* s = static_cast<ListBoxState*>(windowObject(hwnd));
    if (s)
        g_lastList = {hwnd, s};
    return s;
}

int visibleRows(HWND hwnd) { return std::max(1, clientRows(hwnd)); }

std::string expandTabs(const std::string& text, const std::vector<int>& stops) {
    std::string out;
    for (char ch : text) {
        if (ch != '\t') {
            out.push_back(ch);
            continue;
        }
        int col = static_cast<int>(out.size());
        int next = -1;
        for (int stop : stops)
            if (stop > col) {
                next = stop;
                break;
            }
        if (next < 0) {
            int every =
                stops.empty() ? kDefaultTabColumns : std::max(1, stops.size() == 1 ? stops[0] : kDefaultTabColumns);
            next = (col / every + 1) * every;
        }
        out.append(static_cast<std::size_t>(next - col), ' ');
    }
    return out;
}

// The focus rectangle of a cell grid: the caret line is underlined, and the
// terminal's cursor stands at its start, which shows on a tagged line as on
// any other and on terminals that draw no underline. Out of view, the
// cursor goes off the client area and so off the screen.
void placeCaret(const ListBoxState& s, int rows) {
    if (!s.focused)
        return;
    long row = s.model.caret() == kListError ? -1 : s.model.caret() - s.model.topIndex();
    SetCaretPos(0, row >= 0 && row < rows ? static_cast<int>(row) * kCellHeight : -kCellHeight);
}

// What a paint of the list needs to know of the window.
struct PaintArea {
    RECT client;
    int rows = 0;  // the rows that show a line in part or whole
    int cols = 0;  // the whole cells of a row
    bool tabs = false;
    CellStyle normal;
};

PaintArea paintAreaOf(HWND hwnd) {
    PaintArea a;
    GetClientRect(hwnd, &a.client);
    a.rows = (a.client.bottom - a.client.top + kCellHeight - 1) / kCellHeight;
    a.cols = (a.client.right - a.client.left) / kCellWidth;
    a.tabs = (platform::windowStyle(hwnd) & LBS_USETABSTOPS) != 0;
    a.normal = IsWindowEnabled(hwnd) ? platform::windowStyle() : grayedStyle();
    return a;
}

// Draws row r of the client area: its line padded to the width, or blank
// below the last line. Each cell is written once, so that a cell that
// shows what it showed before is not changed on the screen.
void paintRow(HDC hdc, const ListBoxState& s, const PaintArea& a, int r) {
    const auto& m = s.model;
    const std::size_t index = static_cast<std::size_t>(m.topIndex()) + static_cast<std::size_t>(r);
    const RECT row{0, r * kCellHeight, a.client.right, (r + 1) * kCellHeight};
    if (index >= m.count()) {
        fillCells(hdc, row, ' ', a.normal);
        return;
    }
    // The part of a cell past the last whole one.
    fillCells(hdc, RECT{a.cols * kCellWidth, row.top, row.right, row.bottom}, ' ', a.normal);
    const auto& item = m.items().at(index);
    std::string line = a.tabs ? expandTabs(std::string(item.text.view()), s.tabStops) : std::string(item.text.view());
    std::size_t first = kernel::bytesInCells(line, s.firstColumn);
    line = first < line.size() ? line.substr(first) : std::string();
    const int cells = kernel::textCells(line);
    if (cells < a.cols)
        line.append(static_cast<std::size_t>(a.cols - cells), ' ');
    drawCells(hdc, 0, row.top, line, item.selected ? highlightStyle() : a.normal);
    if (s.focused && static_cast<long>(index) == m.caret())
        addCellAttributes(hdc, RECT{0, row.top, a.cols * kCellWidth, row.bottom}, AttrUnderline);
}

void paintList(HWND hwnd, HDC hdc) {
    auto* s = stateOf(hwnd);
    if (!s)
        return;
    const PaintArea area = paintAreaOf(hwnd);
    for (int r = 0; r < area.rows; ++r)
        paintRow(hdc, *s, area, r);
    placeCaret(*s, area.rows);
}

// How the visible rows look, as far as a gesture can change them: the first
// line shown, the horizontal scroll, and for each row whether its line is
// selected and whether it carries the focus caret.
struct ListLook {
    long top = 0;
    int firstColumn = 0;
    std::vector<std::uint8_t> rows;  // kRowSelected | kRowCaret

    static constexpr std::uint8_t kRowSelected = 1;
    static constexpr std::uint8_t kRowCaret = 2;

    bool sameFrame(const ListLook& other) const {
        return top == other.top && firstColumn == other.firstColumn && rows.size() == other.rows.size();
    }
};

ListLook lookOf(HWND hwnd, const ListBoxState& s) {
    ListLook look;
    const auto& m = s.model;
    look.top = m.topIndex();
    look.firstColumn = s.firstColumn;
    const int rows = paintAreaOf(hwnd).rows;
    for (int r = 0; r < rows; ++r) {
        const std::size_t index = static_cast<std::size_t>(m.topIndex()) + static_cast<std::size_t>(r);
        if (index >= m.count())
            break;
        std::uint8_t row = m.items().at(index).selected ? ListLook::kRowSelected : 0;
        if (s.focused && static_cast<long>(index) == m.caret())
            row |= ListLook::kRowCaret;
        look.rows.push_back(row);
    }
    return look;
}

// Sets a scroll bar to the range 0..max at pos. A bar that shows them
// already is left as it is, so that a caret moving within the page does not
// draw the list's frame again.
void setScrollBar(HWND hwnd, int bar, int max, int pos) {
    int oldMin = 0;
    int oldMax = 0;
    GetScrollRange(hwnd, bar, &oldMin, &oldMax);
    if (oldMin == 0 && oldMax == max && GetScrollPos(hwnd, bar) == pos)
        return;
    SetScrollRange(hwnd, bar, 0, max, FALSE);
    SetScrollPos(hwnd, bar, pos, TRUE);
}

void updateScrollBars(HWND hwnd, ListBoxState& s) {
    DWORD style = platform::windowStyle(hwnd);
    if (style & WS_VSCROLL) {
        int max = std::max(0, static_cast<int>(s.model.count()) - visibleRows(hwnd));
        setScrollBar(hwnd, SB_VERT, max, std::min(static_cast<int>(s.model.topIndex()), max));
    }
    if (style & WS_HSCROLL) {
        int extraCols = std::max(0, (s.extent + kCellWidth - 1) / kCellWidth - clientCols(hwnd));
        setScrollBar(hwnd, SB_HORZ, extraCols, std::min(s.firstColumn, extraCols));
    }
}

// Whether the list can draw now: drawing is on and it shows.
bool drawsNow(HWND hwnd, const ListBoxState& s) { return s.redraw && isVisible(hwnd); }

void paintNow(HWND hwnd, const std::function<void(HDC)>& paint) {
    HDC hdc = GetDC(hwnd);
    if (hdc) {
        paint(hdc);
        ReleaseDC(hwnd, hdc);
    }
}

// After a change: repaint now when drawing is on, so that a list being read
// and changed inside one handler shows what it holds.
void refresh(HWND hwnd) {
    auto* s = stateOf(hwnd);
    if (!s || !drawsNow(hwnd, *s))
        return;
    updateScrollBars(hwnd, *s);
    paintNow(hwnd, [&](HDC hdc) { paintList(hwnd, hdc); });
}

// After a gesture, which changes only the selection, the caret and the
// scroll position: repaints now the rows whose look differs from `before`,
// or the whole list when it scrolled or a repaint is due anyway (the
// screen then need not show `before`).
void refreshChangedRows(HWND hwnd, const ListLook& before) {
    auto* s = stateOf(hwnd);
    if (!s || !drawsNow(hwnd, *s))
        return;
    const ListLook after = lookOf(hwnd, *s);
    if (!after.sameFrame(before) || GetUpdateRect(hwnd, nullptr, FALSE)) {
        refresh(hwnd);
        return;
    }
    paintNow(hwnd, [&](HDC hdc) {
        const PaintArea area = paintAreaOf(hwnd);
        for (std::size_t r = 0; r < after.rows.size(); ++r)
            if (after.rows[r] != before.rows[r])
                paintRow(hdc, *s, area, static_cast<int>(r));
        placeCaret(*s, area.rows);
    });
}

// Changes a program makes (lines, tags): only mark the window, so that a
// loop of many messages paints once, when the program is next idle.
void contentChanged(HWND hwnd) {
    auto* s = stateOf(hwnd);
    if (!s || !s->redraw || !isVisible(hwnd))
        return;
    updateScrollBars(hwnd, *s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The list of a combo box leaves the focus in the combo box's field.
bool inCombo(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    return parent && hasClass(parent, "COMBOBOX");
}

// A change of tags or position made by a program: painted once when idle.
void repaintLater(HWND hwnd) {
    auto* s = stateOf(hwnd);
    if (s && s->redraw && isVisible(hwnd))
        InvalidateRect(hwnd, nullptr, FALSE);
}

void notify(HWND hwnd, WORD code) {
    if (platform::windowStyle(hwnd) & LBS_NOTIFY)
        notifyParent(hwnd, code);
}

// After a gesture; `before` is how the rows looked when it began.
void selectionChanged(HWND hwnd, bool changed, const ListLook& before) {
    auto* s = stateOf(hwnd);
    if (!s)
        return;
    s->model.showCaret(static_cast<std::size_t>(visibleRows(hwnd)));
    refreshChangedRows(hwnd, before);
    if (changed) {
        notify(hwnd, LBN_SELCHANGE);
        if (inCombo(hwnd))
            SendMessage(GetParent(hwnd), kComboListPicked, 0, 0);
    }
}

long lineAt(HWND hwnd, const ListBoxState& s, LPARAM lParam) {
    int y = static_cast<short>(HIWORD(lParam));
    if (y < 0)
        return s.model.topIndex() - 1;
    // A line shows on the cell that holds its top pixel; a point belongs to
    // the line shown on its cell, also where the list's client area does not
    // begin on a cell boundary.
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    auto cellOf = [](int pixel) {
        return pixel >= 0 ? pixel / kCellHeight : -((kCellHeight - 1 - pixel) / kCellHeight);
    };
    long row = cellOf(origin.y + y) - cellOf(origin.y);
    return s.model.topIndex() + row;
}

// The text of LB_ADDSTRING and LB_INSERTSTRING, read in place: a file list
// passes a hundred thousand of them.
std::string_view lineFrom(LPARAM lParam) {
    auto* p = reinterpret_cast<const char*>(lParam);
    return p ? std::string_view(p) : std::string_view();
}

// An index in wParam or lParam: -1 however it was widened, and the 16-bit -1
// while the list is short enough that 0xFFFF cannot be a line.
long indexFrom(std::uintptr_t value, std::size_t count) {
    if (static_cast<std::intptr_t>(value) == -1 || (value == 0xFFFF && count <= 0xFFFF))
        return -1;
    return value > static_cast<std::uintptr_t>(0x7FFFFFFF) ? -2 : static_cast<long>(value);
}

GestureMods modsFromMouse(WPARAM wParam) { return {(wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0}; }

GestureMods modsFromKeys() {
    std::uint8_t m = currentModifiers();
    return {(m & ModShift) != 0, (m & ModCtrl) != 0};
}

bool defaultKey(HWND hwnd, ListBoxState& s, WPARAM vk) {
    GestureMods mods = modsFromKeys();
    auto page = static_cast<std::size_t>(visibleRows(hwnd));
    bool horizontal = s.extent > clientCols(hwnd) * kCellWidth;
    switch (vk) {
    case VK_UP: return s.model.navigate(ListNav::Up, mods, page);
    case VK_DOWN: return s.model.navigate(ListNav::Down, mods, page);
    case VK_PRIOR: return s.model.navigate(ListNav::PageUp, mods, page);
    case VK_NEXT: return s.model.navigate(ListNav::PageDown, mods, page);
    case VK_HOME: return s.model.navigate(ListNav::Home, mods, page);
    case VK_END: return s.model.navigate(ListNav::End, mods, page);
    case VK_SPACE: return s.model.space(mods);
    case VK_LEFT:
        if (horizontal) {
            s.firstColumn = std::max(0, s.firstColumn - 1);
            return false;
        }
        return s.model.navigate(ListNav::Up, mods, page);
    case VK_RIGHT:
        if (horizontal) {
            int maxFirst = std::max(0, (s.extent + kCellWidth - 1) / kCellWidth - clientCols(hwnd));
            s.firstColumn = std::min(maxFirst, s.firstColumn + 1);
            return false;
        }
        return s.model.navigate(ListNav::Down, mods, page);
    default: return false;
    }
}

void scrollVertically(HWND hwnd, ListBoxState& s, WORD code, int thumb) {
    long rows = visibleRows(hwnd);
    long maxTop = std::max(0L, static_cast<long>(s.model.count()) - rows);
    long top = s.model.topIndex();
    switch (code) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= std::max(1L, rows - 1); break;
    case SB_PAGEDOWN: top += std::max(1L, rows - 1); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = thumb; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = maxTop; break;
    default: return;
    }
    top = std::clamp(top, 0L, maxTop);
    if (s.model.count() > 0)
        s.model.setTopIndex(top);
    refresh(hwnd);
}

}  // namespace

const ListBoxModel* listBoxModel(HWND hwnd) {
    auto* s = dynamic_cast<ListBoxState*>(windowObject(hwnd));
    return s ? &s->model : nullptr;
}

LRESULT listBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = stateOf(hwnd);
    if (!s && message != WM_NCCREATE)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        DWORD style = cs ? static_cast<DWORD>(cs->style) : 0;
        SelectionMode mode = (style & LBS_EXTENDEDSEL)   ? SelectionMode::Extended
                             : (style & LBS_MULTIPLESEL) ? SelectionMode::Multiple
                                                         : SelectionMode::Single;
        setWindowObject(hwnd, std::make_unique<ListBoxState>(mode, (style & LBS_SORT) ? Sorted::Yes : Sorted::No));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (s->redraw)
            paintList(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
        s->model.showCaret(static_cast<std::size_t>(visibleRows(hwnd)));
        contentChanged(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SETREDRAW:
        DefWindowProc(hwnd, message, wParam, lParam);
        s->redraw = wParam != 0;
        if (s->redraw)
            contentChanged(hwnd);
        return 0;
    case WM_ENABLE: refresh(hwnd); return 0;
    case WM_SETFOCUS:
        s->focused = true;
        CreateCaret(hwnd, 0, kCellWidth, kCellHeight);
        ShowCaret(hwnd);
        refresh(hwnd);
        notify(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        HideCaret(hwnd);
        DestroyCaret();
        refresh(hwnd);
        notify(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;

    // ---- Mouse ----
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd && !inCombo(hwnd))
            SetFocus(hwnd);
        long line = lineAt(hwnd, *s, lParam);
        if (line < 0 || line >= static_cast<long>(s->model.count()))
            return 0;
        const ListLook before = lookOf(hwnd, *s);
        bool changed = s->model.press(static_cast<std::size_t>(line),
                                      message == WM_LBUTTONDBLCLK ? GestureMods{} : modsFromMouse(wParam));
        if (message == WM_LBUTTONDOWN) {
            SetCapture(hwnd);
            s->tracking = true;
        }
        selectionChanged(hwnd, changed, before);
        if (message == WM_LBUTTONDBLCLK)
            notify(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking && s->model.count() > 0) {
            long line = lineAt(hwnd, *s, lParam);
            long last = static_cast<long>(s->model.count()) - 1;
            // Dragging past an edge scrolls one line at a time.
            long target = std::clamp(line, 0L, last);
            if (line < s->model.topIndex() && s->model.topIndex() > 0)
                target = s->model.topIndex() - 1;
            const ListLook before = lookOf(hwnd, *s);
            bool changed = s->model.dragTo(static_cast<std::size_t>(target));
            selectionChanged(hwnd, changed, before);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
            if (inCombo(hwnd))
                SendMessage(GetParent(hwnd), kComboListPicked, 1, 0);
        }
        return 0;
    case WM_VSCROLL:
        scrollVertically(hwnd, *s, static_cast<WORD>(wParam), static_cast<short>(LOWORD(lParam)));
        return 0;
    case WM_HSCROLL: {
        int maxFirst = std::max(0, (s->extent + kCellWidth - 1) / kCellWidth - clientCols(hwnd));
        switch (static_cast<WORD>(wParam)) {
        case SB_LINELEFT: s->firstColumn -= 1; break;
        case SB_LINERIGHT: s->firstColumn += 1; break;
        case SB_PAGELEFT: s->firstColumn -= clientCols(hwnd); break;
        case SB_PAGERIGHT: s->firstColumn += clientCols(hwnd); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: s->firstColumn = static_cast<short>(LOWORD(lParam)); break;
        case SB_LEFT: s->firstColumn = 0; break;
        case SB_RIGHT: s->firstColumn = maxFirst; break;
        default: break;
        }
        s->firstColumn = std::clamp(s->firstColumn, 0, maxFirst);
        refresh(hwnd);
        return 0;
    }

    // ---- Keys ----
    case WM_KEYDOWN: {
        const long caretBefore = s->model.caret();
        LRESULT answer = -1;
        if (platform::windowStyle(hwnd) & LBS_WANTKEYBOARDINPUT) {
            long caret = s->model.caret();
            answer = SendMessage(GetParent(hwnd), WM_VKEYTOITEM, wParam,
                                 MAKELPARAM(hwnd, static_cast<WORD>(caret < 0 ? 0 : caret)));
            if (!IsWindow(hwnd) || (s = stateOf(hwnd)) == nullptr)
                return 0;  // the parent destroyed the list
            if (answer == -2)
                return 0;
        }
        // What the parent did is on the screen by now, or waits for a repaint.
        const ListLook before = lookOf(hwnd, *s);
        if (answer >= 0 && answer < static_cast<LRESULT>(s->model.count()))
            s->model.moveCaret(static_cast<std::size_t>(answer));
        bool changed = defaultKey(hwnd, *s, wParam);
        // A box of several selections tells of every key that moves its
        // caret, whether or not the selection changed with it.
        changed = changed || (s->model.mode() != SelectionMode::Single && s->model.caret() != caretBefore);
        selectionChanged(hwnd, changed, before);
        return 0;
    }
    case WM_CHAR: {
        auto ch = static_cast<unsigned char>(wParam);
        if (ch <= ' ' || ch == 127 || wParam > 0xFF)
            return 0;
        const ListLook before = lookOf(hwnd, *s);
        selectionChanged(hwnd, s->model.typeChar(static_cast<char>(ch)), before);
        return 0;
    }

    // ---- The LB_ messages ----
    case LB_ADDSTRING: {
        LRESULT r = s->model.addString(lineFrom(lParam));
        contentChanged(hwnd);
        return r;
    }
    case LB_INSERTSTRING: {
        LRESULT r = s->model.insertString(indexFrom(wParam, s->model.count()), lineFrom(lParam));
        contentChanged(hwnd);
        return r;
    }
    case LB_DELETESTRING: {
        LRESULT r = s->model.deleteString(static_cast<long>(wParam));
        contentChanged(hwnd);
        return r;
    }
    case LB_RESETCONTENT:
        s->model.resetContent();
        s->firstColumn = 0;
        contentChanged(hwnd);
        return 0;
    case LB_GETTEXT: {
        long index = static_cast<long>(wParam);
        if (index < 0 || static_cast<std::size_t>(index) >= s->model.count())
            return LB_ERR;
        auto line = static_cast<std::size_t>(index);
        const ListBoxItems& items = s->model.items();
        const ListBoxItem& item = items.at(line);
        // A program searching the list by LB_GETTEXT halves the distance
        // between the lines it reads; its next line is about half the last
        // distance away on either side. Long lists wait mostly for memory,
        // so both candidates are fetched while this line is copied.
        items.prefetchAround(line, (line > s->lastRead ? line - s->lastRead : s->lastRead - line) / 2);
        s->lastRead = line;
        std::string_view text = item.text.view();
        if (lParam) {
            auto* out = reinterpret_cast<char*>(lParam);
            std::memcpy(out, text.data(), text.size());
            out[text.size()] = '\0';
        }
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN: return s->model.getTextLength(static_cast<long>(wParam));
    case LB_GETCOUNT: return static_cast<LRESULT>(s->model.count());
    case LB_GETSEL: return s->model.getSel(static_cast<long>(wParam));
    case LB_SETSEL: {
        // The index is lParam, -1 for every line.
        LRESULT r = s->model.setSel(wParam != 0, indexFrom(static_cast<std::uintptr_t>(lParam), s->model.count()));
        repaintLater(hwnd);
        return r;
    }
    case LB_GETCURSEL: return s->model.getCurSel();
    case LB_SETCURSEL: {
        LRESULT r = s->model.setCurSel(indexFrom(wParam, s->model.count()));
        s->model.showCaret(static_cast<std::size_t>(visibleRows(hwnd)));
        repaintLater(hwnd);
        return r;
    }
    case LB_GETSELCOUNT: return s->model.getSelCount();
    case LB_GETSELITEMS: {
        std::vector<long> found;
        LRESULT n = s->model.getSelItems(static_cast<long>(wParam), found);
        if (n > 0 && lParam) {
            auto* out = reinterpret_cast<int*>(lParam);
            for (std::size_t i = 0; i < found.size(); ++i)
                out[i] = static_cast<int>(found[i]);
        }
        return n;
    }
    case LB_SELITEMRANGE: {
        // The two words are unsigned line numbers, so lines past 32767 can be
        // tagged; 0xFFFF is -1, the last line of an empty range.
        auto word = [](WORD w) { return w == 0xFFFF ? -1L : static_cast<long>(w); };
        LRESULT r = s->model.selItemRange(wParam != 0, word(LOWORD(lParam)), word(HIWORD(lParam)));
        repaintLater(hwnd);
        return r;
    }
    case LB_FINDSTRING: return s->model.findString(indexFrom(wParam, s->model.count()), textFrom(lParam));
    case LB_SELECTSTRING: {
        LRESULT r = s->model.selectString(indexFrom(wParam, s->model.count()), textFrom(lParam));
        s->model.showCaret(static_cast<std::size_t>(visibleRows(hwnd)));
        repaintLater(hwnd);
        return r;
    }
    case LB_GETTOPINDEX: return s->model.topIndex();
    case LB_SETTOPINDEX: {
        LRESULT r = s->model.setTopIndex(static_cast<long>(wParam));
        contentChanged(hwnd);
        return r == kListError ? LB_ERR : 0;
    }
    case LB_GETITEMDATA: return s->model.getItemData(static_cast<long>(wParam));
    case LB_SETITEMDATA: return s->model.setItemData(static_cast<long>(wParam), static_cast<std::uint32_t>(lParam));
    case LB_GETITEMRECT: {
        long index = static_cast<long>(wParam);
        if (index < 0 || static_cast<std::size_t>(index) >= s->model.count() || lParam == 0)
            return LB_ERR;
        auto* r = reinterpret_cast<RECT*>(lParam);
        int row = static_cast<int>(index - s->model.topIndex());
        *r = RECT{0, row * kCellHeight, clientCols(hwnd) * kCellWidth, (row + 1) * kCellHeight};
        return 0;
    }
    case LB_SETTABSTOPS: {
        // Stops come in dialog units: four to a character cell.
        s->tabStops.clear();
        auto* stops = reinterpret_cast<const int*>(lParam);
        if (wParam == 1 && stops) {
            s->tabStops.push_back(std::max(1, stops[0] / 4));
        } else {
            for (WPARAM i = 0; stops && i < wParam; ++i)
                s->tabStops.push_back(std::max(1, stops[i] / 4));
        }
        contentChanged(hwnd);
        return TRUE;
    }
    case LB_GETHORIZONTALEXTENT: return s->extent;
    case LB_SETHORIZONTALEXTENT:
        s->extent = static_cast<int>(wParam);
        s->firstColumn =
            std::min(s->firstColumn, std::max(0, (s->extent + kCellWidth - 1) / kCellWidth - clientCols(hwnd)));
        contentChanged(hwnd);
        return 0;
    case LB_SETCOLUMNWIDTH: return 0;
    case LB_SETCARETINDEX: {
        long index = indexFrom(wParam, s->model.count());
        if (index < 0 || static_cast<std::size_t>(index) >= s->model.count())
            return LB_ERR;
        s->model.moveCaret(static_cast<std::size_t>(index));
        s->model.showCaret(static_cast<std::size_t>(visibleRows(hwnd)));
        repaintLater(hwnd);
        return 0;
    }
    case LB_GETCARETINDEX: return s->model.caret();
    case LB_DIR: return LB_ERR;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void registerListBoxClass() {
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = listBoxWindowProc;
    wc.lpszClassName = "LISTBOX";
    registerSystemClass(wc);
}

}  // namespace platform::controls
