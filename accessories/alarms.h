// The five daily alarms: checked at every tick of the clock (UPDATERAM), and
// edited in the ALARM dialog.
//
// An alarm goes off at the first tick of its minute: its Event runs as a
// menu entry, then its Message is shown. It is disarmed when it goes off and
// armed again once the date has changed, so it goes off once a day; an
// alarm at 00:00 goes off once in that minute, not at every tick of it. An
// alarm whose minute passes without a tick (the machine asleep, the program
// busy past the whole minute) does not go off late: it waits for the next
// day.
#pragma once

#include <functional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/types.h"

// Runs an alarm's Event, the five brace fields of a menu entry. The shell
// gives this, since running an entry belongs to the menus above the clock.
using AlarmEventRunner = std::function<void(const std::string& event)>;
void SetAlarmEventRunner(AlarmEventRunner runner);

// One check of the five slots for the time the clock shows now.
void CheckAlarms(const dos_date_t& today, int hour, int minute);

BOOL ALARMPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Refills the dialog's controls from section ALARM of the settings file.
void ResetAlarmDialog(HWND dialog);

// The keyword ALARM: the dialog, modal over `owner`.
void EditAlarms(HWND owner);
