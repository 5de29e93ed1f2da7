// The "LISTBOX" class: the window around ListBoxModel. It unpacks the LB_
// messages, draws the visible lines (tabs at the tab stops with
// LBS_USETABSTOPS, scrolled by the horizontal extent), turns mouse and keys
// into the model's gestures, and tells its parent: LBN_SELCHANGE and
// LBN_DBLCLK with LBS_NOTIFY, WM_VKEYTOITEM first with LBS_WANTKEYBOARDINPUT.
//
// The parent's answer to WM_VKEYTOITEM decides what the key does: -2, the
// parent handled it and the list does nothing; -1, the list does what the
// key does by itself; a line index, the caret goes to that line first and the
// key then does what it does.
//
// While WM_SETREDRAW has turned drawing off the list changes without
// painting or scroll-bar updates; turning it on repaints once.
#pragma once

#include "platform/user/user.h"

namespace platform::controls {

class ListBoxModel;

void registerListBoxClass();
LRESULT listBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The model of a list box window, for the combo box and the headless
// harness; null for any other window.
const ListBoxModel* listBoxModel(HWND hwnd);

}  // namespace platform::controls
