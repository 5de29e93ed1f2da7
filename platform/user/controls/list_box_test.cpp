// The list box window: its messages as programs send them, its notifications,
// the mouse on its lines and the WM_VKEYTOITEM rule.
#include "platform/user/controls/list_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/user/controls/list_box_model.h"
#include "platform/user/dialogs/scripted_front_end.h"
#include "platform/user/window_manager.h"

using namespace platform;
using namespace platform::testing;

namespace {

struct Notice {
    WORD code;
    int id;
    friend bool operator==(const Notice&, const Notice&) = default;
};

std::vector<Notice> g_notices;
std::vector<std::pair<WPARAM, WORD>> g_vkeys;  // key, caret line
LRESULT g_vkeyAnswer = -1;

LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        g_notices.push_back({HIWORD(lParam), static_cast<int>(wParam)});
        return 0;
    }
    if (message == WM_VKEYTOITEM) {
        g_vkeys.push_back({wParam, HIWORD(lParam)});
        return g_vkeyAnswer;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class ListBoxTest : public WindowSystemFixture {
protected:
    void SetUp() override {
        WindowSystemFixture::SetUp();
        g_notices.clear();
        g_vkeys.clear();
        g_vkeyAnswer = -1;
        WNDCLASS wc;
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = "ListParent";
        RegisterClass(&wc);
        parent =
            CreateWindow("ListParent", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 480, 320, 0, 0, 0, nullptr);
        ASSERT_TRUE(parent);
    }

    HWND makeList(DWORD style, int lines) {
        HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | style, 16, 32, 160, 96, parent,
                                 static_cast<HMENU>(13), 0, nullptr);
        for (int i = 0; i < lines; ++i) {
            std::string text = "line " + std::to_string(i);
            SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
        }
        return list;
    }

    // The screen cell of a list line (first column).
    std::pair<int, int> cellOf(HWND list, int line) {
        POINT p{0, line * 16};
        ClientToScreen(list, &p);
        return {p.x / 8, p.y / 16};
    }

    std::string selection(HWND list) {
        std::string s;
        auto n = SendMessage(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            s += SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? '#' : '.';
        return s;
    }

    HWND parent = 0;
};

}  // namespace

// One table, two styles, every message read back with the control's own.
TEST_F(ListBoxTest, SelectionMessagesPerStyle) {
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> send;
        const char* selection;
        LRESULT curSel;
        LRESULT selCount;
    };
    const Case cases[] = {
        {"single: LB_SETCURSEL", 0, [](HWND l) { SendMessage(l, LB_SETCURSEL, 2, 0); }, "..#..", 2, LB_ERR},
        {"single: LB_SETCURSEL -1 clears", 0,
         [](HWND l) {
             SendMessage(l, LB_SETCURSEL, 2, 0);
             SendMessage(l, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
         },
         ".....", LB_ERR, LB_ERR},
        {"single: LB_SELITEMRANGE is refused", 0,
         [](HWND l) { EXPECT_EQ(SendMessage(l, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 2)), LB_ERR); }, ".....", LB_ERR,
         LB_ERR},
        {"extended: LB_SELITEMRANGE", LBS_EXTENDEDSEL,
         [](HWND l) { SendMessage(l, LB_SELITEMRANGE, TRUE, MAKELPARAM(1, 3)); }, ".###.", 0, 3},
        {"extended: untag one line", LBS_EXTENDEDSEL,
         [](HWND l) {
             SendMessage(l, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 4));
             SendMessage(l, LB_SELITEMRANGE, FALSE, MAKELPARAM(2, 2));
         },
         "##.##", 0, 4},
        {"extended: an empty entry range (last = -1) changes nothing", LBS_EXTENDEDSEL,
         [](HWND l) {
             SendMessage(l, LB_SETSEL, TRUE, 4);
             SendMessage(l, LB_SELITEMRANGE, FALSE, MAKELPARAM(0, static_cast<WORD>(-1)));
         },
         "....#", 0, 1},
        {"extended: LB_SETSEL -1", LBS_EXTENDEDSEL,
         [](HWND l) {
             SendMessage(l, LB_SETSEL, TRUE, -1);
             SendMessage(l, LB_SETSEL, FALSE, 1);
         },
         "#.###", 0, 4},
        {"extended: LB_GETCURSEL is the caret line", LBS_EXTENDEDSEL,
         [](HWND l) {
             SendMessage(l, LB_SETCARETINDEX, 3, 0);
             SendMessage(l, LB_SETSEL, TRUE, 1);
         },
         ".#...", 3, 1},
        {"extended: deleting keeps the other tags", LBS_EXTENDEDSEL,
         [](HWND l) {
             SendMessage(l, LB_SELITEMRANGE, TRUE, MAKELPARAM(3, 4));
             EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 4);
         },
         "..##", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = makeList(c.style, 5);
        c.send(list);
        EXPECT_EQ(selection(list), c.selection);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), c.curSel);
        EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), c.selCount);
        DestroyWindow(list);
    }
}

