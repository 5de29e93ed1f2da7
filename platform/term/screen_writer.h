// Turns the cell screen into the bytes that make a terminal show it.
//
// The writer remembers what the terminal shows, cell by cell, together with
// the pen (colours and attributes) and the cursor that its last bytes left,
// so that a frame writes only the cells that differ, changes the pen only
// when it must, and writes nothing at all when nothing changed. It writes
// ECMA-48 sequences (cursor position, SGR), which every terminal it runs on
// understands; the front-end brackets them with the terminal's own
// capabilities for the modes.
#pragma once

#include "platform/term/colour.h"
#include "platform/term/viewport.h"
#include "platform/user/front_end.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::term {

class ScreenWriter {
public:
    explicit ScreenWriter(ColourDepth depth = ColourDepth::Palette256) : m_depth(depth) {}

    ColourDepth depth() const { return m_depth; }

    // Forgets what the terminal shows (it was resized or cleared), so that the
    // next frame writes every cell.
    void forget(CellSize terminal);

    enum class Compare { ChangedCells, EveryCell };

    // Appends the bytes that bring the terminal to show `screen` seen through
    // `view`. ChangedCells looks only at the cells the screen marks changed;
    // EveryCell looks at all of them, as after the view moved.
    void render(const CellScreen& screen, const Viewport& view, Compare compare, std::string& out);

private:
    struct Pen {
        std::uint8_t attrs = 0;
        std::string fg;
        std::string bg;
        friend bool operator==(const Pen&, const Pen&) = default;
    };

    // Brings terminal cell (col, row) to show the screen's cell under it.
    void drawCell(const CellScreen& screen, int col, int row, int originCol, int originRow, std::string& out);
    // Moves to the cell and takes the cell's pen for a glyph `width` cells wide.
    void writeGlyph(const Cell& cell, int col, int row, int width, std::string& out);
    void moveTo(int col, int row, std::string& out);
    void usePen(const Cell& cell, std::string& out);
    std::size_t index(int col, int row) const { return static_cast<std::size_t>(row) * m_size.cols + col; }

    ColourDepth m_depth;
    CellSize m_size{0, 0};
    std::vector<Cell> m_shown;
    std::vector<bool> m_known;
    bool m_allKnown = false;
    std::optional<Pen> m_pen;
    std::optional<std::pair<int, int>> m_cursor;  // nullopt: unknown
    std::optional<bool> m_cursorVisible;          // nullopt: unknown
    std::vector<std::pair<int, int>> m_redraw;    // terminal cells to draw again
};

}  // namespace platform::term
