// Small helpers the control window procedures share: cell geometry, the
// WM_COMMAND notification to the parent, copying text into a caller's
// buffer, and the private messages controls send one another.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text_case.h"
#include "platform/user/user.h"

namespace platform::controls {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Messages the controls use among themselves (an edit inside a combo box
// hands it the keys that open, close and move its list). They lie above
// every number a program uses.
constexpr UINT kComboEditKey = 0x7F10;     // wParam: the virtual key; lParam: the modifiers
constexpr UINT kComboIsDropped = 0x7F11;   // answers 1 while the list is open
constexpr UINT kComboListPicked = 0x7F12;  // the list tells its combo box a line was clicked

inline int clientCols(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return (r.right - r.left) / kCellWidth;
}

inline int clientRows(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return (r.bottom - r.top) / kCellHeight;
}

// WM_COMMAND as 16-bit Windows carries a control's notification.
inline void notifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent)
        SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)), MAKELPARAM(control, code));
}

// WM_GETTEXT into a buffer of `room` bytes: at most room - 1 characters and
// the terminating zero; returns the count copied.
inline LRESULT copyTextOut(std::string_view text, WPARAM room, LPARAM buffer) {
    if (buffer == 0 || room == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(text.size(), room - 1);
    auto* out = reinterpret_cast<char*>(buffer);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

inline std::string textFrom(LPARAM lParam) {
    auto* p = reinterpret_cast<const char*>(lParam);
    return p ? std::string(p) : std::string();
}

inline bool isVisible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }

// Draws a visible control at once, outside WM_PAINT, so that a change of its
// state shows without waiting for the next paint.
inline void paintAtOnce(HWND hwnd, void (*paint)(HWND, HDC)) {
    if (!isVisible(hwnd))
        return;
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return;
    paint(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
}

// Class names are matched without regard to case.
inline bool hasClassName(std::string_view a, std::string_view b) { return text::equalsNoCase(a, b); }

inline bool hasClass(HWND hwnd, std::string_view name) {
    char buffer[64];
    int n = GetClassName(hwnd, buffer, sizeof buffer);
    return n >= 0 && hasClassName(std::string_view(buffer, static_cast<std::size_t>(n)), name);
}

}  // namespace platform::controls
