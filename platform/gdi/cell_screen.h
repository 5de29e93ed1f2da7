// The cell screen: the grid that GDI draws into and a front-end shows.
//
// Each cell is a character with its colours and attributes: a Windows-1252
// byte, or in UTF-8 a Unicode character with its combining marks, where a
// wide character takes two cells, a left and a right half. A cell is 8 x 16
// pixels. The screen remembers which cells changed since it was
// last presented, so that a front-end writes only those.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/kernel/display_text.h"
#include "platform/types.h"

namespace platform {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Division that rounds towards negative infinity, for pixels left of or
// above the screen.
inline int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum CellAttribute : std::uint8_t {
    AttrNone = 0,
    AttrBold = 1,
    AttrUnderline = 2,
    AttrReverse = 4,
    AttrDim = 8,
};

// Which part of a character a cell shows: all of it, or a half of a wide one.
enum class CellSpan : std::uint8_t { Single, WideLeft, WideRight };

struct Cell {
    // A Windows-1252 byte, or in UTF-8 a Unicode character (0 on the right
    // half of a wide one).
    char32_t ch = ' ';
    Rgb fg{0, 0, 0};
    Rgb bg{255, 255, 255};
    std::uint8_t attrs = AttrNone;
    CellSpan span = CellSpan::Single;
    std::array<char32_t, kernel::kMarksPerCell> marks{};  // combining marks on ch, 0 where none

    // Field by field, the marks last and one by one: every cell a paint
    // writes is compared, and a library call to compare the marks cost more
    // than the rest of the writing.
    friend bool operator==(const Cell& a, const Cell& b) {
        if (a.ch != b.ch || a.fg != b.fg || a.bg != b.bg || a.attrs != b.attrs || a.span != b.span)
            return false;
        for (std::size_t i = 0; i < kernel::kMarksPerCell; ++i)
            if (a.marks[i] != b.marks[i])
                return false;
        return true;
    }
};

struct CellSize {
    int cols = 0;
    int rows = 0;
    friend bool operator==(const CellSize&, const CellSize&) = default;
};

// A rectangle of cells; right and bottom are one past the last cell.
struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

class CellScreen {
public:
    explicit CellScreen(CellSize size = {80, 30});

    CellSize size() const { return m_size; }
    void resize(CellSize size);  // keeps what fits; everything counts as changed

    const Cell& at(int col, int row) const;
    // Writes outside the grid are dropped; an unchanged cell is not marked.
    // Writing over one half of a wide character blanks its other half.
    void set(int col, int row, const Cell& cell);

    bool changed(int col, int row) const;
    bool anyChanged() const { return m_changedCount > 0; }
    void markAllChanged();
    void clearChanged();
    // Calls visit(col, row) for each changed cell, row by row, left to right;
    // the cost follows the number of changed cells, not the screen's size.
    template <typename Visit>
    void forEachChanged(Visit visit) const;

    // The text caret, where a control with the focus shows it.
    void setCaret(std::optional<std::pair<int, int>> colRow) { m_caret = colRow; }
    std::optional<std::pair<int, int>> caret() const { return m_caret; }

    // Where the person is at work: the active window and its focused control.
    // A front-end that shows only part of a larger screen keeps them in view.
    void setFocusArea(std::optional<CellRect> window, std::optional<CellRect> control) {
        m_focusWindow = window;
        m_focusControl = control;
    }
    std::optional<CellRect> focusWindow() const { return m_focusWindow; }
    std::optional<CellRect> focusControl() const { return m_focusControl; }

private:
    std::size_t index(int col, int row) const { return static_cast<std::size_t>(row) * m_size.cols + col; }
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < m_size.cols && row < m_size.rows; }
    void store(std::size_t i, const Cell& cell);
    void blankHalf(int col, int row, CellSpan half);

    CellSize m_size;
    std::vector<Cell> m_cells;
    std::vector<bool> m_changed;
    std::size_t m_changedCount = 0;
    // The changed cells' indexes, unless every cell changed.
    mutable std::vector<std::size_t> m_changedList;  // sorted when read
    bool m_allChanged = true;
    std::optional<std::pair<int, int>> m_caret;
    std::optional<CellRect> m_focusWindow;
    std::optional<CellRect> m_focusControl;
};

template <typename Visit>
void CellScreen::forEachChanged(Visit visit) const {
    if (m_allChanged) {
        for (int row = 0; row < m_size.rows; ++row)
            for (int col = 0; col < m_size.cols; ++col)
                visit(col, row);
        return;
    }
    std::sort(m_changedList.begin(), m_changedList.end());
    for (std::size_t i : m_changedList)
        visit(static_cast<int>(i % m_size.cols), static_cast<int>(i / m_size.cols));
}

Rgb toRgb(COLORREF color);
COLORREF toColorRef(Rgb rgb);

}  // namespace platform
