#include "accessories/alarms.h"

#include <array>
#include <cstdio>
#include <utility>

#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "platform/api.h"
#include "resources/PALVERN.H"

namespace {

AlarmEventRunner g_runEvent;

// The day (as year, month and day) each slot last went off; it is armed
// again at the first tick of another day.
struct Day {
    int year = 0, month = 0, day = 0;
    bool operator==(const Day&) const = default;
};
std::array<Day, ALARM_SLOT_COUNT> g_wentOff;

Day DayOf(const dos_date_t& date) { return {date.year, date.month, date.day}; }

void GoOff(AlarmSlot& slot) {
    // Disarmed first: the Event and the box run nested loops whose ticks
    // come back here.
    slot.Armed = 0;
    const std::string event = slot.Event;
    const std::string message = slot.Message;
    if (g_runEvent)
        g_runEvent(event);
    if (message.empty())
        return;
    if (UserSettings.Beep)
        for (int i = 0; i < 3; ++i)
            SignalTaskDone();
    MessageBox(Shell.MainWindow, message.c_str(), "Palvern Alarm", MB_ICONINFORMATION | MB_OK);
}

struct AlarmControls {
    int time, message, event, enabled;
};

constexpr AlarmControls kControls[ALARM_SLOT_COUNT] = {
    {IDC_ALARM1_TIME, IDC_ALARM1_MESSAGE, IDC_ALARM1_EVENT, IDC_ALARM1_ENABLED},
    {IDC_ALARM2_TIME, IDC_ALARM2_MESSAGE, IDC_ALARM2_EVENT, IDC_ALARM2_ENABLED},
    {IDC_ALARM3_TIME, IDC_ALARM3_MESSAGE, IDC_ALARM3_EVENT, IDC_ALARM3_ENABLED},
    {IDC_ALARM4_TIME, IDC_ALARM4_MESSAGE, IDC_ALARM4_EVENT, IDC_ALARM4_ENABLED},
    {IDC_ALARM5_TIME, IDC_ALARM5_MESSAGE, IDC_ALARM5_EVENT, IDC_ALARM5_ENABLED},
};

std::string ItemText(HWND dialog, int id, std::size_t limit) {
    std::string text(limit + 1, '\0');
    const int length = GetDlgItemText(dialog, id, text.data(), static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

void FillFromSlots(HWND dialog) {
    for (int n = 0; n < ALARM_SLOT_COUNT; ++n) {
        const AlarmSlot& slot = UserSettings.AlarmSlots[static_cast<std::size_t>(n)];
        const AlarmControls& c = kControls[n];
        CheckDlgButton(dialog, c.enabled, slot.Enabled ? 1 : 0);
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d", slot.Hour, slot.Minute);
        SetDlgItemText(dialog, c.time, time);
        SetDlgItemText(dialog, c.message, slot.Message.c_str());
        SetDlgItemText(dialog, c.event, slot.Event.c_str());
    }
}

void WriteAlarmKey(const char* key, int n, const std::string& value) {
    const std::string name = key + std::to_string(n);
    WritePrivateProfileString("ALARM", name.c_str(), value.c_str(), Shell.IniPath.c_str());
}

// Accept (store false) changes the slots for this run; Accept and store
// writes each value into the settings file as well.
void AcceptSlots(HWND dialog, bool store) {
    SetCursor(Shell.BusyCursor);
    for (int n = 1; n <= ALARM_SLOT_COUNT; ++n) {
        AlarmSlot& slot = UserSettings.AlarmSlots[static_cast<std::size_t>(n - 1)];
        const AlarmControls& c = kControls[n - 1];
        slot.Enabled = IsDlgButtonChecked(dialog, c.enabled) ? 1 : 0;
        if (store)
            WriteAlarmKey("Enabled", n, std::to_string(slot.Enabled));
        if (slot.Enabled)
            slot.Armed = 1;
        const std::string time = ItemText(dialog, c.time, MAX_ALARM_TIME_TEXT);
        SetAlarmTime(slot, time);
        if (store)
            WriteAlarmKey("Time", n, time);
        slot.Message = ItemText(dialog, c.message, MAX_ALARM_MESSAGE_TEXT);
        if (store)
            WriteAlarmKey("Message", n, slot.Message);
        slot.Event = ItemText(dialog, c.event, MAX_ALARM_MESSAGE_TEXT);
        if (store)
            WriteAlarmKey("Event", n, slot.Event);
    }
    EndDialog(dialog, 0);
    SetCursor(Shell.ArrowCursor);
}

}  // namespace

void SetAlarmEventRunner(AlarmEventRunner runner) { g_runEvent = std::move(runner); }

void CheckAlarms(const dos_date_t& today, int hour, int minute) {
    const Day day = DayOf(today);
    for (std::size_t n = 0; n < UserSettings.AlarmSlots.size(); ++n) {
        AlarmSlot& slot = UserSettings.AlarmSlots[n];
        // Armed again on a new day, before the check, so that an alarm at
        // 00:00 goes off at the first tick of that minute and only then. The
        // date rather than the minute 00:00 decides, so that a machine that
        // slept through midnight still arms the day's alarms.
        if (slot.Enabled && !slot.Armed && g_wentOff[n] != day)
            slot.Armed = 1;
        if (slot.Enabled && slot.Armed && slot.Hour == hour && slot.Minute == minute && !slot.Event.empty()) {
            g_wentOff[n] = day;
            GoOff(slot);
        }
    }
}

BOOL ALARMPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillFromSlots(dialog); return FALSE;
    case WM_COMMAND:
        if (HIWORD(lParam) != 0)
            return FALSE;
        switch (wParam) {
        case IDC_ALARM_ACCEPT: AcceptSlots(dialog, false); return TRUE;
        case IDC_ALARM_STORE: AcceptSlots(dialog, true); return TRUE;
        case IDC_ALARM_RESET: ResetAlarmDialog(dialog); return TRUE;
        case IDC_ALARM_CANCEL:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void ResetAlarmDialog(HWND dialog) {
    SetCursor(Shell.BusyCursor);
    for (int n = 1; n <= ALARM_SLOT_COUNT; ++n) {
        const AlarmControls& c = kControls[n - 1];
        const std::string suffix = std::to_string(n);
        CheckDlgButton(dialog, c.enabled, ReadProfileInt(Shell.IniPath, "ALARM", ("Enabled" + suffix).c_str(), 0));
        SetDlgItemText(
            dialog, c.time,
            ReadProfileText(Shell.IniPath, "ALARM", ("Time" + suffix).c_str(), "", MAX_ALARM_TIME_TEXT).c_str());
        SetDlgItemText(
            dialog, c.message,
            ReadProfileText(Shell.IniPath, "ALARM", ("Message" + suffix).c_str(), "", MAX_ALARM_MESSAGE_TEXT).c_str());
        SetDlgItemText(
            dialog, c.event,
            ReadProfileText(Shell.IniPath, "ALARM", ("Event" + suffix).c_str(), "", MAX_USERKEY_TEXT).c_str());
    }
    SetCursor(Shell.ArrowCursor);
}

void EditAlarms(HWND owner) {
    const DialogProc proc = MakeProcInstance(ALARMPROC, Shell.Instance);
    DialogBox(Shell.Instance, "ALARM", owner, proc);
    FreeProcInstance(proc);
}
