// Message semantics of windows: the sequences that creation, focus,
// activation and destruction produce, and the queue's order and nesting.
#include <gtest/gtest.h>

#include "platform/api.h"
#include "platform/headless/harness.h"
#include "tests/platform/spy.h"

namespace {

using platform::headless::Harness;
using spy::Expected;

constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Gives each test its own Harness and the class "Spy", whose procedure logs messages. h is built
// before SetUp registers the class. The log and the paint switch are statics that outlive a test,
// so they must be reset here.
class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override {
        spy::log().clear();
        spy::recordPaint() = false;
        ASSERT_TRUE(spy::registerSpyClass("Spy"));
    }
    Harness h{{80, 30}};
};

TEST_F(WindowMessages, CreationSequences) {
    // CreateWindow of a visible overlapped window: creation, size and
    // position, then showing and activation, which gives it the focus.
    HWND main = CreateWindow("Spy", "Main", kMainStyle | WS_VISIBLE, 16, 32, 320, 160, 0, 0, 0, nullptr);
    ASSERT_TRUE(main);
    // The client area is smaller than the window: 8 pixels go at the left and right, 16 at the top
    // and bottom. So 320 by 160 gives 304 by 128, and the origin (16, 32) becomes (24, 48). Fields
    // not named in a check mask aren't compared.
    const std::vector<Expected> overlapped = {
        {WM_NCCREATE},
        {WM_CREATE},
        {WM_SIZE, spy::WParam | spy::LParam, 0, SIZE_RESTORED, MAKELPARAM(304, 128)},
        {WM_MOVE, spy::LParam, 0, 0, MAKELPARAM(24, 48)},
        {WM_SHOWWINDOW, spy::WParam, 0, TRUE},
        {WM_NCACTIVATE, spy::WParam, 0, TRUE},
        {WM_ACTIVATE, spy::WParam | spy::LParam, 0, WA_ACTIVE, 0},
        {WM_SETFOCUS, spy::WParam, 0, 0},
    };
    spy::expectSequence(spy::log(), overlapped, "visible overlapped window");
    EXPECT_EQ(GetFocus(), main);
    EXPECT_EQ(GetActiveWindow(), main);

    // A visible child: no activation and no focus.
    spy::log().clear();
    // For a child the menu argument carries the control id, read back below with GetDlgCtrlID.
    // This child has no frame, so its client size is the full 80 by 32.
    HWND child = CreateWindow("Spy", "", WS_CHILD | WS_VISIBLE, 8, 16, 80, 32, main, static_cast<HMENU>(5), 0, nullptr);
    const std::vector<Expected> childSequence = {
        {WM_NCCREATE, spy::Hwnd, child},
        {WM_CREATE, spy::Hwnd, child},
        {WM_SIZE, spy::LParam, 0, 0, MAKELPARAM(80, 32)},
        {WM_MOVE, spy::LParam, 0, 0, MAKELPARAM(8, 16)},
        {WM_SHOWWINDOW, spy::WParam, 0, TRUE},
    };
    spy::expectSequence(spy::log(), childSequence, "visible child");
    EXPECT_EQ(GetDlgCtrlID(child), 5);
    EXPECT_EQ(GetParent(child), main);
    EXPECT_EQ(GetFocus(), main);
}

