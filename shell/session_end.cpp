#include "shell/session_end.h"

#include "core/status_log.h"
#include "platform/api.h"

SessionQuestion SessionEndQuestion(const ShellState& state, const Settings& settings) {
    const UINT ask = MB_YESNO | MB_ICONQUESTION;
    const UINT refuse = MB_OK | MB_ICONSTOP;
    if (state.RestartRequested) {
        if (state.IsRoot)
            return {"Restart Windows", "Want to end your Palvern session and RESTART Windows?", ask};
        return {"Not in ROOT Palvern", "You must be in the ROOT Palvern to RESTART Windows.", refuse};
    }
    if (state.RebootRequested) {
        if (state.IsRoot)
            return {"Restart Windows", "Want to end your Palvern session and REBOOT your computer?", ask};
        return {"Not in ROOT Palvern", "You must be in the ROOT Palvern to REBOOT your computer.", refuse};
    }
    if (settings.WinClose && state.IsRoot)
        return {"Exit Windows", "Want to end your Palvern session and EXIT Windows?", ask};
    return {"Exit Palvern", "Want to exit this Palvern session?", ask};
}

int ConfirmSessionEnd() {
    const SessionQuestion q = SessionEndQuestion(Shell, UserSettings);
    return MessageBox(Shell.MainWindow, q.Text, q.Caption, q.Type);
}

void HandleCloseRequest(HWND window) {
    if (UserSettings.RequireConf && ConfirmSessionEnd() != IDYES) {
        Shell.RestartRequested = 0;
        Shell.RebootRequested = 0;
        return;
    }
    DestroyWindow(window);
}

BOOL HandleQueryEndSession() {
    if (!UserSettings.RequireConf)
        return TRUE;
    return ConfirmSessionEnd() == IDYES ? TRUE : FALSE;
}

long SessionExitCode(const ShellState& state, const Settings& settings) {
    if (!state.IsRoot)
        return -1;
    if (state.RebootRequested)
        return static_cast<long>(EW_REBOOTSYSTEM);
    if (state.RestartRequested)
        return static_cast<long>(EW_RESTARTWINDOWS);
    if (settings.WinClose)
        return 0;
    return -1;
}

void FinishSession() {
    PostQuitMessage(0);
    const long code = SessionExitCode(Shell, UserSettings);
    if (code >= 0)
        ExitWindows(static_cast<DWORD>(code), 0);
}
