// The sizes of USER's and GDI's object tables, for the GETHEAPSPACES export.
//
// Each window, class, menu, timer, device context and GDI object takes a
// fixed share of its module's table; the tables are reported as 64 KB heaps,
// as the 16-bit modules' local heaps were.
#pragma once

#include "platform/kernel/window_system.h"

namespace platform {

HeapSpace userHeapSpace();
HeapSpace gdiHeapSpace();

}  // namespace platform
