// The printing dialogs CONFIG and ABORTPRINT, laid out on the cells as the
// other templates are (dialog_parts.h): each check box and radio button one
// row, the push buttons a row apart.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_parts.h"
#include "resources/palvern/dialog_templates.h"

namespace {

using dialog_parts::CheckBox;
using dialog_parts::PushButton;
using dialog_parts::Text;

constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;

platform::DialogItemTemplate Radio(int id, const char* text, int y, DWORD extra = 0) {
    return {id, "BUTTON", text, kRadio | extra, 16, y, 112, 8};
}

}  // namespace

platform::DialogTemplate ConfigDialog() {
    platform::DialogTemplate d = dialog_parts::ModalDialog(
        "CONFIG", "Palvern Printing Configuration", 264, 136,
        {
            {IDC_CONFIG_GROUP, "BUTTON", "Line Length", BS_GROUPBOX | WS_VISIBLE, 8, 8, 124, 40},
            Radio(IDC_CONFIG_80, "  80 Characters Maximum", 16, WS_GROUP | WS_TABSTOP),
            Radio(IDC_CONFIG_110, "110 Characters Maximum", 24),
            Radio(IDC_CONFIG_132, "132 Characters Maximum", 32),
            CheckBox(IDC_CONFIG_HEADINGS, "Use headings when printing listings", 8, 72, 200),
            CheckBox(IDC_CONFIG_PAGENUMS, "Use page numbers when printing listings", 8, 80, 200),
            CheckBox(IDC_CONFIG_LINENUMS, "Use line numbers when printing listings", 8, 88, 200),
            CheckBox(IDC_CONFIG_24HOUR, "Use 24-hour (military) time format", 8, 96, 200),
            CheckBox(IDC_CONFIG_INDEPENDENT, "Page number files independently", 8, 104, 200),
            CheckBox(IDC_CONFIG_DRAFT, "Use nearest draft-style font", 8, 112, 200),
            CheckBox(IDC_CONFIG_TEXTFIXED, "Use fixed-width font for text", 8, 120, 200),
            PushButton(IDC_CONFIG_ACCEPT, "&Accept", 140, 8, 116, true),
            PushButton(IDC_CONFIG_CANCEL, "&Cancel", 140, 24, 116),
            PushButton(IDC_CONFIG_RESET, "&Reset", 140, 40, 116),
            PushButton(IDC_CONFIG_SAVE, "Accept and &save settings", 140, 56, 116),
        });
    d.x = 20;
    d.y = 24;
    return d;
}

// Modeless, and without a system menu: Cancel is the only way to stop.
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
        Text(IDC_ABORT_FILELABEL, "File:", 8, 8, 24),
        Text(IDC_ABORT_FILE, "", 36, 8, 116, SS_LEFT | SS_NOPREFIX),
        Text(IDC_ABORT_PAGELABEL, "Page:", 8, 20, 24),
        Text(IDC_ABORT_PAGE, "", 36, 20, 40),
        PushButton(IDC_ABORT_CANCEL, "Cancel", 60, 40, 40, true),
    };
    return d;
}
