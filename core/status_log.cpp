// The status line, the activity log, formatted message boxes, the
// end-of-task signal and the message pump.
#include "core/status_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/settings.h"
#include "core/shell_state.h"
#include "platform/api.h"

namespace {

constexpr DWORD kLogAdvisorySize = 51200;

// Formats into an exact-size text: measured once, then formatted for real,
// so no fixed limit applies. False when the format cannot be measured.
bool FormatText(std::string& out, const char* format, std::va_list args) {
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return false;
    out.assign(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(length));
    return true;
}

const char* LogPathText() {
    return UserSettings.LogFilePath.empty() ? "(no log file path was specified)" : UserSettings.LogFilePath.c_str();
}

int OpenLogForAppending(bool create) {
    int flags = DOS_O_WRONLY | DOS_O_APPEND | DOS_O_TEXT;
    if (create)
        flags |= DOS_O_CREAT;
    if (UserSettings.LogFilePath.empty())
        return -1;
    return dos_sopen(UserSettings.LogFilePath.c_str(), flags, DOS_SH_DENYWR);
}

// Appends the whole text or nothing: a write the disk has no room for is
// cut off again, so that the log ends with a whole entry.
bool WriteText(int handle, const std::string& text) {
    const LONG before = static_cast<LONG>(dos_filelength(handle));
    if (dos_write(handle, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size()))
        return true;
    (void)dos_chsize(handle, before);
    return false;
}

// A log write that failed: the log keeps what it held, and logging stops
// for this session rather than failing again at every status message.
void LogWriteFailed(int handle) {
    dos_close(handle);
    UserSettings.LogActive = 0;
    MessageBoxPrintf(Shell.MainWindow, "Log File Problem", MB_ICONEXCLAMATION | MB_OK,
                     "Unable to write to the log file:\n\n    %s\n\nThe disk may be full.  The log keeps what it held "
                     "before this entry.  Logging has been turned off for this session, though your Preferences entry "
                     "has not been changed.",
                     LogPathText());
}

}  // namespace

int ShowStatus(const char* format, ...) {
    std::string text;
    std::va_list args;
    va_start(args, format);
    const bool formatted = FormatText(text, format, args);
    va_end(args);
    if (!formatted)
        return 0;

    const std::string shown = " " + text;
    if (Shell.StatusLine) {
        // The control's own text stays empty, so the next repaint of the
        // control clears what is drawn here.
        SetWindowText(Shell.StatusLine, "");
        UpdateWindow(Shell.StatusLine);
        HDC dc = GetDC(Shell.StatusLine);
        if (dc) {
            RECT area;
            GetClientRect(Shell.StatusLine, &area);
            DrawText(dc, shown.c_str(), static_cast<int>(shown.size()), &area, DT_LEFT | DT_TOP);
            ReleaseDC(Shell.StatusLine, dc);
        }
    }
    if (UserSettings.LogActive && text.size() > 1)
        WriteLogEntry(shown.c_str());
    return static_cast<int>(text.size());
}

void WriteLogEntry(const char* entry) {
    if (!UserSettings.LogActive)
        return;
    int handle = OpenLogForAppending(false);
    if (handle < 0) {
        const int answer = MessageBoxPrintf(
            Shell.MainWindow, "Create New Log File?", MB_OKCANCEL,
            "Error opening log file:  %s \n\nfor writing entry:  %s \n\nSelect [Ok] to attempt to create a new log "
            "file.  [Cancel] will turn off logging for now.",
            LogPathText(), entry);
        if (answer != IDOK) {
            UserSettings.LogActive = 0;
            return;
        }
        StartLog();
        handle = OpenLogForAppending(false);
        if (handle < 0) {
            MessageBoxPrintf(Shell.MainWindow, "Log File Problem", MB_OK, "%s",
                             "Error with this attempt to create a log file also.  Check your free disk space, and "
                             "your LogFilePath setting in Preferences.  Logging will be shut off for now, so you "
                             "won't get constant error reports as you continue to use Palvern.");
            UserSettings.LogActive = 0;
            return;
        }
    }
    const std::string date = LogDateText();
    const std::string time = LogTimeText();
    if (!WriteText(handle, FormatLogEntry(date.c_str(), time.c_str(), entry))) {
        LogWriteFailed(handle);
        return;
    }
    dos_close(handle);
}

void StartLog() {
    for (;;) {
        if (!UserSettings.LogActive)
            return;
        int handle = OpenLogForAppending(false);
        if (handle < 0)
            handle = OpenLogForAppending(true);
        if (handle < 0) {
            MessageBoxPrintf(Shell.MainWindow, "File Open Problem", MB_ICONEXCLAMATION,
                             "Unable to open the log file: \n\n    %s\n\nLogging has been turned off for this "
                             "session, though your Preferences entry has not been changed.  Check to be sure that "
                             "the path/filename you have requested is a legal one.",
                             LogPathText());
            UserSettings.LogActive = 0;
            return;
        }
        if (dos_filelength(handle) > kLogAdvisorySize) {
            const int answer = MessageBoxPrintf(
                Shell.MainWindow, "Log File Advisory...", MB_ICONINFORMATION | MB_OKCANCEL,
                "Your log file:\n\n     %s\n\n has grown beyond 50K bytes in size.  This is not something to be "
                "alarmed about, but something to be aware of.  You may prefer to delete it if you have no need for "
                "its current contents.\n\nIf you select [OK], Palvern will delete your log file and start a new one "
                "for you.  If you select [Cancel], Palvern will leave your log file alone.",
                LogPathText());
            if (answer == IDOK) {
                dos_close(handle);
                dos_unlink(UserSettings.LogFilePath.c_str());
                continue;
            }
        }
        const std::string date = LogDateText();
        const std::string time = LogTimeText();
        if (!WriteText(handle, FormatBannerStart(Shell.IsFirstInstance != 0)
                                   + FormatBannerEnd(Shell.IsRoot != 0, date.c_str(), time.c_str()))) {
            LogWriteFailed(handle);
            return;
        }
        dos_close(handle);
        return;
    }
}

int MessageBoxPrintf(HWND owner, const char* caption, UINT type, const char* format, ...) {
    std::string text;
    std::va_list args;
    va_start(args, format);
    const bool formatted = FormatText(text, format, args);
    va_end(args);
    if (!formatted)
        return 0;
    return MessageBox(owner, text.c_str(), caption, type);
}

void SignalTaskDone() {
    const DWORD until = GetTickCount() + 250;
    if (!UserSettings.VisualBeep) {
        MessageBeep(0);
        return;
    }
    FlashWindow(Shell.MainWindow, TRUE);
    WaitForTick(until);
    FlashWindow(Shell.MainWindow, FALSE);
}

namespace {

enum class EscapeKey { Dispatched, Stops };

int Pump(EscapeKey escape) {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Only a failed start-up can quit while work is still under way;
            // the quit goes back into the queue for the main loop to end on.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return 0;
        }
        if (escape == EscapeKey::Stops && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            return 1;
        if (Shell.Accelerators && Shell.MainWindow && TranslateAccelerator(Shell.MainWindow, Shell.Accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}

}  // namespace

void PumpMessages() { Pump(EscapeKey::Dispatched); }

int PumpMessagesUntilEscape() { return Pump(EscapeKey::Stops); }
