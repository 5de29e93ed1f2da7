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

// Formats into `out`, in the room it already has where the text fits, so
// that a text written at every step of a long task costs no allocation; no
// fixed limit applies. False when the format cannot be measured.
bool FormatText(std::string& out, const char* format, std::va_list args) {
    std::va_list again;
    va_copy(again, args);
    out.resize(out.capacity());
    const int length = std::vsnprintf(out.data(), out.size() + 1, format, args);
    if (length >= 0 && static_cast<std::size_t>(length) > out.size()) {
        out.resize(static_cast<std::size_t>(length));
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    if (length < 0)
        return false;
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

// The status line's text as shown (" " and the text), formatted in place,
// and whether it still waits for the next frame to be drawn.
struct StatusText {
    std::string Shown = " ";
    bool Pending = false;
    std::string Line;  // the shown text with the blanks that fill its line
};

StatusText& Status() {
    static StatusText status;
    return status;
}

// Formats " text" into the status text; the length of the text, or -1 when
// it could not be formatted (the status text is then left as it was).
int FormatStatus(const char* format, std::va_list args) {
    static std::string text;
    if (!FormatText(text, format, args))
        return -1;
    std::string& shown = Status().Shown;
    shown.assign(1, ' ');
    shown += text;
    return static_cast<int>(text.size());
}

void DrawStatus() {
    StatusText& status = Status();
    status.Pending = false;
    if (!Shell.StatusLine)
        return;
    // The control's own text stays empty, so the next repaint of the
    // control clears what is drawn here.
    if (GetWindowTextLength(Shell.StatusLine) != 0) {
        SetWindowText(Shell.StatusLine, "");
        UpdateWindow(Shell.StatusLine);
    }
    HDC dc = GetDC(Shell.StatusLine);
    if (dc) {
        RECT area;
        GetClientRect(Shell.StatusLine, &area);
        // The text and blanks to the end of the line, drawn at once: the
        // line is never blank between two texts, which a frame shown at
        // that moment would show.
        TEXTMETRIC metrics{};
        GetTextMetrics(dc, &metrics);
        const int columns = metrics.tmAveCharWidth > 0 ? area.right / metrics.tmAveCharWidth : 0;
        std::string& line = status.Line;
        line = status.Shown;
        const int cells = GetTextCells(line.c_str(), static_cast<int>(line.size()));
        if (cells < columns)
            line.append(static_cast<std::size_t>(columns - cells), ' ');
        DrawText(dc, line.c_str(), static_cast<int>(line.size()), &area, DT_LEFT | DT_TOP);
        ReleaseDC(Shell.StatusLine, dc);
    }
}

void LogStatus(int length) {
    if (UserSettings.LogActive && length > 1)
        WriteLogEntry(Status().Shown.c_str());
}

// The passing text that waits for the next frame, drawn before messages
// are served, since serving them may show that frame.
void DrawPendingStatus() {
    if (Status().Pending)
        DrawStatus();
}

enum class Passing { No, Yes };

// Formats the text, draws it (a passing one only when a frame is due, else
// with the next round of messages) and logs it; its length.
int ShowFormattedStatus(Passing passing, const char* format, std::va_list args) {
    const int length = FormatStatus(format, args);
    if (length < 0)
        return 0;
    if (passing == Passing::No || IsFrameDue())
        DrawStatus();
    else
        Status().Pending = true;
    LogStatus(length);
    return length;
}

}  // namespace

int ShowStatus(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int length = ShowFormattedStatus(Passing::No, format, args);
    va_end(args);
    return length;
}

int ShowPassingStatus(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int length = ShowFormattedStatus(Passing::Yes, format, args);
    va_end(args);
    return length;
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
    DrawPendingStatus();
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
