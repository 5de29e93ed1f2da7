// The "Execution Error" box for a program that WinExec could not start.
#pragma once

#include <string>

#include "platform/types.h"

// The text for a WinExec result below 32.
const char* ExecErrorText(UINT result);

// Formats "Attempted to execute %s:\n\n%s" with exePath (as the user wrote
// it) and the result's text into scratch, and shows it owned by owner.
void ShowExecError(HWND owner, UINT result, std::string& scratch, const char* exePath);
