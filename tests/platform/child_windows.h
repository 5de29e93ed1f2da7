// The fixture part the control tests share: a parent window on the headless
// screen and children placed in cells, with their text and screen cells.
#pragma once

#include <string>
#include <utility>

#include "platform/headless/harness.h"

class ChildWindows {
protected:
    // Makes the parent window of class `className`, run by `proc`.
    HWND makeParent(const char* className, const char* caption, WindowProc proc) {
        WNDCLASS wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = className;
        RegisterClass(&wc);
        parent = CreateWindow(className, caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 560, 384, 0, 0, 0, nullptr);
        return parent;
    }

    HWND child(const char* cls, const char* text, DWORD style, int col, int row, int cols, int rows, int id) {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, col * 8, row * 16, cols * 8, rows * 16, parent,
                            static_cast<HMENU>(id), 0, nullptr);
    }

    static std::string text(HWND hwnd) {
        char buffer[256];
        GetWindowText(hwnd, buffer, sizeof buffer);
        return buffer;
    }

    // The screen cell of a child's client point (in cells).
    static std::pair<int, int> cellOf(HWND hwnd, int col, int row) {
        POINT p{col * 8, row * 16};
        ClientToScreen(hwnd, &p);
        return {p.x / 8, p.y / 16};
    }

    HWND parent = 0;
};
