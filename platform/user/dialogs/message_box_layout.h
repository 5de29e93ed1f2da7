// Where the parts of a message box go, in cells of its client area: the icon
// mark, the text laid out with word wrap, "\n" and "\t", and the row of
// buttons centred under it. The box itself is a dialog built from this
// layout (message_box.cpp); keeping the arithmetic apart lets it be tested
// without a window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dialogs {

enum class BoxIcon : std::uint8_t { None, Information, Question, Exclamation, Stop };

// The mark that stands for an icon on the cell screen, three cells wide.
std::string_view iconMark(BoxIcon icon);

struct BoxButton {
    int id = 0;         // the value MessageBox returns for it
    std::string label;  // with its "&" mnemonic
    int col = 0;
    int row = 0;
    int width = 0;
};

struct MessageBoxLayout {
    int cols = 0;  // client area, in cells
    int rows = 0;
    bool hasIcon = false;
    int iconCol = 0;
    int iconRow = 0;
    int textCol = 0;
    int textRow = 0;
    std::vector<std::string> lines;  // tabs already expanded
    int textWidth = 0;               // the widest line
    std::vector<BoxButton> buttons;
};

struct ButtonSpec {
    int id;
    const char* label;
};

// `screenCols` and `screenRows` bound the box: it never grows wider than
// the screen less its frame, and lines that do not fit in its height are left
// out of the box (not of the recorded text).
MessageBoxLayout layoutMessageBox(std::string_view caption, std::string_view text, BoxIcon icon,
                                  const std::vector<ButtonSpec>& buttons, int screenCols, int screenRows);

}  // namespace platform::dialogs
