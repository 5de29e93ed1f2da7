// The TAGFILES dialog: one upper-case edit field for a wildcard pattern, OK
// and Cancel. Laid out for the terminal's cells (a dialog unit is a quarter
// of a cell across and an eighth down).
#include "resources/palvern/dialog_templates.h"

#include "resources/PALVERN.H"

platform::DialogTemplate TagFilesDialog() {
    platform::DialogTemplate d;
    d.name = "TAGFILES";
    d.caption = "Palvern Wildcard File Selection";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.x = 40;
    d.y = 40;
    d.cx = 176;
    d.cy = 56;
    d.items = {
        {-1, "STATIC", "Enter wildcard filespec:", SS_LEFT | WS_VISIBLE, 8, 10, 96, 8},
        {IDC_TAGFILES_PATTERN, "EDIT", "",
         ES_LEFT | ES_UPPERCASE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 108, 8, 60, 12},
        {IDC_TAGFILES_OK, "BUTTON", "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 36, 32, 40, 14},
        {IDC_TAGFILES_CANCEL, "BUTTON", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 100, 32, 40, 14},
    };
    return d;
}
