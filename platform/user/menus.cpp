// Menus: menu objects, the menu bar (wrapping onto more lines when it is
// wider than its window), pop-up menus shown as windows of their own, the
// system menu, and the menu loop that runs while a menu is open.
//
// The menu loop is a nested loop like a modal dialog's: it takes the input
// itself and dispatches everything else, so timers and painting go on while
// a menu is open. A chosen command is posted to the owner as WM_COMMAND
// (lParam 0), or as WM_SYSCOMMAND for the system menu, after the loop ends.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/gdi/device_context.h"
#include "platform/gdi/text_cells.h"
#include "platform/kernel/handle_table.h"
#include "platform/text_case.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/resources.h"
#include "platform/user/window_manager.h"

namespace platform::user {

namespace {

struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = 0;
    std::string text;
};

struct Menu {
    bool popup = false;
    bool system = false;
    std::vector<MenuItem> items;
};

using MenuStore = HandleTable<Menu, HMENU, 0x0100, 0xFFF0>;

MenuStore& store() {
    static MenuStore s;
    return s;
}

Menu* findMenu(HMENU h) { return store().find(h); }

HMENU newMenu(bool popup) {
    Menu menu;
    menu.popup = popup;
    return store().add(std::move(menu));
}

// The item an operation addresses: by position, or by command id searched
// through the pop-ups as well.
struct ItemRef {
    Menu* menu = nullptr;
    std::size_t index = 0;
};

ItemRef findItem(HMENU h, UINT item, UINT flags, int depth = 0) {
    Menu* m = findMenu(h);
    if (!m || depth > 16)
        return {};
    if (flags & MF_BYPOSITION) {
        if (item < m->items.size())
            return {m, item};
        return {};
    }
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item)
            return {m, i};
    }
    for (auto& it : m->items)
        if (it.flags & MF_POPUP)
            if (ItemRef r = findItem(it.popup, item, flags, depth + 1); r.menu)
                return r;
    return {};
}

MenuItem makeItem(UINT flags, UINT id, LPCSTR text) {
    MenuItem item;
    item.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP) {
        item.popup = static_cast<HMENU>(id);
        item.id = 0;
    } else {
        item.id = id;
    }
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text && !IS_INTRESOURCE(text))
        item.text = text;
    return item;
}

// The text of an item as the menu shows it: the part before a tab, and the
// part after it (an accelerator's name), without the mnemonic marks.
std::pair<std::string, std::string> itemTexts(const MenuItem& item) {
    std::string label = item.text, accel;
    if (auto tab = label.find('\t'); tab != std::string::npos) {
        accel = label.substr(tab + 1);
        label.resize(tab);
    }
    return {parseMnemonic(label).text, accel};
}

bool isBreakOnly(const MenuItem& item) {
    return (item.flags & (MF_MENUBARBREAK | MF_MENUBREAK)) && item.text.empty() && !(item.flags & MF_POPUP);
}

// MF_GRAYED draws an entry grey and MF_DISABLED alone draws it as usual
// (a heading); neither can be chosen, and the highlight passes both by.
bool isDisabled(const MenuItem& item) { return item.flags & (MF_GRAYED | MF_DISABLED); }
bool isGrayed(const MenuItem& item) { return item.flags & MF_GRAYED; }
bool isSelectable(const MenuItem& item) {
    return !(item.flags & MF_SEPARATOR) && !isBreakOnly(item) && !isDisabled(item);
}

void refreshSystemMenu(const Window& w, HMENU menu);

// ---- Menu bar layout ---------------------------------------------------------

struct BarSlot {
    std::size_t index = 0;
    int row = 0;
    int col = 0;
    int width = 0;
};

std::vector<BarSlot> layoutBar(const Menu& menu, int widthCells) {
    std::vector<BarSlot> slots;
    int row = 0, col = 0;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        if ((item.flags & (MF_MENUBARBREAK | MF_MENUBREAK)) && col > 0) {
            ++row;
            col = 0;
        }
        if (isBreakOnly(item) || (item.flags & MF_SEPARATOR))
            continue;
        int width = kernel::textCells(parseMnemonic(item.text).text) + 2;
        if (col > 0 && col + width > widthCells) {
            ++row;
            col = 0;
        }
        slots.push_back({i, row, col, width});
        col += width;
    }
    return slots;
}

struct BarGeometry {
    int col0 = 0;  // first cell of the menu rows
    int row0 = 0;
    int width = 0;  // cells
};

BarGeometry barGeometry(const Window& w) {
    RECT r = windowScreenRect(w);
    int c0 = floorDiv(r.left, kCellWidth), c1 = std::max(c0 + 1, floorDiv(r.right, kCellWidth));
    int r0 = floorDiv(r.top, kCellHeight);
    FrameMetrics m = frameMetrics(w);
    BarGeometry g;
    g.col0 = c0 + (m.frame ? 1 : 0);
    g.row0 = r0 + (m.frame ? 1 : 0);
    g.width = c1 - c0 - (m.frame ? 2 : 0);
    return g;
}

// ---- Tracking state ------------------------------------------------------------

struct Tracking {
    HWND owner = 0;
    int barSelection = -2;  // -1 is the system menu, -2 nothing
    std::optional<MenuFocus> focus;
};

