#include "platform/user/dialogs/message_box_layout.h"

#include <algorithm>

#include "platform/kernel/display_text.h"
#include "platform/user/controls/text_wrap.h"

namespace platform::dialogs {

namespace {

constexpr int kMargin = 2;   // blank columns at each side
constexpr int kIconGap = 2;  // between the icon mark and the text
constexpr int kIconWidth = 3;
constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;
constexpr int kFrame = 2;  // one border cell on each side
constexpr int kMinTextWidth = 16;

int labelWidth(const char* label) {
    int n = 0;
    for (const char* p = label; *p; ++p)
        if (*p != '&')
            ++n;
    return n;
}

}  // namespace

std::string_view iconMark(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information: return "(i)";
    case BoxIcon::Question: return "(?)";
    case BoxIcon::Exclamation: return "(!)";
    case BoxIcon::Stop: return "(X)";
    case BoxIcon::None: break;
    }
    return "";
}

MessageBoxLayout layoutMessageBox(std::string_view caption, std::string_view text, BoxIcon icon,
                                  const std::vector<ButtonSpec>& buttons, int screenCols, int screenRows) {
    MessageBoxLayout l;
    l.hasIcon = icon != BoxIcon::None;
    int iconCols = l.hasIcon ? kIconWidth + kIconGap : 0;

    int buttonWidth = kButtonWidth;
    for (const auto& b : buttons)
        buttonWidth = std::max(buttonWidth, labelWidth(b.label) + 4);
    int buttonsCols =
        static_cast<int>(buttons.size()) * buttonWidth + std::max(0, static_cast<int>(buttons.size()) - 1) * kButtonGap;

    int maxClient = std::max(kMinTextWidth + iconCols + 2 * kMargin, screenCols - kFrame);
    // Long texts wrap at three quarters of the screen, as a reading width.
    int wrapWidth = std::max(kMinTextWidth, std::min(screenCols * 3 / 4, maxClient) - iconCols - 2 * kMargin);
    l.lines = controls::layoutText(text, static_cast<std::size_t>(wrapWidth), controls::WordWrap::Yes);
    l.textWidth = static_cast<int>(controls::widestLine(l.lines));

    // Rows: margin, text (at least the icon's row), gap, buttons, margin.
    int maxLines = std::max(1, screenRows - kFrame - 4);
    if (static_cast<int>(l.lines.size()) > maxLines)
        l.lines.resize(static_cast<std::size_t>(maxLines));
    int textRows = std::max<int>(1, static_cast<int>(l.lines.size()));

    int captionCols = kernel::textCells(caption) + 4;
    l.cols = std::max({iconCols + l.textWidth + 2 * kMargin, buttonsCols + 2 * kMargin, captionCols});
    l.cols = std::min(l.cols, std::max(maxClient, buttonsCols));
    l.rows = 1 + textRows + 1 + 1 + 1;

    l.iconCol = kMargin;
    l.iconRow = 1;
    l.textCol = kMargin + iconCols;
    l.textRow = 1;
    int col = (l.cols - buttonsCols) / 2;
    for (const auto& b : buttons) {
        l.buttons.push_back({b.id, b.label, col, 1 + textRows + 1, buttonWidth});
        col += buttonWidth + kButtonGap;
    }
    return l;
}

}  // namespace platform::dialogs
