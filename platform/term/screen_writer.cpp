/*
 * Turns a CellScreen into terminal output, sending just what differs from what the terminal is
 * believed to show. render() picks the cells to visit, drawCell() compares each with the m_shown
 * and m_known records, and writeGlyph() moves the cursor, sets the pen and updates those records
 * before the character is appended. The records hold only if all output reaches the terminal in
 * order; after anything else has written to it, forget() makes the next render() draw in full.
 */
#include "platform/term/screen_writer.h"

#include "platform/term/windows1252.h"

#include "platform/kernel/display_text.h"

namespace platform::term {

namespace {

// What the terminal shows where the screen has no cell: the part of a
// terminal larger than the screen, for the moment between a resize and the
// window system's answer to it.
const Cell kOutside{' ', {192, 192, 192}, {0, 0, 0}, AttrNone};

}  // namespace

// Negative sizes count as zero. With no cells there is nothing to learn, so m_allKnown starts
// true. Pen, cursor and visibility become unknown too, which forces their sequences out again at
// the next use.
void ScreenWriter::forget(CellSize terminal) {
    m_size = terminal;
    std::size_t count = static_cast<std::size_t>(std::max(0, terminal.cols)) * std::max(0, terminal.rows);
    m_shown.assign(count, Cell{});
    m_known.assign(count, false);
    m_allKnown = count == 0;
    m_pen.reset();
    m_cursor.reset();
    m_cursorVisible.reset();
}

// Positions are 0-based here and 1-based on the wire, row first: column 9, row 4 gives ESC [ 5 ;
// 10 H. Neighbouring cells drawn in a row need no move, since writeGlyph() advances m_cursor.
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

// Pens are compared by their encoded parameters, so two colours that encode alike at m_depth cost
// no output.
void ScreenWriter::usePen(const Cell& cell, std::string& out) {
    Pen pen{cell.attrs, {}, {}};
    appendColourParameters(pen.fg, m_depth, cell.fg, Layer::Foreground);
    appendColourParameters(pen.bg, m_depth, cell.bg, Layer::Background);
    if (m_pen && *m_pen == pen)
        return;
    // Attributes are changed by a reset, parameter 0, which also clears the colours; both must
    // therefore follow in the same sequence.
    if (!m_pen || m_pen->attrs != pen.attrs) {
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
        // Attributes are equal here and the pens are not, so at least one colour differs. Each
        // colour string starts with ';', which must go from the front: ";31" is sent as ESC [ 31
        // m.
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
    const bool inside = screenCol < screen.size().cols && screenRow < screen.size().rows;
    const Cell& cell = inside ? screen.at(screenCol, screenRow) : kOutside;
    if (m_known[i] && m_shown[i] == cell)
        return;
    // Without UTF-8 text a cell holds one Windows-1252 byte and takes one column, so spans and
    // marks play no part.
    if (!kernel::utf8Text()) {
        writeGlyph(cell, col, row, 1, out);
        appendUtf8(out, windows1252ToDisplay(static_cast<std::uint8_t>(cell.ch)));
        return;
    }
    auto screenCell = [&](int c) -> const Cell& {
        const bool in = c >= 0 && c + originCol < screen.size().cols && screenRow < screen.size().rows;
        return in ? screen.at(c + originCol, screenRow) : kOutside;
    };
    // A wide character shows whole, from its left half, or not at all.
    if (cell.span == CellSpan::WideRight && col > 0 && screenCell(col - 1).span == CellSpan::WideLeft) {
        // Marked unknown so that the comparison cannot skip the left half. The call goes one step
        // deep: that cell is a WideLeft and cannot enter this branch.
        m_known[i - 1] = false;
        drawCell(screen, col - 1, row, originCol, originRow, out);
        return;
    }
    // A left half in the terminal's last column, or a half without its partner, cannot be shown
    // and becomes a blank in the cell's own colours.
    const bool whole = cell.span == CellSpan::Single
                       || (cell.span == CellSpan::WideLeft && col + 1 < m_size.cols
                           && screenCell(col + 1).span == CellSpan::WideRight);
    if (!whole) {
        Cell blank = cell;
        blank.ch = ' ';
        writeGlyph(cell, col, row, 1, out);
        out += ' ';
        m_shown[i] = blank;  // unlike the screen's cell: drawn again when its partner changes
        return;
    }
    const int width = cell.span == CellSpan::WideLeft ? 2 : 1;
    writeGlyph(cell, col, row, width, out);
    // A control character sent raw would move the cursor or start a sequence, and the records
    // would no longer match the terminal.
    appendUtf8(out, cell.ch < 0x20 || cell.ch == 0x7F ? U' ' : cell.ch);
    for (char32_t mark : cell.marks)
        if (mark)
            appendUtf8(out, mark);
    // The terminal has filled both columns, so the right half is recorded as well and the visit to
    // it finds nothing to do.
    if (width == 2) {
        m_shown[i + 1] = screenCell(col + 1);
        m_known[i + 1] = true;
    }
}

// Prepares for a glyph but does not send it: the caller must append exactly width columns of text
// next, or m_cursor will be wrong.
void ScreenWriter::writeGlyph(const Cell& cell, int col, int row, int width, std::string& out) {
    const std::size_t i = index(col, row);
    // Writing over a half of a wide character blanks its other half on the
    // terminal: that half is then no longer known.
    auto forget = [&](int c) {
        m_known[index(c, row)] = false;
        m_redraw.emplace_back(c, row);
    };
    // A glyph of width 2 covers the old right half itself, so just a narrow one leaves it blanked.
    // Both checks read the old record and must come before m_shown is overwritten.
    if (m_known[i] && m_shown[i].span == CellSpan::WideLeft && width == 1 && col + 1 < m_size.cols)
        forget(col + 1);
    if (m_known[i] && m_shown[i].span == CellSpan::WideRight && col > 0)
        forget(col - 1);
    moveTo(col, row, out);
    usePen(cell, out);
    m_shown[i] = cell;
    m_known[i] = true;
    // At the right margin the terminal's cursor waits to wrap; where it then
    // stands differs between terminals.
    if (col + width < m_size.cols)
        m_cursor = {col + width, row};
    else
        m_cursor.reset();
}

void ScreenWriter::render(const CellScreen& screen, const Viewport& view, Compare compare, std::string& out) {
    // A new size clears m_allKnown, which leads to the full pass below.
    if (view.terminal() != m_size)
        forget(view.terminal());
    const int originCol = view.originCol(), originRow = view.originRow();
    if (compare == Compare::EveryCell || !m_allKnown) {
        for (int row = 0; row < m_size.rows; ++row)
            for (int col = 0; col < m_size.cols; ++col)
                drawCell(screen, col, row, originCol, originRow, out);
        m_allKnown = true;
    } else {
        // Changes are reported in screen positions; those scrolled out of the view are skipped.
        screen.forEachChanged([&](int screenCol, int screenRow) {
            const int col = screenCol - originCol, row = screenRow - originRow;
            if (col >= 0 && row >= 0 && col < m_size.cols && row < m_size.rows)
                drawCell(screen, col, row, originCol, originRow, out);
        });
    }
    // The halves of wide characters that the frame's writing blanked.
    while (!m_redraw.empty()) {
        // Copied before pop_back() removes it, and because drawCell() may append further entries.
        auto [col, row] = m_redraw.back();
        m_redraw.pop_back();
        drawCell(screen, col, row, originCol, originRow, out);
    }

    // The caret comes last, since drawing moves the cursor. Outside the view it is hidden instead.
    std::optional<std::pair<int, int>> caret;
    if (auto at = screen.caret()) {
        int col = at->first - originCol, row = at->second - originRow;
        if (col >= 0 && row >= 0 && col < m_size.cols && row < m_size.rows)
            caret = {col, row};
    }
    if (caret) {
        moveTo(caret->first, caret->second, out);
        // An empty optional is unequal to both true and false, so after forget() the state is sent
        // once either way.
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
