// DefWindowProc: what a window does with the messages its procedure leaves
// alone, including the frame's mouse and keyboard gestures and the system
// commands.
#include <algorithm>
#include <cstring>

#include "platform/gdi/device_context.h"
#include "platform/text_case.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/window_manager.h"

namespace platform::user {

namespace {

// Without a class or a class brush nothing is painted; the WM_ERASEBKGND case tests the same
// condition first, so that it can answer 0 for "not erased".
void eraseBackground(Window& w, HDC hdc) {
    HBRUSH brush = w.cls ? w.cls->wc.hbrBackground : 0;
    if (!brush)
        return;
    RECT c;
    GetClientRect(w.handle, &c);
    FillRect(hdc, &c, brush);
}

// Turns a press on a scroll bar in the frame into one scroll message, working in whole screen
// cells. The first and last cell of the bar are the arrows; between them the side of the thumb
// decides the page direction, and a press on the thumb itself sends nothing.
void scrollFromFrame(Window& w, WPARAM hit, POINT pt) {
    bool vertical = hit == HTVSCROLL;
    const ScrollBar& bar = vertical ? w.vscroll : w.hscroll;
    RECT c = clientScreenRect(w);
    int first = vertical ? floorDiv(c.top, kCellHeight) : floorDiv(c.left, kCellWidth);
    int last = vertical ? floorDiv(c.bottom, kCellHeight) - 1 : floorDiv(c.right, kCellWidth) - 1;
    int at = vertical ? floorDiv(pt.y, kCellHeight) : floorDiv(pt.x, kCellWidth);
    WORD code = SB_ENDSCROLL;
    if (at <= first)
        code = SB_LINEUP;
    else if (at >= last)
        code = SB_LINEDOWN;
    else {
        // For a bar on cells 5 to 14, `length` is 8 and the thumb moves over cells 6 to 13.
        // Position 50 in a range of 0 to 100 gives 6 + 50 * 7 / 100 = 9, so cell 8 pages up and
        // cell 10 pages down. The product is widened first so that a large range cannot overflow
        // an int. An empty range leaves the thumb on its first cell.
        int length = last - first - 1;
        int thumb = first + 1;
        if (length > 0 && bar.maxPos > bar.minPos)
            thumb = first + 1
                    + static_cast<int>(static_cast<long long>(std::clamp(bar.pos, bar.minPos, bar.maxPos) - bar.minPos)
                                       * (length - 1) / (bar.maxPos - bar.minPos));
        if (at < thumb)
            code = SB_PAGEUP;
        else if (at > thumb)
            code = SB_PAGEDOWN;
        else
            return;
    }
    sendMessage(w, vertical ? WM_VSCROLL : WM_HSCROLL, code, MAKELPARAM(static_cast<WORD>(bar.pos), 0));
    if (Window* again = findWindow(w.handle))
        sendMessage(*again, vertical ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, 0);
}

// A minimized window is asked first and stays an icon if it answers 0. The handle is copied
// beforehand because the procedure may destroy the window while answering, after which `w` must
// not be touched.
void restoreFromIcon(Window& w) {
    HWND h = w.handle;
    if (w.minimized) {
        if (!sendMessage(w, WM_QUERYOPEN, 0, 0))
            return;
        if (!IsWindow(h))
            return;
    }
    ShowWindow(h, SW_RESTORE);
}

// SC_MOVE and SC_SIZE from the keyboard: the arrows move the window (or its
// lower right corner) a cell at a time, Enter keeps the result and Esc puts
// the window back where it was.
void keyboardMoveOrSize(HWND hwnd, bool size) {
    Window* w = findWindow(hwnd);
    if (!w || w->minimized || w->maximized)
        return;
    // `start` is kept for Esc, while `r` is the place the arrows build up; each step is applied at
    // once, so Enter has nothing left to do.
    RECT start = w->rect;
    RECT r = start;
    for (;;) {
        MSG msg;
        fetchMessage(&msg, 0, 0, 0, Remove::Yes, Block::Yes);
        // This inner loop took the quit message out of the queue, so it posts it again for the
        // loop outside to end on.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // Any message handled meanwhile may have destroyed the window. From here on only the
        // handle is used, not `w`.
        if (!IsWindow(hwnd))
            return;
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            int dx = 0, dy = 0;
            switch (msg.wParam) {
            case VK_LEFT: dx = -kCellWidth; break;
            case VK_RIGHT: dx = kCellWidth; break;
            case VK_UP: dy = -kCellHeight; break;
            case VK_DOWN: dy = kCellHeight; break;
            case VK_RETURN: return;
            case VK_ESCAPE:
                MoveWindow(hwnd, start.left, start.top, start.right - start.left, start.bottom - start.top, TRUE);
                return;
            // Goes on with the message loop, so other keys are used up without effect.
            default: continue;
            }
            if (size) {
                // The size never falls below 12 by 3 cells: a window 13 cells wide shrinks to 12
                // and then stays. Both limits apply on each arrow, so a window only 2 cells high
                // becomes 3 high even when its width is changed.
                r.right = std::max(r.left + 12 * kCellWidth, r.right + dx);
                r.bottom = std::max(r.top + 3 * kCellHeight, r.bottom + dy);
            } else {
                OffsetRect(&r, dx, dy);
            }
            MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            continue;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            continue;
        // A left button press ends the mode and keeps the current place; the press itself is used
        // up, as is other mouse input.
        if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) || msg.message == WM_NCLBUTTONDOWN) {
            if (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN)
                return;
            continue;
        }
        // Everything else, such as painting, still reaches its window while the loop runs.
        DispatchMessage(&msg);
    }
}

