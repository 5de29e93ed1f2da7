// The harness itself: finding windows and reading controls, typed text,
// resizing, and the guard that fails a test instead of letting it hang.
#include "platform/headless/harness.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/user/paint_helpers.h"
#include "platform/user/user.h"

namespace {

using platform::headless::Harness;

std::string g_typed;

LRESULT TypingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        g_typed += static_cast<char>(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_typed.clear();
        WNDCLASS wc;
        wc.lpfnWndProc = TypingProc;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "Typing";
        ASSERT_TRUE(RegisterClass(&wc));
        main = CreateWindow("Typing", "Main", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 8, 16, 40 * 8, 12 * 16, 0, 0, 0,
                            nullptr);
    }
    Harness h{{60, 20}};
    HWND main = 0;
};

TEST_F(HarnessTest, FindsWindowsAndReadsListContentsAndSelection) {
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL, 0, 0, 20 * 8, 5 * 16, main,
                             static_cast<HMENU>(13), 0, nullptr);
    HWND label = CreateWindow("STATIC", "Path", WS_CHILD | WS_VISIBLE, 0, 6 * 16, 10 * 8, 16, main,
                              static_cast<HMENU>(14), 0, nullptr);
    ASSERT_TRUE(list);
    for (const char* line : {"one", "two", "three"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    SendMessage(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(1, 2));
    h.runUntilIdle();

    EXPECT_EQ(h.findWindow("Main"), main);
    EXPECT_EQ(h.findWindow("Main", "Typing"), main);
    EXPECT_FALSE(h.findWindow("Main", "Other"));
    EXPECT_EQ(h.findControl(main, 13), list);
    EXPECT_EQ(h.findChild(main, "static"), label);
    EXPECT_EQ(h.findChild(main, "", "Path"), label);
    EXPECT_EQ(h.windowText(label), "Path");
    EXPECT_EQ(h.className(list), "LISTBOX");
    EXPECT_EQ(h.listItems(list), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(h.listSelection(list), (std::vector<int>{1, 2}));
    EXPECT_TRUE(h.contains("three")) << h.text();
}

TEST_F(HarnessTest, TypedTextArrivesAsCharactersInOrder) {
    h.type("Ab c.9!");
    EXPECT_EQ(g_typed, "Ab c.9!");
    h.key('Q', platform::ModShift);
    h.key(VK_RETURN);
    EXPECT_EQ(g_typed, "Ab c.9!Q\r");
}

TEST_F(HarnessTest, ResizeKeepsWindowsWhereTheyAre) {
    h.runUntilIdle();
    auto before = h.find("Main");
    ASSERT_TRUE(before);
    h.resize({70, 25});
    EXPECT_EQ(h.screenSize(), (platform::CellSize{70, 25}));
    EXPECT_EQ(h.find("Main"), before);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 70 * 8);
    EXPECT_EQ(h.cell(65, 22).bg, platform::systemColor(COLOR_BACKGROUND)) << "the new part is desktop";
}

int BusyWinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    for (volatile bool forever = true; forever;) {
    }
    return 0;
}

TEST(HarnessGuard, AProgramThatNeverWaitsFailsTheTest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Harness h({40, 10});
            h.setGuard(std::chrono::milliseconds(200));
            static const platform::ResourceTable resources;
            h.start(BusyWinMain, resources);
        },
        "did not become idle");
}

TEST(HarnessGuard, AWaitOnTheTestThreadThatNothingEndsFailsTheTest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Harness h({40, 10});
            h.setGuard(std::chrono::milliseconds(200));
            MSG msg;
            GetMessage(&msg, 0, 0, 0);
        },
        "waits for input that no test sends");
}

}  // namespace
