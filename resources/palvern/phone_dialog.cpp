// "PHONES": the phone directory, its entry field and list, and the buttons
// down its right side. Laid out for the terminal's cells (a dialog unit is a
// quarter of a cell across and an eighth down).
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_parts.h"
#include "resources/palvern/dialog_templates.h"

platform::DialogTemplate PhoneDialog() {
    platform::DialogTemplate d;
    d.name = "PHONES";
    d.caption = "Palvern Phone Directory";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.x = 55;
    d.y = 42;
    d.cx = 227;
    d.cy = 120;
    d.items = {
        {IDC_PHONE_ENTRY, "EDIT", "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 4, 8, 173, 12},
        {IDC_PHONE_LIST, "LISTBOX", "",
         LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 4, 24, 173, 88},
        dialog_parts::CancelButton(IDC_PHONE_CANCEL, 184, 8),
        dialog_parts::PushButton(IDC_PHONE_ADD, "&Add", 184, 24, 40),
        dialog_parts::PushButton(IDC_PHONE_DELETE, "&Delete", 184, 40, 40),
        dialog_parts::PushButton(IDC_PHONE_SAVE, "&Save", 184, 56, 40),
        dialog_parts::PushButton(IDC_PHONE_RELOAD, "&Reload", 184, 72, 40),
        dialog_parts::PushButton(IDC_PHONE_DIAL, "&Dial", 184, 88, 40, true),
    };
    return d;
}
