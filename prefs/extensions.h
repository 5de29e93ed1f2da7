// The extension editor: the associations of file extensions with programs
// in the [Extensions] section of WIN.INI, which the main window uses to open
// a file and which every program of the session shares.
//
// Each install writes EXT=path ^.EXT and tells every top-level window that
// the section changed. The dialog remembers one thing between presses: the
// extension whose program it last looked up because the path was empty, so
// that a second install for it with the path still empty says that a path is
// needed instead of looking it up again. Reset, a successful install and
// another extension forget it.
#pragma once

#include "platform/types.h"

BOOL EXTENSIONPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The keyword EXTENSIONS: the dialog, modal over `owner`.
void EditExtensions(HWND owner);
