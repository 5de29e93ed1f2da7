// The dialog CMDLINE: the command field with the history in its drop-down
// list, the cleanup options of that history and the run options of a typed
// program.
//
// Laid out on the terminal's cells (a dialog unit is a quarter of a cell
// across and an eighth down): each radio button has the room its mark and
// its whole text need, the group boxes frame them with a cell to spare, and
// the push buttons sit between the two groups, clear of their frames. The
// creation order is the tab order: the field, the cleanup options with
// Delete, OK and Cancel, the run options. "Delete D&ownwards" and "&OK"
// share their letter, and Alt+O goes to the next of them after the focus:
// from the field, where a line of the history has just been chosen, that
// is the cleanup option, never the button that would run the line.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_parts.h"
#include "resources/palvern/dialog_templates.h"

namespace {

constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kFirstRadio = kRadio | WS_GROUP | WS_TABSTOP;

}  // namespace

platform::DialogTemplate CommandLineDialog() {
    platform::DialogTemplate d;
    d.name = "CMDLINE";
    d.caption = "Enter Palvern, Windows or DOS Command:";
    d.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    d.x = 12;
    d.y = 27;
    d.cx = 292;
    d.cy = 80;
    d.items = {
        {IDC_CMDLINE_CLEANUP, "BUTTON", "Cleanup Options", BS_GROUPBOX | WS_VISIBLE, 8, 0, 96, 40},
        {IDC_CMDLINE_RUNGROUP, "BUTTON", "Run Options", BS_GROUPBOX | WS_VISIBLE, 196, 0, 88, 40},
        {IDC_CMDLINE_COMBO, "COMBOBOX", "",
         CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 8, 45, 276, 28},
        {IDC_CMDLINE_UPWARDS, "BUTTON", "Delete &Upwards", kFirstRadio, 16, 8, 80, 12},
        {IDC_CMDLINE_DOWNWARDS, "BUTTON", "Delete D&ownwards", kRadio, 16, 18, 80, 12},
        {IDC_CMDLINE_CURRENT, "BUTTON", "Delete Cu&rrent", kRadio, 16, 27, 80, 12},
        {IDC_CMDLINE_DELETE, "BUTTON", "&Delete", kButton | WS_GROUP, 108, 8, 40, 14},
        dialog_parts::OkButton(IDC_CMDLINE_OK, 152, 24),
        dialog_parts::CancelButton(IDC_CMDLINE_CANCEL, 152, 8),
        {IDC_CMDLINE_ICON, "BUTTON", "Load as icon", kFirstRadio, 204, 8, 76, 12},
        {IDC_CMDLINE_FULLSCREEN, "BUTTON", "Run full screen", kRadio, 204, 18, 76, 12},
        {IDC_CMDLINE_NORMAL, "BUTTON", "Run normal size", kRadio, 204, 28, 76, 12},
    };
    return d;
}
