// What the layer's own window classes (the controls, the dialog manager,
// message boxes) and the headless harness need of USER beyond the public API.
//
// The control classes are registered by USER itself: before it first looks a
// class name up, and again after every reset, it calls
// registerControlClasses() and registerDialogClasses(), which the controls'
// and dialogs' folders implement with registerSystemClass.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/user/user.h"

namespace platform {

// ---- Classes every instance shares ------------------------------------------

// Registers a class that needs no instance (found for any hInstance); the
// class name is matched without regard to case. Returns 0 when it exists.
ATOM registerSystemClass(const WNDCLASS& wndClass);

// Implemented in platform/user/controls/: registers "STATIC", "BUTTON",
// "EDIT", "LISTBOX" and "COMBOBOX".
void registerControlClasses();
// Implemented in platform/user/dialogs/: registers the dialog class (and any
// class message boxes use).
void registerDialogClasses();

// ---- State kept for a window ---------------------------------------------------

// A control or dialog keeps its C++ state as the window's object. USER
// destroys it after WM_NCDESTROY, so the window procedure may use it until
// then.
struct WindowObject {
    virtual ~WindowObject() = default;
};
void setWindowObject(HWND hwnd, std::unique_ptr<WindowObject> object);
WindowObject* windowObject(HWND hwnd);
template <class T>
T* windowObjectAs(HWND hwnd) {
    return dynamic_cast<T*>(windowObject(hwnd));
}

// ---- Looking at windows ----------------------------------------------------------

// Top-level windows, topmost first; children of a window in z-order, topmost
// first (the order Tab walks is creation order: see childrenInCreationOrder).
std::vector<HWND> topLevelWindows();
std::vector<HWND> childWindows(HWND parent);
std::vector<HWND> childrenInCreationOrder(HWND parent);
std::string windowText(HWND hwnd);
std::string windowClassName(HWND hwnd);
DWORD windowStyle(HWND hwnd);
void setWindowStyle(HWND hwnd, DWORD style);  // no redraw
HINSTANCE windowInstance(HWND hwnd);
HWND windowOwner(HWND hwnd);

// The keyboard modifiers of the input being handled (ModShift | ModCtrl | ModAlt).
std::uint8_t currentModifiers();

// ---- Waiting --------------------------------------------------------------------

// Called by USER each time the task is about to block waiting for input
// (every loop: the main loop, modal dialogs, message boxes). The headless
// harness uses it to know that the program is idle.
using WaitHook = std::function<void()>;
void setWaitHook(WaitHook hook);

// ---- The session clipboard ----------------------------------------------------

// Whether this task's clipboard is the session's: shared with the other
// tasks of the prefix and kept in step with the host's clipboard (see
// platform/user/host_clipboard.h). A program's main() turns it on for the
// task it is; without it (tests that make windows of their own) the
// clipboard stays inside the process.
void shareClipboardWithSession(bool share);

// ---- Reset --------------------------------------------------------------------

// Destroys every window (without messages: the program may be gone), menu,
// timer, class, DC and GDI object, empties the queue and the clipboard and
// drops the wait hook: the state of a fresh task. runProgram calls it when
// WinMain returns, the harness when it starts.
void resetWindowSystem();

}  // namespace platform
