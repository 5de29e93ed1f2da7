// The key table of the main window: the thirteen key buttons' texts and the
// labels painted beside them.
//
// Rows 0 to 11 carry the names of the function keys' entries; whoever
// changes a function key (the menu configuration when it loads, the
// preferences when they are accepted) sets its row's label and draws the
// labels again. Row 12 is Esc, which always reads "Parent Directory  ".
#pragma once

#include <array>
#include <string>

#include "platform/types.h"

constexpr int KEY_TABLE_ROWS = 13;  // F1 ... F12 and Esc

// One row of the key table: the key's button text and the label painted
// beside it.
struct KeyTableRow {
    const char* KeyName;
    std::string Label;
};

// Rows 0 to 11 hold 18 blanks until the first load.
extern std::array<KeyTableRow, KEY_TABLE_ROWS> KeyTable;

// Draws the labels of the twelve function keys into the main window, each
// over 18 blanks so that nothing of a longer old label stays, then has the
// whole window repainted.
void DrawKeyLabels(HWND mainWindow);
