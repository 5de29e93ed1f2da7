// Showing, minimizing to the icon line and restoring with the restore query;
// the busy cursor's marker; FlashWindow; input to a disabled window.
#include <gtest/gtest.h>

#include <string>

#include "platform/api.h"
#include "platform/headless/harness.h"
#include "platform/user/resources.h"

namespace {

using platform::headless::Harness;

// Takes a program's main window through its show states and checks the icon line, caption, focus
// and placement after each step. Tests start the program with a show command, then send keys and
// mouse input through the harness or run API calls inside its call function. The window procedure
// consults the shared record to allow or refuse opening an icon, and counts queries and key
// presses there. Several tests read the screen before the call returns, to tell what shows at once
// from what shows only when the program waits.
struct Seen {
    HWND main = 0;
    int queries = 0;
    BOOL allowOpen = FALSE;
    int keys = 0;
};
Seen g_seen;

// Windows created with this class share the one record, so allowOpen decides for a second window
// as well, and destroying either one ends the program.
LRESULT IconProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_QUERYOPEN: ++g_seen.queries; return g_seen.allowOpen;
    case WM_KEYDOWN: ++g_seen.keys; return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int IconWinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASS wc;
    wc.lpfnWndProc = IconProc;
    wc.hInstance = instance;
    // The name is looked up in the resource table below, whose text "PV" then appears in front of
    // the title on the icon line.
    wc.hIcon = LoadIcon(instance, "Main");
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "IconMain";
    RegisterClass(&wc);
    // At column 2, row 1, 30 cells wide and 8 high, so the caption is on screen row 1 and the
    // client area starts at (3, 2). It is created hidden, and the show command passed to the
    // program decides how it first appears.
    g_seen.main = CreateWindow("IconMain", "Shell", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 16, 16,
                               30 * 8, 8 * 16, 0, 0, instance, nullptr);
    ShowWindow(g_seen.main, show);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}

const platform::ResourceTable& Resources() {
    // The lambda runs once, on the first call; the static table then outlives each harness that is
    // given a reference to it.
    static const platform::ResourceTable table = [] {
        platform::ResourceTable t;
        t.icons.push_back({"Main", "PV"});
        t.cursors.push_back({"Sleepy", "Busy"});
        return t;
    }();
    return table;
}

class ShowStates : public ::testing::Test {
protected:
    void SetUp() override { g_seen = Seen{}; }
    Harness h{{60, 20}};
};

TEST_F(ShowStates, MinimizedWindowIsAnIconRestoredOnlyWhenTheQueryAllows) {
    h.start(IconWinMain, Resources(), "", SW_SHOWMINIMIZED);
    EXPECT_TRUE(IsIconic(g_seen.main));
    // Row 19 is the last of the 20 rows and serves as the icon line.
    EXPECT_EQ(h.row(19).substr(0, 10), "[PV Shell]") << h.text();
    EXPECT_EQ(h.row(1).find("Shell"), std::string::npos) << "nothing of the window but its icon";
    EXPECT_FALSE(GetFocus()) << "an icon has no focus";

    // Cell 2 lies within the ten cells of "[PV Shell]". allowOpen is still FALSE, so the query is
    // counted but the icon stays.
    h.doubleClick(2, 19);
    EXPECT_EQ(g_seen.queries, 1);
    EXPECT_TRUE(IsIconic(g_seen.main)) << "the program refused";

    g_seen.allowOpen = TRUE;
    h.key(VK_RETURN);  // Enter on the active icon asks the same
    EXPECT_EQ(g_seen.queries, 2);
    EXPECT_FALSE(IsIconic(g_seen.main));
    EXPECT_NE(h.row(1).find("Shell"), std::string::npos) << h.text();
    EXPECT_EQ(h.row(19).substr(0, 10), std::string(10, ' ')) << "the icon line is empty again";
    EXPECT_EQ(GetFocus(), g_seen.main);

    // The system menu minimizes it again; its Restore entry brings it back.
    h.key(VK_SPACE, platform::ModAlt);
    // N and R pick Minimize and Restore from the menu that Alt+Space opens. Minimizing asks
    // nothing; restoring raises the query count from 2 to 3, and allowOpen is still TRUE from
    // above.
    h.key('N');
    EXPECT_TRUE(IsIconic(g_seen.main));
    h.key(VK_SPACE, platform::ModAlt);
    h.key('R');
    EXPECT_FALSE(IsIconic(g_seen.main));
    EXPECT_EQ(g_seen.queries, 3);
}

