// The "BUTTON" class: push and default push buttons, check boxes (plain,
// automatic, three-state), radio buttons (plain and automatic, which check
// themselves and uncheck the others of their group) and group boxes.
//
// A click (mouse released over the button, Space, or a mnemonic through the
// dialog manager) notifies the parent with WM_COMMAND, BN_CLICKED (0).
#pragma once

#include "platform/user/user.h"

namespace platform::controls {

void registerButtonClass();
LRESULT buttonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Does what a click does: the automatic styles change their check, then the
// parent hears BN_CLICKED. The dialog manager and the box script use it.
void clickButton(HWND button);

// The kind of button, from its style.
DWORD buttonKind(HWND button);
bool isPushButton(HWND button);

}  // namespace platform::controls
