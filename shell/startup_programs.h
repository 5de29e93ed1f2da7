// The programs that start with a Palvern session.
//
// The root copy starts the programs of WIN.INI's [windows] lists "load",
// "run", "MAXIMIZE" and "HIDE", each with its show mode; the first copy
// (root or not) then runs the entries of the [AUTOEXEC] section of its
// settings file; an additional copy runs neither. StartupInProgress is on
// while they run, so that the entries leave the file list alone (it is
// filled once, afterwards) and an entry that only changes the directory
// also makes that directory the home directory.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/menu_entry.h"
#include "platform/types.h"

// What runs one startup entry: ExecuteEntry in the program.
using StartupEntryRunner = std::function<void(HWND, const MenuEntry&)>;

// Runs the startup lists of this copy's role with `run`, owned by the main
// window. Returns 0 after running them, 1 when this is not the first copy or
// when the settings file cannot be opened ("No .INI File!").
int RunStartupPrograms(HWND mainWindow, const StartupEntryRunner& run);

// The same through ExecuteEntry.
int RunStartupPrograms(HWND mainWindow);

// The program names of one WIN.INI list, split at blanks, tabs and
// semicolons.
std::vector<std::string> SplitProgramList(std::string_view value);

// Whether a settings-file line opens the [AUTOEXEC] section.
bool IsAutoexecHeading(std::string_view line);

// Reads one line of [AUTOEXEC] into entry (fields replaced): up to five
// brace groups, the fifth a show word of [ITEMS] ("FULLSCREEN", "MAXIMIZE",
// "ICON", "LOAD", "NORMAL", "RUN", "HIDE", any case) or a keyword. Returns whether the entry has anything to run.
bool ReadAutoexecEntry(const std::string& line, MenuEntry& entry);
