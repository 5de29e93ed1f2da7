// The status line, the activity log and the small services every part of
// Palvern uses to talk to the user.
//
// ShowStatus draws into the status control without storing the text there,
// so a repaint of the control shows it empty again. The log file is never
// held open: each entry opens it for appending in text mode, writes and
// closes it. Message boxes and PumpMessages run nested loops: any handler of
// the main window, the clock tick included, may run while they wait.
#pragma once

#include <ctime>
#include <string>

#include "platform/types.h"

#define PALVERN_VERSION_TEXT "2.10a"

// Draws " text" into the status line and logs it when logging is on and the
// text is longer than one character. Returns the length of the formatted
// text, or 0 when it could not be formatted (the line is left unchanged).
// An empty text clears the line.
int ShowStatus(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ShowStatus for a text that the next step of a long task soon replaces
// ("DELETING: file X" for each file): it is logged as ShowStatus logs, but
// drawn only when it would reach the screen at once (IsFrameDue); otherwise
// it waits, and the last such text is drawn before messages are next served
// (PumpMessages). ShowStatus draws at once and drops the text that waits.
int ShowPassingStatus(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends one entry (a text that begins with a blank) to the log when
// logging is on; offers to create the log when it cannot be opened.
void WriteLogEntry(const char* entry);

// Opens or creates the log when logging is on, offers to start a new file
// when it has grown past 51,200 bytes, and writes the session banner.
void StartLog();

// The local date as "Thu Jan 02" and time as "14:05:09", for the log and the
// clock. Each call overwrites the text the previous call returned.
const char* LogDateText();
const char* LogTimeText();

// A message box with a formatted text; returns the button that closed it, or
// 0 when the text could not be formatted (no box is shown).
int MessageBoxPrintf(HWND owner, const char* caption, UINT type, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The end-of-task signal: a beep, or with VisualBeep a 250 ms caption flash.
void SignalTaskDone();

// Dispatches every waiting message (with the accelerators, without the
// command-line dialog's keys) and returns when the queue is empty.
void PumpMessages();

// PumpMessages for a long task that Esc stops: an Esc pressed meanwhile is
// taken out of the queue rather than dispatched (the focus may be anywhere,
// and Esc in the file list means the parent directory), and the pump returns
// 1 at once; 0 when the queue ran empty without one.
int PumpMessagesUntilEscape();

// The date and time of the DOS clock, not the machine's directly: the clock
// panel, the log, the alarms and the printed headings follow the date and
// time the program itself sees and sets.
std::tm LocalNow();

// The date and time texts of a given moment.
std::string FormatLogDate(const std::tm& when);
std::string FormatLogTime(const std::tm& when);

// The text of one log entry and of the two banner parts, for a given date
// and time text; the log writes exactly these.
std::string FormatLogEntry(const char* dateText, const char* timeText, const char* entry);
std::string FormatBannerStart(bool firstCopy);
std::string FormatBannerEnd(bool rootCopy, const char* dateText, const char* timeText);