platform::CellRect cellsOf(const RECT& r) {
    return {floorDiv(r.left, kCellWidth), floorDiv(r.top, kCellHeight), floorDiv(r.right + kCellWidth - 1, kCellWidth),
            floorDiv(r.bottom + kCellHeight - 1, kCellHeight)};
}

platform::CellRect unite(const platform::CellRect& a, const platform::CellRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Tracking g_tracking;

// ---- Pop-up windows --------------------------------------------------------------

struct PopupSlot {
    std::size_t index = 0;
    int col = 0;
    int row = 0;
    int width = 0;
};

struct PopupLayout {
    std::vector<PopupSlot> slots;
    std::vector<int> barColumns;  // columns of the bars between menu-bar-break columns
    int width = 0;
    int height = 0;
};

// The entries in columns: a new one at each column break, and, when a
// column would be longer than maxRows, at its last row that fits, with a
// bar as a menu bar break has, so that a menu taller than the view is seen
// whole. A separator that would head such a column is left out.
PopupLayout layoutPopup(const Menu& menu, int maxRows) {
    PopupLayout layout;
    struct Column {
        std::vector<std::size_t> items;
        bool bar = false;
    };
    maxRows = std::max(1, maxRows);
    std::vector<Column> columns(1);
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        if ((item.flags & (MF_MENUBARBREAK | MF_MENUBREAK)) && !columns.back().items.empty()) {
            columns.push_back({});
            columns.back().bar = (item.flags & MF_MENUBARBREAK) != 0;
        }
        if (isBreakOnly(item))
            continue;
        if (static_cast<int>(columns.back().items.size()) >= maxRows) {
            if (item.flags & MF_SEPARATOR)
                continue;
            columns.push_back({});
            columns.back().bar = true;
        }
        columns.back().items.push_back(i);
    }
    int col = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) {
            if (columns[c].bar)
                layout.barColumns.push_back(col++);
        }
        int labelWidth = 0, accelWidth = 0;
        for (std::size_t i : columns[c].items) {
            auto [label, accel] = itemTexts(menu.items[i]);
            labelWidth = std::max(labelWidth, kernel::textCells(label));
            accelWidth = std::max(accelWidth, kernel::textCells(accel));
        }
        int width = 2 + labelWidth + (accelWidth ? accelWidth + 2 : 0) + 2;
        int row = 0;
        for (std::size_t i : columns[c].items)
            layout.slots.push_back({i, col, row++, width});
        layout.height = std::max(layout.height, row);
        col += width;
    }
    layout.width = std::max(col, 4);
    layout.height = std::max(layout.height, 1);
    return layout;
}

struct PopupObject : WindowObject {
    HMENU menu = 0;
    int selection = -1;  // item index
    int maxRows = 1;     // the rows of entries a column holds, fixed when it opened
};

// The layout a pop-up window shows, as it was opened.
PopupLayout popupLayoutOf(HWND popup) {
    auto* object = windowObjectAs<PopupObject>(popup);
    Menu* menu = object ? findMenu(object->menu) : nullptr;
    return menu ? layoutPopup(*menu, object->maxRows) : PopupLayout{};
}

LRESULT popupMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void paintPopup(HWND hwnd, HDC hdc) {
    auto* object = windowObjectAs<PopupObject>(hwnd);
    Menu* menu = object ? findMenu(object->menu) : nullptr;
    if (!menu)
        return;
    PopupLayout layout = layoutPopup(*menu, object->maxRows);
    RECT c;
    GetClientRect(hwnd, &c);
    fillCells(hdc, c, ' ', menuStyle());
    for (int col : layout.barColumns)
        for (int row = 0; row < layout.height; ++row)
            drawCells(hdc, col * kCellWidth, row * kCellHeight, "|", menuStyle());
    for (const PopupSlot& slot : layout.slots) {
        const MenuItem& item = menu->items[slot.index];
        int x = slot.col * kCellWidth, y = slot.row * kCellHeight;
        if (item.flags & MF_SEPARATOR) {
            drawCells(hdc, x, y, std::string(static_cast<std::size_t>(slot.width), '-'), menuStyle());
            continue;
        }
        CellStyle st = static_cast<int>(slot.index) == object->selection ? highlightStyle() : menuStyle();
        if (isGrayed(item))
            st.fg = systemColor(COLOR_GRAYTEXT);
        RECT line{x, y, x + slot.width * kCellWidth, y + kCellHeight};
        fillCells(hdc, line, ' ', st);
        if (item.flags & MF_CHECKED)
            drawCells(hdc, x, y, "*", st);
        std::string label = item.text, accel;
        if (auto tab = label.find('\t'); tab != std::string::npos) {
            accel = label.substr(tab + 1);
            label.resize(tab);
        }
        drawMnemonicCells(hdc, x + 2 * kCellWidth, y, label, st);
        if (!accel.empty())
            drawCells(hdc, x + (slot.width - 2 - kernel::textCells(accel)) * kCellWidth, y, accel, st);
        if (item.flags & MF_POPUP)
            drawCells(hdc, x + (slot.width - 1) * kCellWidth, y, ">", st);
    }
}

