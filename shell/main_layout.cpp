#include "shell/main_layout.h"

int MainWindowWidth(BaseUnits u) { return 76 * u.x; }

int MainWindowHeight(BaseUnits u, bool flexSize) { return flexSize ? 28 * u.y : 26 * u.y + u.y / 2; }

int MainWindowLeft(BaseUnits u, int startX, int screenWidth)
{
    return startX != 0 ? startX : (screenWidth - 76 * u.x) / 2;
}

int MainWindowTop(BaseUnits u, int startY, int screenHeight)
{
    return startY != 0 ? startY : (screenHeight - 26 * u.y) / 2;
}

Placement PathLabelPlacement(BaseUnits u) { return {21 * u.x, u.y / 3, 53 * u.x, u.y}; }

Placement FileListPlacement(BaseUnits u) { return {21 * u.x, (5 * u.y) / 3, 53 * u.x, 21 * u.y}; }

Placement StatusLinePlacement(BaseUnits u) { return {21 * u.x, 22 * u.y + u.y / 2, 53 * u.x, u.y}; }

Placement ClockPanelPlacement(BaseUnits u) { return {(3 * u.x) / 2, (39 * u.y) / 2, (23 * u.x) / 2, 4 * u.y}; }

Placement KeyButtonPlacement(BaseUnits u, int row)
{
    return {(3 * u.x) / 2, u.y / 2 + row * ((4 * u.y) / 3), 5 * u.x, (4 * u.y) / 3};
}

Placement CmdLineButtonPlacement(BaseUnits u)
{
    return {(3 * u.x) / 2, (3 * u.y) / 4 + 13 * ((4 * u.y) / 3), 18 * u.x, (4 * u.y) / 3};
}

POINT KeyLabelPosition(BaseUnits u, int row) { return {7 * u.x, (3 * u.y) / 4 + row * ((4 * u.y) / 3)}; }

namespace {

int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The first and one past the last cell row a key button covers: its edges
// drop their fraction, as the screen places every window.
int KeyCellTop(BaseUnits u, int row) { return FloorDiv(KeyButtonPlacement(u, row).y, u.y); }
int KeyCellEnd(BaseUnits u, int row)
{
    const Placement key = KeyButtonPlacement(u, row);
    return FloorDiv(key.y + key.height, u.y);
}

}  // namespace

POINT KeyLabelDrawPosition(BaseUnits u, int row)
{
    return {KeyLabelPosition(u, row).x, KeyCellTop(u, row) * u.y};
}

POINT ClockLabelPosition(BaseUnits u, int line) { return {14 * u.x, ((39 + 2 * line) * u.y) / 2}; }

bool OnPathLabel(BaseUnits u, int x, int y, std::size_t textLength)
{
    if (x < 21 * u.x)
        return false;
    const std::size_t column = static_cast<std::size_t>(x / u.x);
    return column <= textLength + 21 && u.y / 2 <= y && y <= (3 * u.y) / 2;
}

int KeyLabelRowAt(BaseUnits u, int x, int y)
{
    if (x < 6 * u.x || x > 20 * u.x)
        return -1;
    const int cellRow = FloorDiv(y, u.y);
    if (cellRow < 0)
        return 0;
    for (int row = 0; row <= 12; ++row) {
        if (cellRow < KeyCellEnd(u, row))
            return row;
    }
    return -1;
}

RECT KeyLabelFlashRect(BaseUnits u, int row)
{
    const int top = u.y / 2 + (row * 4 * u.y) / 3;
    return {6 * u.x + u.x / 2, top, 21 * u.x, top + (4 * u.y) / 3 - 1};
}

bool OnDiskLabel(BaseUnits u, int x, int y)
{
    return 14 * u.x <= x && x < 20 * u.x && (45 * u.y) / 2 <= y && y < (47 * u.y) / 2;
}

std::string CutPathAtColumn(const std::string& currentDirectory, int column)
{
    const int index = column - 21;
    if (index < 0 || static_cast<std::size_t>(index) >= currentDirectory.size())
        return currentDirectory;
    const std::size_t slash = currentDirectory.find('\\', static_cast<std::size_t>(index));
    if (slash == std::string::npos)
        return currentDirectory;
    if (slash > 0 && currentDirectory[slash - 1] == ':')
        return currentDirectory.substr(0, slash + 1);
    return currentDirectory.substr(0, slash);
}
