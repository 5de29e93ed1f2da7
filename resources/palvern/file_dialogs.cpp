// The file dialogs CHGATTR, SETDATE, RENAME and the copy and move dialogs.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_parts.h"
#include "resources/palvern/dialog_templates.h"

using namespace dialog_parts;

platform::DialogTemplate ChangeAttributesDialog() {
    return ModalDialog("CHGATTR", "Select all attributes to apply...", 168, 96,
                       {
                           {IDC_CHGATTR_GROUP, "BUTTON", "Select", BS_GROUPBOX | WS_VISIBLE, 8, 4, 88, 80},
                           CheckBox(IDC_CHGATTR_READONLY, "Read Only", 16, 16, 64),
                           CheckBox(IDC_CHGATTR_HIDDEN, "Hidden", 16, 32, 64),
                           CheckBox(IDC_CHGATTR_SYSTEM, "System", 16, 48, 64),
                           CheckBox(IDC_CHGATTR_ARCHIVE, "Archive", 16, 64, 64),
                           OkButton(IDC_CHGATTR_OK, 112, 16),
                           CancelButton(IDC_CHGATTR_CANCEL, 112, 48),
                       });
}

platform::DialogTemplate SetDateDialog() {
    constexpr DWORD kEdit = ES_LEFT | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
    return ModalDialog("SETDATE", "New date and time for file(s)...", 172, 72,
                       {
                           Text(IDC_SETDATE_DATELABEL, "Date : MM / DD / YY", 8, 10, 80),
                           Field(IDC_SETDATE_DATE, kEdit, 92, 8, 48),
                           Text(IDC_SETDATE_TIMELABEL, "Time:  HH : MM", 8, 26, 80),
                           Field(IDC_SETDATE_TIME, kEdit, 92, 24, 48),
                           OkButton(IDC_SETDATE_OK, 32, 48),
                           CancelButton(IDC_SETDATE_CANCEL, 100, 48),
                       });
}

platform::DialogTemplate RenameDialog() {
    return ModalDialog("RENAME", "Palvern File Rename", 200, 56,
                       {
                           Text(IDC_RENAME_LABEL, "Enter new filespec:", 8, 10, 80),
                           Field(IDC_RENAME_NAME, kSpecEdit, 88, 8, 104),
                           OkButton(IDC_RENAME_OK, 48, 32),
                           CancelButton(IDC_RENAME_CANCEL, 112, 32),
                       });
}

std::vector<platform::DialogTemplate> CopyAndMoveDialogs() {
    // The shape the four share: a label, a field for the destination, OK and
    // Cancel; FILECOPY adds its "Update only" box.
    struct Row {
        const char* name;
        const char* caption;
        const char* label;
        int edit, ok, cancel;
        bool updateBox;
    };
    static const Row rows[] = {
        {"FILECOPY", "Palvern Copy Tagged Files", "Enter destination DIRECTORY spec(s):", IDC_FILECOPY_DEST,
         IDC_FILECOPY_OK, IDC_FILECOPY_CANCEL, true},
        {"FILEMOVE", "Palvern Move Tagged Files", "Enter destination DIRECTORY spec:", IDC_FILEMOVE_DEST,
         IDC_FILEMOVE_OK, IDC_FILEMOVE_CANCEL, false},
        {"ONEFILECOPY", "Palvern Copy One File", "Enter destination filespec(s):", IDC_ONEFILECOPY_DEST,
         IDC_ONEFILECOPY_OK, IDC_ONEFILECOPY_CANCEL, false},
        {"ONEFILEMOVE", "Palvern Move One File", "Enter destination filespec:", IDC_ONEFILEMOVE_DEST,
         IDC_ONEFILEMOVE_OK, IDC_ONEFILEMOVE_CANCEL, false},
    };
    std::vector<platform::DialogTemplate> dialogs;
    for (const Row& row : rows) {
        const int buttons = row.updateBox ? 52 : 40;
        platform::DialogTemplate& d =
            dialogs.emplace_back(ModalDialog(row.name, row.caption, 200, row.updateBox ? 72 : 60,
                                             {
                                                 Text(IDC_COPY_LABEL, row.label, 8, 6, 184),
                                                 Field(row.edit, kSpecEdit, 8, 18, 184),
                                                 OkButton(row.ok, 48, buttons),
                                                 CancelButton(row.cancel, 112, buttons),
                                             }));
        if (row.updateBox)
            d.items.push_back(CheckBox(IDC_FILECOPY_UPDATE, "Update only - no newer files replaced", 8, 36, 184));
    }
    return dialogs;
}
