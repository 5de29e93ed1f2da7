#include "platform/term/viewport.h"

#include <algorithm>

namespace platform::term {

namespace {

// The origin along one axis that shows [first, last) in a view of `length`,
// moved as little as possible from `origin`.
int bringIntoView(int origin, int length, int first, int last) {
    if (last - first > length)
        last = first + length;  // too long: show its start
    if (first < origin)
        return first;
    if (last > origin + length)
        return last - length;
    return origin;
}

}  // namespace

CellSize desktopSizeFor(CellSize terminal) {
    return {std::max(terminal.cols, kMinimumDesktop.cols), std::max(terminal.rows, kMinimumDesktop.rows)};
}

void Viewport::setSizes(CellSize desktop, CellSize terminal) {
    m_desktop = desktop;
    m_terminal = terminal;
    clamp();
}

void Viewport::clamp() {
    m_col = std::clamp(m_col, 0, std::max(0, m_desktop.cols - m_terminal.cols));
    m_row = std::clamp(m_row, 0, std::max(0, m_desktop.rows - m_terminal.rows));
}

bool Viewport::pan(int quarterCols, int quarterRows) {
    int oldCol = m_col, oldRow = m_row;
    m_col += quarterCols * std::max(1, m_terminal.cols / 4);
    m_row += quarterRows * std::max(1, m_terminal.rows / 4);
    clamp();
    return m_col != oldCol || m_row != oldRow;
}

bool Viewport::keepInView(std::optional<CellRect> window, std::optional<CellRect> control) {
    int oldCol = m_col, oldRow = m_row;
    // A window too large for the view along an axis is left to its control
    // along that axis.
    if (window && window->right - window->left <= m_terminal.cols)
        m_col = bringIntoView(m_col, m_terminal.cols, window->left, window->right);
    if (window && window->bottom - window->top <= m_terminal.rows)
        m_row = bringIntoView(m_row, m_terminal.rows, window->top, window->bottom);
    if (control) {
        m_col = bringIntoView(m_col, m_terminal.cols, control->left, control->right);
        m_row = bringIntoView(m_row, m_terminal.rows, control->top, control->bottom);
    }
    clamp();
    return m_col != oldCol || m_row != oldRow;
}

}  // namespace platform::term
