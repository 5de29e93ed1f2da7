#include "platform/gdi/cell_screen.h"

#include <algorithm>

namespace platform {

namespace {
const Cell kOutside{};
}  // namespace

CellScreen::CellScreen(CellSize size)
    : m_size(size), m_cells(static_cast<std::size_t>(size.cols) * size.rows), m_changed(m_cells.size(), true),
      m_changedCount(m_cells.size()) {}

void CellScreen::resize(CellSize size) {
    std::vector<Cell> cells(static_cast<std::size_t>(size.cols) * size.rows);
    for (int row = 0; row < std::min(size.rows, m_size.rows); ++row)
        for (int col = 0; col < std::min(size.cols, m_size.cols); ++col)
            cells[static_cast<std::size_t>(row) * size.cols + col] = m_cells[index(col, row)];
    m_size = size;
    m_cells = std::move(cells);
    markAllChanged();
}

const Cell& CellScreen::at(int col, int row) const { return inside(col, row) ? m_cells[index(col, row)] : kOutside; }

void CellScreen::set(int col, int row, const Cell& cell) {
    if (!inside(col, row))
        return;
    auto i = index(col, row);
    if (m_cells[i] == cell)
        return;
    const CellSpan before = m_cells[i].span;
    store(i, cell);
    if (before == CellSpan::WideLeft && cell.span != CellSpan::WideLeft)
        blankHalf(col + 1, row, CellSpan::WideRight);
    else if (before == CellSpan::WideRight && cell.span != CellSpan::WideRight)
        blankHalf(col - 1, row, CellSpan::WideLeft);
}

void CellScreen::blankHalf(int col, int row, CellSpan half) {
    if (!inside(col, row) || m_cells[index(col, row)].span != half)
        return;
    Cell blank = m_cells[index(col, row)];
    blank.ch = ' ';
    blank.span = CellSpan::Single;
    blank.marks = {};
    store(index(col, row), blank);
}

void CellScreen::store(std::size_t i, const Cell& cell) {
    m_cells[i] = cell;
    if (!m_changed[i]) {
        m_changed[i] = true;
        ++m_changedCount;
        m_changedList.push_back(i);
    }
}

bool CellScreen::changed(int col, int row) const { return inside(col, row) && m_changed[index(col, row)]; }

void CellScreen::markAllChanged() {
    m_changed.assign(m_cells.size(), true);
    m_changedCount = m_cells.size();
    m_changedList.clear();
    m_allChanged = true;
}

void CellScreen::clearChanged() {
    if (m_allChanged)
        m_changed.assign(m_cells.size(), false);
    else
        for (std::size_t i : m_changedList)
            m_changed[i] = false;
    m_changedCount = 0;
    m_changedList.clear();
    m_allChanged = false;
}

Rgb toRgb(COLORREF color) { return {GetRValue(color), GetGValue(color), GetBValue(color)}; }

COLORREF toColorRef(Rgb rgb) { return RGB(rgb.r, rgb.g, rgb.b); }

}  // namespace platform
