// The sizes of USER's and GDI's object tables, for the GETHEAPSPACES export.
//
// Each window, class, menu, timer, device context and GDI object takes a
// fixed share of its module's table; the tables are reported as 64 KB heaps,
// as the 16-bit modules' local heaps were.
#pragma once

#include "platform/types.h"

namespace platform {

struct HeapSpace {
    DWORD free = 0;
    DWORD total = 0;
};

HeapSpace userHeapSpace();
HeapSpace gdiHeapSpace();

}  // namespace platform
