/*
 * Compares a cell screen, seen through a viewport, with the remembered state of the terminal and
 * appends cursor moves, colour sequences and UTF-8 text for the differences. render() picks the
 * cells to look at; drawCell() passes over those already shown and otherwise moves the cursor,
 * sets the pen and writes one character. The memory holds true only while the appended bytes reach
 * the terminal in order, so after lost bytes or foreign output forget() must come before the next
 * render().
 */
#include "platform/term/screen_writer.h"

#include "platform/term/windows1252.h"

namespace platform::term {

namespace {

// What the terminal shows where the screen has no cell: the part of a
// terminal larger than the screen, for the moment between a resize and the
// window system's answer to it.
const Cell kOutside{' ', {192, 192, 192}, {0, 0, 0}, AttrNone};

}  // namespace

void ScreenWriter::forget(CellSize terminal) {
    m_size = terminal;
    std::size_t count = static_cast<std::size_t>(std::max(0, terminal.cols)) * std::max(0, terminal.rows);
    m_shown.assign(count, Cell{});
    // A default Cell may equal the cell to be drawn, so m_shown alone cannot tell "unknown" from
    // "already right".
    m_known.assign(count, false);
    m_allKnown = count == 0;
    m_pen.reset();
    m_cursor.reset();
    m_cursorVisible.reset();
}

void ScreenWriter::moveTo(int col, int row, std::string& out) {
    if (m_cursor && m_cursor->first == col && m_cursor->second == row)
        return;
    out += "\x1b[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(col + 1);
    out += 'H';
    m_cursor = {col, row};
}

void ScreenWriter::usePen(const Cell& cell, std::string& out) {
    Pen pen{cell.attrs, {}, {}};
    // Pens are compared by their SGR parameters, not by Rgb: at Basic8, {0, 0, 0} and {30, 30, 30}
    // both become colour 0 and need no change between them.
    appendColourParameters(pen.fg, m_depth, cell.fg, Layer::Foreground);
    appendColourParameters(pen.bg, m_depth, cell.bg, Layer::Background);
    if (m_pen && *m_pen == pen)
        return;
    if (!m_pen || m_pen->attrs != pen.attrs) {
        // SGR 0 drops the colours along with the attributes, so both colours have to follow it.
        out += "\x1b[0";
        if (pen.attrs & AttrBold)
            out += ";1";
        if (pen.attrs & AttrDim)
            out += ";2";
        if (pen.attrs & AttrUnderline)
            out += ";4";
        if (pen.attrs & AttrReverse)
            out += ";7";
        out += pen.fg;
        out += pen.bg;
        out += 'm';
    } else {
        // The attributes match but the pens differ, so at least one colour is added and there is a
        // leading ';' to cut.
        std::string params;
        if (m_pen->fg != pen.fg)
            params += pen.fg;
        if (m_pen->bg != pen.bg)
            params += pen.bg;
        out += "\x1b[";
        out.append(params, 1, std::string::npos);  // without the first ';'
        out += 'm';
    }
    m_pen = std::move(pen);
}

void ScreenWriter::drawCell(const CellScreen& screen, int col, int row, int originCol, int originRow,
                            std::string& out) {
    const std::size_t i = index(col, row);
    const int screenCol = col + originCol, screenRow = row + originRow;
    // Only the far edges are tested, so the origin must not be negative.
    const bool inside = screenCol < screen.size().cols && screenRow < screen.size().rows;
    const Cell& cell = inside ? screen.at(screenCol, screenRow) : kOutside;
    if (m_known[i] && m_shown[i] == cell)
        return;
    moveTo(col, row, out);
    usePen(cell, out);
    appendUtf8(out, windows1252ToDisplay(cell.ch));
    m_shown[i] = cell;
    m_known[i] = true;
    // At the right margin the terminal's cursor waits to wrap; where it then
    // stands differs between terminals.
    if (col + 1 < m_size.cols)
        m_cursor = {col + 1, row};
    else
        m_cursor.reset();
}

void ScreenWriter::render(const CellScreen& screen, const Viewport& view, Compare compare, std::string& out) {
    if (view.terminal() != m_size)
        forget(view.terminal());
    const int originCol = view.originCol(), originRow = view.originRow();
    // After forget() even unmarked cells may be wrong on the terminal, so the screen's marks are
    // not enough.
    if (compare == Compare::EveryCell || !m_allKnown) {
        for (int row = 0; row < m_size.rows; ++row)
            for (int col = 0; col < m_size.cols; ++col)
                drawCell(screen, col, row, originCol, originRow, out);
        m_allKnown = true;
    } else {
        // A change outside the view writes nothing, and its mark may be cleared before the view
        // gets there; a moved view therefore needs EveryCell.
        screen.forEachChanged([&](int screenCol, int screenRow) {
            const int col = screenCol - originCol, row = screenRow - originRow;
            if (col >= 0 && row >= 0 && col < m_size.cols && row < m_size.rows)
                drawCell(screen, col, row, originCol, originRow, out);
        });
    }

    std::optional<std::pair<int, int>> caret;
    if (auto at = screen.caret()) {
        int col = at->first - originCol, row = at->second - originRow;
        if (col >= 0 && row >= 0 && col < m_size.cols && row < m_size.rows)
            caret = {col, row};
    }
    if (caret) {
        moveTo(caret->first, caret->second, out);
        // An unknown visibility equals neither true nor false, so the first frame after forget()
        // states it either way.
        if (m_cursorVisible != true) {
            out += "\x1b[?25h";
            m_cursorVisible = true;
        }
    } else if (m_cursorVisible != false) {
        out += "\x1b[?25l";
        m_cursorVisible = false;
    }
}

}  // namespace platform::term
