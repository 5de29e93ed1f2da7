// Menus driven as a user drives them: the bar that wraps, F10 and Alt with
// mnemonics, the mouse, greyed entries, column breaks, accelerators before
// the menu, and the system menu with entries a program added.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/headless/harness.h"
#include "platform/user/resources.h"

namespace {

using platform::ModAlt;
using platform::headless::Harness;

enum : UINT {
    kOpen = 1,
    kSave = 2,
    kGrey = 3,
    kCopy = 4,
    kPaste = 5,
    kFar = 6,
    kHelp = 7,
    kFromKey = 410,
    kSystemExtra = 400,
};

struct Seen {
    std::vector<std::string> commands;
    int ticks = 0;
    HWND main = 0;
    int width = 24;
};
Seen g_seen;

LRESULT MenuMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        g_seen.commands.push_back("cmd " + std::to_string(wParam) + " lp " + std::to_string(lParam));
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == kSystemExtra) {
            g_seen.commands.push_back("sys " + std::to_string(wParam));
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_TIMER: ++g_seen.ticks; return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

HMENU buildBar() {
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kOpen, "&Open");
    AppendMenu(file, MF_STRING, kSave, "&Save\tF2");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_GRAYED, kGrey, "&Greyed");
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, kCopy, "&Copy");
    AppendMenu(edit, MF_MENUBARBREAK, 0, nullptr);
    AppendMenu(edit, MF_STRING, kPaste, "&Paste");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, static_cast<UINT>(file), "&File");
    AppendMenu(bar, MF_POPUP, static_cast<UINT>(edit), "&Edit");
    AppendMenu(bar, MF_POPUP, static_cast<UINT>(CreatePopupMenu()), "&Search");
    AppendMenu(bar, MF_STRING, kFar, "&Options");
    AppendMenu(bar, MF_STRING, kHelp, "&Help");
    return bar;
}

int MenuWinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASS wc;
    wc.lpfnWndProc = MenuMainProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "MenuMain";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("MenuMain", "Menus", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                             g_seen.width * 8, 10 * 16, 0, 0, instance, nullptr);
    g_seen.main = hwnd;
    SetMenu(hwnd, buildBar());
    HMENU system = GetSystemMenu(hwnd, FALSE);
    AppendMenu(system, MF_SEPARATOR, 0, nullptr);
    AppendMenu(system, MF_STRING, kSystemExtra, "Command &Line");
    SetTimer(hwnd, 1, 1000, nullptr);
    ShowWindow(hwnd, show);
    HACCEL accel = LoadAccelerators(instance, "Keys");
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (TranslateAccelerator(hwnd, accel, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}

const platform::ResourceTable& Resources() {
    static const platform::ResourceTable table = [] {
        platform::ResourceTable t;
        t.accelerators.push_back({"Keys", {{FVIRTKEY, VK_F10, kFromKey}}});
        return t;
    }();
    return table;
}

int MenuBarOverflow(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    POINT p{0, 0};
    ClientToScreen(hwnd, &p);
    return p.y - r.top - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYMENU) - GetSystemMetrics(SM_CYFRAME);
}

class Menus : public ::testing::Test {
protected:
    void start(int width = 60) {
        g_seen = Seen{};
        g_seen.width = width;
        h.start(MenuWinMain, Resources());
    }
    Harness h{{70, 20}};
};

TEST_F(Menus, BarWrapsOntoMoreLinesAndTheClientAreaMovesDown) {
    start(24);
    // " File  Edit  Search " fills 20 of the 22 cells; " Options " no
    // longer fits and starts the second line.
    EXPECT_EQ(h.row(1).substr(1, 22), " File  Edit  Search   ") << h.text();
    EXPECT_EQ(h.row(2).substr(1, 22), " Options  Help        ") << h.text();
    int overflow = 0;
    h.call([&] { overflow = MenuBarOverflow(g_seen.main); });
    EXPECT_EQ(overflow, 16);
    // Without the last two entries the bar is one line again.
    h.call([&] {
        HMENU bar = GetMenu(g_seen.main);
        DeleteMenu(bar, 4, MF_BYPOSITION);
        DeleteMenu(bar, 3, MF_BYPOSITION);
        DrawMenuBar(g_seen.main);
        overflow = MenuBarOverflow(g_seen.main);
    });
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(h.row(2).substr(1, 10), std::string(10, ' ')) << h.text();
}

