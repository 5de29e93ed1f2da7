#include "platform/user/dialogs/message_box.h"

#include <algorithm>
#include <deque>
#include <new>

#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/resources.h"
#include "platform/user/window_support.h"

namespace platform::dialogs {

namespace {

constexpr int kUnitsPerCol = 4;  // dialog units in one cell across
constexpr int kUnitsPerRow = 8;  // and down

// The live boxes, in the order they opened.
std::deque<BoxRecord>& boxes() {
    static std::deque<BoxRecord> live;
    return live;
}

std::string withoutMarks(const char* label) { return parseMnemonic(label).text; }

BoxRecord* recordFor(HWND hwnd) {
    for (auto& b : boxes())
        if (b.hwnd == hwnd)
            return &b;
    return nullptr;
}

// A key in the box: its record index while WM_INITDIALOG has not yet seen
// its window.
struct BoxStart {
    std::size_t index;
};

BOOL messageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* start = reinterpret_cast<const BoxStart*>(lParam);
        BoxRecord& record = boxes()[start->index];
        record.hwnd = hwnd;
        // A box without Cancel gives its safest answer when a WM_QUIT ends it.
        const auto& ids = record.buttonIds;
        auto has = [&](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
        setQuitResult(hwnd, has(IDCANCEL) ? IDCANCEL : has(IDNO) ? IDNO : has(IDABORT) ? IDABORT : IDOK);
        if (HWND button = GetDlgItem(hwnd, record.defaultId))
            SetFocus(button);
        return FALSE;
    }
    case WM_COMMAND: {
        BoxRecord* record = recordFor(hwnd);
        if (!record || HIWORD(lParam) != BN_CLICKED)
            return FALSE;
        int id = static_cast<int>(wParam);
        const auto& ids = record->buttonIds;
        bool present = std::find(ids.begin(), ids.end(), id) != ids.end();
        if (present) {
            EndDialog(hwnd, id);
        } else if (id == IDCANCEL && ids.size() == 1 && ids[0] == IDOK) {
            EndDialog(hwnd, IDOK);  // Esc closes a box that only says OK
        } else if (id == IDCANCEL) {
            MessageBeep(0);  // no Cancel to give: Yes/No must be answered
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

std::vector<ButtonSpec> buttonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

BoxIcon iconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return BoxIcon::Stop;
    case MB_ICONQUESTION: return BoxIcon::Question;
    case MB_ICONEXCLAMATION: return BoxIcon::Exclamation;
    case MB_ICONASTERISK: return BoxIcon::Information;
    default: return BoxIcon::None;
    }
}

const BoxRecord* messageBoxRecord(HWND hwnd) { return hwnd ? recordFor(hwnd) : nullptr; }

std::vector<const BoxRecord*> openMessageBoxes() {
    std::vector<const BoxRecord*> out;
    for (const auto& b : boxes())
        if (b.hwnd && IsWindow(b.hwnd))
            out.push_back(&b);
    return out;
}

}  // namespace platform::dialogs

using namespace platform;
using namespace platform::dialogs;

namespace {

int showMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string captionText = caption ? caption : "Error";
    std::string bodyText = text ? text : "";
    auto buttons = buttonsFor(type);
    BoxIcon icon = iconFor(type);
    std::size_t defaultIndex = std::min<std::size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);

    int screenCols = std::max(20, GetSystemMetrics(SM_CXSCREEN) / 8);
    int screenRows = std::max(8, GetSystemMetrics(SM_CYSCREEN) / 16);
    MessageBoxLayout layout = layoutMessageBox(captionText, bodyText, icon, buttons, screenCols, screenRows);

    // The box in the middle of the screen: its client area one cell in from
    // the frame.
    int left = std::max(0, (screenCols - (layout.cols + 2)) / 2) + 1;
    int top = std::max(0, (screenRows - (layout.rows + 2)) / 2) + 1;
    DialogTemplate t;
    t.name = "MESSAGEBOX";
    t.caption = captionText;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN | WS_VISIBLE;
    t.x = left * kUnitsPerCol;
    t.y = top * kUnitsPerRow;
    t.cx = layout.cols * kUnitsPerCol;
    t.cy = layout.rows * kUnitsPerRow;
    if (layout.hasIcon)
        t.items.push_back({-1, "STATIC", std::string(iconMark(icon)), WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                           layout.iconCol * kUnitsPerCol, layout.iconRow * kUnitsPerRow, 3 * kUnitsPerCol,
                           kUnitsPerRow});
    std::string shown;
    for (std::size_t i = 0; i < layout.lines.size(); ++i)
        shown += (i ? "\n" : "") + layout.lines[i];
    t.items.push_back({-1, "STATIC", shown, WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, layout.textCol * kUnitsPerCol,
                       layout.textRow * kUnitsPerRow, std::max(1, layout.textWidth) * kUnitsPerCol,
                       std::max<int>(1, static_cast<int>(layout.lines.size())) * kUnitsPerRow});
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const auto& b = layout.buttons[i];
        DWORD style =
            WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        t.items.push_back({b.id, "BUTTON", b.label, style, b.col * kUnitsPerCol, b.row * kUnitsPerRow,
                           b.width * kUnitsPerCol, kUnitsPerRow});
    }

    BoxRecord record;
    record.owner = owner;
    record.caption = captionText;
    record.text = bodyText;
    record.icon = icon;
    for (const auto& b : buttons) {
        record.buttons.push_back(withoutMarks(b.label));
        record.buttonIds.push_back(b.id);
    }
    record.defaultId = buttons[defaultIndex].id;
    boxes().push_back(record);
    BoxStart start{boxes().size() - 1};

    // A task-modal box without an owner holds every window of the task.
    std::vector<HWND> disabled;
    if (!owner && (type & MB_TASKMODAL)) {
        for (HWND w : topLevelWindows())
            if (IsWindowEnabled(w) && !EnableWindow(w, FALSE))
                disabled.push_back(w);
    }
    // No bell of its own: the programs ring it where they want one.

    int result = runModalDialog(t, windowInstance(owner), owner, messageBoxProc, reinterpret_cast<LPARAM>(&start));

    for (HWND w : disabled)
        if (IsWindow(w))
            EnableWindow(w, TRUE);
    // Boxes close innermost first; drop this one and any left by a quit.
    auto& live = boxes();
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(start.index), live.end());
    return result < 0 ? 0 : result;
}

}  // namespace

// 0 when the box cannot be made, as 16-bit Windows answered without memory.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    try {
        return showMessageBox(owner, text, caption, type);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
