// What GDI draws on, and what it asks of the window system above it.
//
// GDI owns no windows. A context names a window; where that window lies on
// the cell screen, which of its cells are visible and the system colours are
// the window system's to know. The window system registers itself here when
// it starts. With none registered, GDI draws on a screen of its own that
// nobody sees, where no window shows.
#pragma once

#include <optional>

#include "platform/gdi/cell_screen.h"
#include "platform/types.h"

namespace platform::gdi {

enum class DcKind { Client, Window, Screen };

// The window whose part shows at a cell, and whether that part is its
// client area.
struct CellShowing {
    HWND window = 0;
    bool clientArea = false;
};

class Display {
public:
    virtual ~Display() = default;

    virtual CellScreen& screen() = 0;
    virtual CellSize desktopSize() = 0;
    // The screen pixels of a window's client area (DcKind::Client) or of the
    // whole window; none for a window that does not exist.
    virtual std::optional<RECT> windowScreenRect(HWND hwnd, DcKind kind) = 0;
    virtual CellShowing showingAt(int col, int row) = 0;
    // What shows at `count` cells of `row` from `col` on, into out[0..count):
    // the cells of a row at once, for drawing that visits them in turn.
    virtual void showingRow(int row, int col, int count, CellShowing* out) {
        for (int i = 0; i < count; ++i)
            out[i] = showingAt(col + i, row);
    }
    // The colour of a system colour index (COLOR_WINDOW and the rest); none
    // for a number that is no such index.
    virtual std::optional<COLORREF> systemColor(int index) = 0;
    // Shows what changed on the screen now, outside the window system's
    // own painting.
    virtual void present() = 0;
};

// Returns the previous one.
Display* setDisplay(Display* display);
// The registered display, or the unseen one.
Display& display();

}  // namespace platform::gdi
