// The "EDIT" class, single line: typing with the caret, selection with Shift
// and the mouse, the clipboard (Ctrl+C/X/V, Ctrl+Insert, Shift+Insert,
// Shift+Delete, WM_CUT/WM_COPY/WM_PASTE/WM_CLEAR), ES_UPPERCASE, ES_AUTOHSCROLL, EM_LIMITTEXT and EM_SETSEL;
// EN_CHANGE after every change of the text. Inside a combo box it hands the
// keys that work the list to its parent.
#pragma once

#include "platform/user/user.h"

namespace platform::controls {

void registerEditClass();
LRESULT editWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::controls
