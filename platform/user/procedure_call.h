// The one place where the layer calls a program's procedures for a message:
// window procedures (SendMessage, DispatchMessage, and through them every
// dialog procedure) and timer procedures.
//
// An exception that leaves a procedure stops here and goes no further: it
// never unwinds USER's own frames, so a nested loop, a modal dialog or a
// message box below it keeps its state and goes on. The failure is written
// to the session's log (the class and message it happened in, and what the
// exception said) and shown once in a box: once for each procedure and
// message, and never while that box is up, so that a procedure that fails
// on every WM_PAINT does not bring a box for each. The message gets 0 as its
// answer; WM_CREATE gets -1, so a window that could not be made is not made.
#pragma once

#include "platform/types.h"

namespace platform::user {

LRESULT callWindowProcedure(WindowProc proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void callTimerProcedure(TimerProc proc, HWND hwnd, UINT id, DWORD time);

}  // namespace platform::user
