// "EXTENSIONS": an extension and its program, and the four buttons below.
// Laid out for the terminal's cells (a dialog unit is a quarter of a cell
// across and an eighth down); the path field shows a whole 66-character path.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_templates.h"

platform::DialogTemplate ExtensionDialog() {
    platform::DialogTemplate d;
    d.name = "EXTENSIONS";
    d.caption = "Palvern Extension Editor";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.x = 4;
    d.y = 40;
    d.cx = 304;
    d.cy = 56;
    constexpr DWORD edit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
    constexpr DWORD button = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    d.items = {
        {IDC_EXT_EXTENSION_LABEL, "STATIC", "Extension to edit:", SS_LEFT | WS_VISIBLE, 8, 8, 76, 8},
        {IDC_EXT_EXTENSION, "EDIT", "", edit, 84, 8, 20, 8},
        {IDC_EXT_PATH_LABEL, "STATIC", "Program path:", SS_LEFT | WS_VISIBLE, 8, 24, 56, 8},
        {IDC_EXT_PATH, "EDIT", "", edit, 20, 32, 268, 8},
        {IDC_EXT_CONTINUE, "BUTTON", "&Install this Extension and Continue", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
         8, 48, 152, 8},
        {IDC_EXT_EXIT, "BUTTON", "Install this Extension and &Exit", button, 164, 48, 136, 8},
        {IDC_EXT_RESET, "BUTTON", "&Reset", button, 200, 8, 40, 8},
        {IDC_EXT_CANCEL, "BUTTON", "&Cancel", button, 248, 8, 40, 8},
    };
    return d;
}
