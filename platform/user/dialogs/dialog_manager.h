// The dialog manager: dialog windows built from templates, their procedures,
// the modal loop, and the keyboard of dialogs.
//
// A dialog is a window of the class kDialogClassName whose window procedure
// calls the program's dialog procedure first and DefDlgProc for what it
// leaves. Its controls are created from the template in dialog units (two
// pixels each way), then WM_INITDIALOG goes to the procedure: TRUE asks the
// manager to put the focus on the first tab stop, FALSE says the procedure
// has set it.
//
// Modal dialogs (DialogBox, DialogBoxParam, and every MessageBox) run a
// nested loop of GetMessage, IsDialogMessage, TranslateMessage and
// DispatchMessage until EndDialog; timers, painting and other windows go on
// in it. While it runs the owner's top-level window is disabled. One scope
// guard gives back, on every way out (EndDialog, a WM_QUIT met in the loop,
// the dialog destroyed from outside), the owner's enabled state and the focus
// it had. A WM_QUIT met inside a nested loop ends that loop and is posted
// again, so that every loop out to the program's own ends in turn.
//
// The keys of a dialog are decided in one function (handleDialogKey): the
// focused control first, when WM_GETDLGCODE says it wants the key; then Tab,
// the arrows, Enter to the default button and Esc to IDCANCEL; then
// mnemonics. Disabled and hidden controls take no keys.
#pragma once

#include <optional>

#include "platform/user/resources.h"
#include "platform/user/user.h"

namespace platform::dialogs {

inline constexpr const char* kDialogClassName = "DIALOG";

enum class Modality : std::uint8_t { Modeless, Modal };

// Creates a dialog window from a template and sends WM_INITDIALOG. Returns 0
// when a control cannot be created.
HWND createDialogFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner, DialogProc proc,
                              LPARAM initParam, Modality modality);

// Runs a modal dialog from a template: the nested loop and its guard.
// Returns the EndDialog result, IDCANCEL when a WM_QUIT ended the loop, -1
// when the dialog could not be made.
int runModalDialog(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner, DialogProc proc,
                   LPARAM initParam);

// The answer a modal dialog gives when a WM_QUIT ends its loop; message
// boxes set their safest button. (0 restores IDCANCEL.)
void setQuitResult(HWND dialog, int result);

bool isDialog(HWND hwnd);
// Whether EndDialog has been called on it (the modal loop ends after the
// message being handled).
bool dialogEnded(HWND dialog);

// The default push button's id, or 0.
int defaultButtonId(HWND dialog);

}  // namespace platform::dialogs
