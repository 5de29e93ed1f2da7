#include "platform/user/controls/edit.h"

#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/kernel/display_text.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/code_pages.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/controls/edit_text.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/window_support.h"

namespace platform::controls {

namespace {

struct EditState : WindowObject {
    explicit EditState(UpperCase upper, AutoScroll scroll) : text(upper, scroll) {}
    EditText text;
    bool focused = false;
    bool modified = false;
    bool tracking = false;
};

EditState* stateOf(HWND hwnd) { return windowObjectAs<EditState>(hwnd); }

bool inCombo(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    return parent && hasClass(parent, "COMBOBOX");
}

// One star for each character of a password field.
int passwordCells(std::string_view shown) {
    int count = 0;
    for (std::size_t at = 0; at < shown.size(); at = kernel::nextBoundary(shown, at))
        ++count;
    return count;
}

void paintEdit(HWND hwnd, HDC hdc) {
    auto* s = stateOf(hwnd);
    if (!s)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    CellStyle normal = enabled ? platform::windowStyle() : grayedStyle();
    fillCells(hdc, client, ' ', normal);
    const std::string& text = s->text.text();
    std::size_t first = s->text.firstVisible();
    int cols = (client.right - client.left) / kCellWidth;
    std::string shown = first < text.size() ? text.substr(first) : "";
    shown.resize(kernel::bytesInCells(shown, std::max(cols, 0)));
    if ((platform::windowStyle(hwnd) & ES_PASSWORD) != 0)
        shown = std::string(static_cast<std::size_t>(passwordCells(shown)), '*');
    drawCells(hdc, 0, 0, shown, normal);
    bool showSelection = s->focused || (platform::windowStyle(hwnd) & ES_NOHIDESEL) != 0;
    if (showSelection && s->text.hasSelection()) {
        long a = static_cast<long>(s->text.selectionStart()) - static_cast<long>(first);
        long b = static_cast<long>(s->text.selectionEnd()) - static_cast<long>(first);
        a = std::max(a, 0L);
        b = std::min<long>(b, static_cast<long>(shown.size()));
        if (a < b && kernel::utf8Text() && (platform::windowStyle(hwnd) & ES_PASSWORD) == 0) {
            // Bytes of the text: the cells before the selection place it.
            std::string_view view(shown);
            std::string_view part = view.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
            drawCells(hdc, kernel::textCells(view.substr(0, static_cast<std::size_t>(a))) * kCellWidth, 0, part,
                      highlightStyle());
        } else if (a < b) {
            std::string part = shown.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
            drawCells(hdc, static_cast<int>(a) * kCellWidth, 0, part, highlightStyle());
        }
    }
    // On the cell grid a field has no sunken frame to show where it is: its
    // cells are underlined to their end, so that an empty field shows where
    // typing goes and how much room it has.
    addCellAttributes(hdc, client, AttrUnderline);
}

void placeCaret(HWND hwnd) {
    auto* s = stateOf(hwnd);
    if (!s || !s->focused)
        return;
    SetCaretPos(s->text.caretColumn() * kCellWidth, 0);
}

void repaint(HWND hwnd) {
    paintAtOnce(hwnd, paintEdit);
    placeCaret(hwnd);
}

// Keeps the window text (what GetWindowText and the harness read) the same
// as the control's text.
void mirrorText(HWND hwnd) {
    if (auto* s = stateOf(hwnd))
        DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->text.text().c_str()));
}

void changed(HWND hwnd) {
    if (auto* s = stateOf(hwnd))
        s->modified = true;
    mirrorText(hwnd);
    repaint(hwnd);
    notifyParent(hwnd, EN_UPDATE);
    notifyParent(hwnd, EN_CHANGE);
}

void refuse() { MessageBeep(0); }

