// The main window of Palvern: its creation handler, its window procedure
// and the ways commands reach the rest of the program.
//
// Commands arrive as WM_COMMAND: menu entries 1 to n and the F10
// accelerator (lParam 0), the key buttons 401 to 413 and the " Command
// Line " button 12 (lParam the control), the file list's double-click (13,
// notification 2). Keys pressed in the file list come as WM_VKEYTOITEM and
// are turned into those same commands. Clicks on the path label and the
// painted labels reach the window itself, since static controls pass the
// mouse through to their parent.
#pragma once

#include <string>

#include "core/menu_entry.h"
#include "platform/api.h"
#include "platform/types.h"

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The creation handler: loads the menu configuration, attaches the menu bar,
// records the start directory, extends the system menu and creates the
// child controls. Returns 0.
LRESULT CreateMainControls(HWND window);

// Whether the creation handler met a fatal menu-configuration failure (and
// posted the quit message instead of creating the controls).
bool MainWindowStartFailed();

// Rebuilds the file list (without the summary) when the current directory
// no longer matches what the list shows.
void CheckListSignature();

// Opens the line of the file list that has the focus: a drive, a directory,
// a program or a file through its WIN.INI [Extensions] association.
void OpenSelectedLine(HWND window);

// Runs a configured entry (a menu entry or a function key).
void RunConfiguredEntry(HWND window, const MenuEntry& entry);

// The command line an [Extensions] association gives for a file name: the
// text from the first "^" on replaced by the name (the name appended after a
// blank when the text has no "^").
std::string AssociationCommand(const std::string& association, const std::string& fileName);
// The same as a command whose file name is one inserted name: one argument,
// whatever blanks or leading dash a long name holds.
CommandText AssociationCommandText(const std::string& association, const std::string& fileName);
