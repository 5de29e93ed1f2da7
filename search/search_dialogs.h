// The FIND and WHEREIS dialogs. Each runs its search while it opens and
// shows what it found, or a box when it found nothing.
//
// FIND lists the lines of the current directory's files that hold a text;
// Edit (or a double-click) opens the editor on a line's file at that line.
// WHEREIS lists the files of the current drive whose name matches a
// pattern; Goto (or a double-click) makes a line's directory current and
// selects the file in the file list. Cancel and Esc make CurrentDirectory
// current again. The header line, which sorting keeps at the top, is never
// acted on.
#pragma once

#include "platform/kernel/command_text.h"
#include "platform/types.h"

BOOL FINDPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WHEREPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens FIND over the current directory for `target`, owned by `parent`.
void FindTextInFiles(HWND parent, const char* target);

// Opens WHEREIS over the current drive for the name `pattern`; a pattern
// without a "." is searched with ".*" appended.
void WhereIsFile(HWND parent, const char* pattern);

// Opens the editor on the file and line of the FIND line selected in
// `dialog`, closing the dialog; the header line does nothing.
void EditFoundFile(HWND dialog);

// The editor command line for a file and line number, as EditFoundFile
// starts it: the command interpreter with " /c " in front for a batch-file
// editor, the editor, the file name as one argument, then EditLine with the
// number glued to it when EditLine is set.
CommandText EditorCommand(const char* fileName, const char* lineNumber);