// Line numbers past 32767 still reach their lines through the 16-bit words.
TEST_F(ListBoxTest, SelItemRangeReachesHighLines) {
    HWND list = makeList(LBS_EXTENDEDSEL, 0);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 40000; ++i)
        SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("x"));
    SendMessage(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(39990, 39990));
    SendMessage(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(33000, 33001));
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 39990, 0), 1);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 3);
    SendMessage(list, LB_SELITEMRANGE, FALSE, MAKELPARAM(0, 39999));
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, TextAndBoundsThroughMessages) {
    HWND list = makeList(LBS_EXTENDEDSEL, 3);
    char buffer[32];
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 6);
    EXPECT_STREQ(buffer, "line 1");
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 7, reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 4, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 4);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), LB_ERR);
}

// A program building a long list by binary insertion, reading lines back with
// LB_GETTEXT, while a second list answers in between and a third replaces a
// destroyed one: each window answers with its own lines.
TEST_F(ListBoxTest, BinaryInsertionAndListsAnsweringInTurn) {
    HWND big = makeList(0, 0);
    HWND small = makeList(0, 2);
    HWND doomed = makeList(0, 7);
    ASSERT_EQ(SendMessage(doomed, LB_GETCOUNT, 0, 0), 7);
    DestroyWindow(doomed);
    HWND fresh = makeList(0, 0);
    EXPECT_EQ(SendMessage(fresh, LB_GETCOUNT, 0, 0), 0);

    // Three thousand keys in a scrambled order (a multiplier prime to the
    // count), inserted so that the list stays sorted.
    constexpr long kCount = 3000;
    char buffer[32];
    for (long n = 0; n < kCount; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "%06ld", (n * 1237) % kCount);
        long lo = 0, hi = static_cast<long>(SendMessage(big, LB_GETCOUNT, 0, 0));
        while (lo < hi) {
            long mid = lo + (hi - lo) / 2;
            ASSERT_EQ(SendMessage(big, LB_GETTEXT, static_cast<WPARAM>(mid), reinterpret_cast<LPARAM>(buffer)), 6);
            if (std::strcmp(buffer, key) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        ASSERT_EQ(SendMessage(big, LB_INSERTSTRING, static_cast<WPARAM>(lo), reinterpret_cast<LPARAM>(key)), lo);
        if (n % 500 == 0) {
            ASSERT_EQ(SendMessage(small, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 6);
            EXPECT_STREQ(buffer, "line 1");
        }
    }
    ASSERT_EQ(SendMessage(big, LB_GETCOUNT, 0, 0), kCount);
    for (long i = 0; i < kCount; ++i) {
        char expect[16];
        std::snprintf(expect, sizeof expect, "%06ld", i);
        SendMessage(big, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        ASSERT_STREQ(buffer, expect) << i;
    }
    EXPECT_EQ(SendMessage(small, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(fresh, LB_GETCOUNT, 0, 0), 0);
}

// Click, Shift+click, Ctrl+click and a double-click, with the notifications.
TEST_F(ListBoxTest, MouseGesturesNotifyTheParent) {
    HWND list = makeList(LBS_EXTENDEDSEL, 6);
    auto [c1, r1] = cellOf(list, 1);
    auto [c4, r4] = cellOf(list, 4);
    auto [c2, r2] = cellOf(list, 2);
    frontEnd.click(c1, r1);
    frontEnd.then([&] { EXPECT_EQ(selection(list), ".#...."); });
    frontEnd.click(c4, r4, ModShift);
    frontEnd.then([&] { EXPECT_EQ(selection(list), ".####."); });
    frontEnd.click(c2, r2, ModCtrl);
    frontEnd.then([&] { EXPECT_EQ(selection(list), ".#.##."); });
    frontEnd.add(InputEvent{MouseEvent{MouseAction::DoubleClick, MouseButton::Left, c4, r4, ModNone}});
    frontEnd.add(InputEvent{MouseEvent{MouseAction::Release, MouseButton::Left, c4, r4, ModNone}});
    runScript();
    EXPECT_EQ(selection(list), "....#.");
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(GetFocus(), list);
    ASSERT_GE(g_notices.size(), 4u);
    std::vector<WORD> codes;
    for (const auto& n : g_notices)
        if (n.code == LBN_SELCHANGE || n.code == LBN_DBLCLK)
            codes.push_back(n.code);
    EXPECT_EQ(codes, (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_DBLCLK}));
    EXPECT_FALSE(frontEnd.failed());
}

// -2: the parent handled the key; -1: the list does what the key does; a
// line: the caret goes there first, then the key does what it does.
TEST_F(ListBoxTest, VirtualKeyAnswersDecideWhatTheKeyDoes) {
    struct Case {
        LRESULT answer;
        const char* selection;
        LRESULT caret;
    };
    const Case cases[] = {
        {-2, "#.....", 0},
        {-1, ".#....", 1},
        {3, "....#.", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        HWND list = makeList(LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT, 6);
        SendMessage(list, LB_SETSEL, TRUE, 0);
        SetFocus(list);
        g_vkeys.clear();
        g_vkeyAnswer = c.answer;
        frontEnd.key(VK_DOWN);
        runScript();
        EXPECT_EQ(selection(list), c.selection);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), c.caret);
        ASSERT_EQ(g_vkeys.size(), 1u);
        EXPECT_EQ(g_vkeys[0], (std::pair<WPARAM, WORD>{VK_DOWN, 0}));
        DestroyWindow(list);
    }
}

// A gesture that changes the look of some rows repaints those rows alone,
// and they come out as a repaint of the whole list draws them; a gesture
// that scrolls repaints every row. The visible rows are overwritten on the
// screen behind the list's back first: a row that still shows the marks
// was not drawn again.
TEST_F(ListBoxTest, GesturesRepaintOnlyTheRowsTheyChange) {
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> press;
        const char* repainted;  // the six visible rows, '#' where drawn again (the caret starts on the fourth)
    };
    const Case cases[] = {
        {"Down moves the selection to the next line", LBS_EXTENDEDSEL, [this](HWND) { frontEnd.key(VK_DOWN); },
         "...##."},
        {"Ctrl+Down moves the caret alone", LBS_EXTENDEDSEL, [this](HWND) { frontEnd.key(VK_DOWN, 0, ModCtrl); },
         "...##."},
        {"Shift+Down twice extends the selection", LBS_EXTENDEDSEL,
         [this](HWND) {
             frontEnd.key(VK_DOWN, 0, ModShift);
             frontEnd.key(VK_DOWN, 0, ModShift);
         },
         "...###"},
        {"a single-selection box: Up", 0, [this](HWND) { frontEnd.key(VK_UP); }, "..##.."},
        {"a click on another line", LBS_EXTENDEDSEL,
         [this](HWND l) {
             auto [col, row] = cellOf(l, 4);
             frontEnd.click(col, row);
         },
         "...##."},
        {"End scrolls: every row", LBS_EXTENDEDSEL, [this](HWND) { frontEnd.key(VK_END); }, "######"},
    };
    auto& screen = user::screen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = makeList(c.style, 12);
        SendMessage(list, LB_SETCARETINDEX, 3, 0);
        SendMessage(list, LB_SETSEL, TRUE, 3);
        if (c.style == 0)
            SendMessage(list, LB_SETCURSEL, 3, 0);
        SetFocus(list);
        UpdateWindow(parent);
        auto [col0, row0] = cellOf(list, 0);
        auto rowCells = [&](int r) {
            std::vector<Cell> cells;
            for (int col = col0; col < col0 + 20; ++col)
                cells.push_back(screen.at(col, row0 + r));
            return cells;
        };
        frontEnd.then([&] {
            for (int r = 0; r < 6; ++r)
                for (int col = col0; col < col0 + 20; ++col)
                    screen.set(col, row0 + r, Cell{'X'});
        });
        c.press(list);
        std::string repainted;
        std::vector<std::vector<Cell>> drawn;
        frontEnd.then([&] {
            for (int r = 0; r < 6; ++r) {
                repainted += screen.at(col0, row0 + r).ch == 'X' ? '.' : '#';
                drawn.push_back(rowCells(r));
            }
        });
        runScript();
        EXPECT_EQ(repainted, c.repainted);
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
        for (int r = 0; r < 6; ++r) {
            if (repainted[static_cast<std::size_t>(r)] == '#') {
                EXPECT_EQ(drawn[static_cast<std::size_t>(r)], rowCells(r)) << "row " << r;
            }
        }
        DestroyWindow(list);
    }
    EXPECT_FALSE(frontEnd.failed());
}