TEST_F(Menus, KeyboardOpensChoosesAndLeaves) {
    start();
    // Alt and a mnemonic opens that pop-up; its first entry is selected.
    h.key('F', ModAlt);
    EXPECT_TRUE(h.contains("Open")) << h.text();
    auto save = h.find("Save");
    ASSERT_TRUE(save) << h.text();
    EXPECT_NE(h.row(save->second).find("F2"), std::string::npos) << "the accelerator's name beside its entry";
    h.key(VK_DOWN);
    h.key(VK_RETURN);
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], "cmd 2 lp 0");
    EXPECT_FALSE(h.contains("Open")) << "the menu closed";

    // A greyed entry is not chosen, by mnemonic or by Enter.
    h.key('F', ModAlt);
    h.key('G');
    EXPECT_EQ(g_seen.commands.size(), 1u);
    EXPECT_TRUE(h.contains("Greyed"));
    // Right moves to the next pop-up; the mnemonic chooses there.
    h.key(VK_RIGHT);
    EXPECT_TRUE(h.contains("Copy")) << h.text();
    h.key('P');
    ASSERT_EQ(g_seen.commands.size(), 2u);
    EXPECT_EQ(g_seen.commands[1], "cmd 5 lp 0");

    // Esc closes the pop-up, then the bar.
    h.key('E', ModAlt);
    h.key(VK_ESCAPE);
    EXPECT_FALSE(h.contains("Copy"));
    h.key(VK_ESCAPE);
    h.key('O', ModAlt);  // an entry of the bar itself is a command at once
    ASSERT_EQ(g_seen.commands.size(), 3u);
    EXPECT_EQ(g_seen.commands[2], "cmd 6 lp 0");
}

TEST_F(Menus, AcceleratorTakesF10BeforeTheMenu) {
    start();
    h.key(VK_F10);
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], "cmd 410 lp 0");
    EXPECT_FALSE(h.contains("Open"));
}

TEST_F(Menus, MouseOpensAPopupAndPicksAnEntry) {
    start();
    auto edit = h.find("Edit");
    ASSERT_TRUE(edit);
    h.click(edit->first, edit->second);
    auto paste = h.find("Paste");
    ASSERT_TRUE(paste) << h.text();
    auto copy = h.find("Copy");
    ASSERT_TRUE(copy);
    // The column break puts Paste beside Copy, with a bar between them.
    EXPECT_EQ(paste->second, copy->second);
    EXPECT_GT(paste->first, copy->first);
    EXPECT_NE(h.row(copy->second).find('|', static_cast<std::size_t>(copy->first)), std::string::npos);
    h.click(paste->first, paste->second);
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], "cmd 5 lp 0");
    // A press outside the menu closes it without a command.
    h.click(edit->first, edit->second);
    h.click(edit->first + 20, edit->second + 8);
    EXPECT_FALSE(h.contains("Paste"));
    EXPECT_EQ(g_seen.commands.size(), 1u);
}

DWORD ForegroundAt(const Harness& h, std::pair<int, int> at) {
    platform::Cell cell = h.cell(at.first, at.second);
    return RGB(cell.fg.r, cell.fg.g, cell.fg.b);
}

