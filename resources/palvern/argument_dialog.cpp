// The dialog ARGUMENT: a prompt and an edit field for one value.
//
// Laid out on the terminal's cells (a dialog unit is a quarter of a cell
// across and an eighth down): the label and the prompt are each given the
// full width their text needs on one row, the buttons sit at the right.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_templates.h"

platform::DialogTemplate ArgumentDialog() {
    platform::DialogTemplate d;
    d.name = "ARGUMENT";
    d.caption = "Palvern Command Argument";
    d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    d.x = 58;
    d.y = 52;
    d.cx = 202;
    d.cy = 49;
    d.items = {
        {IDC_ARGUMENT_LABEL, "STATIC", "Enter value for", SS_RIGHT | WS_VISIBLE, 0, 9, 60, 8},
        {IDC_ARGUMENT_PROMPT, "STATIC", "Text", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 64, 9, 84, 8},
        {IDC_ARGUMENT_EDIT, "EDIT", "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 8, 25, 127, 12},
        {IDC_ARGUMENT_OK, "BUTTON", "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 149, 28, 37, 14},
        {IDC_ARGUMENT_CANCEL, "BUTTON", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 149, 8, 37, 14},
    };
    return d;
}