TEST_F(WindowMessages, FocusMovesWithKillThenSet) {
    HWND main = CreateWindow("Spy", "Main", kMainStyle | WS_VISIBLE, 0, 0, 320, 160, 0, 0, 0, nullptr);
    HWND a = CreateWindow("Spy", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 16, main, static_cast<HMENU>(1), 0, nullptr);
    HWND b = CreateWindow("Spy", "", WS_CHILD | WS_VISIBLE, 0, 16, 80, 16, main, static_cast<HMENU>(2), 0, nullptr);
    SetFocus(a);
    spy::log().clear();
    EXPECT_EQ(SetFocus(b), a);
    // Each message names the other window in wParam: the loser learns who takes the focus, the
    // winner who had it.
    const std::vector<Expected> move = {
        {WM_KILLFOCUS, spy::Hwnd | spy::WParam, a, static_cast<WPARAM>(b)},
        {WM_SETFOCUS, spy::Hwnd | spy::WParam, b, static_cast<WPARAM>(a)},
    };
    spy::expectSequence(spy::log(), move, "focus from a to b");

    // A disabled window takes no focus, and disabling the focus drops it.
    EnableWindow(a, FALSE);
    spy::log().clear();
    // A refused SetFocus returns null and leaves the focus on b. Disabling b afterwards leaves no
    // focus at all; it doesn't pass to main.
    EXPECT_FALSE(SetFocus(a));
    EXPECT_EQ(GetFocus(), b);
    EnableWindow(b, FALSE);
    EXPECT_FALSE(GetFocus());
}

TEST_F(WindowMessages, ActivationPassesBetweenTopLevelWindows) {
    HWND first = CreateWindow("Spy", "First", kMainStyle | WS_VISIBLE, 0, 0, 320, 160, 0, 0, 0, nullptr);
    // Created without WS_VISIBLE, so first stays active until the ShowWindow call below starts the
    // sequence.
    HWND second = CreateWindow("Spy", "Second", kMainStyle, 80, 80, 320, 160, 0, 0, 0, nullptr);
    spy::log().clear();
    ShowWindow(second, SW_SHOWNORMAL);
    // The old window is deactivated before the new one is activated, and the focus moves last. The
    // low word of lParam in WM_ACTIVATE holds the other window; the high word, a minimized flag,
    // is 0.
    const std::vector<Expected> activation = {
        {WM_SHOWWINDOW, spy::Hwnd, second},
        {WM_NCACTIVATE, spy::Hwnd | spy::WParam, first, FALSE},
        {WM_ACTIVATE, spy::Hwnd | spy::WParam | spy::LParam, first, WA_INACTIVE, MAKELPARAM(second, 0)},
        {WM_NCACTIVATE, spy::Hwnd | spy::WParam, second, TRUE},
        {WM_ACTIVATE, spy::Hwnd | spy::WParam | spy::LParam, second, WA_ACTIVE, MAKELPARAM(first, 0)},
        {WM_KILLFOCUS, spy::Hwnd, first},
        {WM_SETFOCUS, spy::Hwnd | spy::WParam, second, static_cast<WPARAM>(first)},
    };
    spy::expectSequence(spy::log(), activation, "showing a second window");
    EXPECT_EQ(GetActiveWindow(), second);

    // Destroying the active window gives activation back to another one.
    DestroyWindow(second);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);
}