// The highlight passes by what cannot be chosen: a pull-down opens on the
// first entry that can be, and Down and Up step over headings (disabled but
// drawn as usual) and greyed entries (drawn grey) alike, round the menu.
TEST_F(Menus, HighlightSkipsHeadingsAndGreyedEntries) {
    start();
    h.call([&] {
        HMENU search = GetSubMenu(GetMenu(g_seen.main), 2);
        AppendMenu(search, MF_DISABLED, 11, "Heading");
        AppendMenu(search, MF_STRING, 12, "&First");
        AppendMenu(search, MF_GRAYED | MF_DISABLED, 13, "&Unavailable");
        AppendMenu(search, MF_DISABLED, 14, "Second heading");
        AppendMenu(search, MF_STRING, 15, "&Last");
    });
    h.key('S', ModAlt);
    EXPECT_EQ(h.highlightedText(), "First") << h.text();
    h.key(VK_DOWN);
    EXPECT_EQ(h.highlightedText(), "Last");
    h.key(VK_DOWN);
    EXPECT_EQ(h.highlightedText(), "First");
    h.key(VK_UP);
    EXPECT_EQ(h.highlightedText(), "Last");

    // A heading and an unavailable command look different.
    auto heading = h.find("Heading"), grey = h.find("Unavailable"), first = h.find("First");
    ASSERT_TRUE(heading && grey && first) << h.text();
    EXPECT_EQ(ForegroundAt(h, *heading), GetSysColor(COLOR_MENUTEXT));
    EXPECT_EQ(ForegroundAt(h, *heading), ForegroundAt(h, *first));
    EXPECT_EQ(ForegroundAt(h, *grey), GetSysColor(COLOR_GRAYTEXT));
    // Neither can be chosen, by a mnemonic (which leaves the highlight) or
    // by the mouse.
    h.key('U');
    EXPECT_EQ(h.highlightedText(), "Last");
    h.click(heading->first, heading->second);
    EXPECT_TRUE(g_seen.commands.empty());
    h.key(VK_ESCAPE);
    h.key(VK_ESCAPE);
}

// Left and Right move between the columns of a pull-down before they move
// on to the next menu or back to the one before.
TEST_F(Menus, LeftAndRightMoveBetweenColumnsBeforeMenus) {
    start();
    h.key('E', ModAlt);  // Copy | Paste
    EXPECT_EQ(h.highlightedText(), "Copy");
    h.key(VK_RIGHT);
    EXPECT_EQ(h.highlightedText(), "Paste");
    EXPECT_TRUE(h.contains("Copy")) << "still the same menu";
    h.key(VK_LEFT);
    EXPECT_EQ(h.highlightedText(), "Copy");
    h.key(VK_LEFT);
    EXPECT_EQ(h.highlightedText(), "Open") << "the first column's Left goes to the menu before";
    h.key(VK_RIGHT);
    EXPECT_EQ(h.highlightedText(), "Copy");
    h.key(VK_RIGHT);
    h.key(VK_RIGHT);
    EXPECT_FALSE(h.contains("Copy")) << "the last column's Right goes to the next menu";
    h.key(VK_ESCAPE);
    h.key(VK_ESCAPE);
    EXPECT_TRUE(g_seen.commands.empty());
}

// A pull-down taller than what a person sees is split into columns, as a
// menu bar break splits one, so that it shows whole with the bar above it;
// the view is told to follow the highlighted entry; the mouse and the keys
// reach every entry of every column.
TEST_F(Menus, AMenuTallerThanTheViewIsSplitIntoColumns) {
    h.setViewSize({70, 12});
    start();
    const int count = 25;
    h.call([&] {
        HMENU search = GetSubMenu(GetMenu(g_seen.main), 2);
        for (int i = 1; i <= count; ++i) {
            std::string name = "Entry " + std::string(i < 10 ? "0" : "") + std::to_string(i);
            AppendMenu(search, MF_STRING, static_cast<UINT>(100 + i), name.c_str());
            if (i == 6)
                AppendMenu(search, MF_SEPARATOR, 0, nullptr);
        }
    });
    h.key('S', ModAlt);
    auto area = h.focusWindow();
    ASSERT_TRUE(area);
    EXPECT_LE(area->bottom - area->top, 12) << h.text();
    EXPECT_LE(area->right - area->left, 70) << h.text();
    std::vector<std::string> seen;
    for (int i = 0; i < count; ++i) {
        seen.push_back(h.highlightedText());
        auto entry = h.focusControl();
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->left >= area->left && entry->right <= area->right && entry->top >= area->top
                    && entry->bottom <= area->bottom)
            << seen.back();
        h.key(VK_DOWN);
    }
    EXPECT_EQ(h.highlightedText(), "Entry 01") << "round to the first";
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(seen.front(), "Entry 01");
    EXPECT_EQ(seen.back(), "Entry 25");

    // Right goes to the next column at the same row; the bar shows between.
    auto first = h.find("Entry 01");
    h.key(VK_RIGHT);
    auto beside = h.find(h.highlightedText());
    ASSERT_TRUE(first && beside);
    EXPECT_EQ(beside->second, first->second);
    EXPECT_GT(beside->first, first->first);
    EXPECT_NE(h.row(first->second).find('|', static_cast<std::size_t>(first->first)), std::string::npos);
    // A click on an entry of the last column chooses it.
    auto last = h.find("Entry 25");
    ASSERT_TRUE(last);
    h.click(last->first, last->second);
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], "cmd 125 lp 0");
}

