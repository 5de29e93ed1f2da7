// The edit, combo box, button and static windows, driven through the
// headless harness as a user would: keys, clicks, and what shows on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/harness.h"
#include "platform/user/controls/combo_box.h"
#include "tests/platform/child_windows.h"

using namespace platform;
using namespace platform::headless;

namespace {

struct Notice {
    int id;
    WORD code;
    friend bool operator==(const Notice&, const Notice&) = default;
};

std::vector<Notice> g_notices;
int g_parentPresses = 0;

LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN)
        ++g_parentPresses;
    if (message == WM_COMMAND) {
        g_notices.push_back({static_cast<int>(wParam), HIWORD(lParam)});
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int count(WORD code, int id) {
    int n = 0;
    for (const auto& x : g_notices)
        n += x.code == code && x.id == id;
    return n;
}

class ControlsTest : public ::testing::Test, public ChildWindows {
protected:
    void SetUp() override {
        g_notices.clear();
        g_parentPresses = 0;
        ASSERT_TRUE(makeParent("ControlParent", "Controls", parentProc));
    }

    Harness harness;
};

}  // namespace

TEST_F(ControlsTest, EditTypesFoldsLimitsAndNotifies) {
    HWND edit = child("EDIT", "", ES_UPPERCASE | ES_AUTOHSCROLL, 2, 2, 12, 1, 117);
    SetFocus(edit);
    harness.type("ab*.txt");
    EXPECT_EQ(text(edit), "AB*.TXT");
    EXPECT_EQ(count(EN_CHANGE, 117), 7);
    EXPECT_TRUE(harness.contains("AB*.TXT"));

    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SendMessage(edit, EM_LIMITTEXT, 3, 0);
    harness.type("wxyz");  // replaces the selection, then stops at the limit
    EXPECT_EQ(text(edit), "WXY");
    EXPECT_GE(harness.beeps(), 1);

    harness.key(VK_HOME);
    harness.key(VK_RIGHT, ModShift);
    harness.key(VK_DELETE);
    EXPECT_EQ(text(edit), "XY");
    harness.key(VK_BACK);  // nothing before the caret
    EXPECT_EQ(text(edit), "XY");
    harness.key(VK_END);
    harness.key(VK_BACK);
    EXPECT_EQ(text(edit), "X");

    // A program's WM_SETTEXT keeps its case and puts the caret at the start.
    SetWindowText(edit, "*.");
    EXPECT_EQ(text(edit), "*.");
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELPARAM(0, 0));
}

// An edit field shows its extent, empty or not: every cell of it is
// underlined, the text's and the room after it; the dialog around it is not.
TEST_F(ControlsTest, EditShowsItsExtentWhenEmpty) {
    HWND edit = child("EDIT", "", ES_AUTOHSCROLL, 2, 2, 12, 1, 118);
    auto underlined = [&] {
        std::string marks;
        for (int col = -1; col <= 12; ++col) {
            auto [c, r] = cellOf(edit, col, 0);
            marks += (harness.cell(c, r).attrs & AttrUnderline) ? '_' : '.';
        }
        return marks;
    };
    harness.runUntilIdle();
    EXPECT_EQ(underlined(), "." + std::string(12, '_') + ".");
    SetFocus(edit);
    harness.type("ab");
    EXPECT_EQ(underlined(), "." + std::string(12, '_') + ".");
    EXPECT_TRUE(harness.contains("ab"));
}

