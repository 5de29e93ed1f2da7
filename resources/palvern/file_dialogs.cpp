// The file dialogs CHGATTR, SETDATE, RENAME and the copy and move dialogs. Laid out for the terminal's
// cells (a dialog unit is a quarter of a cell across and an eighth down).
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_templates.h"

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kDefaultButton = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;

}  // namespace

platform::DialogTemplate ChangeAttributesDialog() {
    platform::DialogTemplate d;
    d.name = "CHGATTR";
    d.caption = "Select all attributes to apply...";
    d.style = kDialogStyle;
    d.x = 40;
    d.y = 40;
    d.cx = 168;
    d.cy = 96;
    d.items = {
        {IDC_CHGATTR_GROUP, "BUTTON", "Select", BS_GROUPBOX | WS_VISIBLE, 8, 4, 88, 80},
        {IDC_CHGATTR_READONLY, "BUTTON", "Read Only", kCheckBox, 16, 16, 64, 8},
        {IDC_CHGATTR_HIDDEN, "BUTTON", "Hidden", kCheckBox, 16, 32, 64, 8},
        {IDC_CHGATTR_SYSTEM, "BUTTON", "System", kCheckBox, 16, 48, 64, 8},
        {IDC_CHGATTR_ARCHIVE, "BUTTON", "Archive", kCheckBox, 16, 64, 64, 8},
        {IDC_CHGATTR_OK, "BUTTON", "&OK", kDefaultButton, 112, 16, 40, 14},
        {IDC_CHGATTR_CANCEL, "BUTTON", "&Cancel", kButton, 112, 48, 40, 14},
    };
    return d;
}

platform::DialogTemplate SetDateDialog() {
    platform::DialogTemplate d;
    d.name = "SETDATE";
    d.caption = "New date and time for file(s)...";
    d.style = kDialogStyle;
    d.x = 40;
    d.y = 40;
    d.cx = 172;
    d.cy = 72;
    d.items = {
        {IDC_SETDATE_DATELABEL, "STATIC", "Date : MM / DD / YY", SS_LEFT | WS_VISIBLE, 8, 10, 80, 8},
        {IDC_SETDATE_DATE, "EDIT", "", ES_LEFT | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 92, 8, 48, 12},
        {IDC_SETDATE_TIMELABEL, "STATIC", "Time:  HH : MM", SS_LEFT | WS_VISIBLE, 8, 26, 80, 8},
        {IDC_SETDATE_TIME, "EDIT", "", ES_LEFT | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 92, 24, 48, 12},
        {IDC_SETDATE_OK, "BUTTON", "&OK", kDefaultButton, 32, 48, 40, 14},
        {IDC_SETDATE_CANCEL, "BUTTON", "&Cancel", kButton, 100, 48, 40, 14},
    };
    return d;
}

platform::DialogTemplate RenameDialog() {
    platform::DialogTemplate d;
    d.name = "RENAME";
    d.caption = "Palvern File Rename";
    d.style = kDialogStyle;
    d.x = 40;
    d.y = 40;
    d.cx = 200;
    d.cy = 56;
    d.items = {
        {IDC_RENAME_LABEL, "STATIC", "Enter new filespec:", SS_LEFT | WS_VISIBLE, 8, 10, 80, 8},
        {IDC_RENAME_NAME, "EDIT", "", ES_LEFT | ES_UPPERCASE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 88,
         8, 104, 12},
        {IDC_RENAME_OK, "BUTTON", "&OK", kDefaultButton, 48, 32, 40, 14},
        {IDC_RENAME_CANCEL, "BUTTON", "&Cancel", kButton, 112, 32, 40, 14},
    };
    return d;
}

namespace {

constexpr DWORD kSpecEdit = ES_LEFT | ES_UPPERCASE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

// The shape the four copy and move dialogs share: a label, a field for the
// destination, OK and Cancel; FILECOPY adds its "Update only" box.
platform::DialogTemplate DestinationDialog(const char* name, const char* caption, const char* label, int edit, int ok,
                                           int cancel, bool updateBox) {
    platform::DialogTemplate d;
    d.name = name;
    d.caption = caption;
    d.style = kDialogStyle;
    d.x = 40;
    d.y = 40;
    d.cx = 200;
    d.cy = updateBox ? 72 : 60;
    const int buttons = updateBox ? 52 : 40;
    d.items = {
        {IDC_COPY_LABEL, "STATIC", label, SS_LEFT | WS_VISIBLE, 8, 6, 184, 8},
        {edit, "EDIT", "", kSpecEdit, 8, 18, 184, 12},
        {ok, "BUTTON", "&OK", kDefaultButton, 48, buttons, 40, 14},
        {cancel, "BUTTON", "&Cancel", kButton, 112, buttons, 40, 14},
    };
    if (updateBox)
        d.items.push_back(
            {IDC_FILECOPY_UPDATE, "BUTTON", "Update only - no newer files replaced", kCheckBox, 8, 36, 184, 8});
    return d;
}

}  // namespace

platform::DialogTemplate FileCopyDialog() {
    return DestinationDialog("FILECOPY", "Palvern Copy Tagged Files",
                             "Enter destination DIRECTORY spec(s):", IDC_FILECOPY_DEST, IDC_FILECOPY_OK,
                             IDC_FILECOPY_CANCEL, true);
}

platform::DialogTemplate FileMoveDialog() {
    return DestinationDialog("FILEMOVE", "Palvern Move Tagged Files",
                             "Enter destination DIRECTORY spec:", IDC_FILEMOVE_DEST, IDC_FILEMOVE_OK,
                             IDC_FILEMOVE_CANCEL, false);
}

platform::DialogTemplate OneFileCopyDialog() {
    return DestinationDialog("ONEFILECOPY", "Palvern Copy One File",
                             "Enter destination filespec(s):", IDC_ONEFILECOPY_DEST, IDC_ONEFILECOPY_OK,
                             IDC_ONEFILECOPY_CANCEL, false);
}

platform::DialogTemplate OneFileMoveDialog() {
    return DestinationDialog("ONEFILEMOVE", "Palvern Move One File",
                             "Enter destination filespec:", IDC_ONEFILEMOVE_DEST, IDC_ONEFILEMOVE_OK,
                             IDC_ONEFILEMOVE_CANCEL, false);
}
