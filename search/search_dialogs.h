// The FIND and WHEREIS dialogs. Each runs its search while it opens and
// shows what it found, or a box when it found nothing.
#pragma once

#include "platform/types.h"

BOOL FINDPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WHEREPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens FIND over the current directory for `target`, owned by `parent`.
void FindTextInFiles(HWND parent, const char* target);

// Opens WHEREIS over the current drive for the name `pattern`.
void WhereIsFile(HWND parent, const char* pattern);
