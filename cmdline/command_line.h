// The command-line dialog CMDLINE: one typed command, a built-in of the shell
// or a program, kept in a history for the rest of the run.
//
// The dialog is modeless: the main window creates it and keeps it in
// Shell.CmdLineDialog, and the main message loop hands it its keys. It
// ends itself (Cancel, or a command while KeepOpen is off) and then sets
// Shell.CmdLineDialog and Shell.CmdLineDialogProc back to none. A command
// may run nested message loops (its boxes, a copy that shares time, the
// FIND and WHEREIS dialogs), inside which the dialog can be used again or
// cancelled; the code after a command therefore touches the dialog only
// while it still exists.
#pragma once

#include "platform/types.h"

BOOL CMDPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Start-up: the history begins empty.
void CreateCommandHistory();

// Refills the drop-down list from the history, newest first, and resets the
// cleanup options; returns the number of entries.
int FillHistory(HWND dialog);

// DEL of one name or pattern: deletes the file, or every file the pattern
// matches in the directory it names. Read-only files and names that cannot
// be deleted are passed over silently.
void DeleteFileSpec(const char* name);
