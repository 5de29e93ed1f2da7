// Drawing helpers for the layer's own windows (frames, menus, controls,
// message boxes): cell runs with explicit colours and attributes, the
// standard colours, and mnemonic texts.
//
// Everything here draws through a device context, so it is clipped exactly
// like TextOut: to the visible part of the window and to the area being
// painted. Coordinates are the context's pixels (8 x 16 per cell).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "platform/user/front_end.h"

namespace platform {

struct CellStyle {
    Rgb fg{0, 0, 0};
    Rgb bg{255, 255, 255};
    std::uint8_t attrs = AttrNone;
};

// The colour of a system colour index (COLOR_WINDOW and the rest).
Rgb systemColor(int index);

// The styles the layer's windows are drawn in.
CellStyle windowStyle();     // client areas: COLOR_WINDOWTEXT on COLOR_WINDOW
CellStyle highlightStyle();  // a selected line: COLOR_HIGHLIGHTTEXT on COLOR_HIGHLIGHT
CellStyle buttonStyle();     // COLOR_BTNTEXT on COLOR_BTNFACE
CellStyle grayedStyle();     // disabled text: COLOR_GRAYTEXT on COLOR_WINDOW
CellStyle menuStyle();       // COLOR_MENUTEXT on COLOR_MENU

// Writes text from pixel x, y, one character per cell, in the style given;
// control characters show as blanks. Returns the number of cells written
// (clipped cells included).
int drawCells(HDC hdc, int x, int y, std::string_view text, const CellStyle& style);

// Fills the cells that rect covers with ch in the style given.
void fillCells(HDC hdc, const RECT& rect, std::uint8_t ch, const CellStyle& style);

// Adds attributes (AttrReverse, AttrUnderline ...) to the cells rect covers,
// keeping their characters and colours.
void addCellAttributes(HDC hdc, const RECT& rect, std::uint8_t attrs);

// A text with "&" marking its mnemonic: "&Open" shows "Open" with the O
// underlined; "&&" is a literal "&".
struct MnemonicText {
    std::string text;        // without the marks
    int mnemonicIndex = -1;  // index in text of the marked character, -1 for none
};
MnemonicText parseMnemonic(std::string_view marked);
// The upper-case mnemonic character of a marked text, 0 for none.
char mnemonicOf(std::string_view marked);

// Draws a marked text; the mnemonic character gets AttrUnderline in addition
// to the style. Returns the number of cells written.
int drawMnemonicCells(HDC hdc, int x, int y, std::string_view marked, const CellStyle& style);

}  // namespace platform
