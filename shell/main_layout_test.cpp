#include "shell/main_layout.h"

#include <gtest/gtest.h>

namespace {

constexpr BaseUnits kCell{8, 16};

TEST(MainLayout, WindowSizeAndPlace)
{
    EXPECT_EQ(MainWindowWidth(kCell), 608);
    EXPECT_EQ(MainWindowHeight(kCell, false), 424);
    EXPECT_EQ(MainWindowHeight(kCell, true), 448);
    // 0 centres; the vertical centre ignores FlexSize (26 units).
    EXPECT_EQ(MainWindowLeft(kCell, 0, 800), 96);
    EXPECT_EQ(MainWindowTop(kCell, 0, 480), 32);
    EXPECT_EQ(MainWindowLeft(kCell, 17, 800), 17);
    EXPECT_EQ(MainWindowTop(kCell, -5, 480), -5);
}

// On the 8 x 16 cell screen the client area is the window less one cell of
// border each side, the caption row, one menu row and the bottom border; the
// controls reach exactly its right and bottom edges.
TEST(MainLayout, ControlsFillTheClientAreaOnTheCellScreen)
{
    const int clientWidth = MainWindowWidth(kCell) - 2 * 8;
    const int clientHeight = MainWindowHeight(kCell, false) - 3 * 16;
    const Placement status = StatusLinePlacement(kCell);
    const Placement list = FileListPlacement(kCell);
    const Placement path = PathLabelPlacement(kCell);
    EXPECT_EQ(status.y + status.height, clientHeight);
    EXPECT_EQ(status.x + status.width, clientWidth);
    EXPECT_EQ(list.x + list.width, clientWidth);
    EXPECT_EQ(path.x + path.width, clientWidth);
    EXPECT_EQ(path, (Placement{168, 5, 424, 16}));
    EXPECT_EQ(list, (Placement{168, 26, 424, 336}));
    EXPECT_EQ(ClockPanelPlacement(kCell), (Placement{12, 312, 92, 64}));
    EXPECT_EQ(KeyButtonPlacement(kCell, 0), (Placement{12, 8, 40, 21}));
    EXPECT_EQ(KeyButtonPlacement(kCell, 12), (Placement{12, 260, 40, 21}));
    EXPECT_EQ(CmdLineButtonPlacement(kCell), (Placement{12, 285, 144, 21}));
    EXPECT_EQ(KeyLabelPosition(kCell, 4).y, 12 + 4 * 21);
    EXPECT_EQ(ClockLabelPosition(kCell, 3).y, 360);
}

TEST(MainLayout, PathLabelPressCutsAtTheComponent)
{
    struct Case {
        int index;  // character of "C:\WORK\SRC" under the press
        const char* shown;
    };
    const Case cases[] = {
        {0, "C:\\"}, {1, "C:\\"}, {2, "C:\\"},                      // on C: the root keeps its backslash
        {3, "C:\\WORK"}, {6, "C:\\WORK"}, {7, "C:\\WORK"},         // on WORK or the backslash after it
        {8, "C:\\WORK\\SRC"}, {10, "C:\\WORK\\SRC"},                // on SRC: whole
        {11, "C:\\WORK\\SRC"}, {40, "C:\\WORK\\SRC"}, {-3, "C:\\WORK\\SRC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutPathAtColumn("C:\\WORK\\SRC", c.index + 21), c.shown) << "index " << c.index;
    EXPECT_EQ(CutPathAtColumn("C:\\", 21), "C:\\");
}

TEST(MainLayout, MouseHitRules)
{
    // Path label: BY/2 <= y <= 3BY/2, column up to the text length + 21.
    EXPECT_TRUE(OnPathLabel(kCell, 21 * 8, 8, 11));
    EXPECT_TRUE(OnPathLabel(kCell, 32 * 8 + 7, 24, 11));
    EXPECT_FALSE(OnPathLabel(kCell, 33 * 8, 16, 11));
    EXPECT_FALSE(OnPathLabel(kCell, 20 * 8 + 7, 16, 11));
    EXPECT_FALSE(OnPathLabel(kCell, 25 * 8, 7, 11));
    EXPECT_FALSE(OnPathLabel(kCell, 25 * 8, 25, 11));

    // Key labels: a release is matched by the cell rows of the key buttons
    // (21-pixel keys from y = 8 on 16-pixel rows); just above is row 0.
    struct RowCase {
        int x, y, row;
    };
    const RowCase rows[] = {
        {48, 8, 0},           {160, 24, 1},        {100, -5, 0},         {100, 40, 1},
        {100, 5 * 16 + 8, 4}, {100, 6 * 16 + 8, 4}, {100, 16 * 16 + 8, 12}, {100, 17 * 16 + 8, -1},
        {47, 100, -1},        {161, 100, -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(KeyLabelRowAt(kCell, r.x, r.y), r.row) << r.x << "," << r.y;

    // Each label is drawn on the first cell row of its key button, and a
    // release there runs that key.
    for (int key = 0; key <= 12; ++key) {
        const POINT at = KeyLabelDrawPosition(kCell, key);
        EXPECT_EQ(at.y / 16, KeyButtonPlacement(kCell, key).y / 16) << key;
        EXPECT_EQ(KeyLabelRowAt(kCell, at.x, at.y + 8), key) << key;
    }

    const RECT flash = KeyLabelFlashRect(kCell, 1);
    EXPECT_EQ(flash.left, 52);
    EXPECT_EQ(flash.right, 168);
    EXPECT_EQ(flash.top, 29);
    EXPECT_EQ(flash.bottom, 49);

    EXPECT_TRUE(OnDiskLabel(kCell, 112, 360));
    EXPECT_TRUE(OnDiskLabel(kCell, 159, 375));
    EXPECT_FALSE(OnDiskLabel(kCell, 160, 370));
    EXPECT_FALSE(OnDiskLabel(kCell, 112, 376));
}

}  // namespace
