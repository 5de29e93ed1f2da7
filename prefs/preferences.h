// The Preferences dialog: most of the settings in one place.
//
// The dialog edits the running program's Settings record; Accept puts the
// controls' values into it, "Accept and Save New Values" writes them to the
// settings file as well, Reset fills the controls from the file again
// without changing what the program runs with, and Cancel changes nothing.
// It holds only what it needs while it is open: the sort method and the log
// flag as they were when it opened, and the function-key item that Change
// replaces.
#pragma once

#include <string>

#include "core/menu_entry.h"
#include "platform/types.h"

BOOL PREFERPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Reset: the controls from the settings file, with the dialog's own
// defaults for missing keys.
void ReloadPreferenceControls(HWND dialog);

// The keyword PREFER: the dialog, modal over `owner`.
void EditPreferences(HWND owner);

// The function-key item of key n (1 to 12): "[F%2d] = " and the entry's five
// fields, each in braces, a blank between them. An entry that runs its
// program in another way than normally, and has no keyword, keeps that as its
// show word in the fifth field.
std::string FunctionKeyItem(int n, const MenuEntry& entry);