LRESULT popupMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintPopup(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

struct Level {
    HMENU menu = 0;
    HWND window = 0;
    int selection = -1;
};

// A pop-up at a cell, moved in (up, or left) where it would pass the screen's
// edge; its columns hold at most maxRows entries each.
HWND openPopupWindow(HWND owner, HMENU menu, int col, int row, int maxRows) {
    Menu* m = findMenu(menu);
    if (!m)
        return 0;
    PopupLayout layout = layoutPopup(*m, maxRows);
    CellSize size = desktopSize();
    int w = layout.width + 2, h = layout.height + 2;  // a one-cell border round the items
    col = std::clamp(col, 0, std::max(0, size.cols - w));
    row = std::clamp(row, 0, std::max(0, size.rows - h));
    HWND popup = CreateWindow(kMenuClassName, "", WS_POPUP | WS_BORDER, col * kCellWidth, row * kCellHeight,
                              w * kCellWidth, h * kCellHeight, owner, 0, 0, nullptr);
    if (!popup)
        return 0;
    auto object = std::make_unique<PopupObject>();
    object->menu = menu;
    object->maxRows = maxRows;
    setWindowObject(popup, std::move(object));
    ShowWindow(popup, SW_SHOWNA);
    return popup;
}

void setPopupSelection(Level& level, int selection) {
    level.selection = selection;
    if (auto* object = windowObjectAs<PopupObject>(level.window)) {
        object->selection = selection;
        InvalidateRect(level.window, nullptr, FALSE);
    }
}

// The next entry that can be chosen, in the menu's order, from `from` on
// (-1 for before the first); -1 when there is none.
int stepSelection(const Menu& menu, int from, int step) {
    int n = static_cast<int>(menu.items.size());
    if (n == 0)
        return -1;
    int i = from;
    if (i < 0 && step < 0)
        i = n;
    for (int k = 0; k < n; ++k) {
        i = ((i + step) % n + n) % n;
        if (isSelectable(menu.items[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

// The entry beside the highlighted one in the next column that has one to
// choose (step 1 to the right, -1 to the left), at the nearest row; -1 when
// there is no such column.
int columnNeighbour(const Menu& menu, const PopupLayout& layout, int selection, int step) {
    const PopupSlot* current = nullptr;
    for (const PopupSlot& slot : layout.slots)
        if (static_cast<int>(slot.index) == selection)
            current = &slot;
    if (!current)
        return -1;
    std::vector<int> starts;
    for (const PopupSlot& slot : layout.slots)
        if (std::find(starts.begin(), starts.end(), slot.col) == starts.end())
            starts.push_back(slot.col);
    std::sort(starts.begin(), starts.end());
    auto at = std::find(starts.begin(), starts.end(), current->col) - starts.begin();
    for (auto c = at + step; c >= 0 && c < static_cast<std::ptrdiff_t>(starts.size()); c += step) {
        int best = -1, bestDistance = 0;
        for (const PopupSlot& slot : layout.slots) {
            if (slot.col != starts[static_cast<std::size_t>(c)] || !isSelectable(menu.items[slot.index]))
                continue;
            int distance = std::abs(slot.row - current->row);
            if (best < 0 || distance < bestDistance) {
                best = static_cast<int>(slot.index);
                bestDistance = distance;
            }
        }
        if (best >= 0)
            return best;
    }
    return -1;
}

char keyMnemonic(const MSG& m) {
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        auto vk = static_cast<unsigned>(m.wParam);
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
            return static_cast<char>(vk);
        auto ch = static_cast<unsigned char>((static_cast<std::uintptr_t>(m.lParam) >> 16) & 0xFF);
        if (ch > ' ')
            return text::upperAscii(static_cast<char>(ch));
    }
    return 0;
}

int findMnemonic(const Menu& menu, char ch) {
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        if (!(item.flags & MF_SEPARATOR) && mnemonicOf(item.text) == ch)
            return static_cast<int>(i);
    }
    return -1;
}

// The menu loop. Bar position -1 is the system menu, shown left of the bar's
// first item.
class MenuLoop {
public:
    MenuLoop(Window& owner, bool hasBar) : m_owner(owner.handle), m_bar(hasBar ? owner.menu : 0) {}

    // A pop-up of its own at a cell of the screen (TrackPopupMenu).
    void runPopup(HMENU menu, int col, int row) {
        m_floating = menu;
        m_floatingCol = col;
        m_floatingRow = row;
        run(-3, true, std::nullopt);
    }

    void run(int startSelection, bool open, std::optional<POINT>) {
        Window* w = findWindow(m_owner);
        if (!w)
            return;
        m_selection = startSelection;
        g_tracking = {m_owner, m_selection, std::nullopt};
        w->frameDirty = true;
        sendMessage(*w, WM_INITMENU, static_cast<WPARAM>(m_floating ? m_floating : m_bar ? m_bar : systemMenuOf()), 0);
        if (open)
            openLevel0();
        while (!m_done) {
            redrawBar();
            MSG msg;
            fetchMessage(&msg, 0, 0, 0, Remove::Yes, Block::Yes);
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (!IsWindow(m_owner))
                break;
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
                key(msg);
                continue;
            }
            if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
                continue;
            if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
                || (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCRBUTTONUP)) {
                mouse(msg);
                continue;
            }
            DispatchMessage(&msg);
        }
        closeFrom(0);
        g_tracking = {};
        if (Window* again = findWindow(m_owner))
            again->frameDirty = true;
        if (m_chosen && IsWindow(m_owner))
            PostMessage(m_owner, m_chosenSystem ? WM_SYSCOMMAND : WM_COMMAND, m_chosenId, 0);
    }

private:
    HMENU systemMenuOf() {
        Window* w = findWindow(m_owner);
        if (!w || !(w->style & WS_SYSMENU))
            return 0;
        if (!w->systemMenu)
            w->systemMenu = createStandardSystemMenu(*w);
        return w->systemMenu;
    }

    int barCount() {
        Menu* bar = findMenu(m_bar);
        return bar ? static_cast<int>(bar->items.size()) : 0;
    }

    void redrawBar() {
        g_tracking = {m_owner, m_selection, focusArea()};
        if (Window* w = findWindow(m_owner))
            w->frameDirty = true;
    }

    // What a view smaller than the screen keeps in sight: the bar's item and
    // the open pop-ups, and in any case the highlighted entry.
    std::optional<MenuFocus> focusArea() {
        std::optional<MenuFocus> focus;
        auto add = [&](const platform::CellRect& area, bool highlighted) {
            if (!focus)
                focus = MenuFocus{area, area};
            focus->window = unite(focus->window, area);
            if (highlighted)
                focus->entry = area;
        };
        Window* w = findWindow(m_owner);
        if (w && m_bar && !m_floating && m_selection >= 0 && !w->minimized) {
            BarGeometry g = barGeometry(*w);
            if (Menu* bar = findMenu(m_bar))
                for (const BarSlot& slot : layoutBar(*bar, g.width))
                    if (static_cast<int>(slot.index) == m_selection) {
                        int col = g.col0 + slot.col, row = g.row0 + slot.row;
                        add({col, row, col + slot.width, row + 1}, true);
                    }
        }
        for (const Level& level : m_levels) {
            Window* popup = findWindow(level.window);
            if (!popup)
                continue;
            add(cellsOf(windowScreenRect(*popup)), false);
            RECT c = clientScreenRect(*popup);
            int col0 = floorDiv(c.left, kCellWidth), row0 = floorDiv(c.top, kCellHeight);
            for (const PopupSlot& slot : popupLayoutOf(level.window).slots)
                if (static_cast<int>(slot.index) == level.selection)
                    add({col0 + slot.col, row0 + slot.row, col0 + slot.col + slot.width, row0 + slot.row + 1}, true);
        }
        return focus;
    }

    void closeFrom(std::size_t depth) {
        while (m_levels.size() > depth) {
            DestroyWindow(m_levels.back().window);
            m_levels.pop_back();
        }
    }

    void openLevel0() {
        closeFrom(0);
        Window* w = findWindow(m_owner);
        if (!w)
            return;
        HMENU menu = 0;
        int col = 0, row = 0;
        if (m_floating) {
            menu = m_floating;
            col = m_floatingCol;
            row = m_floatingRow;
            sendMessage(*w, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), 0);
        } else if (m_selection == -1) {
            menu = systemMenuOf();
            refreshSystemMenu(*w, menu);
            RECT r = windowScreenRect(*w);
            col = floorDiv(r.left, kCellWidth);
            row = floorDiv(r.top, kCellHeight) + 1;
            if (w->minimized)
                row = floorDiv(r.top, kCellHeight) - 1 - 10;
            if (menu)
                sendMessage(*w, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), MAKELPARAM(0, 1));
        } else {
            Menu* bar = findMenu(m_bar);
            if (!bar || m_selection < 0 || m_selection >= static_cast<int>(bar->items.size()))
                return;
            const MenuItem& item = bar->items[static_cast<std::size_t>(m_selection)];
            if (!(item.flags & MF_POPUP) || (item.flags & (MF_GRAYED | MF_DISABLED)))
                return;
            menu = item.popup;
            BarGeometry g = barGeometry(*w);
            Menu* measured = findMenu(m_bar);
            for (const BarSlot& slot : layoutBar(*measured, g.width))
                if (static_cast<int>(slot.index) == m_selection) {
                    col = g.col0 + slot.col;
                    row = g.row0 + slot.row + 1;
                }
            sendMessage(*w, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), MAKELPARAM(static_cast<WORD>(m_selection), 0));
        }
        if (!menu)
            return;
        // A pull-down and the bar above it fit in one view together.
        int maxRows = viewSize().rows - (m_floating || m_selection == -1 ? 2 : 3);
        if (HWND window = openPopupWindow(m_owner, menu, col, row, maxRows)) {
            m_levels.push_back({menu, window, -1});
            Menu* m = findMenu(menu);
            if (m)
                setPopupSelection(m_levels.back(), stepSelection(*m, -1, 1));
        }
    }

    void openSub(Level& parent) {
        Menu* m = findMenu(parent.menu);
        if (!m || parent.selection < 0)
            return;
        const MenuItem& item = m->items[static_cast<std::size_t>(parent.selection)];
        if (!(item.flags & MF_POPUP))
            return;
        RECT r;
        GetWindowRect(parent.window, &r);
        PopupLayout layout = popupLayoutOf(parent.window);
        int row = floorDiv(r.top, kCellHeight) + 1;
        for (auto& slot : layout.slots)
            if (static_cast<int>(slot.index) == parent.selection)
                row += slot.row;
        if (Window* w = findWindow(m_owner))
            sendMessage(*w, WM_INITMENUPOPUP, static_cast<WPARAM>(item.popup),
                        MAKELPARAM(static_cast<WORD>(parent.selection), 0));
        HMENU sub = item.popup;
        if (HWND window = openPopupWindow(m_owner, sub, floorDiv(r.right, kCellWidth), row, viewSize().rows - 2)) {
            m_levels.push_back({sub, window, -1});
            if (Menu* sm = findMenu(sub))
                setPopupSelection(m_levels.back(), stepSelection(*sm, -1, 1));
        }
    }

    void choose(const MenuItem& item, bool system) {
        if (isDisabled(item)) {
            MessageBeep(0);
            return;
        }
        m_chosen = true;
        m_chosenId = item.id;
        m_chosenSystem = system;
        m_done = true;
    }

    bool levelIsSystem(std::size_t depth) { return m_selection == -1 && depth == 0; }

    // Enter or a mnemonic on an item: open it when it is a pop-up, else choose it.
    void activate(std::size_t depth, int index) {
        Menu* m = findMenu(m_levels[depth].menu);
        if (!m || index < 0)
            return;
        setPopupSelection(m_levels[depth], index);
        const MenuItem& item = m->items[static_cast<std::size_t>(index)];
        if (item.flags & MF_POPUP) {
            closeFrom(depth + 1);
            openSub(m_levels[depth]);
        } else {
            choose(item, levelIsSystem(0) || findMenu(m_levels[0].menu)->system);
        }
    }

    void moveBar(int step) {
        int n = barCount();
        bool sys = systemMenuOf() != 0;
        int first = sys ? -1 : 0;
        int span = n - first;
        if (span <= 0)
            return;
        int pos = m_selection;
        for (int k = 0; k < span; ++k) {
            pos += step;
            if (pos >= n)
                pos = first;
            if (pos < first)
                pos = n - 1;
            if (pos == -1)
                break;
            Menu* bar = findMenu(m_bar);
            if (bar && !isBreakOnly(bar->items[static_cast<std::size_t>(pos)])
                && !(bar->items[static_cast<std::size_t>(pos)].flags & MF_SEPARATOR))
                break;
        }
        bool wasOpen = !m_levels.empty();
        m_selection = pos;
        closeFrom(0);
        if (wasOpen || m_selection == -1)
            openLevel0();
    }

    void key(const MSG& msg) {
        auto vk = static_cast<unsigned>(msg.wParam);
        switch (vk) {
        case VK_ESCAPE:
            if (m_floating && m_levels.size() <= 1) {
                m_done = true;
            } else if (m_levels.size() > 1) {
                closeFrom(m_levels.size() - 1);
            } else if (m_levels.size() == 1 && m_selection >= 0) {
                closeFrom(0);
            } else {
                m_done = true;
            }
            return;
        case VK_F10:
        case VK_MENU: m_done = true; return;
        case VK_LEFT:
            if (moveColumn(-1))
                return;
            if (m_levels.size() > 1)
                closeFrom(m_levels.size() - 1);
            else if (!m_floating)
                moveBar(-1);
            return;
        case VK_RIGHT:
            if (!m_levels.empty()) {
                Level& deepest = m_levels.back();
                Menu* m = findMenu(deepest.menu);
                if (m && deepest.selection >= 0
                    && (m->items[static_cast<std::size_t>(deepest.selection)].flags & MF_POPUP)) {
                    openSub(deepest);
                    return;
                }
            }
            if (moveColumn(1))
                return;
            if (!m_floating)
                moveBar(1);
            return;
        case VK_DOWN:
        case VK_UP:
            if (m_levels.empty()) {
                openLevel0();
                return;
            }
            if (Menu* m = findMenu(m_levels.back().menu))
                setPopupSelection(m_levels.back(),
                                  stepSelection(*m, m_levels.back().selection, vk == VK_DOWN ? 1 : -1));
            return;
        case VK_RETURN:
            if (m_levels.empty()) {
                Menu* bar = findMenu(m_bar);
                if (!bar || m_selection < 0 || m_selection >= barCount())
                    return;
                const MenuItem& item = bar->items[static_cast<std::size_t>(m_selection)];
                if (item.flags & MF_POPUP)
                    openLevel0();
                else
                    choose(item, false);
                return;
            }
            activate(m_levels.size() - 1, m_levels.back().selection);
            return;
        default: break;
        }
        char ch = keyMnemonic(msg);
        if (!ch)
            return;
        if (!m_levels.empty()) {
            Menu* m = findMenu(m_levels.back().menu);
            int index = m ? findMnemonic(*m, ch) : -1;
            // The letter of an entry that cannot be chosen leaves the
            // highlight where it is.
            if (index >= 0 && !isDisabled(m->items[static_cast<std::size_t>(index)]))
                activate(m_levels.size() - 1, index);
            else
                MessageBeep(0);
            return;
        }
        Menu* bar = findMenu(m_bar);
        int index = bar ? findMnemonic(*bar, ch) : -1;
        if (index < 0) {
            MessageBeep(0);
            return;
        }
        selectBar(index);
    }

    // Left and Right move between the columns of the deepest pop-up first.
    bool moveColumn(int step) {
        if (m_levels.empty())
            return false;
        Level& deepest = m_levels.back();
        Menu* m = findMenu(deepest.menu);
        if (!m)
            return false;
        int next = columnNeighbour(*m, popupLayoutOf(deepest.window), deepest.selection, step);
        if (next < 0)
            return false;
        setPopupSelection(deepest, next);
        return true;
    }

    void selectBar(int index) {
        Menu* bar = findMenu(m_bar);
        if (!bar)
            return;
        m_selection = index;
        const MenuItem& item = bar->items[static_cast<std::size_t>(index)];
        if (item.flags & MF_POPUP)
            openLevel0();
        else
            choose(item, false);
    }

    void mouse(const MSG& msg) {
        POINT pt = msg.pt;
        int col = floorDiv(pt.x, kCellWidth), row = floorDiv(pt.y, kCellHeight);
        bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK
                     || msg.message == WM_NCLBUTTONDBLCLK || msg.message == WM_RBUTTONDOWN
                     || msg.message == WM_NCRBUTTONDOWN;
        bool release = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP || msg.message == WM_RBUTTONUP
                       || msg.message == WM_NCRBUTTONUP;
        if (!press && !release)
            return;
        CellOwner owner = ownerAt(col, row);
        for (std::size_t depth = 0; depth < m_levels.size(); ++depth) {
            if (owner.hwnd != m_levels[depth].window)
                continue;
            Menu* m = findMenu(m_levels[depth].menu);
            RECT c = clientScreenRect(*findWindow(owner.hwnd));
            int lc = floorDiv(pt.x - c.left, kCellWidth), lr = floorDiv(pt.y - c.top, kCellHeight);
            if (!m)
                return;
            for (const PopupSlot& slot : popupLayoutOf(m_levels[depth].window).slots) {
                if (slot.row != lr || lc < slot.col || lc >= slot.col + slot.width)
                    continue;
                closeFrom(depth + 1);
                const MenuItem& item = m->items[slot.index];
                if (item.flags & MF_SEPARATOR)
                    return;
                setPopupSelection(m_levels[depth], static_cast<int>(slot.index));
                if (item.flags & MF_POPUP) {
                    if (press)
                        openSub(m_levels[depth]);
                } else if (release) {
                    activate(depth, static_cast<int>(slot.index));
                }
                return;
            }
            return;
        }
        Window* w = findWindow(m_owner);
        if (w && m_bar) {
            int item = -1;
            if (menuBarHitTest(*w, pt, &item)) {
                if (press && item >= 0) {
                    m_selection = item;
                    closeFrom(0);
                    Menu* bar = findMenu(m_bar);
                    if (bar && (bar->items[static_cast<std::size_t>(item)].flags & MF_POPUP))
                        openLevel0();
                } else if (release && item >= 0 && item == m_selection && m_levels.empty()) {
                    Menu* bar = findMenu(m_bar);
                    if (bar && !(bar->items[static_cast<std::size_t>(item)].flags & MF_POPUP))
                        choose(bar->items[static_cast<std::size_t>(item)], false);
                }
                return;
            }
        }
        if (press)
            m_done = true;
    }

    HWND m_owner = 0;
    HMENU m_bar = 0;
    HMENU m_floating = 0;
    int m_floatingCol = 0;
    int m_floatingRow = 0;
    int m_selection = 0;
    std::vector<Level> m_levels;
    bool m_done = false;
    bool m_chosen = false;
    bool m_chosenSystem = false;
    UINT m_chosenId = 0;
};