TEST_F(WindowMessages, DestructionReachesChildrenAfterTheirParent) {
    HWND main = CreateWindow("Spy", "Main", kMainStyle | WS_VISIBLE, 0, 0, 320, 160, 0, 0, 0, nullptr);
    HWND child = CreateWindow("Spy", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 16, main, static_cast<HMENU>(1), 0, nullptr);
    HWND grandchild =
        CreateWindow("Spy", "", WS_CHILD | WS_VISIBLE, 0, 0, 8, 16, child, static_cast<HMENU>(2), 0, nullptr);
    SetTimer(child, 3, 100, nullptr);
    SetFocus(grandchild);
    spy::log().clear();
    DestroyWindow(main);
    // Deactivation and the loss of focus come first, while the windows still exist. WM_DESTROY
    // then runs from the parent down and WM_NCDESTROY from the innermost window up, so a parent's
    // WM_DESTROY handler can still reach its children.
    const std::vector<Expected> destruction = {
        {WM_NCACTIVATE, spy::Hwnd | spy::WParam, main, FALSE},
        {WM_ACTIVATE, spy::Hwnd | spy::WParam, main, WA_INACTIVE},
        {WM_KILLFOCUS, spy::Hwnd, grandchild},
        {WM_DESTROY, spy::Hwnd, main},
        {WM_DESTROY, spy::Hwnd, child},
        {WM_DESTROY, spy::Hwnd, grandchild},
        {WM_NCDESTROY, spy::Hwnd, grandchild},
        {WM_NCDESTROY, spy::Hwnd, child},
        {WM_NCDESTROY, spy::Hwnd, main},
    };
    spy::expectSequence(spy::log(), destruction, "destroying a window with children");
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_FALSE(GetFocus());
    EXPECT_FALSE(KillTimer(child, 3)) << "the child's timer went with it";
    // Calls on a handle that is gone are refused, never a crash.
    EXPECT_FALSE(DestroyWindow(main));
    EXPECT_EQ(SendMessage(main, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(main, WM_USER, 0, 0));
}

TEST_F(WindowMessages, QueueOrderPostedBeforeInputBeforePaintBeforeTimers) {
    spy::recordPaint() = true;
    HWND main = CreateWindow("Spy", "Main", kMainStyle | WS_VISIBLE, 0, 0, 320, 160, 0, 0, 0, nullptr);
    // Works off what creation left behind, such as the first painting, so that it can't mix with
    // the messages checked below.
    h.runUntilIdle();
    SetTimer(main, 1, 10, nullptr);
    h.advance(std::chrono::milliseconds(10), Harness::Ticks::Jump);  // runs the tick at once
    spy::log().clear();
    // The four sources are set up in the reverse of the expected order: timer, paint, key, posted
    // message. A queue that merely kept the order of the calls would fail.
    SetTimer(main, 1, 10, nullptr);
    InvalidateRect(main, nullptr, TRUE);
    h.queue(platform::KeyEvent{'A', 'a', platform::ModNone});
    PostMessage(main, WM_USER + 1, 0, 0);
    h.advance(std::chrono::milliseconds(10), Harness::Ticks::Jump);
    // TranslateMessage turns the key press into a WM_CHAR that arrives before the key up.
    // WM_ERASEBKGND follows WM_PAINT because record logs a message before handing it to
    // DefWindowProc, and the erase message is sent from inside that call.
    const std::vector<Expected> order = {
        {WM_USER + 1},
        {WM_KEYDOWN, spy::WParam, 0, 'A'},
        {WM_CHAR, spy::WParam, 0, 'a'},
        {WM_KEYUP, spy::WParam, 0, 'A'},
        {WM_PAINT},
        {WM_ERASEBKGND},
        {WM_TIMER, spy::WParam, 0, 1},
    };
    spy::expectSequence(spy::log(), order, "one of each kind at once");
}

TEST_F(WindowMessages, DueTicksCoalesceAndTimerProcsRun) {
    HWND main = CreateWindow("Spy", "Main", kMainStyle | WS_VISIBLE, 0, 0, 320, 160, 0, 0, 0, nullptr);
    h.runUntilIdle();
    // Static so that the lambda can count without a capture, which it needs to convert to a plain
    // function pointer. The separate reset matters if the test runs more than once in a process.
    static int procTicks;
    procTicks = 0;
    // With no window, the id to use is the returned one, which KillTimer needs later. These ticks
    // call the procedure and add nothing to the log.
    UINT id = SetTimer(0, 0, 1000, [](HWND, UINT, UINT, DWORD) { ++procTicks; });
    ASSERT_NE(id, 0u);
    SetTimer(main, 7, 1000, nullptr);
    spy::log().clear();
    // Jump moves the clock in one step, and the five periods due merge into one tick per timer.
    // The single log entry is the WM_TIMER of timer 7.
    h.advance(std::chrono::milliseconds(5000), Harness::Ticks::Jump);
    EXPECT_EQ(procTicks, 1) << "five due ticks of a busy loop come as one";
    EXPECT_EQ(spy::log().size(), 1u);
    // Without Jump each period gives its own tick, so 3000 ms adds three to the one before, making
    // 4. After KillTimer the same span adds none.
    h.advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(procTicks, 4);
    EXPECT_TRUE(KillTimer(0, id));
    h.advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(procTicks, 4);
}

TEST_F(WindowMessages, BroadcastReachesEveryTopLevelWindow) {
    HWND a = CreateWindow("Spy", "A", kMainStyle | WS_VISIBLE, 0, 0, 320, 160, 0, 0, 0, nullptr);
    // Hidden, yet it must get the broadcast, while the child created next must not; hence exactly
    // two messages.
    HWND b = CreateWindow("Spy", "B", kMainStyle, 0, 0, 320, 160, 0, 0, 0, nullptr);
    CreateWindow("Spy", "", WS_CHILD, 0, 0, 8, 16, a, static_cast<HMENU>(1), 0, nullptr);
    spy::log().clear();
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("windows"));
    ASSERT_EQ(spy::log().size(), 2u);
    EXPECT_EQ(spy::log()[0].message, WM_WININICHANGE);
    std::vector<HWND> reached{spy::log()[0].hwnd, spy::log()[1].hwnd};
    EXPECT_NE(std::find(reached.begin(), reached.end(), a), reached.end());
    EXPECT_NE(std::find(reached.begin(), reached.end(), b), reached.end());
}

