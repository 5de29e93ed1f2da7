/*
 * Builds dialog windows from templates, runs their modal loops and gives them their keyboard
 * behaviour. createDialogFromTemplate creates the hidden window and its controls and sends
 * WM_INITDIALOG; runModalDialog then shows it and pumps messages until EndDialog marks it ended.
 * Messages enter through dialogWindowProc, which asks the program's procedure first and falls back
 * to DefDlgProc. Keys are taken earlier, in IsDialogMessage, so a program's own loop must call
 * that for its modeless dialogs. The state of a dialog hangs on its window and dies with it, while
 * the outcome of a modal run is kept apart on the stack. The classes must be registered before the
 * first dialog is created.
 */
#include "platform/user/dialogs/dialog_manager.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/button.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/dialogs/dialog_navigation.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/window_support.h"

namespace platform::dialogs {

namespace {

constexpr int kPixelsPerUnit = 2;  // a dialog unit is 2 pixels each way
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Kept per dialog window, attached in WM_NCCREATE. A pointer to it is good only while the window
// exists, so code that has called into the dialog procedure or pumped messages must check IsWindow
// before using it again.
struct DialogState : WindowObject {
    DialogProc proc = nullptr;
    Modality modality = Modality::Modeless;
    bool ended = false;
    int result = 0;
    // What runModalDialog returns when the program quits while the dialog is still open.
    int quitResult = IDCANCEL;
    // Control id of the default push button; 0 means there is none.
    int defaultId = 0;
    // The control that gets the focus back when the dialog itself receives it. The handle may be
    // stale, so readers check it with IsWindow first.
    HWND savedFocus = 0;
};

// What a modal loop needs to know of its dialog. It lives on the loop's
// stack, so it outlasts the dialog window should a procedure destroy it.
struct ModalRun {
    HWND dialog = 0;
    bool ended = false;
    int result = 0;
};

// The modal loops now running, innermost last. The entries point into stack frames, so each loop
// must take its own out before it returns.
std::vector<ModalRun*>& modalRuns() {
    static std::vector<ModalRun*> runs;
    return runs;
}

// Null for a modeless dialog, and for a modal one still inside WM_INITDIALOG, since runModalDialog
// registers its run only after creation.
ModalRun* runOf(HWND dialog) {
    for (ModalRun* r : modalRuns())
        if (r->dialog == dialog)
            return r;
    return nullptr;
}

// What createDialogFromTemplate hands the new window. The tag tells it from
// whatever else a CreateWindow of the dialog class might pass.
struct DialogCreation {
    static constexpr std::uint32_t kTag = 0x444C4743;
    std::uint32_t tag = kTag;
    DialogProc proc = nullptr;
    Modality modality = Modality::Modeless;
};

// Null when the window carries no DialogState, which is how isDialog and the entry points tell
// dialogs from other windows.
DialogState* stateOf(HWND hwnd) { return windowObjectAs<DialogState>(hwnd); }

bool contains(HWND dialog, HWND hwnd) { return hwnd && (hwnd == dialog || IsChild(dialog, hwnd)); }

// The child of the dialog that holds `hwnd` (the combo box for its edit).
HWND directChild(HWND dialog, HWND hwnd) {
    // Climbs until the parent is the dialog. The dialog itself, or a window outside it, ends as 0,
    // which Snapshot::indexOf then reports as not found.
    while (hwnd && GetParent(hwnd) != dialog)
        hwnd = GetParent(hwnd);
    return hwnd;
}

// A modal dialog must disable the whole top-level window, so an owner given as a child control is
// traded for the window it sits in.
HWND topLevelOf(HWND hwnd) {
    while (hwnd && (windowStyle(hwnd) & WS_CHILD))
        hwnd = GetParent(hwnd);
    return hwnd;
}

bool hasButtonClass(HWND hwnd) { return controls::hasClass(hwnd, "BUTTON"); }

// A control's place in pixels, on whole cells. Templates place controls in
// dialog units, finer than cells, and neighbours often overlap by part of a
// cell (radio buttons 12 units high, 10 apart); since a cell shows one
// window, each control keeps the cells its top-left pixel and its whole
// cells of size give it, at least one each way.
RECT snapToCells(const DialogItemTemplate& item) {
    // For a radio button at y = 10, 12 units high, y is 20 pixels and cy 24, giving row 1 and one
    // row. The next one at y = 20 starts at pixel 40, row 2, so the two no longer overlap.
    // Rounding the bottom edge instead of the size would make them share a row.
    int x = item.x * kPixelsPerUnit, y = item.y * kPixelsPerUnit;
    int cx = item.cx * kPixelsPerUnit, cy = item.cy * kPixelsPerUnit;
    int col = x / kCellWidth, row = y / kCellHeight;
    int cols = std::max(1, cx / kCellWidth), rows = std::max(1, cy / kCellHeight);
    return RECT{col * kCellWidth, row * kCellHeight, (col + cols) * kCellWidth, (row + rows) * kCellHeight};
}

// The low four bits of a button's style hold its kind; the other bits are flags and must be masked
// off before comparing.
bool isButtonItem(const DialogItemTemplate& item, std::initializer_list<DWORD> kinds) {
    if (!controls::hasClassName(item.className, "BUTTON"))
        return false;
    DWORD kind = item.style & 0x0F;
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Every control's place. A check box or radio button whose text does not fit
// the width the template gives it (its mark takes four cells, and a fixed
// cell is wider than the average character of a proportional font) grows to
// the right into free cells: up to the next control on its rows, the inside
// of the group box around it, or the edge of the dialog.
std::vector<RECT> placeItems(const DialogTemplate& t, int clientWidth) {
    std::vector<RECT> places;
    for (const auto& item : t.items)
        places.push_back(snapToCells(item));
    // Places are widened in template order and in the same vector, so a later item already sees
    // the new right edge of an earlier one.
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        const auto& item = t.items[i];
        if (!isButtonItem(item,
                          {BS_CHECKBOX, BS_AUTOCHECKBOX, BS_RADIOBUTTON, BS_3STATE, BS_AUTO3STATE, BS_AUTORADIOBUTTON}))
            continue;
        RECT& r = places[i];
        // A box with left = 16 and right = 96 whose text takes 12 cells wants 16 + (4 + 12) * 8 =
        // 144. If another control on its row starts at 120, the limit becomes 120 and so does the
        // right edge. The text is measured after parseMnemonic, so the mnemonic marking is not
        // counted.
        int wanted = r.left + (4 + kernel::textCells(parseMnemonic(item.text).text)) * kCellWidth;
        if (wanted <= r.right)
            continue;
        // Rounded down to a whole cell, so that a grown control still ends on a cell boundary.
        int limit = clientWidth / kCellWidth * kCellWidth;
        for (std::size_t j = 0; j < t.items.size(); ++j) {
            if (j == i)
                continue;
            const RECT& o = places[j];
            // Half-open test: controls that only touch, one ending on the row where the other
            // starts, do not share rows.
            bool sameRows = o.top < r.bottom && r.top < o.bottom;
            if (isButtonItem(t.items[j], {BS_GROUPBOX}) && o.left < r.left && r.right <= o.right && o.top <= r.top
                && r.bottom <= o.bottom)
                limit = std::min(limit, static_cast<int>(o.right - kCellWidth));  // inside its frame
            else if (sameRows && o.left >= r.right)
                limit = std::min(limit, static_cast<int>(o.left));
        }
        // The outer max keeps the template's width when the limit lies to the left of it; a
        // control is never narrowed here.
        r.right = std::max(r.right, std::min(wanted, limit));
    }
    return places;
}

LRESULT dialogCode(HWND control) { return control ? SendMessage(control, WM_GETDLGCODE, 0, 0) : 0; }

// The dialog's controls in creation order, as the navigation rules see them.
struct Snapshot {
    // The two vectors run in parallel: an index returned by the navigation functions for controls
    // is used directly on windows.
    std::vector<HWND> windows;
    std::vector<NavControl> controls;

