// "PREFERENCES": most of the settings in one dialog. Laid out for the
// terminal's cells (a dialog unit is a quarter of a cell across and an eighth
// down), so that the whole dialog with its caption fits 80 x 25 cells: the
// editor and the function keys across the top, the check boxes in two
// columns (the long texts on the left), the modem, the miscellaneous
// settings and the mail files side by side, the log and the sort order, and
// the buttons along the bottom.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_templates.h"

namespace {

constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kUpperEdit = kEdit | ES_UPPERCASE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// Positions in cells and rows, turned into dialog units.
constexpr int X(int cells) { return cells * 4; }
constexpr int Y(int rows) { return rows * 8; }

}  // namespace

platform::DialogTemplate PreferencesDialog() {
    platform::DialogTemplate d;
    d.name = "PREFERENCES";
    d.caption = "Palvern Preferences";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.x = 0;
    d.y = 0;
    d.cx = X(78);
    d.cy = Y(23);
    auto add = [&d](int id, const char* cls, const char* text, DWORD style, int col, int row, int cells, int rows) {
        d.items.push_back({id, cls, text, style, X(col), Y(row), X(cells), Y(rows)});
    };

    add(IDC_PREF_EDITOR_GROUP, "BUTTON", "Editor Settings", kGroup, 0, 0, 78, 4);
    add(IDC_PREF_EDITOR_LABEL, "STATIC", "Path for text editor:", kLabel, 2, 1, 21, 1);
    add(IDC_PREF_EDITOR, "EDIT", "", kUpperEdit | WS_GROUP, 24, 1, 52, 1);
    add(IDC_PREF_EDITLINE_LABEL, "STATIC", "Command to start editor on a specified line:", kLabel, 2, 2, 44, 1);
    add(IDC_PREF_EDITLINE, "EDIT", "", kEdit, 47, 2, 29, 1);

    add(IDC_PREF_KEYS_GROUP, "BUTTON", "User Assigned Commands", kGroup, 0, 4, 78, 3);
    // The list drops down over the controls below, a row for each key.
    add(IDC_PREF_KEYS, "COMBOBOX", "", CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE,
        2, 5, 63, 13);
    add(IDC_PREF_CHANGE, "BUTTON", "Change", kButton, 66, 5, 10, 1);

    add(IDC_PREF_SHARETIME, "BUTTON", "Share time with other Windows programs.", kCheck, 1, 7, 44, 1);
    add(IDC_PREF_SHRINK, "BUTTON", "Shrink PV when another program is run.", kCheck, 1, 8, 44, 1);
    add(IDC_PREF_KEEPOPEN, "BUTTON", "Command line open until cancelled.", kCheck, 1, 9, 44, 1);
    add(IDC_PREF_ALLOWDIAL, "BUTTON", "Allow dialing of phone numbers.", kCheck, 1, 10, 44, 1);
    add(IDC_PREF_REQUIRECONF, "BUTTON", "Require confirmation to quit.", kCheck, 1, 11, 44, 1);
    add(IDC_PREF_FLEXSIZE, "BUTTON", "Use sizeable main window.", kCheck, 1, 12, 44, 1);
    add(IDC_PREF_WINCLOSE, "BUTTON", "Close Windows on exit.", kCheck, 47, 7, 30, 1);
    add(IDC_PREF_BEEP, "BUTTON", "Beep when tasks finish.", kCheck, 47, 8, 30, 1);
    add(IDC_PREF_VISUALBEEP, "BUTTON", "Use \"visual\" beep.", kCheck, 47, 9, 30, 1);
    add(IDC_PREF_CASESENSITIVE, "BUTTON", "Case-sensitive finds.", kCheck, 47, 10, 30, 1);
    add(IDC_PREF_WHOLEWORD, "BUTTON", "Whole-word finds.", kCheck, 47, 11, 30, 1);
    add(IDC_PREF_LONGNAMES, "BUTTON", "Show long file names.", kCheck, 47, 12, 30, 1);

    add(IDC_PREF_MODEM_GROUP, "BUTTON", "Modem (dialing) Setup", kGroup, 0, 13, 25, 5);
    add(IDC_PREF_INIT_LABEL, "STATIC", "Init", kLabel, 1, 14, 4, 1);
    add(IDC_PREF_INIT, "EDIT", "", kEdit, 6, 14, 18, 1);
    add(IDC_PREF_PREFIX_LABEL, "STATIC", "Prefix", kLabel, 1, 15, 6, 1);
    add(IDC_PREF_PREFIX, "EDIT", "", kEdit, 8, 15, 4, 1);
    add(IDC_PREF_SUFFIX_LABEL, "STATIC", "Suffix", kLabel, 13, 15, 6, 1);
    add(IDC_PREF_SUFFIX, "EDIT", "", kEdit, 20, 15, 4, 1);
    add(IDC_PREF_SPEED_LABEL, "STATIC", "Speed", kLabel, 1, 16, 5, 1);
    add(IDC_PREF_SPEED, "EDIT", "", kEdit, 7, 16, 7, 1);
    add(IDC_PREF_PORT_LABEL, "STATIC", "Port", kLabel, 16, 16, 4, 1);
    add(IDC_PREF_PORT, "EDIT", "", kEdit, 21, 16, 2, 1);

    add(IDC_PREF_MISC_GROUP, "BUTTON", "Miscellaneous", kGroup, 25, 13, 29, 5);
    add(IDC_PREF_IGNORE_LABEL, "STATIC", "Ignore drives:", kLabel, 26, 14, 14, 1);
    add(IDC_PREF_IGNORE, "EDIT", "", kUpperEdit, 41, 14, 12, 1);
    add(IDC_PREF_CAPTION_LABEL, "STATIC", "Caption:", kLabel, 26, 15, 8, 1);
    add(IDC_PREF_CAPTION, "EDIT", "", kEdit, 35, 15, 18, 1);
    add(IDC_PREF_RED_LABEL, "STATIC", "Red", kLabel, 26, 16, 3, 1);
    add(IDC_PREF_RED, "EDIT", "", kEdit, 30, 16, 4, 1);
    add(IDC_PREF_GREEN_LABEL, "STATIC", "Green", kLabel, 34, 16, 5, 1);
    add(IDC_PREF_GREEN, "EDIT", "", kEdit, 40, 16, 4, 1);
    add(IDC_PREF_BLUE_LABEL, "STATIC", "Blue", kLabel, 44, 16, 4, 1);
    add(IDC_PREF_BLUE, "EDIT", "", kEdit, 49, 16, 4, 1);

    add(IDC_PREF_MAIL_GROUP, "BUTTON", "Paths for mail files", kGroup, 54, 13, 24, 5);
    add(IDC_PREF_MAIL_IN_LABEL, "STATIC", "In", kLabel, 55, 14, 3, 1);
    add(IDC_PREF_MAIL_IN, "EDIT", "", kUpperEdit, 59, 14, 18, 1);
    add(IDC_PREF_MAIL_OUT_LABEL, "STATIC", "Out", kLabel, 55, 15, 3, 1);
    add(IDC_PREF_MAIL_OUT, "EDIT", "", kUpperEdit, 59, 15, 18, 1);

    add(IDC_PREF_LOG_GROUP, "BUTTON", "Palvern Log File", kGroup, 0, 18, 38, 4);
    add(IDC_PREF_LOG, "BUTTON", "Log file enabled.", kCheck, 1, 19, 22, 1);
    add(IDC_PREF_LOGPATH_LABEL, "STATIC", "Log file path:", kLabel, 1, 20, 14, 1);
    add(IDC_PREF_LOGPATH, "EDIT", "", kEdit, 16, 20, 21, 1);

    add(IDC_PREF_SORT_GROUP, "BUTTON", "Sort Files Based On", kGroup, 38, 18, 40, 4);
    add(IDC_PREF_SORT_NAME, "BUTTON", "File Name", kRadio | WS_GROUP | WS_TABSTOP, 40, 19, 14, 1);
    add(IDC_PREF_SORT_EXTENSION, "BUTTON", "File Extension", kRadio, 56, 19, 19, 1);
    add(IDC_PREF_SORT_DATE, "BUTTON", "File Date/Time", kRadio, 40, 20, 19, 1);

    add(IDC_PREF_ACCEPT, "BUTTON", "&Accept", kButton | WS_GROUP, 2, 22, 10, 1);
    add(IDC_PREF_CANCEL, "BUTTON", "&Cancel", kButton, 14, 22, 10, 1);
    add(IDC_PREF_RESET, "BUTTON", "&Reset", kButton, 26, 22, 9, 1);
    add(IDC_PREF_SAVE, "BUTTON", "Accept and &Save New Values", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 38, 22, 30,
        1);
    return d;
}
