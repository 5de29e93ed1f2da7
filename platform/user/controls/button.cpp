#include "platform/user/controls/button.h"

#include "platform/gdi/gdi.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/window_support.h"

namespace platform::controls {

namespace {

struct ButtonState : WindowObject {
    UINT check = 0;       // 0, 1, or 2 for the indeterminate state
    bool pushed = false;  // shown pressed (mouse held over it, or BM_SETSTATE)
    bool focused = false;
    bool tracking = false;  // the mouse button went down on it
};

ButtonState* stateOf(HWND hwnd) { return windowObjectAs<ButtonState>(hwnd); }

void paintButton(HWND hwnd, HDC hdc) {
    auto* s = stateOf(hwnd);
    if (!s)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    int cols = (client.right - client.left) / kCellWidth;
    int rows = (client.bottom - client.top) / kCellHeight;
    DWORD kind = buttonKind(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    std::string text = platform::windowText(hwnd);
    CellStyle plain = enabled ? platform::windowStyle() : grayedStyle();

    if (kind == BS_GROUPBOX) {
        fillCells(hdc, client, ' ', platform::windowStyle());
        if (cols < 2 || rows < 1)
            return;
        std::string top(static_cast<std::size_t>(cols), '-');
        top.front() = top.back() = '+';
        drawCells(hdc, 0, 0, top, plain);
        if (rows >= 2)
            drawCells(hdc, 0, (rows - 1) * kCellHeight, top, plain);
        for (int r = 1; r + 1 < rows; ++r) {
            drawCells(hdc, 0, r * kCellHeight, "|", plain);
            drawCells(hdc, (cols - 1) * kCellWidth, r * kCellHeight, "|", plain);
        }
        if (!text.empty())
            drawMnemonicCells(hdc, kCellWidth, 0, text, plain);
        return;
    }

    int row = std::max(0, (rows - 1) / 2) * kCellHeight;
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_USERBUTTON || kind == BS_OWNERDRAW) {
        CellStyle face = buttonStyle();
        if (!enabled)
            face.fg = grayedStyle().fg;
        fillCells(hdc, client, ' ', face);
        bool isDefault = kind == BS_DEFPUSHBUTTON;
        if (cols >= 2) {
            drawCells(hdc, 0, row, isDefault ? "[" : "<", face);
            drawCells(hdc, (cols - 1) * kCellWidth, row, isDefault ? "]" : ">", face);
        }
        MnemonicText label = parseMnemonic(text);
        int width = kernel::textCells(label.text);
        int x = std::max(cols >= 2 ? 1 : 0, (cols - width) / 2);
        CellStyle labelStyle = face;
        if (isDefault)
            labelStyle.attrs |= AttrBold;
        drawMnemonicCells(hdc, x * kCellWidth, row, text, labelStyle);
        if (s->focused) {
            RECT mark{x * kCellWidth, row, (x + width) * kCellWidth, row + kCellHeight};
            addCellAttributes(hdc, mark, AttrReverse);
        }
        if (s->pushed)
            addCellAttributes(hdc, client, AttrReverse);
        return;
    }

    // Check boxes and radio buttons: a mark, a blank, the text.
    fillCells(hdc, client, ' ', platform::windowStyle());
    bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    std::string mark = radio ? (s->check ? "(*)" : "( )") : (s->check == 2 ? "[?]" : s->check ? "[X]" : "[ ]");
    bool leftText = (platform::windowStyle(hwnd) & BS_LEFTTEXT) != 0;
    MnemonicText label = parseMnemonic(text);
    int textX = leftText ? 0 : 4;
    int markX = leftText ? kernel::textCells(label.text) + 1 : 0;
    drawCells(hdc, markX * kCellWidth, row, mark, plain);
    drawMnemonicCells(hdc, textX * kCellWidth, row, text, plain);
    if (s->focused) {
        RECT focus{textX * kCellWidth, row, (textX + kernel::textCells(label.text)) * kCellWidth, row + kCellHeight};
        addCellAttributes(hdc, focus, AttrReverse);
    }
    if (s->pushed) {
        RECT m{markX * kCellWidth, row, (markX + 3) * kCellWidth, row + kCellHeight};
        addCellAttributes(hdc, m, AttrReverse);
    }
}

void repaint(HWND hwnd) { paintAtOnce(hwnd, paintButton); }

bool insideClient(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The automatic radio buttons of the group that holds `button`, in order.
std::vector<HWND> radioGroupOf(HWND button) {
    HWND parent = GetParent(button);
    std::vector<HWND> group;
    if (!parent)
        return group;
    bool found = false;
    for (HWND child : childrenInCreationOrder(parent)) {
        if (platform::windowStyle(child) & WS_GROUP) {
            if (found)
                break;
            group.clear();
        }
        if (child == button)
            found = true;
        if (hasClass(child, "BUTTON") && buttonKind(child) == BS_AUTORADIOBUTTON)
            group.push_back(child);
    }
    return found ? group : std::vector<HWND>{button};
}

}  // namespace

DWORD buttonKind(HWND button) { return platform::windowStyle(button) & 0x0F; }

bool isPushButton(HWND button) {
    DWORD k = buttonKind(button);
    return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON;
}

void clickButton(HWND button) {
    auto* s = stateOf(button);
    if (!s || !IsWindowEnabled(button))
        return;
    switch (buttonKind(button)) {
    case BS_AUTOCHECKBOX: SendMessage(button, BM_SETCHECK, s->check ? 0 : 1, 0); break;
    case BS_AUTO3STATE: SendMessage(button, BM_SETCHECK, (s->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
        for (HWND other : radioGroupOf(button))
            if (other != button)
                SendMessage(other, BM_SETCHECK, 0, 0);
        SendMessage(button, BM_SETCHECK, 1, 0);
        break;
    default: break;
    }
    notifyParent(button, BN_CLICKED);
}

LRESULT buttonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = stateOf(hwnd);
    switch (message) {
    case WM_NCCREATE:
        setWindowObject(hwnd, std::make_unique<ButtonState>());
        return DefWindowProc(hwnd, message, wParam, lParam);

    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintButton(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        repaint(hwnd);
        return r;
    }
    case WM_ENABLE: repaint(hwnd); return 0;
    case WM_SETFOCUS:
        if (s) {
            s->focused = true;
            repaint(hwnd);
        }
        return 0;
    case WM_KILLFOCUS:
        if (s) {
            s->focused = false;
            s->pushed = false;
            repaint(hwnd);
        }
        return 0;
    case WM_GETDLGCODE: {
        DWORD kind = buttonKind(hwnd);
        if (kind == BS_GROUPBOX)
            return DLGC_STATIC;
        if (kind == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!s || buttonKind(hwnd) == BS_GROUPBOX)
            return 0;
        SetFocus(hwnd);
        SetCapture(hwnd);
        s->tracking = true;
        s->pushed = true;
        repaint(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (s && s->tracking) {
            bool inside = insideClient(hwnd, lParam);
            if (inside != s->pushed) {
                s->pushed = inside;
                repaint(hwnd);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (s && s->tracking) {
            s->tracking = false;
            ReleaseCapture();
            bool inside = insideClient(hwnd, lParam);
            s->pushed = false;
            repaint(hwnd);
            if (inside)
                clickButton(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        // Terminals report no key releases, so Space clicks when pressed.
        if (wParam == VK_SPACE && buttonKind(hwnd) != BS_GROUPBOX) {
            clickButton(hwnd);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case BM_GETCHECK: return s ? static_cast<LRESULT>(s->check) : 0;
    case BM_SETCHECK:
        if (s) {
            UINT now = static_cast<UINT>(wParam) > 2 ? 1 : static_cast<UINT>(wParam);
            if (now != s->check) {
                s->check = now;
                repaint(hwnd);
            }
        }
        return 0;
    case BM_GETSTATE: return s ? static_cast<LRESULT>(s->check | (s->pushed ? 4 : 0) | (s->focused ? 8 : 0)) : 0;
    case BM_SETSTATE:
        if (s) {
            s->pushed = wParam != 0;
            repaint(hwnd);
        }
        return 0;
    case BM_SETSTYLE:
        setWindowStyle(hwnd, (platform::windowStyle(hwnd) & ~0x0Fu) | (static_cast<DWORD>(wParam) & 0x0F));
        if (lParam)
            repaint(hwnd);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void registerButtonClass() {
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = buttonWindowProc;
    wc.lpszClassName = "BUTTON";
    registerSystemClass(wc);
}

}  // namespace platform::controls
