// The dialog ARGUMENT: a prompt and an edit field for one value.
//
// The label and the prompt are each given the full width their text needs
// on one row, the buttons sit at the right.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_parts.h"
#include "resources/palvern/dialog_templates.h"

using namespace dialog_parts;

platform::DialogTemplate ArgumentDialog() {
    platform::DialogTemplate d = ModalDialog(
        "ARGUMENT", "Palvern Command Argument", 238, 49,
        {
            Text(IDC_ARGUMENT_LABEL, "Enter value for", 0, 9, 60, SS_RIGHT),
            // Room for the longest prompt of the program's own,
            // "Clipboard Save Filename", and a few more characters.
            Text(IDC_ARGUMENT_PROMPT, "Text", 64, 9, 120, SS_LEFT | SS_NOPREFIX),
            Field(IDC_ARGUMENT_EDIT, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 8, 25, 163),
            OkButton(IDC_ARGUMENT_OK, 189, 28, 37),
            CancelButton(IDC_ARGUMENT_CANCEL, 189, 8, 37),
        });
    // The one dialog without a system menu, and lower on its owner.
    d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    d.x = 58;
    d.y = 52;
    return d;
}
