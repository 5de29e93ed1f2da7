// The geometry of the main window: its size and place on the screen, the
// places of its child controls and painted labels, and the hit rules of the
// mouse on the path label, the key labels and the Disk label.
//
// Everything is an integer expression in the dialog base units BX and BY;
// every division drops the fraction (as C's integer division does, also for
// the negative numerator of a click just above the first key label).
#pragma once

#include <string>

#include "platform/types.h"

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

struct BaseUnits {
    int x = 8;
    int y = 16;
};

// The main window on a screen of the given size; startX/startY of 0 centre
// it (the vertical centre always as if it were 26 units high).
int MainWindowWidth(BaseUnits units);
int MainWindowHeight(BaseUnits units, bool flexSize);
int MainWindowLeft(BaseUnits units, int startX, int screenWidth);
int MainWindowTop(BaseUnits units, int startY, int screenHeight);

// Child controls, in client coordinates.
Placement PathLabelPlacement(BaseUnits units);
Placement FileListPlacement(BaseUnits units);
Placement StatusLinePlacement(BaseUnits units);
Placement ClockPanelPlacement(BaseUnits units);
Placement KeyButtonPlacement(BaseUnits units, int row);  // row 0 to 12
Placement CmdLineButtonPlacement(BaseUnits units);

// Painted texts: the key labels (row 0 to 12) and the clock labels.
POINT KeyLabelPosition(BaseUnits units, int row);

// Where a key label is drawn. The keys' 21-pixel rows do not fall on the
// 16-pixel rows of the cell screen: a key button shows its text on the row
// of its top edge, while the label's own position, four pixels lower, falls
// on the next row for some keys. So a label is drawn on its button's first
// row, and a click on a label is matched by its button's rows as well
// (KeyLabelRowAt), so that every label stands beside its key and a click on
// it runs that key.
POINT KeyLabelDrawPosition(BaseUnits units, int row);
POINT ClockLabelPosition(BaseUnits units, int line);  // 0 Date, 1 Time, 2 RAM, 3 Disk

// The point lies on the path label, whose text is textLength long.
bool OnPathLabel(BaseUnits units, int x, int y, std::size_t textLength);

// The key-label row a release at (x, y) falls on: the key whose button
// covers the same cell row (a release just above the first row counts as
// the first), or -1 when it misses the column of labels or the thirteen rows.
int KeyLabelRowAt(BaseUnits units, int x, int y);

// The rectangle a key-label click flashes.
RECT KeyLabelFlashRect(BaseUnits units, int row);

// A release at (x, y) lies on the Disk label of the clock.
bool OnDiskLabel(BaseUnits units, int x, int y);

// What the path label shows after a press at column (x / BX) on it:
// currentDirectory cut at the backslash that ends the pressed component,
// just after it when it follows a drive's colon, or whole when none follows.
std::string CutPathAtColumn(const std::string& currentDirectory, int column);
