// The "COMBOBOX" class: an edit field (CBS_DROPDOWN, CBS_SIMPLE) or a
// read-only field (CBS_DROPDOWNLIST) over a list. The edit and the list are
// child windows of the combo box; the CB_ messages go to them. The drop-down
// list opens below the field (F4, Alt+Down, a click on the arrow cell at the
// right of the field), and the combo box grows to the height its template
// gave it, so the list draws over the controls below; it shrinks back to the
// field when the list closes. CB_RESETCONTENT empties the list and the
// field.
//
// Notifications to the parent: CBN_EDITCHANGE when the user changes the
// field's text (not when a program or a list choice sets it),
// CBN_SELCHANGE when the list's selection changes, CBN_DROPDOWN.
#pragma once

#include "platform/user/user.h"

namespace platform::controls {

constexpr int kComboEditId = 1001;
constexpr int kComboListId = 1000;

void registerComboBoxClass();
LRESULT comboBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::controls