    std::optional<std::size_t> indexOf(HWND hwnd) const {
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (windows[i] == hwnd)
                return i;
        return std::nullopt;
    }
};

// Taken afresh for each key or query, because controls may have been created, destroyed, hidden or
// disabled since the last one. It sends WM_GETDLGCODE to each child, so it runs window procedures.
Snapshot snapshot(HWND dialog) {
    Snapshot s;
    bool anyTabStop = false;
    for (HWND child : childrenInCreationOrder(dialog)) {
        DWORD style = windowStyle(child);
        NavControl c;
        c.tabStop = (style & WS_TABSTOP) != 0;
        c.group = (style & WS_GROUP) != 0;
        c.usable = IsWindowVisible(child) && IsWindowEnabled(child);
        c.isLabel = (dialogCode(child) & DLGC_STATIC) != 0;
        c.text = windowText(child);
        anyTabStop = anyTabStop || c.tabStop;
        s.windows.push_back(child);
        s.controls.push_back(std::move(c));
    }
    // A template that marks no tab stop at all still lets Tab reach every
    // control that can take the focus.
    if (!anyTabStop)
        for (auto& c : s.controls)
            c.tabStop = !c.isLabel;
    return s;
}

// Focus to a control; an edit field then has its whole text selected, as a
// user tabbing into a field expects.
void focusControl(HWND control) {
    // The focus is read back instead of assuming it is on the control, because a control may pass
    // it on to a window inside it, as a combo box does to its edit. The selection must go to the
    // window that really has the focus.
    SetFocus(control);
    HWND now = GetFocus();
    if (now && (dialogCode(now) & DLGC_HASSETSEL))
        SendMessage(now, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// Starting from no current control makes nextTabItem look from the beginning. Returns 0 when
// nothing in the dialog can be reached by Tab.
HWND firstTabItem(HWND dialog) {
    Snapshot s = snapshot(dialog);
    auto i = nextTabItem(s.controls, std::nullopt, Direction::Forward);
    return i ? s.windows[*i] : 0;
}

// Enter presses the focused push button, default or not. With the focus elsewhere it goes to the
// dialog's default id, or to IDOK if there is none.
void pressDefault(HWND dialog, HWND focus, LRESULT code) {
    if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
        controls::clickButton(focus);
        return;
    }
    int id = defaultButtonId(dialog);
    if (id == 0)
        id = IDOK;
    HWND button = GetDlgItem(dialog, id);
    // A button that exists but is disabled or hidden refuses the key with a beep. When no control
    // has the id, the command is still sent, so a dialog without an OK button can react to Enter.
    if (button && (!IsWindowEnabled(button) || !IsWindowVisible(button))) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
}

// Shared by the Escape key and WM_CLOSE. The dialog only receives the IDCANCEL command here;
// closing is up to its procedure, which has to call EndDialog or destroy the window. A disabled
// Cancel button blocks both ways out.
void cancel(HWND dialog) {
    HWND button = GetDlgItem(dialog, IDCANCEL);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(button, 0));
}

// Returns false if no control answers to the character, so that the caller can let the key go on
// to the focused window.
bool mnemonic(HWND dialog, HWND focus, char ch) {
    Snapshot s = snapshot(dialog);
    auto current = s.indexOf(directChild(dialog, focus));
    auto target = mnemonicTarget(s.controls, ch, current);
    if (!target)
        return false;
    HWND control = s.windows[*target];
    if (hasButtonClass(control) && controls::buttonKind(control) != BS_GROUPBOX) {
        // Check boxes and radio buttons take the focus along with the click; a push button is
        // pressed without moving the focus off the field the user was in.
        if (!controls::isPushButton(control))
            SetFocus(control);
        controls::clickButton(control);
    } else {
        // Any other target, a group box among them, has nothing to click and only moves the focus.
        focusControl(control);
    }
    return true;
}

bool isRadio(HWND hwnd) {
    if (!hasButtonClass(hwnd))
        return false;
    DWORD kind = controls::buttonKind(hwnd);
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// With the focus on the dialog itself or outside it, current is empty and the search starts afresh
// instead of from a control.
void moveTab(HWND dialog, HWND focus, Direction direction) {
    Snapshot s = snapshot(dialog);
    auto current = s.indexOf(directChild(dialog, focus));
    auto next = nextTabItem(s.controls, current, direction);
    if (!next)
        return;
    // Tabbing into a group of radio buttons lands on the checked one.
    if (isRadio(s.windows[*next])) {
        // The range is half-open. If no usable radio button in it is checked, the focus goes to
        // the one nextTabItem found.
        auto [first, end] = groupRange(s.controls, *next);
        for (std::size_t i = first; i < end; ++i)
            if (s.controls[i].usable && isRadio(s.windows[i]) && SendMessage(s.windows[i], BM_GETCHECK, 0, 0)) {
                next = i;
                break;
            }
    }
    focusControl(s.windows[*next]);
}

// Arrow keys need a starting point, so nothing happens unless the focus is in one of the dialog's
// controls.
void moveInGroup(HWND dialog, HWND focus, Direction direction) {
    Snapshot s = snapshot(dialog);
    auto current = s.indexOf(directChild(dialog, focus));
    if (!current)
        return;
    auto next = nextGroupItem(s.controls, *current, direction);
    if (!next)
        return;
    HWND control = s.windows[*next];
    focusControl(control);
    // Moving onto an automatic radio button also selects it. A plain BS_RADIOBUTTON only gets the
    // focus, since its check is left to the program.
    if (hasButtonClass(control) && controls::buttonKind(control) == BS_AUTORADIOBUTTON)
        controls::clickButton(control);
}

// The one place that decides what a key does in a dialog. Returns true when
// the key has been used up here; false to let it go to the focused window.
bool handleDialogKey(HWND dialog, const MSG& msg) {
    // A focus outside this dialog counts as none, so its dialog code cannot influence what the key
    // does here.
    HWND focus = GetFocus();
    if (!contains(dialog, focus))
        focus = 0;
    // The message goes along in lParam so that a control can decide by the key, for instance
    // claiming Enter but not Tab.
    LRESULT code = focus && focus != dialog ? SendMessage(focus, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&msg)) : 0;
    if (code & DLGC_WANTMESSAGE)
        return false;  // the focused control takes every key
    bool shift = (currentModifiers() & ModShift) != 0;
    switch (msg.message) {
    case WM_KEYDOWN:
        switch (msg.wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                return false;
            moveTab(dialog, focus, shift ? Direction::Backward : Direction::Forward);
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS)
                return false;
            moveInGroup(dialog, focus,
                        (msg.wParam == VK_RIGHT || msg.wParam == VK_DOWN) ? Direction::Forward : Direction::Backward);
            return true;
        case VK_RETURN: pressDefault(dialog, focus, code); return true;
        case VK_ESCAPE: cancel(dialog); return true;
        default: return false;
        }
    case WM_CHAR: {
        if (msg.wParam > 0xFF)
            return false;  // a character of UTF-8 past one byte, for the control
        // Reached only for values up to 0xFF; going through unsigned char keeps bytes above 0x7F
        // positive for the comparisons below.
        auto ch = static_cast<unsigned char>(msg.wParam);
        if (ch == '\t' || ch == '\r' || ch == 27)
            return true;  // their key-down has done its work
        if (code & DLGC_WANTCHARS)
            return false;
        // A blank is left to the focused control, which may use it to press or toggle itself.
        return ch > ' ' && mnemonic(dialog, focus, static_cast<char>(ch));
    }
    // Alt with a letter works as a mnemonic even where DLGC_WANTCHARS is set, so it reaches other
    // controls from inside an edit field, where the bare letter is text.
    case WM_SYSCHAR: {
        auto ch = static_cast<unsigned char>(msg.wParam);
        if (msg.wParam <= 0xFF && ch > ' ' && mnemonic(dialog, focus, static_cast<char>(ch)))
            return true;
        return false;
    }
    default: return false;
    }
}

LRESULT dialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state is attached before anything else is handled. Messages that arrive earlier find no
    // state and go straight to DefDlgProc, and the dialog procedure does not see WM_NCCREATE
    // itself.
    if (message == WM_NCCREATE) {
        auto state = std::make_unique<DialogState>();
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpCreateParams) {
            auto* creation = static_cast<const DialogCreation*>(cs->lpCreateParams);
            if (creation->tag == DialogCreation::kTag) {
                state->proc = creation->proc;
                state->modality = creation->modality;
            }
        }
        setWindowObject(hwnd, std::move(state));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    auto* s = stateOf(hwnd);
    if (s && s->proc) {
        // Cleared before every call so that a result left by an earlier message is not returned
        // for this one. Messages the procedure sends to its own dialog clear it too, so it should
        // set DWL_MSGRESULT last, just before returning TRUE.
        SetWindowLong(hwnd, DWL_MSGRESULT, 0);
        BOOL handled = s->proc(hwnd, message, wParam, lParam);
        // The procedure may have destroyed the dialog. The state s points to is then gone, and
        // default handling would work on a dead window.
        if (!IsWindow(hwnd))
            return handled;
        // For these messages the procedure's return value is itself the answer and DWL_MSGRESULT
        // is ignored. WM_INITDIALOG hands back even FALSE, because createDialogFromTemplate reads
        // it as "leave the focus alone".
        switch (message) {
        case WM_INITDIALOG:
        case WM_CTLCOLOR:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
            if (handled || message == WM_INITDIALOG)
                return handled;
            break;
        default:
            // A handled message returns DWL_MSGRESULT if that is not zero, otherwise the
            // procedure's own value. A procedure that returns TRUE therefore cannot make
            // SendMessage return 0 this way.
            if (handled)
                return GetWindowLong(hwnd, DWL_MSGRESULT) ? GetWindowLong(hwnd, DWL_MSGRESULT) : handled;
        }
    }
    return DefDlgProc(hwnd, message, wParam, lParam);
}

}  // namespace

