// Every cell of every window within reach: a top-level window placed past
// the screen's edge comes in as far as it fits, and the cells of a window
// that still lies past the edge (larger than the screen, or left there when
// the screen shrank) are drawn all the same, so that a front-end whose view
// pans over the screen's cells can show each of them.
#include <gtest/gtest.h>

#include <string>

#include "platform/api.h"
#include "platform/headless/harness.h"

namespace {

using platform::headless::Harness;

void RegisterPlain() {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "Plain";
    RegisterClass(&wc);
}

RECT RectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

void ExpectRect(const RECT& got, const RECT& wanted) {
    EXPECT_EQ(got.left, wanted.left);
    EXPECT_EQ(got.top, wanted.top);
    EXPECT_EQ(got.right, wanted.right);
    EXPECT_EQ(got.bottom, wanted.bottom);
}

TEST(ScreenReach, TopLevelWindowsPlacedPastTheEdgeAreMovedInWhereTheyFit) {
    Harness h({80, 30});  // 640 x 480 pixels
    RegisterPlain();
    struct Case {
        const char* name;
        RECT asked;
        RECT placed;
    };
    const Case cases[] = {
        {"on the screen", {16, 32, 336, 192}, {16, 32, 336, 192}},
        {"past the right and bottom edges", {400, 400, 720, 560}, {320, 320, 640, 480}},
        {"before the left and top edges", {-40, -32, 280, 128}, {0, 0, 320, 160}},
        {"wider than the screen", {80, 16, 880, 176}, {0, 16, 800, 176}},
        {"taller than the screen", {80, 100, 400, 700}, {80, 0, 400, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (DWORD visible : {DWORD{0}, WS_VISIBLE}) {
            HWND hwnd = CreateWindow("Plain", "Placed", WS_OVERLAPPEDWINDOW | visible, c.asked.left, c.asked.top,
                                     c.asked.right - c.asked.left, c.asked.bottom - c.asked.top, 0, 0, 0, nullptr);
            ASSERT_TRUE(hwnd);
            ExpectRect(RectOf(hwnd), c.placed);
            DestroyWindow(hwnd);
        }
    }
    // A child keeps the place its parent's client area gives it.
    HWND parent = CreateWindow("Plain", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 160, 0, 0, 0, nullptr);
    HWND child = CreateWindow("Plain", "", WS_CHILD | WS_VISIBLE, 600, 400, 80, 32, parent, 0, 0, nullptr);
    POINT corner{0, 0};
    ClientToScreen(child, &corner);
    POINT parentCorner{0, 0};
    ClientToScreen(parent, &parentCorner);
    EXPECT_EQ(corner.x - parentCorner.x, 600);
    EXPECT_EQ(corner.y - parentCorner.y, 400);
}

// A window moved or grown while hidden, or left past the edge of a screen
// that shrank, comes in when it is shown again; while it stays shown it keeps
// its place, and its cells past the edge are drawn beyond the screen's size,
// which the programs still see as the screen.
TEST(ScreenReach, CellsPastTheEdgeAreDrawnAndShowingAgainBringsAWindowIn) {
    Harness h({100, 35});
    RegisterPlain();
    HWND hwnd =
        CreateWindow("Plain", "Far corner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 480, 400, 320, 160, 0, 0, 0, nullptr);
    h.runUntilIdle();
    ExpectRect(RectOf(hwnd), {480, 400, 800, 560});

    h.resize({80, 30});
    ExpectRect(RectOf(hwnd), {480, 400, 800, 560});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(h.screenSize().cols, 100);
    EXPECT_EQ(h.screenSize().rows, 35);
    auto caption = h.find("Far corner");
    ASSERT_TRUE(caption) << h.text();
    EXPECT_GT(caption->first + 10, 80) << "the whole caption, across the screen's right edge";
    EXPECT_EQ(caption->second, 25);
    platform::Cell client = h.cell(98, 33);
    EXPECT_EQ(RGB(client.bg.r, client.bg.g, client.bg.b), GetSysColor(COLOR_WINDOW)) << "its far corner is drawn";

    ShowWindow(hwnd, SW_HIDE);
    h.runUntilIdle();
    EXPECT_EQ(h.screenSize().cols, 80) << "nothing is past the edge any more";
    EXPECT_EQ(h.screenSize().rows, 30);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    h.runUntilIdle();
    ExpectRect(RectOf(hwnd), {320, 320, 640, 480});
    EXPECT_TRUE(h.contains("Far corner")) << h.text();

    // Grown while hidden, past the bottom edge: shown, it comes up.
    ShowWindow(hwnd, SW_HIDE);
    SetWindowPos(hwnd, 0, 0, 0, 320, 320, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ExpectRect(RectOf(hwnd), {320, 160, 640, 480});
}

}  // namespace