// The standard entries follow the window's state: Restore only for an icon
// or a maximized window, and so on.
void refreshSystemMenu(const Window& w, HMENU menu) {
    bool minimizable = w.style & WS_MINIMIZEBOX;
    bool maximizable = w.style & WS_MAXIMIZEBOX;
    bool sizable = w.style & WS_THICKFRAME;
    auto set = [&](UINT id, bool enabled) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    set(SC_RESTORE, w.minimized || w.maximized);
    set(SC_MOVE, !w.minimized && !w.maximized);
    set(SC_SIZE, sizable && !w.minimized && !w.maximized);
    set(SC_MINIMIZE, minimizable && !w.minimized);
    set(SC_MAXIMIZE, maximizable && !w.maximized);
}

HMENU buildFromTemplate(const std::vector<MenuItemTemplate>& items, bool popup) {
    HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
    for (const MenuItemTemplate& t : items) {
        if (t.flags & MF_POPUP) {
            HMENU sub = buildFromTemplate(t.popup, true);
            AppendMenu(menu, t.flags | MF_POPUP, static_cast<UINT>(sub), t.text.c_str());
        } else {
            AppendMenu(menu, t.flags, t.id, t.text.c_str());
        }
    }
    return menu;
}

}  // namespace

int menuBarRows(const Window& w, int widthCells) {
    Menu* menu = findMenu(w.menu);
    if (!menu)
        return 0;
    int rows = 1;
    for (const BarSlot& slot : layoutBar(*menu, std::max(1, widthCells)))
        rows = std::max(rows, slot.row + 1);
    return rows;
}