// Alt+Esc, Alt+Tab and Alt+F6: the next top-level window that can take it
// becomes active, and the one that was active goes to the bottom.
void switchToNextWindow(HWND from) {
    // Walks the order once round, beginning after `from`. With four windows and `from` at index 2
    // it tries 3, 0 and 1, and never `from` itself. If none qualifies, nothing changes, not even
    // the place of `from`.
    std::vector<HWND> order = topLevelWindows();
    auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end())
        return;
    std::size_t start = static_cast<std::size_t>(it - order.begin());
    for (std::size_t k = 1; k < order.size(); ++k) {
        // Hidden and disabled windows cannot take the activation, and an open menu is a window of
        // its own that must not be switched to.
        Window* next = findWindow(order[(start + k) % order.size()]);
        if (!next || !(next->style & WS_VISIBLE) || (next->style & WS_DISABLED) || !next->cls
            || text::equalsNoCase(next->cls->name, kMenuClassName))
            continue;
        HWND target = next->handle;
        // SWP_NOACTIVATE leaves the activation alone here, so that the next call alone decides
        // which window becomes active.
        SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        activateWindow(target, WA_ACTIVE);
        return;
    }
}

// Dragging a window by its caption: it follows the mouse a cell at a time
// until the button is released.
void dragByCaption(HWND hwnd, POINT start) {
    Window* w = findWindow(hwnd);
    if (!w || w->minimized || w->maximized)
        return;
    RECT origin = w->rect;
    for (;;) {
        MSG msg;
        fetchMessage(&msg, 0, 0, 0, Remove::Yes, Block::Yes);
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (!IsWindow(hwnd))
            return;
        bool move = msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE;
        bool up = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
        if (move || up) {
            // Counts cell borders crossed, not pixels: with cells 8 pixels wide, going from x 15
            // to 16 is 2 - 1 = 1 cell. The place is always worked out from `origin` and `start`,
            // so no rounding error builds up during the drag.
            int dx = floorDiv(msg.pt.x, kCellWidth) - floorDiv(start.x, kCellWidth);
            int dy = floorDiv(msg.pt.y, kCellHeight) - floorDiv(start.y, kCellHeight);
            RECT now;
            GetWindowRect(hwnd, &now);
            int x = origin.left + dx * kCellWidth, y = origin.top + dy * kCellHeight;
            // Movement inside one cell leaves the place as it is, and the window is then not
            // touched.
            if (x != now.left || y != now.top)
                SetWindowPos(hwnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // The release is tested after the move, so the place where the button came up still
            // counts.
            if (up)
                return;
            continue;
        }
        // Esc puts the window back where the drag began.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            SetWindowPos(hwnd, 0, origin.left, origin.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            || (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
            || (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCRBUTTONUP))
            continue;
        DispatchMessage(&msg);
    }
}

}  // namespace

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