TEST_F(ShowStates, MoveFromTheKeyboardAndMaximize) {
    h.start(IconWinMain, Resources());
    RECT before{}, after{};
    h.call([&] { GetWindowRect(g_seen.main, &before); });
    h.key(VK_SPACE, platform::ModAlt);
    h.key('M');
    // In keyboard move mode an arrow key shifts the window by one cell: two to the right make 16
    // pixels, one down makes 16. Enter then keeps the new place.
    h.key(VK_RIGHT);
    h.key(VK_RIGHT);
    h.key(VK_DOWN);
    h.key(VK_RETURN);
    h.call([&] { GetWindowRect(g_seen.main, &after); });
    EXPECT_EQ(after.left, before.left + 16);
    EXPECT_EQ(after.top, before.top + 16);
    EXPECT_EQ(h.find("Shell")->second, 2) << h.text();
    // Esc puts it back where the move began.
    h.key(VK_SPACE, platform::ModAlt);
    h.key('M');
    h.key(VK_LEFT);
    h.key(VK_ESCAPE);
    RECT again{};
    h.call([&] { GetWindowRect(g_seen.main, &again); });
    EXPECT_EQ(again.left, after.left);

    // Dragging the caption moves the window with the mouse.
    auto title = h.find("Shell");
    ASSERT_TRUE(title);
    h.press(title->first, title->second);
    // Three cells right and two down come to 24 and 32 pixels, measured from the point where the
    // caption was pressed.
    h.move(title->first + 3, title->second + 2);
    h.release(title->first + 3, title->second + 2);
    RECT dragged{};
    h.call([&] { GetWindowRect(g_seen.main, &dragged); });
    EXPECT_EQ(dragged.left, after.left + 24);
    EXPECT_EQ(dragged.top, after.top + 32);
    EXPECT_EQ(h.find("Shell")->second, title->second + 2);
    // The dragged position becomes the one that restoring from the maximized state must bring
    // back.
    after = dragged;

    h.call([&] { ShowWindow(g_seen.main, SW_SHOWMAXIMIZED); });
    RECT full{};
    h.call([&] { GetWindowRect(g_seen.main, &full); });
    // Maximized, the window covers the whole screen of 60 by 20 cells, 480 by 320 pixels.
    EXPECT_EQ(full.right - full.left, 60 * 8);
    EXPECT_EQ(full.bottom - full.top, 20 * 16);
    EXPECT_TRUE(IsZoomed(g_seen.main));
    h.call([&] { ShowWindow(g_seen.main, SW_RESTORE); });
    h.call([&] { GetWindowRect(g_seen.main, &again); });
    EXPECT_EQ(again.left, after.left);
    EXPECT_EQ(again.right, after.right);
}

TEST_F(ShowStates, AltEscapeGoesToTheNextWindowIconsIncluded) {
    h.start(IconWinMain, Resources());
    HWND other = 0;
    h.call([&] {
        // Takes the instance handle from the main window, because this code runs outside the
        // program's entry function and isn't handed one.
        other = CreateWindow("IconMain", "Other", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 200, 64, 160, 64, 0, 0,
                             HINSTANCE(GetWindowWord(g_seen.main, GWW_HINSTANCE)), nullptr);
        // Shows the new window as an icon without activating it, so the main window is still
        // active when Alt+Esc is pressed.
        ShowWindow(other, SW_SHOWMINNOACTIVE);
    });
    ASSERT_EQ(GetActiveWindow(), g_seen.main);
    h.key(VK_ESCAPE, platform::ModAlt);
    EXPECT_EQ(GetActiveWindow(), other) << "the icon is active";
    g_seen.allowOpen = TRUE;
    // Enter opens the active icon only because allowOpen was set just before; the opened window
    // then takes the focus that an icon doesn't have.
    h.key(VK_RETURN);
    EXPECT_FALSE(IsIconic(other));
    EXPECT_EQ(GetFocus(), other);
    h.key(VK_F6, platform::ModAlt);
    EXPECT_EQ(GetActiveWindow(), g_seen.main);
    EXPECT_EQ(GetFocus(), g_seen.main);
}

TEST_F(ShowStates, BusyCursorShowsItsMarkerInTheActiveCaption) {
    h.start(IconWinMain, Resources());
    HCURSOR arrow = 0, busy = 0;
    h.call([&] {
        // A null instance asks for a system cursor, while "Sleepy" is found through the program's
        // own instance in its resource table.
        arrow = LoadCursor(0, IDC_ARROW);
        busy = LoadCursor(HINSTANCE(GetWindowWord(g_seen.main, GWW_HINSTANCE)), "Sleepy");
    });
    ASSERT_TRUE(busy);
    EXPECT_EQ(h.find("Busy"), std::nullopt);
    // The marker must show at once, before the program waits again.
    bool shownAtOnce = false;
    h.call([&] {
        SetCursor(busy);
        // Read inside the call, while the program hasn't yet returned to its message loop; after
        // the call a late marker would look the same as an immediate one.
        shownAtOnce = h.contains("Busy");
    });
    EXPECT_TRUE(shownAtOnce);
    // Row 1 is the caption row of the main window.
    EXPECT_EQ(h.find("Busy")->second, 1) << h.text();
    h.call([&] { SetCursor(arrow); });
    EXPECT_FALSE(h.contains("Busy"));
    EXPECT_FALSE(LoadCursor(HINSTANCE(GetWindowWord(g_seen.main, GWW_HINSTANCE)), "NoSuchCursor"));
}