bool isDialog(HWND hwnd) { return stateOf(hwnd) != nullptr; }

// A window without dialog state, such as one already destroyed, counts as ended.
bool dialogEnded(HWND dialog) {
    auto* s = stateOf(dialog);
    return !s || s->ended;
}

// runModalDialog reads the value once, before its loop starts, so for a modal dialog this has to
// be called by the end of WM_INITDIALOG. A result of 0 is stored as IDCANCEL.
void setQuitResult(HWND dialog, int result) {
    if (auto* s = stateOf(dialog))
        s->quitResult = result == 0 ? IDCANCEL : result;
}

// Asks by message instead of reading the state, so a dialog procedure can answer DM_GETDEFID
// itself. The high word tells a real answer from a plain 0.
int defaultButtonId(HWND dialog) {
    LRESULT r = SendMessage(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(r) == DC_HASDEFID ? LOWORD(r) : 0;
}

HWND createDialogFromTemplate(const DialogTemplate& t, HINSTANCE instance, HWND owner, DialogProc proc,
                              LPARAM initParam, Modality modality) {
    // The template places the client area, relative to the owner's client
    // area unless DS_ABSALIGN; the frame goes round it.
    POINT origin{t.x * kPixelsPerUnit, t.y * kPixelsPerUnit};
    if (owner && !(t.style & DS_ABSALIGN))
        ClientToScreen(owner, &origin);
    int cx = t.cx * kPixelsPerUnit, cy = t.cy * kPixelsPerUnit;
    // The dialog is built hidden, so that its controls, the group box order and the work of
    // WM_INITDIALOG do not show step by step. The callers show it afterwards.
    DWORD style = t.style & ~WS_VISIBLE;
    if (!(style & (WS_CHILD | WS_POPUP)))
        style |= WS_POPUP;
    DWORD exStyle = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    // It can live on the stack because dialogWindowProc copies the fields during WM_NCCREATE,
    // before CreateWindowEx returns.
    DialogCreation creation;
    creation.proc = proc;
    creation.modality = modality;
    HWND dialog = CreateWindowEx(exStyle, kDialogClassName, t.caption.c_str(), style, origin.x, origin.y, cx, cy, owner,
                                 0, instance, &creation);
    if (!dialog)
        return 0;

    // Grow the window by its frame so the client area has the template's
    // size, and keep the whole dialog on the screen.
    RECT window, client;
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    POINT clientOrigin{0, 0};
    ClientToScreen(dialog, &clientOrigin);
    int frameLeft = clientOrigin.x - window.left, frameTop = clientOrigin.y - window.top;
    // The window was created with the client size as its outer size. With cx = 200 and a frame
    // taking 16 pixels, the client came out 184 wide, so the width becomes 200 + 200 - 184 = 216.
    int width = cx + (window.right - window.left) - (client.right - client.left);
    int height = cy + (window.bottom - window.top) - (client.bottom - client.top);
    int x = origin.x - frameLeft, y = origin.y - frameTop;
    if (!(style & WS_CHILD)) {
        int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
        // On a screen 640 wide, a dialog 216 wide asked for at 500 moves to 424. The max with 0
        // comes last, so a dialog larger than the screen keeps its top-left corner visible.
        x = std::max(0, std::min(x, screenW - width));
        y = std::max(0, std::min(y, screenH - height));
    }
    MoveWindow(dialog, x, y, width, height, FALSE);

    auto* s = stateOf(dialog);
    std::vector<HWND> groupBoxes;
    std::vector<RECT> places = placeItems(t, cx);
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        const auto& item = t.items[i];
        DWORD itemStyle = item.style | WS_CHILD;
        const RECT& cells = places[i];
        HWND control = CreateWindowEx(0, item.className.c_str(), item.text.c_str(), itemStyle, cells.left, cells.top,
                                      cells.right - cells.left, cells.bottom - cells.top, dialog,
                                      static_cast<HMENU>(item.id), instance, nullptr);
        // One control that cannot be created fails the whole dialog; destroying the window takes
        // the controls made so far with it.
        if (!control) {
            DestroyWindow(dialog);
            return 0;
        }
        // The first default push button in the template wins; later ones do not replace it.
        if (s && s->defaultId == 0 && hasButtonClass(control) && controls::buttonKind(control) == BS_DEFPUSHBUTTON)
            s->defaultId = item.id;
        if (hasButtonClass(control) && controls::buttonKind(control) == BS_GROUPBOX)
            groupBoxes.push_back(control);
    }
    // A group box goes beneath its siblings: the controls it frames lie
    // inside it, and a cell of the screen shows one window only.
    for (HWND box : groupBoxes)
        SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    HWND first = firstTabItem(dialog);
    // The controls are in place but still hidden behind the unshown dialog. The procedure may set
    // the focus, end the dialog or destroy it here, so each of these is checked before going on.
    LRESULT setFocus = SendMessage(dialog, WM_INITDIALOG, static_cast<WPARAM>(first), initParam);
    if (!IsWindow(dialog))
        return 0;
    if (setFocus && first && !dialogEnded(dialog))
        focusControl(first);
    // Remembers where the focus should go once the dialog is shown: the control the procedure
    // chose, or else the first tab stop.
    if (s)
        s->savedFocus = contains(dialog, GetFocus()) ? GetFocus() : first;
    return dialog;
}