// The caret line of a focused list box shows with nothing selected and on a
// selected line alike: underlined, with the terminal's cursor at its start.
// Without the focus there is neither.
TEST_F(ControlsTest, ListBoxMarksItsCaretLineWhileFocused) {
    HWND list = child("LISTBOX", "", LBS_EXTENDEDSEL | WS_VSCROLL, 2, 2, 20, 4, 119);
    for (const char* line : {"one", "two", "three", "four", "five", "six"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    HWND other = child("BUTTON", "Other", BS_PUSHBUTTON, 30, 2, 8, 1, 120);
    auto marked = [&](int row) {
        auto [c, r] = cellOf(list, 0, row);
        return (harness.cell(c, r).attrs & AttrUnderline) != 0 && harness.caret() == std::make_pair(c, r);
    };
    SetFocus(list);
    harness.runUntilIdle();
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
    EXPECT_TRUE(marked(0));
    harness.key(VK_DOWN);  // selects "two"
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(0));
    harness.key(VK_END);  // scrolls: "six" on the last row
    EXPECT_TRUE(marked(3));
    SetFocus(other);
    harness.runUntilIdle();
    EXPECT_NE(harness.caret(), cellOf(list, 0, 3));
    auto [c, r] = cellOf(list, 0, 3);
    EXPECT_EQ(harness.cell(c, r).attrs & AttrUnderline, 0);
}

// A long operation that lets messages through between its steps polls with
// PeekMessage and never waits: a key that moves the caret there reaches the
// terminal at once, although no cell changed.
TEST_F(ControlsTest, ACaretMovedWhileTheProgramPollsIsShown) {
    HWND edit = child("EDIT", "", ES_AUTOHSCROLL, 2, 2, 12, 1, 121);
    SetFocus(edit);
    harness.type("abc");
    ASSERT_EQ(harness.caret(), cellOf(edit, 3, 0));
    for (const auto& [vk, col] : {std::pair{VK_LEFT, 2}, {VK_LEFT, 1}, {VK_RIGHT, 2}}) {
        harness.queue(platform::KeyEvent{static_cast<unsigned>(vk), 0, platform::ModNone});
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        EXPECT_EQ(harness.caret(), cellOf(edit, col, 0)) << "after a key to column " << col;
    }
}

TEST_F(ControlsTest, EditCutCopyAndPasteThroughTheClipboard) {
    HWND from = child("EDIT", "", ES_AUTOHSCROLL, 2, 2, 20, 1, 1);
    HWND to = child("EDIT", "", ES_AUTOHSCROLL | ES_UPPERCASE, 2, 4, 20, 1, 2);
    SetFocus(from);
    harness.type("c:\\work");
    harness.key(VK_HOME);
    harness.key(VK_END, ModShift);
    harness.key('C', ModCtrl);
    SetFocus(to);
    harness.key('V', ModCtrl);
    EXPECT_EQ(text(to), "C:\\WORK");  // pasted text folds like typed text
    harness.key(VK_HOME);
    harness.key(VK_RIGHT, ModShift);
    harness.key(VK_RIGHT, ModShift);
    harness.key(VK_DELETE, ModShift);  // cut
    EXPECT_EQ(text(to), "\\WORK");
    harness.key(VK_END);
    harness.key(VK_INSERT, ModShift);  // paste
    EXPECT_EQ(text(to), "\\WORKC:");
}

TEST_F(ControlsTest, EditWithoutScrollingStopsAtItsEdge) {
    HWND edit = child("EDIT", "", 0, 2, 2, 5, 1, 5);
    SetFocus(edit);
    harness.type("abcdefgh");
    EXPECT_EQ(text(edit), "abcde");
    HWND scrolling = child("EDIT", "", ES_AUTOHSCROLL, 2, 4, 5, 1, 6);
    SetFocus(scrolling);
    harness.type("abcdefgh");
    EXPECT_EQ(text(scrolling), "abcdefgh");
    EXPECT_TRUE(harness.contains("efgh"));  // scrolled to keep the caret in view
}

TEST_F(ControlsTest, ComboBoxListAndField) {
    HWND combo = child("COMBOBOX", "", CBS_DROPDOWN | CBS_HASSTRINGS | CBS_AUTOHSCROLL, 2, 2, 20, 4, 104);
    ASSERT_TRUE(combo);
    for (const char* s : {"oldest", "middle", "newest"})
        SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(harness.listItems(combo), (std::vector<std::string>{"newest", "middle", "oldest"}));

    SetFocus(combo);
    harness.type("dir");
    char buffer[64];
    SendMessage(combo, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    EXPECT_STREQ(buffer, "dir");
    EXPECT_EQ(count(CBN_EDITCHANGE, 104), 3);

    // Down takes the list's next line into the field; that is no edit change.
    harness.key(VK_DOWN);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(text(combo), "newest");
    EXPECT_EQ(count(CBN_SELCHANGE, 104), 1);
    EXPECT_EQ(count(CBN_EDITCHANGE, 104), 3);

    // F4 opens the list over what lies below; a click on a line takes it and
    // closes the list.
    harness.key(VK_F4);
    HWND list = GetDlgItem(combo, controls::kComboListId);
    ASSERT_TRUE(list);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_TRUE(harness.contains("oldest"));
    auto [col, row] = cellOf(list, 0, 2);
    harness.click(col, row);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(text(combo), "oldest");

    // Emptying the list empties the field too, without an edit change.
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(text(combo), "");
    char field[64];
    SendMessage(combo, WM_GETTEXT, sizeof field, reinterpret_cast<LPARAM>(field));
    EXPECT_STREQ(field, "");
    EXPECT_EQ(count(CBN_EDITCHANGE, 104), 3);
}

// A combo box and a list box that their parent moves or sizes keep their
// parts in the new place and size: the field, the arrow, the dropped list and
// its height, the list's rows, its scroll bar and its hit tests.
struct Placed {
    int col, row, cols, rows;
};
const Placed kPlacements[] = {{2, 2, 20, 4}, {10, 5, 30, 6}, {1, 1, 12, 3}, {30, 8, 36, 8}};

RECT windowRect(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return r;
}

TEST_F(ControlsTest, MovedOrSizedComboBoxKeepsItsParts) {
    int id = 300;
    for (const Placed& at : kPlacements) {
        SCOPED_TRACE(testing::Message() << at.col << "," << at.row << " " << at.cols << " x " << at.rows);
        HWND combo = child("COMBOBOX", "", CBS_DROPDOWN | CBS_HASSTRINGS, 40, 2, 20, 4, ++id);
        for (const char* line : {"alpha", "beta", "gamma"})
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        MoveWindow(combo, at.col * 8, at.row * 16, at.cols * 8, at.rows * 16, TRUE);
        harness.runUntilIdle();
        const RECT closed = windowRect(combo);
        EXPECT_EQ(closed.right - closed.left, at.cols * 8);
        EXPECT_EQ(closed.bottom - closed.top, 16);  // the field's row only
        RECT dropRect{};
        SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropRect));
        EXPECT_EQ(dropRect.bottom - dropRect.top, at.rows * 16);
        const RECT field = windowRect(GetDlgItem(combo, controls::kComboEditId));
        EXPECT_EQ(field.left, closed.left);
        EXPECT_EQ(field.right - field.left, (at.cols - 1) * 8);

        const auto [arrowCol, arrowRow] = cellOf(combo, at.cols - 1, 0);
        EXPECT_EQ(harness.cell(arrowCol, arrowRow).ch, 'v');
        harness.click(arrowCol, arrowRow);
        HWND list = GetDlgItem(combo, controls::kComboListId);
        ASSERT_TRUE(IsWindowVisible(list));
        EXPECT_EQ(harness.cell(arrowCol, arrowRow).ch, '^');
        const RECT dropped = windowRect(list);
        EXPECT_EQ(dropped.left, closed.left);
        EXPECT_EQ(dropped.top, closed.top + 16);
        EXPECT_EQ(dropped.right - dropped.left, at.cols * 8);
        const auto [lineCol, lineRow] = cellOf(list, 0, 1);
        harness.click(lineCol, lineRow);
        EXPECT_FALSE(IsWindowVisible(list));
        EXPECT_EQ(text(combo), "beta");
        DestroyWindow(combo);
    }
}