// Frame gestures and system keys mostly come back as WM_SYSCOMMAND sent to the window, so its own
// procedure sees the command before the case below carries it out. Cases that send messages use
// `hwnd` afterwards, since the Window may be gone by then. An unknown handle gives 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_NCHITTEST: {
        // The casts to short keep the sign: 0xFFFF is -1, a point just left of or above the
        // screen's origin.
        POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        return static_cast<LRESULT>(hitTest(*w, pt));
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_ERASEBKGND: {
        if (!w->cls || !w->cls->wc.hbrBackground)
            return 0;
        eraseBackground(*w, static_cast<HDC>(wParam));
        return 1;
    }
    case WM_ICONERASEBKGND: return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair marks the window as painted; without it WM_PAINT would keep coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        auto text = reinterpret_cast<LPCSTR>(lParam);
        w->text = text ? text : "";
        w->frameDirty = true;
        return TRUE;
    }
    case WM_GETTEXT: {
        auto buffer = reinterpret_cast<LPSTR>(lParam);
        int max = static_cast<int>(wParam);
        if (!buffer || max <= 0)
            return 0;
        // One place is kept for the terminator: "Hello" with room for 4 copies "Hel" and returns
        // 3.
        std::size_t n = std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(max - 1));
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETREDRAW: w->redraw = wParam != 0; return 0;
    case WM_NCACTIVATE: w->frameDirty = true; return TRUE;
    case WM_ACTIVATE:
        // A newly activated top-level window takes the focus itself unless one of its children
        // already has it. Only the low word tells the kind of activation.
        if (LOWORD(static_cast<LPARAM>(wParam)) != WA_INACTIVE && !w->minimized && !isChildWindow(*w)) {
            HWND focus = GetFocus();
            if (!focus || !IsChild(hwnd, focus))
                SetFocus(hwnd);
        }
        return 0;
    case WM_CANCELMODE: ReleaseCapture(); return 0;
    case WM_VKEYTOITEM:
    // -1 tells the list box to do its usual work for the key.
    case WM_CHARTOITEM: return -1;
    case WM_CTLCOLOR: {
        HDC hdc = static_cast<HDC>(wParam);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        // A system colour plus one stands for its brush, the same convention class backgrounds
        // use.
        return static_cast<LRESULT>(COLOR_WINDOW + 1);
    }
    case WM_SYSKEYDOWN: {
        bool alt = (lParam & KF_ALTDOWN_BIT) != 0;
        if (alt && wParam == VK_F4) {
            Window* top = topLevelOf(w);
            // The key may have gone to a child, so the command goes to the top-level window. It is
            // posted, so the window closes only after this key has been dealt with.
            PostMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        if (alt && (wParam == VK_ESCAPE || wParam == VK_F6 || wParam == VK_TAB)) {
            switchToNextWindow(topLevelOf(w)->handle);
            return 0;
        }
        if (!alt && wParam == VK_F10) {
            Window* top = topLevelOf(w);
            sendMessage(*top, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        }
        if (!alt && wParam == VK_RETURN && w->minimized) {
            sendMessage(*w, WM_SYSCOMMAND, SC_RESTORE, 0);
            return 0;
        }
        return 0;
    }
    case WM_SYSCHAR: {
        Window* top = topLevelOf(w);
        // Alt and a key: the system menu for Space, else the menu bar's
        // entry with that mnemonic.
        if (!(lParam & KF_ALTDOWN_BIT))
            return 0;
        sendMessage(*top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    }
    case WM_SYSCOMMAND: {
        // The low four bits of a system command are not part of it: 0xF012 is handled as 0xF010,
        // SC_MOVE.
        WPARAM command = wParam & 0xFFF0;
        switch (command) {
        case SC_CLOSE: sendMessage(*w, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE:
            if (w->minimized && !sendMessage(*w, WM_QUERYOPEN, 0, 0))
                return 0;
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return 0;
        case SC_RESTORE: restoreFromIcon(*w); return 0;
        case SC_KEYMENU: {
            auto ch = static_cast<char>(lParam & 0xFF);
            // Space opens the system menu. With no character, F10 does so too for an icon or a
            // window without a menu bar; otherwise it enters the bar at its first entry without
            // opening it.
            if (ch == ' ' || (ch == 0 && w->minimized) || (ch == 0 && !w->menu)) {
                if (w->style & WS_SYSMENU)
                    trackSystemMenu(*w);
                return 0;
            }
            if (ch == 0) {
                trackMenuBar(*w, 0, OpenPopup::No, std::nullopt);
                return 0;
            }
            if (!translateMenuChar(*w, ch))
                MessageBeep(0);
            return 0;
        }
        case SC_MOVE:
        case SC_SIZE: keyboardMoveOrSize(hwnd, command == SC_SIZE); return 0;
        case SC_MOUSEMENU: return 0;
        default: return 0;
        }
    }
    case WM_NCLBUTTONDOWN: {
        POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        switch (wParam) {
        case HTSYSMENU: trackSystemMenu(*w); return 0;
        case HTMENU: {
            // Stays -1 unless the point is on an entry, and then no tracking starts.
            int item = -1;
            if (menuBarHitTest(*w, pt, &item) && item >= 0)
                trackMenuBar(*w, item, OpenPopup::Yes, pt);
            return 0;
        }
        case HTMINBUTTON: sendMessage(*w, WM_SYSCOMMAND, SC_MINIMIZE, 0); return 0;
        case HTMAXBUTTON: sendMessage(*w, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, 0); return 0;
        case HTVSCROLL:
        case HTHSCROLL: scrollFromFrame(*w, wParam, pt); return 0;
        case HTCAPTION:
            if (!isChildWindow(*w))
                dragByCaption(hwnd, pt);
            return 0;
        default: return 0;
        }
    }
    case WM_NCLBUTTONDBLCLK: {
        // Tested before the hit code, because a double click on any part of an icon restores it.
        if (w->minimized) {
            sendMessage(*w, WM_SYSCOMMAND, SC_RESTORE, 0);
            return 0;
        }
        if (wParam == HTSYSMENU) {
            sendMessage(*w, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX)) {
            sendMessage(*w, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, 0);
            return 0;
        }
        // The second of two quick presses arrives as a double click; without this, every other one
        // would not scroll.
        if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
            POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            scrollFromFrame(*w, wParam, pt);
        }
        return 0;
    }
    case WM_NCRBUTTONUP:
        if (w->minimized && (w->style & WS_SYSMENU))
            trackSystemMenu(*w);
        return 0;
    default: return 0;
    }
}

LRESULT CallWindowProc(WindowProc proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}