// WM_QUIT met by a loop nested in a message handler ends that loop; the
// loop puts it back so that the outer loop ends too.
int g_nestedQuits;
// Runs a message loop inside the WM_USER handler. The quit is already requested, so GetMessage
// works off what is waiting and then returns 0 with the exit code, 3, in msg.wParam.
LRESULT NestedPumpProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        PostQuitMessage(3);
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        ++g_nestedQuits;
        // The nested loop has consumed the quit. Without a second one the outer loop would go on
        // waiting; passing msg.wParam keeps the exit code.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int NestedQuitMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASS wc;
    wc.lpfnWndProc = NestedPumpProc;
    wc.hInstance = instance;
    wc.lpszClassName = "Nested";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("Nested", "Nested", kMainStyle | WS_VISIBLE, 0, 0, 160, 80, 0, 0, instance, nullptr);
    // Posted, not sent, so that the handler runs from DispatchMessage in the loop below. With
    // SendMessage it would run before that loop starts, and nothing would be nested.
    PostMessage(hwnd, WM_USER, 0, 0);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
    return static_cast<int>(msg.wParam);
}

TEST(NestedLoops, QuitInsideANestedLoopEndsBothLoops) {
    g_nestedQuits = 0;
    Harness h({40, 12});
    static const platform::ResourceTable resources;
    h.start(NestedQuitMain, resources);
    EXPECT_FALSE(h.programRunning());
    EXPECT_EQ(g_nestedQuits, 1);
    EXPECT_EQ(h.exitCode(), 3);
}

}  // namespace

