// "ALARM": the five daily alarms, each a group with its time, message, event
// and "Enabled" box, and the buttons along the bottom. Laid out for the
// terminal's cells (a dialog unit is a quarter of a cell across and an
// eighth down): each alarm takes four rows.
#include "resources/PALVERN.H"
#include "resources/palvern/dialog_parts.h"
#include "resources/palvern/dialog_templates.h"

using namespace dialog_parts;

namespace {

struct AlarmIds {
    int group, time, message, event, enabled;
    const char* caption;
};

constexpr AlarmIds kAlarms[] = {
    {IDC_ALARM1_GROUP, IDC_ALARM1_TIME, IDC_ALARM1_MESSAGE, IDC_ALARM1_EVENT, IDC_ALARM1_ENABLED, "Alarm 1"},
    {IDC_ALARM2_GROUP, IDC_ALARM2_TIME, IDC_ALARM2_MESSAGE, IDC_ALARM2_EVENT, IDC_ALARM2_ENABLED, "Alarm 2"},
    {IDC_ALARM3_GROUP, IDC_ALARM3_TIME, IDC_ALARM3_MESSAGE, IDC_ALARM3_EVENT, IDC_ALARM3_ENABLED, "Alarm 3"},
    {IDC_ALARM4_GROUP, IDC_ALARM4_TIME, IDC_ALARM4_MESSAGE, IDC_ALARM4_EVENT, IDC_ALARM4_ENABLED, "Alarm 4"},
    {IDC_ALARM5_GROUP, IDC_ALARM5_TIME, IDC_ALARM5_MESSAGE, IDC_ALARM5_EVENT, IDC_ALARM5_ENABLED, "Alarm 5"},
};

constexpr int kAlarmHeight = 32;
constexpr DWORD kEdit = ES_LEFT | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

}  // namespace

platform::DialogTemplate AlarmDialog() {
    platform::DialogTemplate d = ModalDialog("ALARM", "Palvern Alarms", 313, 5 * kAlarmHeight + 24, {});
    d.x = 6;
    d.y = 8;
    for (int n = 0; n < 5; ++n) {
        const AlarmIds& a = kAlarms[n];
        const int y = n * kAlarmHeight;
        d.items.push_back({a.group, "BUTTON", a.caption, BS_GROUPBOX | WS_VISIBLE, 3, y, 306, kAlarmHeight});
        d.items.push_back(Text(-1, "Time", 10, y + 8, 20));
        d.items.push_back(Field(a.time, kEdit, 34, y + 8, 32));
        d.items.push_back(Text(-1, "Message", 74, y + 8, 30));
        d.items.push_back(Field(a.message, kEdit | ES_AUTOHSCROLL, 107, y + 8, 198));
        d.items.push_back(Text(-1, "Event", 10, y + 16, 22));
        d.items.push_back(Field(a.event, kEdit | ES_AUTOHSCROLL, 34, y + 16, 218));
        d.items.push_back(CheckBox(a.enabled, "Enabled", 258, y + 16, 44));
    }
    const int buttons = 5 * kAlarmHeight + 6;
    d.items.push_back(dialog_parts::PushButton(IDC_ALARM_ACCEPT, "&Accept", 20, buttons, 40, true));
    d.items.push_back(dialog_parts::CancelButton(IDC_ALARM_CANCEL, 64, buttons));
    d.items.push_back(dialog_parts::PushButton(IDC_ALARM_RESET, "&Reset", 108, buttons, 40));
    d.items.push_back(dialog_parts::PushButton(IDC_ALARM_STORE, "Accept and &store new settings", 157, buttons, 136));
    return d;
}
