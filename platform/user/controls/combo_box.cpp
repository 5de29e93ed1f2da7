#include "platform/user/controls/combo_box.h"

#include "platform/gdi/gdi.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/window_support.h"

namespace platform::controls {

namespace {

struct ComboState : WindowObject {
    HWND edit = 0;
    HWND list = 0;
    int width = 0;
    int droppedHeight = 0;  // the height the template gave, list included
    bool dropped = false;
    int settingText = 0;  // while the combo itself sets the field's text
    int sizing = 0;       // while the combo itself drops, closes or shrinks
};

ComboState* stateOf(HWND hwnd) { return windowObjectAs<ComboState>(hwnd); }

DWORD comboKind(HWND hwnd) { return platform::windowStyle(hwnd) & 0x03; }

// The field shows the list's current line.
void showListChoice(HWND hwnd, ComboState& s) {
    LRESULT index = SendMessage(s.list, LB_GETCURSEL, 0, 0);
    if (index < 0)
        return;
    LRESULT len = SendMessage(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    std::string text(static_cast<std::size_t>(std::max<LRESULT>(len, 0)) + 1, '\0');
    SendMessage(s.list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(len, 0)));
    ++s.settingText;
    SetWindowText(s.edit, text.c_str());
    SendMessage(s.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    --s.settingText;
    (void)hwnd;
}

void layout(HWND hwnd, ComboState& s) {
    int simple = comboKind(hwnd) == CBS_SIMPLE;
    int fieldWidth = simple ? s.width : std::max(kCellWidth, s.width - kCellWidth);  // the arrow cell
    MoveWindow(s.edit, 0, 0, fieldWidth, kCellHeight, TRUE);
    int height = s.droppedHeight;
    if (s.dropped) {
        RECT mine;
        GetClientRect(hwnd, &mine);
        height = mine.bottom;
    }
    MoveWindow(s.list, 0, kCellHeight, s.width, std::max(kCellHeight, height - kCellHeight), TRUE);
}

// Sizes the combo box itself, without taking the size for one its parent gave.
void sizeSelf(HWND hwnd, ComboState& s, HWND insertAfter, int height, UINT flags) {
    ++s.sizing;
    SetWindowPos(hwnd, insertAfter, 0, 0, s.width, height, flags | SWP_NOMOVE);
    --s.sizing;
}

// Moved or sized by its parent: the field, the arrow and the list follow the
// new width; a height given to a closed drop-down is the height it drops to,
// and it stays one row high.
void parentSized(HWND hwnd, ComboState& s, int width, int height) {
    if (s.sizing)
        return;
    s.width = width;
    if (comboKind(hwnd) == CBS_SIMPLE) {
        s.droppedHeight = std::max(height, 2 * kCellHeight);
    } else if (!s.dropped && height > kCellHeight) {
        s.droppedHeight = std::max(height, 2 * kCellHeight);
        sizeSelf(hwnd, s, 0, kCellHeight, SWP_NOZORDER);
    }
    layout(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void paintArrow(HWND hwnd, HDC hdc) {
    if (comboKind(hwnd) == CBS_SIMPLE)
        return;
    auto* s = stateOf(hwnd);
    if (!s)
        return;
    drawCells(hdc, s->width - kCellWidth, 0, s->dropped ? "^" : "v", buttonStyle());
}

void setDropped(HWND hwnd, ComboState& s, bool dropped) {
    if (comboKind(hwnd) == CBS_SIMPLE || dropped == s.dropped)
        return;
    if (dropped) {
        notifyParent(hwnd, CBN_DROPDOWN);
        // Grow downwards to the template's height, but not past the parent.
        int height = s.droppedHeight;
        HWND parent = GetParent(hwnd);
        if (parent) {
            RECT pr, mine;
            GetClientRect(parent, &pr);
            GetWindowRect(hwnd, &mine);
            POINT origin{mine.left, mine.top};
            ScreenToClient(parent, &origin);
            int room = pr.bottom - origin.y;
            // Keep room for at least a few lines where the parent allows it.
            LRESULT count = SendMessage(s.list, LB_GETCOUNT, 0, 0);
            int wanted = static_cast<int>(std::min<LRESULT>(std::max<LRESULT>(count, 1), 8) + 1) * kCellHeight;
            height = std::max(height, std::min(wanted, room));
        }
        s.dropped = true;
        sizeSelf(hwnd, s, HWND_TOP, height, 0);
        MoveWindow(s.list, 0, kCellHeight, s.width, std::max(kCellHeight, height - kCellHeight), TRUE);
        ShowWindow(s.list, SW_SHOWNA);
    } else {
        s.dropped = false;
        ShowWindow(s.list, SW_HIDE);
        sizeSelf(hwnd, s, 0, kCellHeight, SWP_NOZORDER);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

void moveSelection(HWND hwnd, ComboState& s, int delta) {
    LRESULT count = SendMessage(s.list, LB_GETCOUNT, 0, 0);
    if (count <= 0)
        return;
    LRESULT current = SendMessage(s.list, LB_GETCURSEL, 0, 0);
    LRESULT next = current < 0 ? 0 : std::clamp<LRESULT>(current + delta, 0, count - 1);
    if (next == current)
        return;
    SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
    showListChoice(hwnd, s);
    notifyParent(hwnd, CBN_SELCHANGE);
}

LRESULT forwardToList(ComboState& s, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = SendMessage(s.list, message, wParam, lParam);
    return r;
}

}  // namespace

LRESULT comboBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = stateOf(hwnd);
    if (!s && message != WM_NCCREATE)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        setWindowObject(hwnd, std::make_unique<ComboState>());
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        DWORD style = cs ? static_cast<DWORD>(cs->style) : 0;
        HINSTANCE instance = cs ? cs->hInstance : 0;
        s->width = cs ? cs->cx : 0;
        s->droppedHeight = cs ? std::max(cs->cy, 2 * kCellHeight) : 2 * kCellHeight;
        bool simple = (style & 0x03) == CBS_SIMPLE;
        DWORD editStyle = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        s->edit = CreateWindow("EDIT", "", editStyle, 0, 0, s->width, kCellHeight, hwnd,
                               static_cast<HMENU>(kComboEditId), instance, nullptr);
        DWORD listStyle =
            WS_CHILD | WS_VSCROLL | LBS_NOTIFY | ((style & CBS_SORT) ? LBS_SORT : 0) | (simple ? WS_VISIBLE : 0);
        s->list = CreateWindow("LISTBOX", "", listStyle, 0, kCellHeight, s->width, s->droppedHeight - kCellHeight, hwnd,
                               static_cast<HMENU>(kComboListId), instance, nullptr);
        if (!s->edit || !s->list)
            return -1;
        if (!simple)
            sizeSelf(hwnd, *s, 0, kCellHeight, SWP_NOZORDER);
        layout(hwnd, *s);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintArrow(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SIZE:
        parentSized(hwnd, *s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_SETFOCUS: SetFocus(s->edit); return 0;
    case WM_GETDLGCODE: return SendMessage(s->edit, WM_GETDLGCODE, wParam, lParam);
    case WM_ENABLE:
        EnableWindow(s->edit, wParam != 0);
        EnableWindow(s->list, wParam != 0);
        return 0;
    case WM_LBUTTONDOWN: {
        int x = static_cast<short>(LOWORD(lParam));
        if (x >= s->width - kCellWidth || comboKind(hwnd) == CBS_DROPDOWNLIST) {
            setDropped(hwnd, *s, !s->dropped);
            SetFocus(s->edit);
        }
        return 0;
    }
    case WM_COMMAND: {
        WORD code = HIWORD(lParam);
        if (static_cast<int>(wParam) == kComboEditId) {
            if (code == EN_CHANGE) {
                // The combo box's own text follows its field, for whoever
                // reads it without asking the field.
                char buffer[1024];
                SendMessage(s->edit, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
                DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(buffer));
            }
            if (code == EN_CHANGE && s->settingText == 0)
                notifyParent(hwnd, CBN_EDITCHANGE);
            else if (code == EN_UPDATE && s->settingText == 0)
                notifyParent(hwnd, CBN_EDITUPDATE);
            else if (code == EN_SETFOCUS)
                notifyParent(hwnd, CBN_SETFOCUS);
            else if (code == EN_KILLFOCUS) {
                setDropped(hwnd, *s, false);
                notifyParent(hwnd, CBN_KILLFOCUS);
            }
        } else if (static_cast<int>(wParam) == kComboListId) {
            if (code == LBN_DBLCLK) {
                setDropped(hwnd, *s, false);
                notifyParent(hwnd, CBN_DBLCLK);
            }
        }
        return 0;
    }
    case kComboListPicked:
        // wParam 0: the list's selection changed; 1: a click in it ended.
        if (wParam == 0) {
            showListChoice(hwnd, *s);
            notifyParent(hwnd, CBN_SELCHANGE);
        } else {
            setDropped(hwnd, *s, false);
            SetFocus(s->edit);
        }
        return 0;
    case kComboIsDropped: return s->dropped ? 1 : 0;
    case kComboEditKey:
        switch (wParam) {
        case VK_F4: setDropped(hwnd, *s, !s->dropped); break;
        case VK_UP: moveSelection(hwnd, *s, -1); break;
        case VK_DOWN: moveSelection(hwnd, *s, 1); break;
        case VK_PRIOR: moveSelection(hwnd, *s, -std::max(1, clientRows(s->list) - 1)); break;
        case VK_NEXT: moveSelection(hwnd, *s, std::max(1, clientRows(s->list) - 1)); break;
        case VK_RETURN:
        case VK_ESCAPE: setDropped(hwnd, *s, false); break;
        default: break;
        }
        return 0;
    case WM_SETTEXT: {
        ++s->settingText;
        LRESULT r = SendMessage(s->edit, WM_SETTEXT, wParam, lParam);
        --s->settingText;
        DefWindowProc(hwnd, message, wParam, lParam);
        return r;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return SendMessage(s->edit, message, wParam, lParam);
    case CB_GETEDITSEL: return SendMessage(s->edit, EM_GETSEL, 0, 0);
    case CB_SETEDITSEL: SendMessage(s->edit, EM_SETSEL, 0, lParam); return TRUE;
    case CB_LIMITTEXT: SendMessage(s->edit, EM_LIMITTEXT, wParam, 0); return TRUE;
    case CB_ADDSTRING: return forwardToList(*s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return forwardToList(*s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return forwardToList(*s, LB_DELETESTRING, wParam, lParam);
    case CB_GETCOUNT: return forwardToList(*s, LB_GETCOUNT, wParam, lParam);
    case CB_GETCURSEL: return forwardToList(*s, LB_GETCURSEL, wParam, lParam);
    case CB_GETLBTEXT: return forwardToList(*s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return forwardToList(*s, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return forwardToList(*s, LB_FINDSTRING, wParam, lParam);
    case CB_GETITEMDATA: return forwardToList(*s, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return forwardToList(*s, LB_SETITEMDATA, wParam, lParam);
    case CB_RESETCONTENT:
        // The field empties with the list: a program that refills the list
        // after using the field's text starts the user on an empty field.
        forwardToList(*s, LB_RESETCONTENT, 0, 0);
        SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        return CB_OKAY;
    case CB_SETCURSEL: {
        LRESULT r = forwardToList(*s, LB_SETCURSEL, wParam, 0);
        if (r >= 0)
            showListChoice(hwnd, *s);
        return r;
    }
    case CB_SELECTSTRING: {
        LRESULT r = forwardToList(*s, LB_SELECTSTRING, wParam, lParam);
        if (r >= 0)
            showListChoice(hwnd, *s);
        return r;
    }
    case CB_SHOWDROPDOWN: setDropped(hwnd, *s, wParam != 0); return TRUE;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam) {
            RECT r;
            GetWindowRect(hwnd, &r);
            r.bottom = r.top + s->droppedHeight;
            *reinterpret_cast<RECT*>(lParam) = r;
        }
        return CB_OKAY;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void registerComboBoxClass() {
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = comboBoxWindowProc;
    wc.lpszClassName = "COMBOBOX";
    registerSystemClass(wc);
}

}  // namespace platform::controls
