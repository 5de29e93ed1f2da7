// A small program on the layer, driven through the headless harness as a
// person would: its window shows, paints, takes keys, clicks and timer
// ticks, and ends through WM_QUIT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/headless/harness.h"

namespace {

using platform::headless::Harness;

// Runs a complete small program, from class registration to its exit code, and checks it from
// outside by screen contents and recorded events. The harness starts the entry function, whose
// message loop feeds the window procedure; that procedure paints text from the shared record and
// writes characters, commands and timer ticks back into it. The fixture resets the record before a
// test starts the program, since the text and the window handle live there too.
struct Seen {
    std::string painted = "Hello";
    std::vector<std::string> events;
    int ticks = 0;
    HWND main = 0;
};
Seen g_seen;

LRESULT FlowMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The button sits two cells in and two rows down in the client area. Its id, 101, comes
        // back as wParam of WM_COMMAND.
        CreateWindow("BUTTON", "&Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 16, 32, 64, 16, hwnd,
                     static_cast<HMENU>(101), 0, nullptr);
        SetTimer(hwnd, 1, 1000, nullptr);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        SetBkMode(hdc, TRANSPARENT);
        TextOut(hdc, 0, 0, g_seen.painted.c_str(), static_cast<int>(g_seen.painted.size()));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CHAR: g_seen.events.push_back(std::string("char ") + static_cast<char>(wParam)); return 0;
    case WM_COMMAND:
        // The high word of lParam holds the notification code, which is 0 for a button click, so
        // pressing this button logs "command 101 0".
        g_seen.events.push_back("command " + std::to_string(wParam) + " " + std::to_string(HIWORD(lParam)));
        return 0;
    case WM_TIMER: ++g_seen.ticks; return 0;
    case WM_DESTROY:
        KillTimer(hwnd, 1);
        // The 7 travels in WM_QUIT's wParam, ends the message loop and becomes the program's
        // return value.
        PostQuitMessage(7);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int TestWinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASS wc;
    wc.lpfnWndProc = FlowMainProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "FlowMain";
    if (!RegisterClass(&wc))
        return 0;
    HWND hwnd = CreateWindow("FlowMain", "Flow", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 40 * 8,
                             10 * 16, 0, 0, instance, nullptr);
    // Set only after CreateWindow returns, so the handle is still 0 in the record while WM_CREATE
    // is handled.
    g_seen.main = hwnd;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        // Makes WM_CHAR messages out of key presses; without it typing would log no characters.
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

const platform::ResourceTable& Resources() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid for every harness.
    static const platform::ResourceTable table;
    return table;
}

class ProgramFlow : public ::testing::Test {
protected:
    void SetUp() override { g_seen = Seen{}; }
    Harness h{{60, 20}};
};

TEST_F(ProgramFlow, WindowShowsWithCaptionPaintAndButton) {
    h.start(TestWinMain, Resources());
    ASSERT_TRUE(h.programRunning());
    EXPECT_NE(h.row(0).find("Flow"), std::string::npos) << h.text();
    EXPECT_EQ(h.row(1).substr(1, 5), "Hello") << h.text();
    EXPECT_TRUE(h.contains("Go")) << h.text();
    EXPECT_EQ(h.findWindow("Flow"), g_seen.main);
}

TEST_F(ProgramFlow, KeysBecomeCharactersAndClicksCommands) {
    h.start(TestWinMain, Resources());
    h.type("ab");
    // Stops the test here if too few events came, before the indexing below could run past the
    // end.
    ASSERT_GE(g_seen.events.size(), 2u);
    EXPECT_EQ(g_seen.events[0], "char a");
    EXPECT_EQ(g_seen.events[1], "char b");
    auto at = h.find("Go");
    ASSERT_TRUE(at);
    h.click(at->first, at->second);
    EXPECT_EQ(g_seen.events.back(), "command 101 0");
}

TEST_F(ProgramFlow, APollingLoopShowsWhatItPaintedBeforeItWaits) {
    h.start(TestWinMain, Resources());
    bool shown = false;
    h.call([&] {
        g_seen.painted = "World";
        InvalidateRect(g_seen.main, nullptr, TRUE);
        MSG msg;
        // The invalidation has to reach the window as a WM_PAINT fetched by this loop. The screen
        // is read inside the same call, right after the queue runs empty and before any blocking
        // GetMessage.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        shown = h.contains("World");
    });
    EXPECT_TRUE(shown) << h.text();
}

TEST_F(ProgramFlow, TimerTicksOnTheTestClockAndCloseEndsTheProgram) {
    h.start(TestWinMain, Resources());
    EXPECT_EQ(g_seen.ticks, 0);
    h.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(g_seen.ticks, 0);
    h.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(g_seen.ticks, 1);
    // The clock stands at 1000 ms, so another 3000 passes the ticks due at 2000, 3000 and 4000 and
    // brings the count from 1 to 4.
    h.advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(g_seen.ticks, 4);
    // Alt+F4 closes the window through DefWindowProc; its WM_DESTROY handler posts the quit
    // message that yields exit code 7.
    h.key(VK_F4, platform::ModAlt);
    EXPECT_FALSE(h.programRunning());
    EXPECT_EQ(h.exitCode(), 7);
}

}  // namespace