TEST_F(ShowStates, DrawingOutsidePaintShowsBeforeTheProgramWaits) {
    h.start(IconWinMain, Resources());
    bool textShown = false, flashShown = false, flashGone = false;
    h.call([&] {
        HDC hdc = GetDC(g_seen.main);
        TextOut(hdc, 0, 0, "COPYING: A -> B", 15);
        ReleaseDC(g_seen.main, hdc);
        textShown = h.contains("COPYING: A -> B");
        // This context stays open during both checks, so the inversion has to show without waiting
        // for ReleaseDC.
        hdc = GetDC(g_seen.main);
        RECT r{0, 0, 8, 16};
        InvertRect(hdc, &r);
        flashShown = h.cell(3, 2).attrs & platform::AttrReverse;
        // Inverting the same cell a second time restores it. Cell (3, 2) is the first cell of the
        // client area.
        InvertRect(hdc, &r);
        flashGone = !(h.cell(3, 2).attrs & platform::AttrReverse);
        ReleaseDC(g_seen.main, hdc);
    });
    EXPECT_TRUE(textShown) << h.text();
    EXPECT_TRUE(flashShown);
    EXPECT_TRUE(flashGone);
}

// On a terminal the frames drawn while a program works come at most at the
// front-end's pace: what is drawn just after a frame shows with the next one
// (here, once the program waits), except a busy cursor, which shows at once.
TEST_F(ShowStates, DrawingWhileWorkingShowsAtTheFrontEndsPace) {
    h.start(IconWinMain, Resources());
    // With an hour between frames, none falls due while the test runs, so what becomes visible
    // during the call was forced out by something other than the pace.
    h.frontEnd().setFrameInterval(std::chrono::hours(1));
    // Each flag starts at the value that fails its check, so the test can't pass if the call below
    // never sets them.
    bool drawnShown = true, polledShown = true, shownWithCursor = false;
    h.call([&] {
        HCURSOR arrow = LoadCursor(0, IDC_ARROW);
        HCURSOR busy = LoadCursor(HINSTANCE(GetWindowWord(g_seen.main, GWW_HINSTANCE)), "Sleepy");
        HDC hdc = GetDC(g_seen.main);
        TextOut(hdc, 0, 0, "DELETING: A", 11);
        ReleaseDC(g_seen.main, hdc);
        drawnShown = h.contains("DELETING: A");
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        polledShown = h.contains("DELETING: A");
        hdc = GetDC(g_seen.main);
        // The trailing blank brings the text to 11 characters, enough to cover the last letter of
        // "DELETING: A"; "DONE" is padded to 11 for the same reason.
        TextOut(hdc, 0, 0, "COPYING: B ", 11);
        ReleaseDC(g_seen.main, hdc);
        // Setting the busy cursor brings out a frame with the text drawn just before it, not the
        // marker alone.
        SetCursor(busy);
        shownWithCursor = h.contains("COPYING: B");
        SetCursor(arrow);
        hdc = GetDC(g_seen.main);
        TextOut(hdc, 0, 0, "DONE       ", 11);
        ReleaseDC(g_seen.main, hdc);
    });
    EXPECT_FALSE(drawnShown);
    EXPECT_FALSE(polledShown);
    EXPECT_TRUE(shownWithCursor);
    // Once the call is over the program waits again, and the frame held back until then is shown.
    EXPECT_TRUE(h.contains("DONE")) << h.text();
}

TEST_F(ShowStates, FlashWindowInvertsTheCaption) {
    h.start(IconWinMain, Resources());
    auto title = h.find("Shell");
    ASSERT_TRUE(title);
    // The background of the title's first cell is kept as the reference: TRUE must change it, and
    // FALSE must bring back exactly this colour.
    platform::Rgb active = h.cell(title->first, title->second).bg;
    h.call([&] { FlashWindow(g_seen.main, TRUE); });
    EXPECT_NE(h.cell(title->first, title->second).bg, active);
    h.call([&] { FlashWindow(g_seen.main, FALSE); });
    EXPECT_EQ(h.cell(title->first, title->second).bg, active);
}

TEST_F(ShowStates, DisabledWindowGetsNoInputAndBeeps) {
    h.start(IconWinMain, Resources());
    h.key('A');
    EXPECT_EQ(g_seen.keys, 1);
    h.call([&] { EnableWindow(g_seen.main, FALSE); });
    // Counted after the window was disabled, so the difference covers just the key and the click
    // that follow, one beep for each.
    int beeps = h.beeps();
    h.key('A');
    // Cell (5, 3) is inside the client area, so the click is aimed at the disabled window itself.
    h.click(5, 3);
    EXPECT_EQ(g_seen.keys, 1);
    EXPECT_EQ(h.beeps(), beeps + 2);
}

}  // namespace
