// The TAGFILES dialog: one upper-case edit field for a wildcard pattern, OK
// and Cancel.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_parts.h"
#include "resources/palvern/dialog_templates.h"

using namespace dialog_parts;

platform::DialogTemplate TagFilesDialog() {
    return ModalDialog("TAGFILES", "Palvern Wildcard File Selection", 176, 56,
                       {
                           Text(-1, "Enter wildcard filespec:", 8, 10, 96),
                           Field(IDC_TAGFILES_PATTERN, kSpecEdit, 108, 8, 60),
                           OkButton(IDC_TAGFILES_OK, 36, 32),
                           CancelButton(IDC_TAGFILES_CANCEL, 100, 32),
                       });
}