TEST_F(ControlsTest, MovedOrSizedListBoxKeepsItsParts) {
    int id = 400;
    for (const Placed& at : kPlacements) {
        SCOPED_TRACE(testing::Message() << at.col << "," << at.row << " " << at.cols << " x " << at.rows);
        HWND list = child("LISTBOX", "", LBS_NOTIFY | WS_VSCROLL, 40, 2, 20, 4, ++id);
        for (int i = 0; i < 12; ++i)
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("line " + std::to_string(i)).c_str()));
        MoveWindow(list, at.col * 8, at.row * 16, at.cols * 8, at.rows * 16, TRUE);
        harness.runUntilIdle();
        RECT item{};
        SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(item.top, 16);
        EXPECT_EQ(item.right - item.left, (at.cols - 1) * 8);  // the scroll bar takes the last column
        const auto [lastCol, lastRow] = cellOf(list, 0, at.rows - 1);
        EXPECT_EQ(harness.row(lastRow).substr(static_cast<std::size_t>(lastCol), 6),
                  "line " + std::to_string(at.rows - 1));
        // The scroll bar's arrows stand in the new last column.
        const auto [barCol, barTop] = cellOf(list, at.cols - 1, 0);
        const int barBottom = barTop + at.rows - 1;
        EXPECT_EQ(harness.cell(barCol, barTop).ch, '^');
        EXPECT_EQ(harness.cell(barCol, barBottom).ch, 'v');
        harness.click(barCol, barBottom);
        EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
        const auto [col, row] = cellOf(list, at.cols - 2, at.rows - 1);
        harness.click(col, row);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), at.rows);
        DestroyWindow(list);
    }
}

