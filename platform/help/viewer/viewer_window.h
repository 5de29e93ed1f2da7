// The viewer's windows; the program's state lives in viewer_window.cpp.
#pragma once

#include <string>

#include "platform/api.h"
#include "platform/help/viewer/viewer_model.h"

namespace platform::help {

// Forgets any file and window, for a new run of the program.
void resetViewer(HINSTANCE instance);

// Reads a help file and shows its index; reports a missing or malformed
// file in a message box and keeps what was shown. True when it was read.
bool openHelpFile(const std::string& name);

// Shows the file that was read: caption, index and page.
void refreshViewer();

// What the viewer shows, for tests; null before a file was read.
const ViewerModel* viewerModel();

LRESULT HelpViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HelpTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::help