TEST_F(Menus, TimersRunWhileAMenuIsOpen) {
    start();
    h.key('F', ModAlt);
    h.advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(g_seen.ticks, 3);
    EXPECT_TRUE(h.contains("Open"));
    h.key(VK_ESCAPE);
    h.key(VK_ESCAPE);
}

TEST_F(Menus, SystemMenuWithAnAddedEntry) {
    start();
    h.key(VK_SPACE, ModAlt);
    EXPECT_TRUE(h.contains("Restore")) << h.text();
    auto close = h.find("Close");
    ASSERT_TRUE(close) << h.text();
    EXPECT_NE(h.row(close->second).find("Alt+F4"), std::string::npos);
    EXPECT_TRUE(h.contains("Command Line")) << h.text();
    h.key('L');
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], "sys 400");
    // The standard entries do what they say: Close ends the program.
    h.key(VK_SPACE, ModAlt);
    h.key('C');
    EXPECT_FALSE(h.programRunning());
}

TEST_F(Menus, TrackPopupMenuShowsAMenuWhereAsked) {
    start();
    HMENU popup = 0;
    h.call([&] {
        popup = CreatePopupMenu();
        AppendMenu(popup, MF_STRING, 31, "&First");
        AppendMenu(popup, MF_STRING, 32, "&Second");
    });
    // The menu loop runs inside the call until the menu closes; queue the
    // keys first so that the call can end.
    h.queue(platform::KeyEvent{VK_DOWN, 0, 0});
    h.queue(platform::KeyEvent{VK_RETURN, '\r', 0});
    h.call([&] { TrackPopupMenu(popup, 0, 10 * 8, 5 * 16, 0, g_seen.main, nullptr); });
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], "cmd 32 lp 0");
    h.call([&] { DestroyMenu(popup); });
}

// The main window of a program laid out in base units: 76 x 26.5 units with
// a caption, a one-line menu bar and a frame has a client area that is
// exactly its controls' 74 x 23.5 units.
TEST(MenuGeometry, OneLineBarGivesNoOverflowAndTheExpectedClientArea) {
    Harness h({80, 30});
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Geometry";
    RegisterClass(&wc);
    LONG units = GetDialogBaseUnits();
    int bx = LOWORD(units), by = HIWORD(units);
    EXPECT_EQ(bx, 8);
    EXPECT_EQ(by, 16);
    for (DWORD frame : {DWORD{0}, WS_THICKFRAME}) {
        HWND hwnd = CreateWindow("Geometry", "", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | frame,
                                 (640 - 76 * bx) / 2, (480 - 26 * by) / 2, 76 * bx, 26 * by + by / 2, 0, 0, 0, nullptr);
        HMENU bar = CreateMenu();
        AppendMenu(bar, MF_STRING, 1, "&Programs");
        AppendMenu(bar, MF_STRING, 2, "&Files");
        SetMenu(hwnd, bar);
        EXPECT_EQ(MenuBarOverflow(hwnd), 0);
        RECT client;
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.right, 74 * bx);
        EXPECT_EQ(client.bottom, 23 * by + by / 2);
        DestroyWindow(hwnd);
    }
}

}  // namespace