void drawMenuBar(Window& w) {
    Menu* menu = findMenu(w.menu);
    if (!menu)
        return;
    BarGeometry g = barGeometry(w);
    FrameMetrics m = frameMetrics(w);
    CellStyle normal = menuStyle();
    auto put = [&](int col, int row, std::uint8_t ch, const CellStyle& st) {
        CellOwner owner = ownerAt(col, row);
        if (owner.hwnd == w.handle && owner.part == Part::NonClient)
            screen().set(col, row, Cell{ch, st.fg, st.bg, st.attrs});
    };
    for (int row = 0; row < m.menuRows; ++row)
        for (int col = 0; col < g.width; ++col)
            put(g.col0 + col, g.row0 + row, ' ', normal);
    bool tracking = g_tracking.owner == w.handle;
    for (const BarSlot& slot : layoutBar(*menu, g.width)) {
        const MenuItem& item = menu->items[slot.index];
        CellStyle st = tracking && g_tracking.barSelection == static_cast<int>(slot.index) ? highlightStyle() : normal;
        if (isGrayed(item))
            st.fg = systemColor(COLOR_GRAYTEXT);
        MnemonicText text = parseMnemonic(item.text);
        int col = g.col0 + slot.col, row = g.row0 + slot.row;
        put(col, row, ' ', st);
        gdi::layOutText(
            text.text, [&](int at) { return slot.col + 1 + at < g.width; },
            [&](int at, std::size_t byte, const gdi::Glyph& glyph) {
                CellStyle cs = st;
                if (static_cast<int>(byte) == text.mnemonicIndex)
                    cs.attrs |= AttrUnderline;
                CellOwner owner = ownerAt(col + 1 + at, row);
                if (owner.hwnd != w.handle || owner.part != Part::NonClient)
                    return;
                Cell cell{' ', cs.fg, cs.bg, cs.attrs};
                gdi::applyGlyph(cell, glyph);
                screen().set(col + 1 + at, row, cell);
            });
        if (slot.col + slot.width - 1 < g.width)
            put(col + slot.width - 1, row, ' ', st);
    }
}

