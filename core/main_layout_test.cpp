#include "core/main_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr BaseUnits kCell{8, 16};
constexpr int kClientWidth = 79 * 8 - 2 * 8;  // the window less its side borders
constexpr int kClientHeight = 424 - 3 * 16;   // less caption, menu line and bottom border

// The cells a placement covers, as the screen places a window: its edges
// drop their fraction.
struct Cells {
    int col, row, cols, rows;
    friend bool operator==(const Cells&, const Cells&) = default;
};
Cells CellsOf(const Placement& p) {
    return {p.x / 8, p.y / 16, (p.x + p.width) / 8 - p.x / 8, (p.y + p.height) / 16 - p.y / 16};
}
std::ostream& operator<<(std::ostream& out, const Cells& c) {
    return out << "col " << c.col << " row " << c.row << ", " << c.cols << " x " << c.rows;
}

TEST(MainLayout, WindowSizeAndPlace) {
    EXPECT_EQ(MainWindowWidth(kCell), 632);
    EXPECT_EQ(MainWindowHeight(kCell, false), 424);
    EXPECT_EQ(MainWindowHeight(kCell, true), 448);  // FlexSize: 1.5 units taller
    // RELOAD: one unit wider and half a unit taller than the start size,
    // and still within 80 columns.
    EXPECT_EQ(ReloadWindowWidth(kCell), 632 + 8);
    EXPECT_EQ(ReloadWindowHeight(kCell), 424 + 8);
    EXPECT_LE(ReloadWindowWidth(kCell), 80 * 8);
    // 0 centres; the vertical centre ignores FlexSize (26 units).
    EXPECT_EQ(MainWindowLeft(kCell, 0, 800), 84);
    EXPECT_EQ(MainWindowLeft(kCell, 0, 640), 4);
    EXPECT_EQ(MainWindowTop(kCell, 0, 480), 32);
    EXPECT_EQ(MainWindowLeft(kCell, 17, 800), 17);
    EXPECT_EQ(MainWindowTop(kCell, -5, 480), -5);
}

// The cell grid of the client area: the path label on the top row and the
// status line on the bottom row, each across the full width; between them
// the key column and the 53 x 21 file list, which reaches the right edge.
TEST(MainLayout, ControlsOnTheCellGrid) {
    const Placement status = StatusLinePlacement(kCell);
    const Placement list = FileListPlacement(kCell);
    const Placement path = PathLabelPlacement(kCell);
    EXPECT_EQ(CellsOf(path), (Cells{0, 0, 77, 1}));
    EXPECT_EQ(CellsOf(list), (Cells{24, 1, 53, 21}));
    EXPECT_EQ(CellsOf(status), (Cells{0, 22, 77, 1}));
    EXPECT_EQ(status.y + status.height, kClientHeight);
    EXPECT_EQ(status.x + status.width, kClientWidth);
    EXPECT_EQ(path.x + path.width, kClientWidth);
    EXPECT_EQ(list.x + list.width, kClientWidth);
    EXPECT_EQ(list.width, 53 * 8);
    EXPECT_EQ(list.height, 21 * 16);

    // Keys in groups of four, each on a row of its own, Esc below them.
    const int keyRows[13] = {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16};
    for (int key = 0; key < 13; ++key) {
        EXPECT_EQ(CellsOf(KeyButtonPlacement(kCell, key)), (Cells{0, keyRows[key], 5, 1})) << key;
        const POINT label = KeyLabelPosition(kCell, key);
        EXPECT_EQ(label.x, 6 * 8) << key;
        EXPECT_EQ(label.y, keyRows[key] * 16) << key;
    }
    EXPECT_EQ(CellsOf(CmdLineButtonPlacement(kCell)), (Cells{0, 17, 18, 1}));
    EXPECT_EQ(CellsOf(ClockPanelPlacement(kCell)), (Cells{0, 18, 12, 4}));
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(ClockLabelPosition(kCell, line).y / 16, 18 + line);
    EXPECT_EQ(ClockLabelPosition(kCell, 0).x / 8, 13);
}

