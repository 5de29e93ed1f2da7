#include "core/main_layout.h"

#include "platform/api.h"

namespace {

// The client area is the window less one unit of frame on each side.
constexpr int kWindowUnits = 79;
constexpr int kClientUnits = kWindowUnits - 2;
constexpr int kListUnits = 53;
// The key buttons stand in the first five cells, a blank cell after them,
// then the labels up to the file list.
constexpr int kKeyUnits = 5;
constexpr int kLabelColumn = kKeyUnits + 1;
constexpr int kListColumn = kClientUnits - kListUnits;
static_assert(static_cast<std::size_t>(kListColumn - kLabelColumn) == KEY_LABEL_LENGTH,
              "a key label's room holds its longest text");
// The first key row, below the path label, and the rows below the keys.
constexpr int kFirstKeyRow = 1;
constexpr int kCmdLineRow = 17;
constexpr int kClockRow = 18;
constexpr int kClockLabelColumn = 13;

int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

int CellRow(BaseUnits u, int y) { return FloorDiv(y, u.y); }

// Keys F1-F4, F5-F8 and F9-F12 each make a group, with a blank row after
// each group; Esc stands alone below them.
int KeyRow(int row) { return kFirstKeyRow + row + row / 4; }

}  // namespace

int MainWindowWidth(BaseUnits u) { return kWindowUnits * u.x; }

int MainWindowHeight(BaseUnits u, bool flexSize) { return flexSize ? 28 * u.y : 26 * u.y + u.y / 2; }

int MainWindowLeft(BaseUnits u, int startX, int screenWidth) {
    return startX != 0 ? startX : (screenWidth - MainWindowWidth(u)) / 2;
}

int MainWindowTop(BaseUnits u, int startY, int screenHeight) {
    return startY != 0 ? startY : (screenHeight - 26 * u.y) / 2;
}

int ReloadWindowWidth(BaseUnits u) { return (kWindowUnits + 1) * u.x; }

int ReloadWindowHeight(BaseUnits u) { return 27 * u.y; }

Room FilledScreenRoom(BaseUnits u, int clientWidth, int clientHeight) {
    // The start layout's client area, and RELOAD's, which is one cell wider
    // and half a cell taller and keeps the start layout.
    const int startWidth = kClientUnits * u.x;
    const int startHeight = 23 * u.y + u.y / 2;
    Room room;
    if (clientWidth > startWidth + u.x)
        room.x = clientWidth - startWidth;
    // The status line moves down to the last whole row of the client area.
    if (clientHeight >= startHeight + u.y)
        room.y = (clientHeight / u.y - 1) * u.y - StatusLinePlacement(u).y;
    return room;
}

Placement PathLabelPlacement(BaseUnits u, Room room) { return {0, u.y / 3, kClientUnits * u.x + room.x, u.y}; }

Placement FileListPlacement(BaseUnits u, Room room) {
    return {kListColumn * u.x, (5 * u.y) / 3, kListUnits * u.x + room.x, 21 * u.y + room.y};
}

Placement StatusLinePlacement(BaseUnits u, Room room) {
    return {0, 22 * u.y + u.y / 2 + room.y, kClientUnits * u.x + room.x, u.y};
}

Placement ClockPanelPlacement(BaseUnits u) { return {u.x / 2, kClockRow * u.y, (23 * u.x) / 2, 4 * u.y}; }

Placement KeyButtonPlacement(BaseUnits u, int row) { return {u.x / 2, KeyRow(row) * u.y, kKeyUnits * u.x, u.y}; }

Placement CmdLineButtonPlacement(BaseUnits u) { return {u.x / 2, kCmdLineRow * u.y, 18 * u.x, u.y}; }

POINT KeyLabelPosition(BaseUnits u, int row) { return {kLabelColumn * u.x, KeyRow(row) * u.y}; }

POINT ClockLabelPosition(BaseUnits u, int line) { return {kClockLabelColumn * u.x, (kClockRow + line) * u.y}; }

bool OnPathLabel(BaseUnits u, int x, int y, std::size_t textLength) {
    const Placement label = PathLabelPlacement(u);
    if (x < label.x || CellRow(u, y) != CellRow(u, label.y))
        return false;
    const std::size_t column = static_cast<std::size_t>((x - label.x) / u.x);
    return column <= textLength;
}

int KeyLabelRowAt(BaseUnits u, int x, int y) {
    if (x < kKeyUnits * u.x || x >= kListColumn * u.x)
        return -1;
    const int cellRow = CellRow(u, y);
    for (int row = 0; row <= 12; ++row) {
        if (cellRow == KeyRow(row))
            return row;
    }
    return -1;
}

RECT KeyLabelFlashRect(BaseUnits u, int row) {
    const POINT label = KeyLabelPosition(u, row);
    return {label.x, label.y, kListColumn * u.x, label.y + u.y - 1};
}

bool OnDiskLabel(BaseUnits u, int x, int y) {
    const POINT disk = ClockLabelPosition(u, 3);
    return disk.x <= x && x < disk.x + 6 * u.x && disk.y <= y && y < disk.y + u.y;
}

std::string CutPathAtColumn(BaseUnits u, const std::string& currentDirectory, int column) {
    const int index = column - PathLabelPlacement(u).x / u.x;
    if (index < 0 || static_cast<std::size_t>(index) >= currentDirectory.size())
        return currentDirectory;
    const std::size_t slash = currentDirectory.find('\\', static_cast<std::size_t>(index));
    if (slash == std::string::npos)
        return currentDirectory;
    if (slash > 0 && currentDirectory[slash - 1] == ':')
        return currentDirectory.substr(0, slash + 1);
    return currentDirectory.substr(0, slash);
}

int MenuBarOverflow(HWND mainWindow) {
    RECT window;
    GetWindowRect(mainWindow, &window);
    POINT client{0, 0};
    ClientToScreen(mainWindow, &client);
    return client.y - window.top - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYMENU)
           - GetSystemMetrics(SM_CYFRAME);
}