bool menuBarHitTest(Window& w, POINT pt, int* itemIndex) {
    Menu* menu = findMenu(w.menu);
    if (!menu)
        return false;
    BarGeometry g = barGeometry(w);
    FrameMetrics m = frameMetrics(w);
    int col = floorDiv(pt.x, kCellWidth) - g.col0, row = floorDiv(pt.y, kCellHeight) - g.row0;
    if (row < 0 || row >= m.menuRows || col < 0 || col >= g.width)
        return false;
    *itemIndex = -1;
    for (const BarSlot& slot : layoutBar(*menu, g.width))
        if (slot.row == row && col >= slot.col && col < slot.col + slot.width)
            *itemIndex = static_cast<int>(slot.index);
    return true;
}

void trackMenuBar(Window& w, int startItem, OpenPopup openPopup, std::optional<POINT> click) {
    if (!findMenu(w.menu)) {
        if (w.style & WS_SYSMENU)
            trackSystemMenu(w);
        return;
    }
    MenuLoop loop(w, true);
    loop.run(startItem, openPopup == OpenPopup::Yes, click);
}

void trackSystemMenu(Window& w) {
    if (!(w.style & WS_SYSMENU))
        return;
    MenuLoop loop(w, !w.minimized && findMenu(w.menu) != nullptr);
    loop.run(-1, true, std::nullopt);
}