// A window that fills a screen of cols x rows cells (never less than
// RELOAD's size, 80 x 27): the path label and the status line span the
// client width, the status line stands on its last row, the list takes the
// rest; up to RELOAD's size nothing moves.
TEST(MainLayout, FilledScreenGrowsTheListAndTheLines) {
    struct Case {
        int cols, rows;
        Cells path, list, status;
    };
    const Case cases[] = {
        {80, 24, {0, 0, 77, 1}, {24, 1, 53, 21}, {0, 22, 77, 1}},  // RELOAD's size: the start layout
        {81, 27, {0, 0, 79, 1}, {24, 1, 55, 21}, {0, 22, 79, 1}},  // wider only
        {80, 30, {0, 0, 77, 1}, {24, 1, 53, 25}, {0, 26, 77, 1}},  // taller only
        {100, 35, {0, 0, 98, 1}, {24, 1, 74, 30}, {0, 31, 98, 1}},
        {120, 40, {0, 0, 118, 1}, {24, 1, 94, 35}, {0, 36, 118, 1}},
        {250, 100, {0, 0, 248, 1}, {24, 1, 224, 95}, {0, 96, 248, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows);
        const int windowWidth = std::max(c.cols * 8, ReloadWindowWidth(kCell));
        const int windowHeight = std::max(c.rows * 16, ReloadWindowHeight(kCell));
        const int clientWidth = windowWidth - 2 * 8;
        const int clientHeight = windowHeight - 3 * 16;
        const Room room = FilledScreenRoom(kCell, clientWidth, clientHeight);
        EXPECT_EQ(CellsOf(PathLabelPlacement(kCell, room)), c.path);
        EXPECT_EQ(CellsOf(FileListPlacement(kCell, room)), c.list);
        EXPECT_EQ(CellsOf(StatusLinePlacement(kCell, room)), c.status);
        EXPECT_LE(StatusLinePlacement(kCell, room).y + 16, clientHeight);
    }
    // The start size and anything smaller keep the start layout.
    EXPECT_EQ(FilledScreenRoom(kCell, kClientWidth, kClientHeight), Room{});
    EXPECT_EQ(FilledScreenRoom(kCell, 40 * 8, 10 * 16), Room{});
}

// The texts the window must show whole: an 18-character key label between
// its key and the file list, a 66-character path, and the 69-character
// summary of the largest directory the list reports.
TEST(MainLayout, TextsFitTheirRoom) {
    EXPECT_EQ(FileListPlacement(kCell).x - KeyLabelPosition(kCell, 0).x, static_cast<int>(KEY_LABEL_LENGTH) * 8);
    const Placement key = KeyButtonPlacement(kCell, 0);
    EXPECT_LT(key.x + key.width, KeyLabelPosition(kCell, 0).x);
    EXPECT_GE(PathLabelPlacement(kCell).width / 8, 66);
    EXPECT_GE(StatusLinePlacement(kCell).width / 8, 69);
    EXPECT_LE(MainWindowWidth(kCell) / 8, 80);
}

TEST(MainLayout, PathLabelPressCutsAtTheComponent) {
    struct Case {
        int index;  // character of "C:\WORK\SRC" under the press
        const char* shown;
    };
    const Case cases[] = {
        {0, "C:\\"},           {1, "C:\\"},           {2, "C:\\"},      // on C: the root keeps its backslash
        {3, "C:\\WORK"},       {6, "C:\\WORK"},       {7, "C:\\WORK"},  // on WORK or the backslash after it
        {8, "C:\\WORK\\SRC"},  {10, "C:\\WORK\\SRC"},                   // on SRC: whole
        {11, "C:\\WORK\\SRC"}, {40, "C:\\WORK\\SRC"}, {-3, "C:\\WORK\\SRC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutPathAtColumn(kCell, "C:\\WORK\\SRC", c.index), c.shown) << "index " << c.index;
    EXPECT_EQ(CutPathAtColumn(kCell, "C:\\", 0), "C:\\");
}

TEST(MainLayout, MouseHitRules) {
    // Path label: its own row (0), from its first cell to the one after the
    // text. Points are cell centres, as the mouse reports them.
    EXPECT_TRUE(OnPathLabel(kCell, 4, 8, 11));
    EXPECT_TRUE(OnPathLabel(kCell, 11 * 8 + 4, 8, 11));
    EXPECT_FALSE(OnPathLabel(kCell, 12 * 8 + 4, 8, 11));
    EXPECT_FALSE(OnPathLabel(kCell, 4, 24, 11));  // the first key's row
    EXPECT_FALSE(OnPathLabel(kCell, 4, -8, 11));

    // Key labels: from the blank cell after the keys to the file list, on a
    // key's row; the path row, the rows between the groups and the rows
    // below Esc run nothing.
    struct RowCase {
        int col, row, key;
    };
    const RowCase rows[] = {
        {5, 1, 0},   {6, 1, 0},  {23, 1, 0},   {24, 1, -1},  {4, 1, -1},   {10, 0, -1},  {10, 4, 3},
        {10, 5, -1}, {10, 6, 4}, {10, 14, 11}, {10, 15, -1}, {10, 16, 12}, {10, 17, -1}, {10, 21, -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(KeyLabelRowAt(kCell, r.col * 8 + 4, r.row * 16 + 8), r.key) << "cell " << r.col << "," << r.row;
    for (int key = 0; key <= 12; ++key) {
        const POINT at = KeyLabelPosition(kCell, key);
        EXPECT_EQ(KeyLabelRowAt(kCell, at.x + 4, at.y + 8), key) << key;
    }

    const RECT flash = KeyLabelFlashRect(kCell, 1);
    EXPECT_EQ(flash.left, 6 * 8);
    EXPECT_EQ(flash.right, 24 * 8);
    EXPECT_EQ(flash.top, 2 * 16);
    EXPECT_EQ(flash.bottom, 3 * 16 - 1);

    // The Disk label: the clock's last row, from the label's first cell on.
    EXPECT_TRUE(OnDiskLabel(kCell, 13 * 8 + 4, 21 * 16 + 8));
    EXPECT_TRUE(OnDiskLabel(kCell, 18 * 8 + 4, 21 * 16 + 8));
    EXPECT_FALSE(OnDiskLabel(kCell, 19 * 8 + 4, 21 * 16 + 8));
    EXPECT_FALSE(OnDiskLabel(kCell, 12 * 8 + 4, 21 * 16 + 8));
    EXPECT_FALSE(OnDiskLabel(kCell, 13 * 8 + 4, 20 * 16 + 8));  // RAM
}

}  // namespace