namespace {

// Mouse input: which messages a press, release and double-click become, with
// their key flags and client coordinates, for classes with and without
// CS_DBLCLKS; the wheel; capture.
TEST(MouseInput, EventsBecomeClientMessages) {
    Harness h({60, 20});
    spy::log().clear();
    spy::registerSpyClass("Plain");
    spy::registerSpyClass("Dbl", CS_DBLCLKS);
    HWND main =
        CreateWindow("Plain", "Main", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 40 * 8, 10 * 16, 0, 0, 0, nullptr);
    HWND plain =
        CreateWindow("Plain", "", WS_CHILD | WS_VISIBLE, 0, 0, 10 * 8, 2 * 16, main, static_cast<HMENU>(1), 0, nullptr);
    HWND dbl = CreateWindow("Dbl", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10 * 8, 0, 10 * 8, 4 * 16, main,
                            static_cast<HMENU>(2), 0, nullptr);
    h.runUntilIdle();
    using platform::MouseAction;
    using platform::MouseButton;
    using platform::MouseEvent;
    // One row holds the input to queue and the record it must leave; an empty messages list means
    // that nothing may be logged.
    struct Case {
        const char* what;
        std::vector<MouseEvent> events;
        std::vector<Expected> messages;
    };
    // The plain child's client area starts at cell (1, 1), the other at (11, 1);
    // a cell's pixel centre is (8 * col + 4, 16 * row + 8).
    const Case cases[] = {
        {"click",
         {{MouseAction::Press, MouseButton::Left, 3, 2, 0}, {MouseAction::Release, MouseButton::Left, 3, 2, 0}},
         {{WM_LBUTTONDOWN, spy::Hwnd | spy::WParam | spy::LParam, plain, MK_LBUTTON, MAKELPARAM(20, 24)},
          {WM_LBUTTONUP, spy::Hwnd | spy::WParam | spy::LParam, plain, 0, MAKELPARAM(20, 24)}}},
        {"shift and ctrl click",
         {{MouseAction::Press, MouseButton::Left, 1, 1, platform::ModShift | platform::ModCtrl}},
         {{WM_LBUTTONDOWN, spy::WParam, 0, MK_LBUTTON | MK_SHIFT | MK_CONTROL}}},
        {"release after it", {{MouseAction::Release, MouseButton::Left, 1, 1, 0}}, {{WM_LBUTTONUP}}},
        {"double-click without CS_DBLCLKS is a second press",
         {{MouseAction::DoubleClick, MouseButton::Left, 2, 1, 0}, {MouseAction::Release, MouseButton::Left, 2, 1, 0}},
         {{WM_LBUTTONDOWN, spy::Hwnd, plain}, {WM_LBUTTONUP, spy::Hwnd, plain}}},
        {"double-click with CS_DBLCLKS",
         {{MouseAction::DoubleClick, MouseButton::Left, 12, 1, 0}, {MouseAction::Release, MouseButton::Left, 12, 1, 0}},
         {{WM_LBUTTONDBLCLK, spy::Hwnd | spy::LParam, dbl, 0, MAKELPARAM(12, 8)}, {WM_LBUTTONUP, spy::Hwnd, dbl}}},
        {"right button",
         {{MouseAction::Press, MouseButton::Right, 1, 1, 0}, {MouseAction::Release, MouseButton::Right, 1, 1, 0}},
         {{WM_RBUTTONDOWN, spy::WParam, 0, MK_RBUTTON}, {WM_RBUTTONUP, spy::Hwnd, plain}}},
        {"wheel over a scrolling window",
         {{MouseAction::WheelDown, MouseButton::None, 12, 2, 0}},
         {{WM_VSCROLL, spy::Hwnd | spy::WParam, dbl, SB_LINEDOWN},
          {WM_VSCROLL, spy::WParam, 0, SB_LINEDOWN},
          {WM_VSCROLL, spy::WParam, 0, SB_LINEDOWN}}},
        {"wheel over a window without a scroll bar", {{MouseAction::WheelUp, MouseButton::None, 2, 1, 0}}, {}},
    };
    // The rows depend on their order: the shift and ctrl click leaves the button down, and the
    // next row releases it. In the first row, cell (3, 2) has its centre at pixel (28, 40); less
    // the plain child's client origin (8, 16), that is (20, 24).
    for (const Case& c : cases) {
        spy::log().clear();
        for (const MouseEvent& e : c.events)
            h.queue(e);
        h.runUntilIdle();
        spy::expectSequence(spy::log(), c.messages, c.what);
    }

    // With the capture, a press anywhere reaches the capturing window in its
    // own coordinates.
    SetCapture(plain);
    spy::log().clear();
    // Cell (30, 8) lies outside the plain child, which covers columns 1 to 10 and rows 1 and 2.
    // Its centre (244, 136) less the child's origin gives (236, 120).
    h.click(30, 8);
    const std::vector<Expected> captured = {
        {WM_LBUTTONDOWN, spy::Hwnd | spy::LParam, plain, 0, MAKELPARAM(30 * 8 + 4 - 8, 8 * 16 + 8 - 16)},
        {WM_LBUTTONUP, spy::Hwnd, plain},
    };
    spy::expectSequence(spy::log(), captured, "captured");
    ReleaseCapture();
}

}  // namespace

