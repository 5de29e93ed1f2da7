// Cursors and icons. A terminal shows no mouse pointer of ours, so a cursor
// is only a marker: while any cursor but the arrow is set, the caption of
// the active window shows the cursor's marker text (a busy cursor tells the
// user the program is busy). Icons give the label of a minimized window.
#include <map>
#include <strings.h>

#include "platform/user/resources.h"
#include "platform/user/window_manager.h"

namespace platform::user {

namespace {

struct CursorEntry {
    std::string marker;  // empty for the arrow
};

struct CursorStore {
    std::map<HCURSOR, CursorEntry> cursors;
    std::map<HICON, std::string> icons;
    WORD next = 0x0100;
    WORD nextIcon = 0x0100;
    HCURSOR arrow = 0;
};

CursorStore& store() {
    static CursorStore s;
    return s;
}

HCURSOR arrowCursor() {
    auto& s = store();
    if (!s.arrow) {
        s.arrow = HCURSOR(s.next++);
        s.cursors[s.arrow] = {};
    }
    return s.arrow;
}

void repaintMarker() {
    auto& st = state();
    if (Window* w = findWindow(st.active)) {
        w->frameDirty = true;
        flushFrames();
        // The marker must show at once: a busy cursor is set before work that
        // may run a long time without waiting for input.
        presentScreen();
    }
}

}  // namespace

std::string cursorMarker() {
    auto& s = store();
    auto it = s.cursors.find(state().cursor);
    if (it == s.cursors.end() || state().cursorShowCount < 0)
        return {};
    return it->second.marker;
}

std::string iconLabel(HICON icon) {
    auto& s = store();
    auto it = s.icons.find(icon);
    return it == s.icons.end() ? std::string{} : it->second;
}

void resetCursors() {
    store() = CursorStore{};
    state().cursor = 0;
    state().cursorShowCount = 0;
}

std::size_t cursorCount() { return store().cursors.size() + store().icons.size(); }

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    auto& s = store();
    if (!name)
        return 0;
    if (!instance && IS_INTRESOURCE(name)) {
        if (name == IDC_ARROW)
            return arrowCursor();
        // The other standard cursors: the wait cursor shows a marker, the
        // pointer shapes look like the arrow on a terminal.
        std::string marker = name == IDC_WAIT ? "Wait" : "";
        for (auto& [h, c] : s.cursors)
            if (c.marker == marker && h != arrowCursor() && !marker.empty())
                return h;
        if (marker.empty())
            return arrowCursor();
        HCURSOR h(s.next++);
        s.cursors[h] = {marker};
        return h;
    }
    const ResourceTable* table = instanceResources(instance);
    const CursorResource* resource = table ? table->findCursor(name) : nullptr;
    if (!resource)
        return 0;
    std::string marker = resource->marker.empty() ? resource->name : resource->marker;
    for (auto& [h, c] : s.cursors)
        if (c.marker == marker)
            return h;
    HCURSOR h(s.next++);
    s.cursors[h] = {marker};
    return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& st = state();
    HCURSOR previous = st.cursor;
    if (cursor == previous)
        return previous;
    std::string before = cursorMarker();
    st.cursor = cursor;
    if (cursorMarker() != before)
        repaintMarker();
    return previous;
}

HCURSOR GetCursor() { return state().cursor; }

int ShowCursor(BOOL show) {
    auto& st = state();
    std::string before = cursorMarker();
    st.cursorShowCount += show ? 1 : -1;
    if (cursorMarker() != before)
        repaintMarker();
    return st.cursorShowCount;
}

BOOL GetCursorPos(POINT* point) {
    if (!point)
        return FALSE;
    *point = state().mouse;
    return TRUE;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    auto& s = store();
    if (!name)
        return 0;
    std::string label;
    if (!instance && IS_INTRESOURCE(name)) {
        label = "";
    } else {
        const ResourceTable* table = instanceResources(instance);
        const IconResource* resource = table ? table->findIcon(name) : nullptr;
        if (!resource)
            return 0;
        label = resource->label;
    }
    HICON h(s.nextIcon++);
    s.icons[h] = label;
    return h;
}