// Returns the value given to EndDialog, the quit result if the program quits meanwhile, or -1 if
// the dialog could not be created or was destroyed without ending.
int runModalDialog(const DialogTemplate& t, HINSTANCE instance, HWND owner, DialogProc proc, LPARAM initParam) {
    // Everything the loop must give back, given back by one destructor on
    // every way out.
    struct ModalScope {
        explicit ModalScope(HWND ownerWindow) : owner(ownerWindow) {}
        HWND dialog = 0;
        HWND owner = 0;
        bool reenableOwner = false;
        HWND focusBefore = 0;
        HCURSOR cursorBefore = 0;
        bool cursorSet = false;
        // The order matters: the owner is enabled before the dialog goes, so that it can take over
        // the activation, and before the focus is restored, since a disabled window is passed
        // over. The scope is declared ahead of the creation, so the focus is also restored when
        // creation fails or throws.
        ~ModalScope() {
            if (reenableOwner && IsWindow(owner))
                EnableWindow(owner, TRUE);
            if (cursorSet)
                SetCursor(cursorBefore);
            if (IsWindow(dialog))
                DestroyWindow(dialog);
            if (IsWindow(focusBefore) && IsWindowVisible(focusBefore) && IsWindowEnabled(focusBefore))
                SetFocus(focusBefore);
            else if (IsWindow(owner))
                SetFocus(owner);
        }
    } scope(topLevelOf(owner));
    scope.focusBefore = GetFocus();

    HWND dialog = createDialogFromTemplate(t, instance, owner, proc, initParam, Modality::Modal);
    if (!dialog)
        return -1;
    scope.dialog = dialog;
    auto* s = stateOf(dialog);
    // The procedure may already have called EndDialog in WM_INITDIALOG, before this run was
    // registered, so the outcome is copied from the state. The dialog is then neither shown nor
    // pumped.
    ModalRun run{dialog, s->ended, s->result};
    int quitResult = s->quitResult;
    modalRuns().push_back(&run);
    struct Unregister {
        ModalRun* run;
        // Runs before the ModalScope destructor, as the later declared object, so the list holds
        // no pointer to this run while the dialog is being destroyed.
        ~Unregister() { std::erase(modalRuns(), run); }
    } unregister{&run};

    if (!run.ended) {
        // An owner that is already disabled, for example by an outer modal dialog, is left alone
        // and so is not enabled too early when this one closes.
        if (scope.owner && IsWindowEnabled(scope.owner)) {
            EnableWindow(scope.owner, FALSE);
            scope.reenableOwner = true;
        }
        // A box waits for the person: whatever the program was busy with
        // before, the arrow shows while it does, and the busy marker comes
        // back with the work afterwards.
        scope.cursorBefore = SetCursor(LoadCursor(0, IDC_ARROW));
        scope.cursorSet = true;
        ShowWindow(dialog, SW_SHOWNORMAL);
        // The procedure may have set the focus while the dialog was hidden.
        if (IsWindow(dialog) && !contains(dialog, GetFocus()) && IsWindow(s->savedFocus))
            SetFocus(s->savedFocus);
        UpdateWindow(dialog);
    }
    while (!run.ended && IsWindow(dialog)) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // GetMessage has consumed the quit message. It is posted again so that the enclosing
            // loops, up to the program's own, also end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return run.ended ? run.result : quitResult;
        }
        // Messages for windows outside the dialog are still dispatched, so the rest of the program
        // can go on painting while its owner window is disabled.
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // A dialog destroyed from outside before it ended has no result.
    return run.ended ? run.result : -1;
}

}  // namespace platform::dialogs

