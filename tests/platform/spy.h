// A window procedure that records what reaches it, and a checker that
// compares the record with an expected sequence, field by field where the
// expectation asks for it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/api.h"

namespace spy {

struct Message {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

enum Check : unsigned { Msg = 0, Hwnd = 1, WParam = 2, LParam = 4 };

struct Expected {
    UINT message = 0;
    unsigned check = Msg;
    HWND hwnd = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Painting and text queries are left out of the record unless a test asks
// for them: they come whenever the layer redraws and say nothing of the
// order of the other messages.
inline std::vector<Message>& log() {
    static std::vector<Message> l;
    return l;
}
inline bool& recordPaint() {
    static bool b = false;
    return b;
}

inline LRESULT record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool noise = message == WM_GETTEXT || message == WM_GETTEXTLENGTH || message == WM_CTLCOLOR
                 || message == WM_GETDLGCODE || message == WM_SETCURSOR || message == WM_NCHITTEST;
    bool paint = message == WM_PAINT || message == WM_ERASEBKGND || message == WM_NCPAINT;
    if (!noise && (!paint || recordPaint()))
        log().push_back({hwnd, message, wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

inline LRESULT SpyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return record(hwnd, message, wParam, lParam);
}

inline std::string describe(const std::vector<Message>& got) {
    std::string out;
    char line[96];
    for (const Message& m : got) {
        std::snprintf(line, sizeof line, "  hwnd %04x msg 0x%04x wParam %lu lParam %ld\n",
                      static_cast<unsigned>(m.hwnd), m.message, static_cast<unsigned long>(m.wParam),
                      static_cast<long>(m.lParam));
        out += line;
    }
    return out;
}

inline void expectSequence(const std::vector<Message>& got, const std::vector<Expected>& want, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(got.size(), want.size()) << describe(got);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].message, want[i].message) << "at " << i << "\n" << describe(got);
        if (want[i].check & Hwnd) {
            EXPECT_EQ(got[i].hwnd, want[i].hwnd) << "at " << i;
        }
        if (want[i].check & WParam) {
            EXPECT_EQ(got[i].wParam, want[i].wParam) << "at " << i;
        }
        if (want[i].check & LParam) {
            EXPECT_EQ(got[i].lParam, want[i].lParam) << "at " << i;
        }
    }
}

inline ATOM registerSpyClass(const char* name, UINT style = 0, HBRUSH background = 0) {
    WNDCLASS wc;
    wc.style = style;
    wc.lpfnWndProc = SpyProc;
    wc.lpszClassName = name;
    wc.hbrBackground = background;
    return RegisterClass(&wc);
}

}  // namespace spy
