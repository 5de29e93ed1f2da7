// MessageBox: a modal dialog the layer builds from the layout of
// message_box_layout.h, with the buttons of its type, the icon mark, and the
// default button. Every box that is showing can be looked up, so that the
// headless harness can read and answer it.
#pragma once

#include <string>
#include <vector>

#include "platform/user/dialogs/message_box_layout.h"
#include "platform/user/user.h"

namespace platform::dialogs {

// What a box showed, as a test wants to see it.
struct BoxRecord {
    HWND hwnd = 0;
    HWND owner = 0;
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    std::vector<std::string> buttons;  // labels without their "&", in order
    std::vector<int> buttonIds;
    int defaultId = 0;
};

// The box behind a window, or null when it is no message box.
const BoxRecord* messageBoxRecord(HWND hwnd);
// The boxes showing now, the innermost last.
std::vector<const BoxRecord*> openMessageBoxes();

// The buttons of a type (MB_OK ... MB_RETRYCANCEL), in the order shown.
std::vector<ButtonSpec> buttonsFor(UINT type);
BoxIcon iconFor(UINT type);

}  // namespace platform::dialogs