TEST_F(ControlsTest, ButtonsClickCheckAndShowTheirState) {
    HWND push = child("BUTTON", "&Delete", BS_PUSHBUTTON, 2, 2, 10, 1, 142);
    HWND check = child("BUTTON", "Keep open", BS_AUTOCHECKBOX, 2, 4, 14, 1, 150);
    HWND off = child("BUTTON", "Off", BS_PUSHBUTTON | WS_DISABLED, 2, 6, 10, 1, 151);
    harness.runUntilIdle();

    auto [pc, pr] = cellOf(push, 3, 0);
    harness.click(pc, pr);
    EXPECT_EQ(count(BN_CLICKED, 142), 1);
    EXPECT_EQ(GetFocus(), push);

    auto [cc, cr] = cellOf(check, 1, 0);
    harness.click(cc, cr);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
    EXPECT_TRUE(harness.contains("[X] Keep open"));
    harness.key(VK_SPACE);  // the check box has the focus now
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 0);
    EXPECT_TRUE(harness.contains("[ ] Keep open"));
    EXPECT_EQ(count(BN_CLICKED, 150), 2);

    auto [oc, orow] = cellOf(off, 3, 0);
    harness.click(oc, orow);
    EXPECT_EQ(count(BN_CLICKED, 151), 0);  // a disabled window gets no input

    // Pressed, dragged off and released elsewhere: no click.
    harness.press(pc, pr);
    harness.move(pc, pr + 3);
    harness.release(pc, pr + 3);
    EXPECT_EQ(count(BN_CLICKED, 142), 1);
}

TEST_F(ControlsTest, StaticTextAndAlignment) {
    HWND status = child("STATIC", "", SS_LEFT | WS_BORDER, 2, 2, 30, 1, 16);
    harness.runUntilIdle();
    SetWindowText(status, "EXECUTING: NOTEPAD.EXE");
    harness.runUntilIdle();
    EXPECT_TRUE(harness.contains("EXECUTING: NOTEPAD.EXE"));
    SetWindowText(status, "");
    harness.runUntilIdle();
    EXPECT_FALSE(harness.contains("EXECUTING"));
    // A click on a static goes to the window beneath it.
    auto [sc, sr] = cellOf(status, 3, 0);
    harness.click(sc, sr);
    EXPECT_EQ(g_parentPresses, 1);

    HWND right = child("STATIC", "RAM", SS_RIGHT, 2, 4, 10, 1, 17);
    harness.runUntilIdle();
    auto at = harness.find("RAM");
    ASSERT_TRUE(at.has_value());
    auto [col, row] = cellOf(right, 7, 0);
    EXPECT_EQ(*at, (std::pair<int, int>{col, row}));
}
