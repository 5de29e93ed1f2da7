// The command-line dialog CMDLINE: one typed command, a built-in of the shell
// or a program, kept in a history for the rest of the run.
#pragma once

#include "platform/types.h"

BOOL CMDPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
