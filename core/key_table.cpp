#include "core/key_table.h"

#include "core/main_layout.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "platform/api.h"

std::array<KeyTableRow, KEY_TABLE_ROWS> KeyTable = {{
    {"F1 ", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F2 ", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F3 ", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F4 ", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F5 ", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F6 ", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F7 ", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F8 ", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F9 ", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F10", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F11", std::string(KEY_LABEL_LENGTH, ' ')},
    {"F12", std::string(KEY_LABEL_LENGTH, ' ')},
    {"Esc", "Parent Directory  "},
}};

void DrawKeyLabels(HWND mainWindow) {
    const BaseUnits units{Shell.BaseX, Shell.BaseY};
    HDC dc = GetDC(mainWindow);
    if (dc) {
        SetBkMode(dc, TRANSPARENT);
        const std::string blanks(KEY_LABEL_LENGTH, ' ');
        for (int n = 0; n < FUNCTION_KEY_COUNT; ++n) {
            const std::string& label = KeyTable[static_cast<std::size_t>(n)].Label;
            const POINT at = KeyLabelPosition(units, n);
            TextOut(dc, at.x, at.y, blanks.c_str(), static_cast<int>(blanks.size()));
            TextOut(dc, at.x, at.y, label.c_str(), static_cast<int>(label.size()));
        }
        ReleaseDC(mainWindow, dc);
    }
    InvalidateRect(mainWindow, nullptr, TRUE);
}
