// The dialogs FIND and WHEREIS: a list of what the search found and a row of
// buttons beneath it. Laid out for the terminal's cells (a dialog unit is a
// quarter of a cell across and an eighth down): the list takes 72 columns
// and 16 rows, so a whole result line shows beside its directory or text.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_parts.h"
#include "resources/palvern/dialog_templates.h"

namespace {

constexpr DWORD kList = LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

struct ResultDialogIds {
    int list;
    int main;
    int cancel;
    int clipboard;
    int print;
};

platform::DialogTemplate ResultDialog(const char* name, const char* caption, DWORD listStyle, const char* mainText,
                                      const ResultDialogIds& ids) {
    platform::DialogTemplate d;
    d.name = name;
    d.caption = caption;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.x = 8;
    d.y = 16;
    d.cx = 304;
    d.cy = 168;
    d.items = {
        {ids.list, "LISTBOX", "", listStyle, 8, 8, 288, 128},
        dialog_parts::PushButton(ids.main, mainText, 8, 144, 56, true),
        dialog_parts::PushButton(ids.cancel, "&Cancel", 72, 144, 56),
        dialog_parts::PushButton(ids.clipboard, "Cop&y to Clipboard", 136, 144, 80),
        dialog_parts::PushButton(ids.print, "Copy to &Printer", 224, 144, 72),
    };
    return d;
}

}  // namespace

platform::DialogTemplate FindDialog() {
    return ResultDialog("FIND", "Doubleclick on entry edits that file...", kList | LBS_USETABSTOPS, "&Edit",
                        {IDC_FIND_LIST, IDC_FIND_EDIT, IDC_FIND_CANCEL, IDC_FIND_CLIPBOARD, IDC_FIND_PRINT});
}

platform::DialogTemplate WhereIsDialog() {
    return ResultDialog("WHEREIS", "Doubleclick on entry changes to that directory...", kList, "&Goto",
                        {IDC_WHERE_LIST, IDC_WHERE_GOTO, IDC_WHERE_CANCEL, IDC_WHERE_CLIPBOARD, IDC_WHERE_PRINT});
}