// ---------------------------------------------------------------------------
// The Windows-style entry points
// ---------------------------------------------------------------------------

using namespace platform;
using namespace platform::dialogs;

namespace {

const DialogTemplate* findTemplate(HINSTANCE instance, LPCSTR name) {
    const ResourceTable* table = instanceResources(instance);
    if (!table || !name)
        return nullptr;
    return table->findDialog(name);
}

}  // namespace

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProc proc) {
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}

// Out of memory is turned into the same -1 as a missing template, so the exception does not reach
// the calling program.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProc proc, LPARAM initParam) {
    const DialogTemplate* t = findTemplate(instance, templateName);
    if (!t)
        return -1;
    try {
        return runModalDialog(*t, instance, owner, proc, initParam);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProc proc) {
    return CreateDialogParam(instance, templateName, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProc proc, LPARAM initParam) {
    const DialogTemplate* t = findTemplate(instance, templateName);
    if (!t)
        return 0;
    HWND dialog = 0;
    try {
        dialog = createDialogFromTemplate(*t, instance, owner, proc, initParam, Modality::Modeless);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The template's WS_VISIBLE was held back during creation and is honoured only now. A dialog
    // ended in WM_INITDIALOG stays hidden.
    if (dialog && (t->style & WS_VISIBLE) && !dialogEnded(dialog)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    return dialog;
}

// Does not destroy the window. A modal dialog is destroyed by runModalDialog as it returns; a
// modeless one is only hidden and stays until someone calls DestroyWindow. A second call before
// the loop notices replaces the result.
void EndDialog(HWND dialog, int result) {
    auto* s = platform::dialogs::stateOf(dialog);
    if (!s)
        return;
    s->ended = true;
    s->result = result;
    // The run is written as well as the state, so the result survives if the procedure destroys
    // the dialog right after this call.
    if (ModalRun* run = platform::dialogs::runOf(dialog)) {
        run->ended = true;
        run->result = result;
    }
    if (s->modality == Modality::Modal) {
        // The modal loop sees the flag after this message; the empty message
        // wakes it should EndDialog come from outside any dispatch.
        PostMessage(dialog, WM_NULL, 0, 0);
    } else {
        ShowWindow(dialog, SW_HIDE);
    }
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = platform::dialogs::stateOf(dialog);
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(dialog, &client);
        fillCells(static_cast<HDC>(wParam), client, ' ', platform::windowStyle());
        return 1;
    }
    case WM_CLOSE: platform::dialogs::cancel(dialog); return 0;
    case WM_ACTIVATE:
        // Losing the activation stores the focused control, so that WM_SETFOCUS can return to it
        // when the dialog becomes active again.
        if (s && LOWORD(static_cast<LPARAM>(wParam)) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (platform::dialogs::contains(dialog, focus) && focus != dialog)
                s->savedFocus = focus;
        }
        return DefWindowProc(dialog, message, wParam, lParam);
    // The dialog does not keep the focus for itself: it goes to the remembered control if that
    // still belongs to the dialog, else to the first tab stop. A disabled or hidden target leaves
    // it on the dialog.
    case WM_SETFOCUS: {
        HWND target = s && IsWindow(s->savedFocus) && IsChild(dialog, s->savedFocus)
                          ? s->savedFocus
                          : platform::dialogs::firstTabItem(dialog);
        if (target && IsWindowEnabled(target) && IsWindowVisible(target))
            SetFocus(target);
        return 0;
    }
    // wParam is the window gaining the focus. If that is one of the dialog's own controls, it
    // becomes the one to return to.
    case WM_KILLFOCUS: {
        HWND next = static_cast<HWND>(wParam);
        if (s && platform::dialogs::contains(dialog, next) && next != dialog)
            s->savedFocus = next;
        return 0;
    }
    case DM_GETDEFID:
        if (s && s->defaultId)
            return MAKELPARAM(static_cast<WORD>(s->defaultId), DC_HASDEFID);
        return 0;
    case DM_SETDEFID: {
        if (!s)
            return FALSE;
        int id = static_cast<int>(wParam);
        // The old default is made plain before the new one is marked. If both ids are the same,
        // the button turns plain and then default again; in the other order it would end up plain.
        if (HWND old = GetDlgItem(dialog, s->defaultId);
            old && platform::dialogs::hasButtonClass(old) && controls::buttonKind(old) == BS_DEFPUSHBUTTON)
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (HWND now = GetDlgItem(dialog, id);
            now && platform::dialogs::hasButtonClass(now) && controls::buttonKind(now) == BS_PUSHBUTTON)
            SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        // Stored even if no push button has this id; pressDefault then sends the command for it
        // all the same.
        s->defaultId = id;
        return TRUE;
    }
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProc(dialog, message, wParam, lParam);
    }
}

// TRUE means the message has been dealt with, either used up as a dialog key or already dispatched
// here, so the caller must not dispatch it again. FALSE leaves it untouched.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog) || !platform::dialogs::contains(dialog, msg->hwnd))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
        if (platform::dialogs::handleDialogKey(dialog, *msg))
            return TRUE;
        break;
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Looks at direct children only, in creation order, so with duplicate ids the control created
// first is found.
HWND GetDlgItem(HWND dialog, int id) {
    if (!IsWindow(dialog))
        return 0;
    for (HWND child : childrenInCreationOrder(dialog))
        if (GetDlgCtrlID(child) == id)
            return child;
    return 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND item = GetDlgItem(dialog, id))
        SendMessage(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

// The buffer is emptied before the control is looked up, so a missing control yields an empty
// string. GetDlgItemInt relies on that for its uninitialized buffer.
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount) {
    HWND item = GetDlgItem(dialog, id);
    if (!buffer || maxCount <= 0)
        return 0;
    buffer[0] = '\0';
    if (!item)
        return 0;
    return static_cast<int>(
        SendMessage(item, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // Only the low 16 bits count: 0xFFFF gives "-1" when signed and "65535" when not.
    std::string text =
        isSigned ? std::to_string(static_cast<int>(static_cast<short>(value))) : std::to_string(value & 0xFFFF);
    SetDlgItemText(dialog, id, text.c_str());
}

// Accepts blanks, an optional sign if isSigned, digits and trailing blanks, nothing else: " -5 "
// is read, "12a" is not. Failure returns 0, so only translated tells it from a field that really
// holds 0.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated)
        *translated = FALSE;
    char buffer[64];
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    const char* p = buffer;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    // Without isSigned the sign is not skipped, so "-5" and "+5" both fail at the digit test
    // below.
    if (isSigned && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return 0;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        // Stopping here keeps value from overflowing however many digits follow. The exact range
        // is tested once the sign is known: signed "-32768" passes, while signed "32768" fails.
        if (value > 65535)
            return 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '\0')
        return 0;
    if (negative)
        value = -value;
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535)
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

// Both ends of the range are included. The buttons of a group need ids in one unbroken run of
// their own, because any other control whose id falls in between gets BM_SETCHECK too; unused ids
// are skipped.
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        SendDlgItemMessage(dialog, id, BM_SETCHECK, id == checkId ? 1 : 0, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// A control of 0, or one outside the dialog, starts the search without a current position. Returns
// 0 if there is no tab stop to go to.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    auto s = platform::dialogs::snapshot(dialog);
    auto i = platform::dialogs::nextTabItem(s.controls, s.indexOf(platform::dialogs::directChild(dialog, control)),
                                            previous ? Direction::Backward : Direction::Forward);
    return i ? s.windows[*i] : 0;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    auto s = platform::dialogs::snapshot(dialog);
    auto current = s.indexOf(platform::dialogs::directChild(dialog, control));
    if (!current)
        return 0;
    auto i =
        platform::dialogs::nextGroupItem(s.controls, *current, previous ? Direction::Backward : Direction::Forward);
    // With nowhere else to go in the group the control itself is returned; 0 means it is not in
    // this dialog.
    return i ? s.windows[*i] : control;
}

void MapDialogRect(HWND, RECT* rect) {
    if (!rect)
        return;
    // The same factor as kPixelsPerUnit; the two must change together, or rectangles mapped here
    // no longer match the placed controls.
    rect->left *= 2;
    rect->top *= 2;
    rect->right *= 2;
    rect->bottom *= 2;
}

namespace platform {

void registerDialogClasses() {
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = platform::dialogs::dialogWindowProc;
    // Leaves room for the dialog's window longs up to and including DWL_USER; dialogWindowProc
    // writes DWL_MSGRESULT there on each message it passes to the procedure.
    wc.cbWndExtra = DWL_USER + 4;
    wc.lpszClassName = platform::dialogs::kDialogClassName;
    registerSystemClass(wc);
}

}  // namespace platform
