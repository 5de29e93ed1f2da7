// The frame of Palvern: start-up, the main window class and the message loop.
//
// WinMain works out the settings file and the copy's role, creates the main
// window (whose creation handler loads the menus and creates the controls),
// reads the remaining settings, starts the clock, opens the log, fills the
// file list, shows the window and runs the loop until the window is
// destroyed. Everything afterwards happens inside that loop or in the nested
// loops of dialogs, message boxes and PumpMessages.
#pragma once

#include <string>

#include "platform/types.h"

BOOL RegisterMainClass(HINSTANCE instance);
BOOL InitInstance(HINSTANCE instance, HINSTANCE previousInstance, int showCommand);

// The full path of the settings file: the command-line text made full, or
// PALVERN.INI in the Windows directory when it is empty.
std::string SettingsFilePath(const char* commandLine);

// One message of the main loop: the command-line dialog first, then the
// accelerators for the main window, then translation and dispatch.
void HandleLoopMessage(MSG& msg);