namespace {

// Keys: which messages a key becomes (after TranslateMessage), to which
// window, and the modifier state GetKeyState reports while it is handled.
std::vector<std::string> g_keys;
// Zero turns off both uses in KeyProc: moving the focus when X goes down, and the "child " prefix
// for messages that reach this window.
HWND g_focusOnX = 0;

LRESULT KeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == 'X' && g_focusOnX)
        SetFocus(g_focusOnX);
    auto note = [&](const char* name) {
        std::string s = std::string(hwnd == g_focusOnX ? "child " : "") + name + " " + std::to_string(wParam);
        // GetKeyState is negative while the key is down. Alt is read from lParam instead, which
        // tells a system key without Alt, such as F10, from one pressed with it.
        if (GetKeyState(VK_SHIFT) < 0)
            s += " shift";
        if (GetKeyState(VK_CONTROL) < 0)
            s += " ctrl";
        if (lParam & KF_ALTDOWN_BIT)
            s += " alt";
        g_keys.push_back(s);
    };
    switch (message) {
    case WM_KEYDOWN: note("down"); return 0;
    case WM_KEYUP: note("up"); return 0;
    case WM_CHAR: note("char"); return 0;
    case WM_SYSKEYDOWN: note("sysdown"); return 0;
    case WM_SYSKEYUP: note("sysup"); return 0;
    case WM_SYSCHAR: note("syschar"); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

TEST(KeyInput, KeysBecomeMessagesWithTheirModifiers) {
    Harness h({60, 20});
    WNDCLASS wc;
    wc.lpfnWndProc = KeyProc;
    wc.lpszClassName = "Keys";
    RegisterClass(&wc);
    HWND main = CreateWindow("Keys", "Main", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 320, 160, 0, 0, 0, nullptr);
    ASSERT_EQ(GetFocus(), main);
    using platform::ModAlt;
    using platform::ModCtrl;
    using platform::ModShift;
    struct Case {
        const char* what;
        platform::KeyEvent key;
        std::vector<std::string> messages;
    };
    // The numbers are key codes for down and up, and character codes for char. Ctrl+Shift+D
    // supplies no character yet gives 4, the control code of D (68 & 0x1F). The last row has no
    // key code, so a character comes alone, without down or up.
    const Case cases[] = {
        {"a letter", {'A', 'a', 0}, {"down 65", "char 97", "up 65"}},
        {"Shift+Enter", {VK_RETURN, '\r', ModShift}, {"down 13 shift", "char 13 shift", "up 13 shift"}},
        {"Ctrl+Shift+D", {'D', 0, ModCtrl | ModShift}, {"down 68 shift ctrl", "char 4 shift ctrl", "up 68 shift ctrl"}},
        {"Alt+F", {'F', 'f', ModAlt}, {"sysdown 70 alt", "syschar 102 alt", "sysup 70 alt"}},
        {"F10 alone", {VK_F10, 0, 0}, {"sysdown 121", "sysup 121"}},
        {"F5", {VK_F5, 0, 0}, {"down 116", "up 116"}},
        {"Delete", {VK_DELETE, 0, 0}, {"down 46", "up 46"}},
        {"an accented letter with no key code", {0, 0xE9, 0}, {"char 233"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_keys.clear();
        h.queue(c.key);
        h.runUntilIdle();
        EXPECT_EQ(g_keys, c.messages);
    }
    // The key comes up where the focus is by then.
    g_focusOnX = CreateWindow("Keys", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 16, main, static_cast<HMENU>(1), 0, nullptr);
    g_keys.clear();
    h.key('X', ModShift);
    // The character still goes to main although the focus moved during the key down; only the key
    // up reaches the child.
    EXPECT_EQ(g_keys, (std::vector<std::string>{"down 88 shift", "char 88 shift", "child up 88 shift"}));
    g_focusOnX = 0;

    // Without a focus, keys go to the active window as system keys.
    SetFocus(0);
    g_keys.clear();
    h.key('B');
    EXPECT_EQ(g_keys, (std::vector<std::string>{"sysdown 66", "syschar 98", "sysup 66"}));
}

}  // namespace

namespace {

TEST(Geometry, TopLevelWindowsStartOnACellSoChildrenLandOnTheSameCells) {
    Harness h({60, 20});
    spy::registerSpyClass("Geo");
    // All three origins round down to the same cell corner: 23 / 8 and 47 / 16 are both 2, which
    // gives (16, 32). The width stays 200, so the right edge is 216.
    for (POINT at : {POINT{16, 32}, POINT{20, 40}, POINT{23, 47}}) {
        HWND main =
            CreateWindow("Geo", "", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, at.x, at.y, 200, 100, 0, 0, 0, nullptr);
        HWND child =
            CreateWindow("Geo", "", WS_CHILD | WS_VISIBLE, 12, 21, 40, 21, main, static_cast<HMENU>(1), 0, nullptr);
        RECT r;
        GetWindowRect(main, &r);
        EXPECT_EQ(r.left, 16);
        EXPECT_EQ(r.top, 32);
        EXPECT_EQ(r.right, 216);
        GetWindowRect(child, &r);
        // The child's own offset isn't rounded: 16 for the window, 8 for the frame and 12 of its
        // own make 36, and the top is 69 in the same way.
        EXPECT_EQ(r.left, 16 + 8 + 12);
        EXPECT_EQ(r.top, 32 + 16 + 21);
        // The flags make the zero size and the second argument ignored. The targets lie off the
        // grid, for example (21, 35), so the move has to align them too.
        SetWindowPos(main, 0, at.x + 5, at.y + 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        GetWindowRect(main, &r);
        EXPECT_EQ(r.left % 8, 0);
        EXPECT_EQ(r.top % 16, 0);
        DestroyWindow(main);
    }
}

// The class's window extra bytes: words and longs at byte offsets, each
// window with its own, and nothing read or written past their end.
TEST_F(WindowMessages, WindowExtraBytes) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "WithExtra";
    wc.cbWndExtra = 6;
    ASSERT_TRUE(RegisterClass(&wc));
    HWND one = CreateWindow("WithExtra", "", WS_OVERLAPPED, 0, 0, 80, 32, 0, 0, 0, nullptr);
    HWND two = CreateWindow("WithExtra", "", WS_OVERLAPPED, 0, 0, 80, 32, 0, 0, 0, nullptr);
    ASSERT_TRUE(one && two);

    // Each setter returns the value it replaced, so this first call also shows that the bytes
    // start as 0.
    EXPECT_EQ(SetWindowWord(one, 0, 0x1234), 0);
    EXPECT_EQ(SetWindowWord(one, 0, 0x5678), 0x1234);
    EXPECT_EQ(SetWindowLong(one, 2, 0x0A0B0C0D), 0);
    EXPECT_EQ(GetWindowWord(one, 0), 0x5678);
    EXPECT_EQ(GetWindowLong(one, 2), 0x0A0B0C0D);
    EXPECT_EQ(GetWindowWord(two, 0), 0);

    // Offsets that leave no room: 0 back, nothing changed.
    EXPECT_EQ(SetWindowLong(one, 4, 7), 0);
    EXPECT_EQ(GetWindowLong(one, 4), 0);
    EXPECT_EQ(SetWindowWord(one, 5, 7), 0);
    EXPECT_EQ(GetWindowWord(one, 6), 0);
    // This word is the upper half of the long stored at 2, since the low half comes first in
    // memory. Reading 0x0A0B shows that the refused writes at 4 and 5 left no partial change.
    EXPECT_EQ(GetWindowWord(one, 4), 0x0A0B);
    DestroyWindow(one);
    DestroyWindow(two);
}

}  // namespace