void copySelection(HWND hwnd) {
    auto* s = stateOf(hwnd);
    if (!s || !s->text.hasSelection())
        return;
    std::string text = s->text.selectedText();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
    if (!block)
        return;
    if (auto* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    if (OpenClipboard(hwnd)) {
        EmptyClipboard();
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
    } else {
        GlobalFree(block);
    }
}

void paste(HWND hwnd) {
    auto* s = stateOf(hwnd);
    if (!s || !OpenClipboard(hwnd))
        return;
    std::string text;
    if (HGLOBAL block{GetClipboardData(CF_TEXT)}) {
        if (auto* p = static_cast<const char*>(GlobalLock(block))) {
            text = p;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    // A single line takes the pasted text up to its first line break.
    text = text.substr(0, text.find_first_of("\r\n"));
    if (text.empty())
        return;
    if (!s->text.replaceSelection(text))
        refuse();
    changed(hwnd);
}

void cutSelection(HWND hwnd) {
    auto* s = stateOf(hwnd);
    if (!s || !s->text.hasSelection())
        return;
    copySelection(hwnd);
    s->text.replaceSelection({});
    changed(hwnd);
}

bool handleKey(HWND hwnd, EditState& s, WPARAM vk) {
    std::uint8_t mods = currentModifiers();
    bool shift = (mods & ModShift) != 0, ctrl = (mods & ModCtrl) != 0;
    Extend extend = shift ? Extend::Yes : Extend::No;
    // The clipboard keys are taken here, from the key itself, so that they
    // work whether or not the key also types a control character.
    if (ctrl && !shift && (vk == 'C' || vk == 'X' || vk == 'V')) {
        if (vk == 'C')
            copySelection(hwnd);
        else if (vk == 'X')
            cutSelection(hwnd);
        else
            paste(hwnd);
        return true;
    }
    switch (vk) {
    case VK_LEFT: s.text.moveLeft(extend); break;
    case VK_RIGHT: s.text.moveRight(extend); break;
    case VK_HOME: s.text.moveHome(extend); break;
    case VK_END: s.text.moveEnd(extend); break;
    case VK_DELETE:
        if (shift) {
            cutSelection(hwnd);
            return true;
        }
        if (s.text.deleteForward())
            changed(hwnd);
        return true;
    case VK_INSERT:
        if (ctrl)
            copySelection(hwnd);
        else if (shift)
            paste(hwnd);
        return true;
    default: return false;
    }
    repaint(hwnd);
    return true;
}

}  // namespace

LRESULT editWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = stateOf(hwnd);
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        DWORD style = cs ? static_cast<DWORD>(cs->style) : platform::windowStyle(hwnd);
        auto state = std::make_unique<EditState>((style & ES_UPPERCASE) ? UpperCase::Yes : UpperCase::No,
                                                 (style & ES_AUTOHSCROLL) ? AutoScroll::Yes : AutoScroll::No);
        if (cs && cs->lpszName)
            state->text.setText(cs->lpszName);
        setWindowObject(hwnd, std::move(state));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_CREATE:
    case WM_SIZE:
        if (s)
            s->text.setWidth(static_cast<std::size_t>(std::max(clientCols(hwnd), 1)));
        return message == WM_CREATE ? 0 : DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintEdit(hwnd, hdc);
        EndPaint(hwnd, &ps);
        placeCaret(hwnd);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: repaint(hwnd); return 0;
    case WM_SETTEXT:
        if (!s)
            return DefWindowProc(hwnd, message, wParam, lParam);
        s->text.setText(textFrom(lParam));
        s->modified = false;
        mirrorText(hwnd);
        repaint(hwnd);
        notifyParent(hwnd, EN_UPDATE);
        notifyParent(hwnd, EN_CHANGE);
        return TRUE;
    case WM_GETTEXT: return s ? copyTextOut(s->text.text(), wParam, lParam) : 0;
    case WM_GETTEXTLENGTH: return s ? static_cast<LRESULT>(s->text.text().size()) : 0;
    case WM_SETFOCUS:
        if (s) {
            s->focused = true;
            CreateCaret(hwnd, 0, 1, kCellHeight);
            ShowCaret(hwnd);
            repaint(hwnd);
            notifyParent(hwnd, EN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        if (s) {
            s->focused = false;
            HideCaret(hwnd);
            DestroyCaret();
            repaint(hwnd);
            notifyParent(hwnd, EN_KILLFOCUS);
        }
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (inCombo(hwnd) && SendMessage(GetParent(hwnd), kComboIsDropped, 0, 0))
            code |= DLGC_WANTALLKEYS;  // Enter and Esc close the open list
        return code;
    }
    case WM_KEYDOWN: {
        if (!s)
            return 0;
        if (inCombo(hwnd)) {
            std::uint8_t mods = currentModifiers();
            bool comboKey = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_PRIOR
                            || wParam == VK_NEXT
                            || ((wParam == VK_RETURN || wParam == VK_ESCAPE)
                                && SendMessage(GetParent(hwnd), kComboIsDropped, 0, 0));
            if (comboKey) {
                SendMessage(GetParent(hwnd), kComboEditKey, wParam, mods);
                return 0;
            }
        }
        handleKey(hwnd, *s, wParam);
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (inCombo(hwnd) && (wParam == VK_DOWN || wParam == VK_UP)) {
            SendMessage(GetParent(hwnd), kComboEditKey, VK_F4, currentModifiers());
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CHAR: {
        if (!s)
            return 0;
        if (kernel::utf8Text() && wParam >= 0x80) {
            // A Unicode character, as a window of the UTF-8 code page gets it.
            std::string typed;
            if (wParam <= 0x10FFFF && !(wParam >= 0xD800 && wParam <= 0xDFFF))
                user::appendUtf8(typed, static_cast<char32_t>(wParam));
            if (!typed.empty() && s->text.replaceSelection(typed))
                changed(hwnd);
            else
                refuse();
            return 0;
        }
        auto ch = static_cast<unsigned char>(wParam);
        switch (ch) {
        case 8:  // Backspace
            if (s->text.backspace())
                changed(hwnd);
            return 0;
        default: break;
        }
        if (ch < 32 || ch == 127)
            return 0;
        if (s->text.typeChar(static_cast<char>(ch)))
            changed(hwnd);
        else
            refuse();
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!s)
            return 0;
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        if (message == WM_LBUTTONDBLCLK) {
            s->text.selectAll();
        } else {
            int col = std::max(0, static_cast<short>(LOWORD(lParam)) / kCellWidth);
            bool shift = (wParam & MK_SHIFT) != 0;
            s->text.placeCaret(static_cast<std::size_t>(col), shift ? Extend::Yes : Extend::No);
            SetCapture(hwnd);
            s->tracking = true;
        }
        repaint(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (s && s->tracking) {
            int col = std::max(0, static_cast<short>(LOWORD(lParam)) / kCellWidth);
            s->text.placeCaret(static_cast<std::size_t>(col), Extend::Yes);
            repaint(hwnd);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s && s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CUT: cutSelection(hwnd); return 0;
    case WM_COPY: copySelection(hwnd); return 0;
    case WM_PASTE: paste(hwnd); return 0;
    case WM_CLEAR:
        if (s && s->text.hasSelection()) {
            s->text.replaceSelection({});
            changed(hwnd);
        }
        return 0;
    case EM_GETSEL:
        return s ? MAKELPARAM(static_cast<WORD>(s->text.selectionStart()), static_cast<WORD>(s->text.selectionEnd()))
                 : 0;
    case EM_SETSEL:
        if (s) {
            // The two words are signed: -1 as the start removes the selection,
            // as the end it means the end of the text.
            s->text.setSelection(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            repaint(hwnd);
        }
        return 0;
    case EM_LIMITTEXT:
        if (s)
            s->text.setLimit(static_cast<std::size_t>(wParam));
        return 0;
    case EM_REPLACESEL:
        if (s) {
            s->text.replaceSelection(textFrom(lParam));
            changed(hwnd);
        }
        return 0;
    case EM_GETMODIFY: return s && s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        if (s)
            s->modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT: return 1;
    case EM_LINEINDEX: return 0;
    case EM_LINELENGTH: return s ? static_cast<LRESULT>(s->text.text().size()) : 0;
    case EM_GETLINE: {
        // The first word of the buffer holds its size.
        if (!s || lParam == 0)
            return 0;
        auto* buffer = reinterpret_cast<char*>(lParam);
        WORD room;
        std::memcpy(&room, buffer, sizeof room);
        std::size_t n = std::min<std::size_t>(room, s->text.text().size());
        std::memcpy(buffer, s->text.text().data(), n);
        return static_cast<LRESULT>(n);
    }
    case EM_CANUNDO: return FALSE;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void registerEditClass() {
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = editWindowProc;
    wc.lpszClassName = "EDIT";
    registerSystemClass(wc);
}

}  // namespace platform::controls
