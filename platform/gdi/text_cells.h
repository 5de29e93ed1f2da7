// How a text of the ANSI code page lies on the cells of one row.
//
// In Windows-1252 each byte takes a cell, a control byte showing as a blank.
// In UTF-8 each piece of the text (kernel/display_text.h) takes its cells: a
// character with its marks one, a wide one a left and a right half, an
// escaped byte the four cells of "\xHH". A wide character whose two cells
// are not both to be drawn shows as a blank in the one that is, so that a
// clip never splits it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/gdi/cell_screen.h"
#include "platform/kernel/display_text.h"

namespace platform::gdi {

struct Glyph {
    char32_t ch = ' ';
    CellSpan span = CellSpan::Single;
    std::array<char32_t, kernel::kMarksPerCell> marks{};
};

inline void applyGlyph(Cell& cell, const Glyph& glyph) {
    cell.ch = glyph.ch;
    cell.span = glyph.span;
    cell.marks = glyph.marks;
}

// Calls put(offset, byte, glyph) for each cell of the text that allows(offset)
// lets be drawn, where offset is the cell's place from the text's first cell
// and byte the index of the first byte of its piece. Returns the cells the
// text takes.
template <typename Allows, typename Put>
int layOutText(std::string_view text, Allows allows, Put put) {
    if (!kernel::utf8Text()) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (allows(static_cast<int>(i)))
                put(static_cast<int>(i), i, Glyph{byte < 0x20 ? U' ' : char32_t(byte)});
        }
        return static_cast<int>(text.size());
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    int offset = 0;
    auto single = [&](int at, std::size_t byte, Glyph glyph) {
        if (allows(at))
            put(at, byte, glyph);
    };
    for (std::size_t at = 0; at < text.size();) {
        const kernel::TextPiece piece = kernel::utf8PieceAt(text, at);
        using Kind = kernel::TextPiece::Kind;
        if (piece.kind == Kind::Escaped) {
            const char32_t shown[] = {U'\\', U'x', char32_t(kDigits[piece.escapedByte >> 4]),
                                      char32_t(kDigits[piece.escapedByte & 0x0F])};
            for (int i = 0; i < 4; ++i)
                single(offset + i, at, Glyph{shown[i]});
        } else if (piece.kind == Kind::Blank) {
            single(offset, at, Glyph{});
        } else if (piece.cells == 2) {
            const bool left = allows(offset), right = allows(offset + 1);
            if (left && right) {
                put(offset, at, Glyph{piece.base, CellSpan::WideLeft, piece.marks});
                put(offset + 1, at, Glyph{0, CellSpan::WideRight, {}});
            } else if (left || right) {
                put(left ? offset : offset + 1, at, Glyph{});
            }
        } else {
            single(offset, at, Glyph{piece.base, CellSpan::Single, piece.marks});
        }
        offset += piece.cells;
        at += piece.length;
    }
    return offset;
}

}  // namespace platform::gdi
