// The end of a Palvern session: the question asked before the main window
// closes or the session ends, and what the main window's destruction does
// in each role.
#pragma once

#include "core/settings.h"
#include "core/shell_state.h"
#include "platform/types.h"

struct SessionQuestion {
    const char* Caption;
    const char* Text;
    UINT Type;  // buttons and icon of the box
};

// The question that fits the request flags and the role (the first rule
// that holds).
SessionQuestion SessionEndQuestion(const ShellState& state, const Settings& settings);

// Asks it, owned by the main window; returns the button. Only IDYES agrees.
int ConfirmSessionEnd();

// The main window's close message: confirmed when RequireConf is on; a
// refusal clears both request flags and keeps the window.
void HandleCloseRequest(HWND window);

// The system asks whether the session may end: TRUE to allow it.
BOOL HandleQueryEndSession();

// The last steps of the main window's destruction: the quit message, then in
// the root copy the end, restart or reboot of the session.
void FinishSession();

// The ExitWindows code the root copy ends with, or -1 for none.
long SessionExitCode(const ShellState& state, const Settings& settings);