bool translateMenuChar(Window& w, char ch) {
    Menu* menu = findMenu(w.menu);
    if (!menu)
        return false;
    int index = findMnemonic(*menu, text::upperAscii(ch));
    if (index < 0)
        return false;
    MenuLoop loop(w, true);
    const MenuItem& item = menu->items[static_cast<std::size_t>(index)];
    if (!(item.flags & MF_POPUP)) {
        if (!(item.flags & (MF_GRAYED | MF_DISABLED)))
            PostMessage(w.handle, WM_COMMAND, item.id, 0);
        return true;
    }
    loop.run(index, true, std::nullopt);
    return true;
}

HMENU createStandardSystemMenu(const Window& w) {
    HMENU menu = CreatePopupMenu();
    findMenu(menu)->system = true;
    AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    refreshSystemMenu(w, menu);
    return menu;
}

void destroyMenuTree(HMENU menu) {
    Menu* m = findMenu(menu);
    if (!m)
        return;
    std::vector<HMENU> subs;
    for (auto& item : m->items)
        if (item.flags & MF_POPUP)
            subs.push_back(item.popup);
    store().erase(menu);
    for (HMENU sub : subs)
        destroyMenuTree(sub);
}

void resetMenus() {
    store().clear();
    g_tracking = {};
}

std::optional<MenuFocus> menuFocusArea() { return g_tracking.owner ? g_tracking.focus : std::nullopt; }

std::size_t menuCount() { return store().size(); }

