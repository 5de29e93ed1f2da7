#include "platform/user/procedure_call.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "platform/kernel/launcher.h"
#include "platform/user/user.h"
#include "platform/user/window_manager.h"

namespace platform::user {

namespace {

constexpr const char* kCaption = "Program Error";

std::string classOf(HWND hwnd) {
    char name[64] = {};
    if (!hwnd || !GetClassName(hwnd, name, sizeof name))
        return "(no window)";
    return name;
}

void reportFailure(const void* proc, HWND hwnd, UINT message, const char* what, bool outOfMemory) {
    char number[16];
    std::snprintf(number, sizeof number, "0x%04X", message);
    kernel::logToSession("A procedure of window class \"" + classOf(hwnd) + "\" failed on message " + number + ": "
                         + (what ? what : "an exception of unknown type"));
    auto& s = state();
    if (s.showingProcedureFailure || !s.reportedProcedureFailures.insert({proc, message}).second)
        return;
    s.showingProcedureFailure = true;
    MessageBox(0,
               outOfMemory ? "Out of memory. The program has gone on without finishing what it was doing; "
                             "the session log names it."
                           : "An error stopped the program in the middle of what it was doing. The program has "
                             "gone on; the session log names the error.",
               kCaption, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    state().showingProcedureFailure = false;
}

// Runs `call`; an exception that leaves it is reported and swallowed.
template <typename Call>
bool guarded(const void* proc, HWND hwnd, UINT message, Call&& call) {
    try {
        call();
        return true;
    } catch (const std::bad_alloc& error) {
        reportFailure(proc, hwnd, message, error.what(), true);
    } catch (const std::exception& error) {
        reportFailure(proc, hwnd, message, error.what(), false);
    } catch (...) {
        reportFailure(proc, hwnd, message, nullptr, false);
    }
    return false;
}

}  // namespace

// Only the procedure's own frames are unwound: every USER call it made has
// returned before the exception left it, so USER's tables are as that call
// left them.
// FIXME: a device context the procedure got (BeginPaint, GetDC) and would
// have released after the point where it failed stays allocated.
LRESULT callWindowProcedure(WindowProc proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!guarded(reinterpret_cast<const void*>(proc), hwnd, message,
                 [&] { result = proc(hwnd, message, wParam, lParam); }))
        return message == WM_CREATE ? -1 : 0;
    return result;
}

void callTimerProcedure(TimerProc proc, HWND hwnd, UINT id, DWORD time) {
    guarded(reinterpret_cast<const void*>(proc), hwnd, WM_TIMER, [&] { proc(hwnd, WM_TIMER, id, time); });
}

}  // namespace platform::user
