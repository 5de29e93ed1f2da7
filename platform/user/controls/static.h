// The "STATIC" class: text (left with word wrap, centred, right, or left
// without wrap), rectangles and frames. A static paints at once when its text
// changes, so a status line shows while the program is busy, and paints again
// on WM_PAINT. It never takes the focus.
#pragma once

#include "platform/user/user.h"

namespace platform::controls {

void registerStaticClass();
LRESULT staticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::controls