void registerMenuClass() {
    WNDCLASS wc;
    wc.lpfnWndProc = popupMenuProc;
    wc.lpszClassName = kMenuClassName;
    wc.style = CS_SAVEBITS;
    registerSystemClass(wc);
}

// The menu of a window changed: its client area may have grown or shrunk.
void menuChanged(Window& w) {
    RECT before = clientScreenRect(w);
    ++w.generation;
    w.frameDirty = true;
    markMapDirty();
    RECT after = clientScreenRect(w);
    if (before.right - before.left != after.right - after.left
        || before.bottom - before.top != after.bottom - after.top)
        sendMessage(
            w, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(static_cast<WORD>(after.right - after.left), static_cast<WORD>(after.bottom - after.top)));
}

HMENU buildMenu(const MenuTemplate& t) { return buildFromTemplate(t.items, false); }

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

HMENU CreateMenu() { return newMenu(false); }

HMENU CreatePopupMenu() { return newMenu(true); }

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    const ResourceTable* table = instanceResources(instance);
    const MenuTemplate* t = table ? table->findMenu(name) : nullptr;
    return t ? buildMenu(*t) : 0;
}

BOOL DestroyMenu(HMENU menu) {
    if (!findMenu(menu))
        return FALSE;
    for (auto& [h, w] : state().windows)
        if (w->menu == menu && !isChildWindow(*w)) {
            w->menu = 0;
            menuChanged(*w);
        }
    destroyMenuTree(menu);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) {
    Menu* m = findMenu(menu);
    if (!m || m->items.size() >= 1024)
        return FALSE;
    m->items.push_back(makeItem(flags, id, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text) {
    Menu* m = findMenu(menu);
    if (!m)
        return FALSE;
    if (position == static_cast<UINT>(-1) && (flags & MF_BYPOSITION))
        return AppendMenu(menu, flags, id, text);
    ItemRef ref = findItem(menu, position, flags);
    if (!ref.menu) {
        if (flags & MF_BYPOSITION)
            return AppendMenu(menu, flags, id, text);
        return FALSE;
    }
    ref.menu->items.insert(ref.menu->items.begin() + static_cast<std::ptrdiff_t>(ref.index), makeItem(flags, id, text));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text) {
    ItemRef ref = findItem(menu, position, flags);
    if (!ref.menu)
        return FALSE;
    ref.menu->items[ref.index] = makeItem(flags, id, text);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    ItemRef ref = findItem(menu, position, flags);
    if (!ref.menu)
        return FALSE;
    MenuItem item = ref.menu->items[ref.index];
    ref.menu->items.erase(ref.menu->items.begin() + static_cast<std::ptrdiff_t>(ref.index));
    if (item.flags & MF_POPUP)
        destroyMenuTree(item.popup);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    ItemRef ref = findItem(menu, position, flags);
    if (!ref.menu)
        return FALSE;
    ref.menu->items.erase(ref.menu->items.begin() + static_cast<std::ptrdiff_t>(ref.index));
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    ItemRef ref = findItem(menu, item, flags);
    if (!ref.menu)
        return -1;
    MenuItem& it = ref.menu->items[ref.index];
    UINT previous = it.flags & (MF_GRAYED | MF_DISABLED);
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    ItemRef ref = findItem(menu, item, flags);
    if (!ref.menu)
        return -1;
    MenuItem& it = ref.menu->items[ref.index];
    UINT previous = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return static_cast<BOOL>(previous);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    ItemRef ref = findItem(menu, item, flags);
    if (!ref.menu)
        return static_cast<UINT>(-1);
    const MenuItem& it = ref.menu->items[ref.index];
    if (it.flags & MF_POPUP) {
        Menu* sub = findMenu(it.popup);
        UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        return (count << 8) | (it.flags & 0xFF);
    }
    return it.flags & 0xFFFF;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = findMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = findMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags) {
    ItemRef ref = findItem(menu, item, flags);
    if (!ref.menu || !buffer || maxCount <= 0)
        return 0;
    const std::string& text = ref.menu->items[ref.index].text;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = findMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return 0;
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? it.popup : 0;
}

BOOL IsMenu(HMENU menu) { return findMenu(menu) ? TRUE : FALSE; }

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = findWindow(hwnd);
    if (!w || isChildWindow(*w) || (menu && !findMenu(menu)))
        return FALSE;
    w->menu = menu;
    menuChanged(*w);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && !isChildWindow(*w) ? w->menu : 0;
}

void DrawMenuBar(HWND hwnd) {
    if (Window* w = findWindow(hwnd))
        menuChanged(*w);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = findWindow(hwnd);
    if (!w || !(w->style & WS_SYSMENU))
        return 0;
    if (revert) {
        if (w->systemMenu)
            destroyMenuTree(w->systemMenu);
        w->systemMenu = 0;
        return 0;
    }
    if (!w->systemMenu)
        w->systemMenu = createStandardSystemMenu(*w);
    return w->systemMenu;
}

BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND hwnd, const RECT*) {
    Window* w = findWindow(hwnd);
    if (!w || !findMenu(menu))
        return FALSE;
    MenuLoop loop(*w, false);
    loop.runPopup(menu, floorDiv(x, kCellWidth), floorDiv(y, kCellHeight));
    return TRUE;
}
