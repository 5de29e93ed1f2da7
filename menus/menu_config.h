// The menu configuration: what LoadMenuConfiguration reads from the settings
// file when the main window is created and again on RELOAD.
//
// It fills, in this order: the caption text, the twelve function keys and
// the labels of the key table, the menu tables and the menu bar of [ITEMS],
// and the five alarm slots. The tables live until the next load; the menu bar
// is handed to the main window, which destroys it before a reload.
#pragma once

#include <array>
#include <string>

#include "core/key_table.h"
#include "core/main_layout.h"
#include "menus/items_reader.h"
#include "platform/types.h"

struct MenuConfiguration : MenuTables {
    HMENU MenuBar = 0;  // none before a load, after a failed one, or without [ITEMS]
};

extern MenuConfiguration Menus;

// Reads the menu configuration for mainWindow. Returns 0 when it was read
// (also without [ITEMS] when the user chose to go on), 1 when the settings
// file cannot be opened, -1 when [ITEMS] is missing and the user chose to
// quit.
int LoadMenuConfiguration(HWND mainWindow);

// The menu bar of the tables: a pull-down per item, entry k as command k + 1.
// Entries of the RESTART and REBOOT keywords are greyed unless isRoot.
HMENU BuildMenuBar(const MenuTables& tables, bool isRoot);
