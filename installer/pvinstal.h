// PVINSTAL: the installer of Palvern.
//
// The program is one hidden 1 x 1 window of class "PVInstal" whose creation
// runs the modal dialog "PVINSTAL"; everything happens inside that dialog's
// procedure INSTPROC, and every message box of the installer has no owner.
// Copies pump messages as they go, so the dialog keeps painting; while they
// run, "&Proceed" and "&Cancel" are refused.
#pragma once

#include <string>

#include "platform/api.h"

// The state of one installation, program-wide.
struct InstallState {
    HINSTANCE Instance = 0;
    std::string DestDir;     // the destination directory, with a trailing backslash
    std::string SourceName;  // the current copy
    std::string DestName;
    int FailureCount = 0;
    bool Cancelled = false;
    bool ShellChosen = false;
    bool HelpReplaced = false;
    bool Copying = false;  // "&Proceed" is at work; both buttons are refused
    HCURSOR ArrowCursor = 0;
    HCURSOR WaitCursor = 0;
};

extern InstallState Install;

// Puts the state back as it is when the program starts.
void ResetInstallState();

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL INSTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Copies `source` to `destination`, showing its progress in field 111 of
// the dialog: 0 on success, -1 on failure, also when an earlier copy failed.
int CopyInstallFile(HWND dialog, const std::string& source, const std::string& destination);

// The box of a destination that refuses to be written, counted as a failure.
void ReportUnwritableDestination();

// Dispatches every waiting message and returns when the queue is empty.
void PumpInstallMessages();
