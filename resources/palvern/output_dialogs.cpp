// The printing dialogs CONFIG and ABORTPRINT. Laid out for the terminal's
// cells (a dialog unit is a quarter of a cell across and an eighth down): a
// check box row is one cell high, each text on one row.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_templates.h"

namespace {

constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kDefaultButton = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;

}  // namespace

platform::DialogTemplate ConfigDialog() {
    platform::DialogTemplate d;
    d.name = "CONFIG";
    d.caption = "Palvern Printing Configuration";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.x = 20;
    d.y = 24;
    d.cx = 264;
    d.cy = 136;
    d.items = {
        {IDC_CONFIG_GROUP, "BUTTON", "Line Length", BS_GROUPBOX | WS_VISIBLE, 8, 8, 124, 40},
        {IDC_CONFIG_80, "BUTTON", "  80 Characters Maximum", kRadio | WS_GROUP | WS_TABSTOP, 16, 16, 112, 8},
        {IDC_CONFIG_110, "BUTTON", "110 Characters Maximum", kRadio, 16, 24, 112, 8},
        {IDC_CONFIG_132, "BUTTON", "132 Characters Maximum", kRadio, 16, 32, 112, 8},
        {IDC_CONFIG_HEADINGS, "BUTTON", "Use headings when printing listings", kCheckBox | WS_GROUP, 8, 72, 200, 8},
        {IDC_CONFIG_PAGENUMS, "BUTTON", "Use page numbers when printing listings", kCheckBox, 8, 80, 200, 8},
        {IDC_CONFIG_LINENUMS, "BUTTON", "Use line numbers when printing listings", kCheckBox, 8, 88, 200, 8},
        {IDC_CONFIG_24HOUR, "BUTTON", "Use 24-hour (military) time format", kCheckBox, 8, 96, 200, 8},
        {IDC_CONFIG_INDEPENDENT, "BUTTON", "Page number files independently", kCheckBox, 8, 104, 200, 8},
        {IDC_CONFIG_DRAFT, "BUTTON", "Use nearest draft-style font", kCheckBox, 8, 112, 200, 8},
        {IDC_CONFIG_TEXTFIXED, "BUTTON", "Use fixed-width font for text", kCheckBox, 8, 120, 200, 8},
        {IDC_CONFIG_ACCEPT, "BUTTON", "&Accept", kDefaultButton | WS_GROUP, 140, 8, 116, 12},
        {IDC_CONFIG_CANCEL, "BUTTON", "&Cancel", kButton, 140, 24, 116, 12},
        {IDC_CONFIG_RESET, "BUTTON", "&Reset", kButton, 140, 40, 116, 12},
        {IDC_CONFIG_SAVE, "BUTTON", "Accept and &save settings", kButton, 140, 56, 116, 12},
    };
    return d;
}

platform::DialogTemplate AbortPrintDialog() {
    platform::DialogTemplate d;
    d.name = "ABORTPRINT";
    d.caption = "Palvern Printing";
    d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    d.x = 60;
    d.y = 48;
    d.cx = 160;
    d.cy = 64;
    d.items = {
        {IDC_ABORT_FILELABEL, "STATIC", "File:", SS_LEFT | WS_VISIBLE, 8, 8, 24, 8},
        {IDC_ABORT_FILE, "STATIC", "", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 36, 8, 116, 8},
        {IDC_ABORT_PAGELABEL, "STATIC", "Page:", SS_LEFT | WS_VISIBLE, 8, 20, 24, 8},
        {IDC_ABORT_PAGE, "STATIC", "", SS_LEFT | WS_VISIBLE, 36, 20, 40, 8},
        {IDC_ABORT_CANCEL, "BUTTON", "Cancel", kDefaultButton, 60, 40, 40, 14},
    };
    return d;
}
