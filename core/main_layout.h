// The geometry of the main window: its size and place on the screen, the
// places of its child controls and painted labels, and the hit rules of the
// mouse on the path label, the key labels and the Disk label.
//
// The window is laid out for the cell grid of the screen, where a base unit
// is one cell: every text the window may show must be whole in fixed cells.
// The path label (up to 66 characters) and the status line (the list
// summary reaches 69 characters) run across the full client width, on its
// top and bottom rows. Between them stand the key column on the left (each
// key button on a row of its own, in groups of four like the keys of a
// keyboard, its 18-cell label beside it, then the " Command Line " button
// and the clock panel with its four labels) and the 53-cell file list on
// the right. The window is 79 cells wide, so that RELOAD's window, one cell
// wider, still fits 80 columns.
//
// A window that fills the screen lays itself out for its size: the path
// label and the status line span the client width, the status line keeps to
// the bottom row, and the file list takes the rest of the width and height;
// the key column and the clock panel keep their places. Up to RELOAD's size
// (80 columns) the layout stays the start one.
//
// Everything is an integer expression in the dialog base units BX and BY;
// every division drops the fraction. The hit rules work on cells: a point
// belongs to the cell its pixel falls in, as the screen places everything.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

// The longest key-table label: the room between a key and the file list.
constexpr std::size_t KEY_LABEL_LENGTH = 18;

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

// The size RELOAD gives the window: one unit wider and half a unit taller
// than the start size without FlexSize.
int ReloadWindowWidth(BaseUnits units);
int ReloadWindowHeight(BaseUnits units);

// How much taller than caption + one menu line + frame the main window's
// top is, in pixels: 0 while the menu bar fits on one line.
int MenuBarOverflow(HWND mainWindow);

// The pixels a filled-screen window has beyond the start layout's client
// area, in whole cells; none for a window of the start size.
struct Room {
    int x = 0;
    int y = 0;
    friend bool operator==(const Room&, const Room&) = default;
};
Room FilledScreenRoom(BaseUnits units, int clientWidth, int clientHeight);

// Child controls, in client coordinates.
Placement PathLabelPlacement(BaseUnits units, Room room = {});
Placement FileListPlacement(BaseUnits units, Room room = {});
Placement StatusLinePlacement(BaseUnits units, Room room = {});
Placement ClockPanelPlacement(BaseUnits units);
Placement KeyButtonPlacement(BaseUnits units, int row);  // row 0 to 12
Placement CmdLineButtonPlacement(BaseUnits units);

// Painted texts: the key labels (row 0 to 12), each on its key's row, and
// the clock labels.
POINT KeyLabelPosition(BaseUnits units, int row);
POINT ClockLabelPosition(BaseUnits units, int line);  // 0 Date, 1 Time, 2 RAM, 3 Disk

// The point lies on the path label, whose text is textLength long: on its
// row, no further right than the cell just after the text.
bool OnPathLabel(BaseUnits units, int x, int y, std::size_t textLength);

// The key-label row a release at (x, y) falls on: the key on the same cell
// row, when x lies between the key buttons and the file list; -1 elsewhere
// (also on the blank rows between the groups of keys).
int KeyLabelRowAt(BaseUnits units, int x, int y);

// The rectangle a key-label click flashes: the label's room.
RECT KeyLabelFlashRect(BaseUnits units, int row);

// A release at (x, y) lies on the Disk label of the clock.
bool OnDiskLabel(BaseUnits units, int x, int y);

// What the path label shows after a press at column (x / BX) on it:
// currentDirectory cut at the backslash that ends the pressed component,
// just after it when it follows a drive's colon, or whole when none follows.
std::string CutPathAtColumn(BaseUnits units, const std::string& currentDirectory, int column);
