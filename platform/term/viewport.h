// Which part of the screen the terminal shows.
//
// The window system's screen is never smaller than 80 x 30 cells (640 x 480
// pixels, the smallest screen the programs were made for). A terminal smaller
// than that shows a part of it: the view follows the active window and its
// focused control, and a person can move it by hand.
#pragma once

#include "platform/user/front_end.h"

#include <optional>

namespace platform::term {

inline constexpr CellSize kMinimumDesktop{80, 30};

// The screen the window system gets for a terminal of this size.
CellSize desktopSizeFor(CellSize terminal);

class Viewport {
public:
    void setSizes(CellSize desktop, CellSize terminal);
    CellSize desktop() const { return m_desktop; }
    CellSize terminal() const { return m_terminal; }
    int originCol() const { return m_col; }
    int originRow() const { return m_row; }

    // Moves the view by the given number of quarter views; false when it
    // could not move that way.
    bool pan(int quarterCols, int quarterRows);

    // Moves the view as little as it can so that the window is in view, and
    // the control in any case (a window larger than the view shows the part
    // around its control). False when it did not move.
    bool keepInView(std::optional<CellRect> window, std::optional<CellRect> control);

private:
    void clamp();

    CellSize m_desktop = kMinimumDesktop;
    CellSize m_terminal = kMinimumDesktop;
    int m_col = 0;
    int m_row = 0;
};

}  // namespace platform::term
