// Painting without backing store: what a window drew outside WM_PAINT is
// gone once something covered it, and WM_ERASEBKGND / WM_PAINT bring back
// what the window paints. Device contexts are clipped to what shows.
#include <gtest/gtest.h>

#include <string>

#include "platform/api.h"
#include "platform/headless/harness.h"
#include "platform/user/paint_helpers.h"

namespace {

using platform::headless::Harness;

// Drives one window class through the headless harness and compares the resulting screen cells
// with what was drawn. The shared window procedure counts erases and paints and logs their order
// in globals, which the fixture resets before each test. Tests draw through GetDC or invalidate a
// window, let the harness run until idle or force the paint with UpdateWindow, then read rows and
// cells. Coordinates passed to GDI are client pixels, 8 by 16 to a cell, while the harness is
// asked in screen cells, so a frame shifts the expected position. A last test needs no counters
// and checks text layout in a frameless window.
int g_paints;
int g_erases;
std::string g_order;

// Logs P on entering WM_PAINT, E when the erase message arrives and B once BeginPaint has
// returned, so the string shows where the erase falls relative to the other two. The erase still
// goes to DefWindowProc, which fills with the class brush.
LRESULT PainterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        ++g_erases;
        g_order += "E";
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT: {
        ++g_paints;
        g_order += "P";
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        g_order += "B";
        TextOut(hdc, 0, 0, "painted", 7);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class Painting : public ::testing::Test {
protected:
    // The window procedure is a free function and can only report through globals, which outlive a
    // fixture; without this reset, counts would carry over from the test before.
    void SetUp() override {
        g_paints = g_erases = 0;
        g_order.clear();
        WNDCLASS wc;
        wc.lpfnWndProc = PainterProc;
        // A system colour index plus one stands for a brush in a window class; the added one keeps
        // index 0 apart from a null brush.
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "Painter";
        ASSERT_TRUE(RegisterClass(&wc));
    }
    // A captioned window at cell (2, 1) whose client area starts at (3, 2).
    HWND makeWindow(const char* caption, int col, int row, int cols, int rows) {
        // Callers think in cells and the API in pixels: column 2, row 1 becomes x 16, y 16.
        // WS_VISIBLE shows the window on creation, so no ShowWindow call follows.
        return CreateWindow("Painter", caption, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, col * 8, row * 16, cols * 8,
                            rows * 16, 0, 0, 0, nullptr);
    }
    Harness h{{60, 20}};
};

TEST_F(Painting, DrawingOutsidePaintIsGoneAfterBeingCovered) {
    HWND main = makeWindow("Main", 2, 1, 40, 10);
    h.runUntilIdle();
    EXPECT_EQ(h.row(2).substr(3, 7), "painted");
    // Later checks compare with this snapshot, so they don't depend on how many paints creation
    // took.
    int paintsBefore = g_paints;

    HDC hdc = GetDC(main);
    // Client row 3 lies on screen row 5, because the client area starts at row 2.
    TextOut(hdc, 0, 3 * 16, "STATUS", 6);
    ReleaseDC(main, hdc);
    h.runUntilIdle();
    EXPECT_EQ(h.row(5).substr(3, 6), "STATUS") << h.text();
    EXPECT_EQ(g_paints, paintsBefore) << "drawing through GetDC asks for no paint";

    // Another window over the text hides it ...
    HWND cover = makeWindow("Cover", 1, 4, 20, 4);
    // The cover spans screen rows 4 to 7 and columns 1 to 20, which takes in all six letters at
    // columns 3 to 8 of row 5.
    h.runUntilIdle();
    EXPECT_EQ(h.row(5).find("STATUS"), std::string::npos) << h.text();

    // ... and uncovering asks the main window to paint what it paints, which
    // is not the status text.
    DestroyWindow(cover);
    h.runUntilIdle();
    EXPECT_GT(g_paints, paintsBefore);
    EXPECT_EQ(h.row(5).find("STATUS"), std::string::npos) << h.text();
    EXPECT_EQ(h.row(2).substr(3, 7), "painted");
    // Only the uncovered part was invalid: the paint was clipped to it, so
    // the caption row of the main window never went away.
    EXPECT_NE(h.row(1).find("Main"), std::string::npos) << h.text();
}

TEST_F(Painting, EraseComesInsideBeginPaintAndUpdateWindowPaintsAtOnce) {
    HWND main = makeWindow("Main", 0, 0, 30, 6);
    h.runUntilIdle();
    // Drops the letters logged while the window was first shown.
    g_order.clear();
    InvalidateRect(main, nullptr, TRUE);
    // UpdateWindow delivers WM_PAINT before it returns, so the log can be read without running the
    // harness.
    UpdateWindow(main);
    EXPECT_EQ(g_order, "PEB") << "WM_PAINT, then WM_ERASEBKGND from BeginPaint, then the drawing";
    g_order.clear();
    InvalidateRect(main, nullptr, FALSE);
    UpdateWindow(main);
    EXPECT_EQ(g_order, "PB") << "no erase asked for";
    g_order.clear();
    // The previous BeginPaint validated the window, which leaves no update region for this call to
    // act on.
    UpdateWindow(main);
    EXPECT_EQ(g_order, "") << "nothing invalid, nothing painted";
}

TEST_F(Painting, SetRedrawFalseHoldsPaintingBack) {
    HWND main = makeWindow("Main", 0, 0, 30, 6);
    h.runUntilIdle();
    int before = g_paints;
    // With redraw off, the invalidation below must not lead to a paint even when the program goes
    // idle; turning it on again must yield exactly one.
    SendMessage(main, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(main, nullptr, TRUE);
    h.runUntilIdle();
    EXPECT_EQ(g_paints, before);
    SendMessage(main, WM_SETREDRAW, TRUE, 0);
    h.runUntilIdle();
    EXPECT_EQ(g_paints, before + 1);
}

TEST_F(Painting, ContextsAreClippedToWhatOfTheWindowShows) {
    HWND main = makeWindow("Main", 0, 0, 30, 8);
    // The child takes client columns 8 to 11 of client row 2. The parent has no WS_CLIPCHILDREN
    // style, yet its drawing is expected to stop at the child.
    HWND child = CreateWindow("Painter", "", WS_CHILD | WS_VISIBLE, 8 * 8, 2 * 16, 4 * 8, 16, main,
                              static_cast<HMENU>(1), 0, nullptr);
    h.runUntilIdle();
    // The parent draws across the child: the child's cells keep the child's
    // own text.
    HDC hdc = GetDC(main);
    TextOut(hdc, 0, 2 * 16, "XXXXXXXXXXXXXXXXXXXX", 20);
    ReleaseDC(main, hdc);
    // The child draws past its right edge: nothing outside it changes.
    hdc = GetDC(child);
    // Ten letters are sent into a child four cells wide, so four may appear.
    TextOut(hdc, 0, 0, "cccccccccc", 10);
    ReleaseDC(child, hdc);
    h.runUntilIdle();
    // Client row 2 is screen row 3: 8 X before the child, 4 c inside it and 8 X after it make up
    // the 20 cells compared.
    EXPECT_EQ(h.row(3).substr(1, 20), "XXXXXXXXccccXXXXXXXX") << h.text();
    // Drawing on a handle that is no window is refused.
    EXPECT_FALSE(GetDC(HWND(0x7777)));
    EXPECT_FALSE(TextOut(HDC(0x7777), 0, 0, "x", 1));
}

TEST_F(Painting, ScreenGdiOperations) {
    HWND main = makeWindow("Main", 0, 0, 30, 10);
    h.runUntilIdle();
    HDC hdc = GetDC(main);
    // Each case draws, then compares one screen row from column 1 on, the first column inside the
    // frame. A case with an empty draw checks a further row of the output left by the case before
    // it, so the order of the table matters.
    struct Case {
        const char* what;
        std::function<void()> draw;
        int row;
        std::string text;  // from column 1 of the screen
    };
    // Ten cells wide and two rows high, on screen rows 2 and 3. Right alignment puts 8 spaces
    // before "ab" and 1 before the nine characters of "long line".
    RECT box{0, 16, 10 * 8, 3 * 16};
    const Case cases[] = {
        {"DrawText right-aligned on several lines", [&] { DrawText(hdc, "ab\nlong line", -1, &box, DT_RIGHT); }, 2,
         "        ab"},
        {"second line of the same", [] {}, 3, " long line"},
        {"DrawText with a mnemonic mark",
         [&] {
             // Client row 4 is screen row 5. The ampersand takes no cell; it underlines the G,
             // which is checked after the loop at column 1.
             RECT r{0, 4 * 16, 80, 5 * 16};
             DrawText(hdc, "&Go", -1, &r, DT_LEFT);
         },
         5, "Go"},
        {"TextOut with a count", [&] { TextOut(hdc, 0, 5 * 16, "abcdef", 3); }, 6, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.draw();
        h.runUntilIdle();
        EXPECT_EQ(h.row(c.row).substr(1, c.text.size()), c.text) << h.text();
    }
    EXPECT_TRUE(h.cell(1, 5).attrs & platform::AttrUnderline) << "the G of &Go";

    // Colours: a solid brush fills cells with its colour; transparent text
    // keeps the background under it; InvertRect turns cells to reverse.
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    // Fills client columns 0 to 3 of client row 7, which are screen columns 1 to 4 of row 8. The
    // text then goes to screen column 2 and the inversion to column 3, leaving 1 and 4 as plain
    // fill to compare with.
    RECT fill{0, 7 * 16, 4 * 8, 8 * 16};
    FillRect(hdc, &fill, red);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 255));
    TextOut(hdc, 8, 7 * 16, "t", 1);
    RECT inv{16, 7 * 16, 24, 8 * 16};
    InvertRect(hdc, &inv);
    ReleaseDC(main, hdc);
    EXPECT_TRUE(DeleteObject(red));
    h.runUntilIdle();
    platform::Cell t = h.cell(2, 8);
    EXPECT_EQ(t.ch, 't');
    EXPECT_EQ(t.bg, (platform::Rgb{200, 0, 0}));
    EXPECT_EQ(t.fg, (platform::Rgb{0, 0, 255}));
    EXPECT_EQ(h.cell(1, 8).bg, (platform::Rgb{200, 0, 0}));
    EXPECT_TRUE(h.cell(3, 8).attrs & platform::AttrReverse);
    EXPECT_FALSE(h.cell(4, 8).attrs & platform::AttrReverse);
    EXPECT_EQ(DeleteObject(GetStockObject(WHITE_BRUSH)), FALSE) << "stock objects stay";
}

TEST_F(Painting, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    HWND main = makeWindow("Main", 0, 0, 30, 8);
    h.runUntilIdle();
    HDC hdc = GetDC(main);
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    // The earlier brush is kept because a selected brush can't be deleted; putting it back below
    // is what lets the later DeleteObject succeed.
    HGDIOBJ old = SelectObject(hdc, green);
    EXPECT_FALSE(DeleteObject(green)) << "a brush in use is not deleted";
    // Right and bottom are exclusive: pixels 8 to 56 and 16 to 64 give six columns and three rows,
    // at screen columns 2 to 7 and rows 2 to 4.
    Rectangle(hdc, 8, 16, 7 * 8, 4 * 16);
    // Along the client area's edge the outline would only double the frame.
    RECT client;
    GetClientRect(main, &client);
    // The client area is 28 by 6 cells, so this rectangle is its last row, screen row 6. Its left,
    // right and bottom edges coincide with the client area's edges and are left out.
    Rectangle(hdc, 0, 5 * 16, client.right, client.bottom);
    SelectObject(hdc, old);
    ReleaseDC(main, hdc);
    EXPECT_TRUE(DeleteObject(green));
    h.runUntilIdle();
    EXPECT_EQ(h.row(2).substr(2, 6), "|\xAF\xAF\xAF\xAF|");
    EXPECT_EQ(h.row(3).substr(2, 6), "|    |");
    EXPECT_EQ(h.row(4).substr(2, 6), "|____|");
    EXPECT_EQ(h.cell(4, 3).bg, (platform::Rgb{0, 128, 0}));
    EXPECT_EQ(h.row(6).substr(1, 28), std::string(28, '\xAF')) << "only the top edge is inside the client area";
    EXPECT_EQ(h.cell(1, 7).ch, ' ');
}

}  // namespace

namespace {

TEST(DrawTextFormats, AlignmentBreaksTabsAndMeasuring) {
    // A popup without a caption or border has its client origin at the screen origin, so client
    // cells and screen cells agree throughout this test.
    Harness h({40, 12});
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "Plain";
    RegisterClass(&wc);
    HWND main = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 40 * 8, 12 * 16, 0, 0, 0, nullptr);
    h.runUntilIdle();
    struct Case {
        const char* what;
        const char* text;
        UINT format;
        std::vector<std::string> rows;  // the 12 cells of each row from the top of the box
    };
    // The box is 12 cells wide. "the quick brown" would need 15, so the break comes after "quick";
    // the tab after "a" carries "b" to column 8; in single-line mode the newline turns into a
    // space.
    const Case cases[] = {
        {"left, several lines", "one\ntwo", DT_LEFT, {"one         ", "two         "}},
        {"right", "ab\r\nabcd", DT_RIGHT, {"          ab", "        abcd"}},
        {"centred", "ab", DT_CENTER, {"     ab     "}},
        {"single line, centred vertically",
         "mid\nline",
         DT_SINGLELINE | DT_VCENTER,
         {"            ", "mid line    ", "            "}},
        {"word break", "the quick brown fox", DT_WORDBREAK, {"the quick   ", "brown fox   "}},
        {"tabs expanded", "a\tb", DT_EXPANDTABS, {"a       b   "}},
        {"clipped to the box", "abcdefghijklmnopq", DT_LEFT, {"abcdefghijkl"}},
        {"a doubled ampersand is one", "R&&D", DT_LEFT, {"R&D         "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC hdc = GetDC(main);
        RECT all{0, 0, 40 * 8, 12 * 16};
        // Wipes the text of the previous case, which would otherwise show through where the next
        // one draws less.
        FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT box{8, 16, 13 * 8, 4 * 16};
        int height = DrawText(hdc, c.text, -1, &box, c.format);
        ReleaseDC(main, hdc);
        h.runUntilIdle();
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(h.row(1 + static_cast<int>(i)).substr(1, 12), c.rows[i]) << h.text();
        // Other formats return 16 pixels for each line drawn. The single-line case lists three
        // rows only to show that its text sits in the middle one, so its row count says nothing
        // about the height.
        if (!(c.format & DT_SINGLELINE)) {
            EXPECT_EQ(height, static_cast<int>(c.rows.size()) * 16);
        }
    }
    HDC hdc = GetDC(main);
    // DT_CALCRECT widens the empty rectangle to the longest line, 6 characters or 48 pixels, and
    // to two lines of 16, and returns that height.
    RECT measure{0, 0, 0, 0};
    EXPECT_EQ(DrawText(hdc, "ab\nlonger", -1, &measure, DT_CALCRECT), 32);
    EXPECT_EQ(measure.right, 6 * 8);
    EXPECT_EQ(measure.bottom, 32);
    // The extent packs the width in the low word and the height in the high word: 3 characters by
    // 8 is 24, and one line is 16.
    EXPECT_EQ(LOWORD(GetTextExtent(hdc, "abc", 3)), 24);
    EXPECT_EQ(HIWORD(GetTextExtent(hdc, "abc", 3)), 16);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(hdc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    ReleaseDC(main, hdc);
}

}  // namespace
