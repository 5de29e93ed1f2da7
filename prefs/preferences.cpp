#include "prefs/preferences.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/brace_fields.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "filepanel/file_list.h"
#include "platform/api.h"
#include "platform/text_case.h"
#include "resources/PALVERN.H"

namespace {

constexpr std::size_t MAX_MODEM_PREFIX_TEXT = 31;  // DialPrefix, DialSuffix

// What the dialog keeps while it is open.
struct PreferenceDialogState {
    std::int16_t OpeningSortMethod = 1;
    std::int16_t OpeningLogActive = 0;
    int ReplaceIndex = 0;  // the function-key item that Change replaces
};
PreferenceDialogState g_dialog;

// The check boxes and the flags they show. ResetDefault is what Reset
// shows for a key the file lacks.
struct FlagBox {
    int Id;
    std::int16_t Settings::*Flag;
    const char* Key;
    int ResetDefault;
};

constexpr FlagBox kFlagBoxes[] = {
    {IDC_PREF_KEEPOPEN, &Settings::KeepOpen, "KeepOpen", 0},
    {IDC_PREF_WHOLEWORD, &Settings::FindWholeWord, "FindWholeWord", 0},
    {IDC_PREF_CASESENSITIVE, &Settings::FindCaseSensitive, "FindCaseSensitive", 0},
    {IDC_PREF_REQUIRECONF, &Settings::RequireConf, "RequireConf", 1},
    {IDC_PREF_ALLOWDIAL, &Settings::AllowDial, "AllowDial", 0},
    {IDC_PREF_WINCLOSE, &Settings::WinClose, "WinClose", 1},
    {IDC_PREF_FLEXSIZE, &Settings::FlexSize, "FlexSize", 0},
    {IDC_PREF_SHARETIME, &Settings::ShareTime, "ShareTime", 0},
    {IDC_PREF_BEEP, &Settings::Beep, "Beep", 0},
    {IDC_PREF_SHRINK, &Settings::ShrinkOnRun, "ShrinkOnRun", 0},
    {IDC_PREF_VISUALBEEP, &Settings::VisualBeep, "VisualBeep", 0},
    {IDC_PREF_LOG, &Settings::LogActive, "LogActive", 0},
    {IDC_PREF_LONGNAMES, &Settings::LongNames, "LongNames", 0},
};

struct SortRadio {
    int Id;
    std::int16_t Method;
};
constexpr SortRadio kSortRadios[] = {
    {IDC_PREF_SORT_NAME, 1},
    {IDC_PREF_SORT_EXTENSION, 2},
    {IDC_PREF_SORT_DATE, 3},
};

struct ColourField {
    int Id;
    std::int16_t Settings::*Value;
    const char* Key;
    const char* Name;
    int ResetDefault;
};
constexpr ColourField kColourFields[] = {
    {IDC_PREF_RED, &Settings::BkRed, "BkRed", "Red", 150},
    {IDC_PREF_GREEN, &Settings::BkGreen, "BkGreen", "Green", 255},
    {IDC_PREF_BLUE, &Settings::BkBlue, "BkBlue", "Blue", 255},
};

// The modem keys as the dialog shows them; they live in the settings file
// only, and reach the phone dialer through it.
struct ModemValues {
    std::string Init;
    std::string Prefix;
    std::string Suffix;
    unsigned long Speed = 1200;
    unsigned long Port = 1;
};

std::string ItemText(HWND dialog, int id, std::size_t limit) {
    std::string text(limit + 1, '\0');
    const int length = GetDlgItemText(dialog, id, text.data(), static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

// The decimal number at the start of a field; 0 when it starts otherwise.
unsigned long LeadingNumber(const std::string& text) {
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 999999999UL)
            break;
    }
    return value;
}

void SetNumber(HWND dialog, int id, unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lu", value);
    SetDlgItemText(dialog, id, text);
}

const char* SortWord(int method) {
    if (method == 1)
        return "NAME";
    if (method == 2)
        return "EXTN";
    return "DATE";
}

void CheckSortRadio(HWND dialog, int method) {
    for (const SortRadio& radio : kSortRadios)
        CheckDlgButton(dialog, radio.Id, radio.Method == method ? 1 : 0);
}

const char* ShowWordOf(WORD runMode) {
    switch (runMode) {
    case RUNMODE_HIDE: return "HIDE";
    case RUNMODE_MINIMIZED:
    case RUNMODE_MINIMIZED_NOACTIVATE: return "ICON";
    case RUNMODE_MAXIMIZED: return "MAXIMIZE";
    default: return "";
    }
}

void AddKeyItem(HWND combo, const std::string& item) {
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

std::string KeyItemLabel(int n) {
    char label[16];
    std::snprintf(label, sizeof label, "[F%2d] = ", n);
    return label;
}

std::string ComboItem(HWND combo, int index) {
    const LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The entry text of a function-key item: what follows its 8-character label.
std::string ItemEntryText(const std::string& item) { return item.size() > 8 ? item.substr(8) : std::string(); }

void FillControls(HWND dialog) {
    ShowWindow(GetDlgItem(dialog, IDC_PREF_CHANGE), SW_HIDE);
    CheckSortRadio(dialog, UserSettings.SortMethod);
    g_dialog = PreferenceDialogState{UserSettings.SortMethod, UserSettings.LogActive, 0};

    for (const FlagBox& box : kFlagBoxes)
        CheckDlgButton(dialog, box.Id, UserSettings.*box.Flag ? 1 : 0);
    SetDlgItemText(dialog, IDC_PREF_EDITOR, UserSettings.EditorName.c_str());
    SetDlgItemText(dialog, IDC_PREF_EDITLINE, UserSettings.EditLine.c_str());
    UserSettings.LogFilePath = platform::text::upperAscii(UserSettings.LogFilePath);
    SetDlgItemText(dialog, IDC_PREF_LOGPATH, UserSettings.LogFilePath.c_str());

    const std::string& ini = Shell.IniPath;
    SetDlgItemText(dialog, IDC_PREF_MAIL_IN,
                   platform::text::upperAscii(ReadProfileText(ini, "OPTIONS", "MAIL_IN", "", MAX_PATH_TEXT)).c_str());
    SetDlgItemText(dialog, IDC_PREF_MAIL_OUT,
                   platform::text::upperAscii(ReadProfileText(ini, "OPTIONS", "MAIL_OUT", "", MAX_PATH_TEXT)).c_str());

    const HWND combo = GetDlgItem(dialog, IDC_PREF_KEYS);
    for (int n = 1; n <= FUNCTION_KEY_COUNT; ++n)
        AddKeyItem(combo, FunctionKeyItem(n, UserSettings.FunctionKeys[static_cast<std::size_t>(n - 1)]));

    SetDlgItemText(dialog, IDC_PREF_INIT, ReadProfileText(ini, "MODEM", "ModemInit", "", MAX_PATH_TEXT).c_str());
    SetDlgItemText(dialog, IDC_PREF_PREFIX, ReadProfileText(ini, "MODEM", "DialPrefix", "ATDT", MAX_PATH_TEXT).c_str());
    SetDlgItemText(dialog, IDC_PREF_SUFFIX, ReadProfileText(ini, "MODEM", "DialSuffix", "", MAX_PATH_TEXT).c_str());
    SetDlgItemText(dialog, IDC_PREF_SPEED, ReadProfileText(ini, "MODEM", "ModemSpeed", "1200", 6).c_str());
    SetDlgItemText(dialog, IDC_PREF_PORT, ReadProfileText(ini, "MODEM", "ComPort", "1", 1).c_str());

    SetDlgItemText(dialog, IDC_PREF_IGNORE, UserSettings.IgnoreDrives.c_str());
    SetDlgItemText(dialog, IDC_PREF_CAPTION, UserSettings.PVCaption.c_str());
    for (const ColourField& field : kColourFields)
        SetNumber(dialog, field.Id, static_cast<std::uint16_t>(UserSettings.*field.Value));
}

void LimitFields(HWND dialog) {
    static const struct {
        int id;
        int limit;
    } kLimits[] = {
        {IDC_PREF_EDITOR, MAX_PATH_TEXT},
        {IDC_PREF_EDITLINE, MAX_EDITLINE_TEXT},
        {IDC_PREF_MAIL_IN, MAX_PATH_TEXT},
        {IDC_PREF_MAIL_OUT, MAX_PATH_TEXT},
        {IDC_PREF_INIT, MAX_PATH_TEXT},
        {IDC_PREF_PREFIX, MAX_MODEM_PREFIX_TEXT},
        {IDC_PREF_SUFFIX, MAX_MODEM_PREFIX_TEXT},
        {IDC_PREF_SPEED, 6},
        {IDC_PREF_PORT, 1},
        {IDC_PREF_IGNORE, MAX_PATH_TEXT},
        {IDC_PREF_CAPTION, MAX_PATH_TEXT},
        {IDC_PREF_RED, 3},
        {IDC_PREF_GREEN, 3},
        {IDC_PREF_BLUE, 3},
        {IDC_PREF_LOGPATH, MAX_PATH_TEXT},
    };
    for (const auto& field : kLimits)
        SendDlgItemMessage(dialog, field.id, EM_LIMITTEXT, static_cast<WPARAM>(field.limit), 0);
    SendDlgItemMessage(dialog, IDC_PREF_KEYS, CB_LIMITTEXT, MAX_USERKEY_TEXT, 0);
}

// The first item that begins with the first 7 characters of text (its
// "[F%2d] =" label, case ignored), or -1.
int ItemOfLabel(HWND dialog, const std::string& text) {
    const std::string label = text.substr(0, 7);
    if (label.empty())
        return -1;
    const LRESULT found = SendDlgItemMessage(dialog, IDC_PREF_KEYS, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(label.c_str()));
    return found == CB_ERR ? -1 : static_cast<int>(found);
}

// The edit field of the combo box changed: Change appears, and the item
// whose label the text begins with is the one it will replace.
void KeyTextEdited(HWND dialog) {
    ShowWindow(GetDlgItem(dialog, IDC_PREF_CHANGE), SW_SHOWNORMAL);
    g_dialog.ReplaceIndex = ItemOfLabel(dialog, ItemText(dialog, IDC_PREF_KEYS, MAX_USERKEY_TEXT));
}

// Change: the edited text takes the place of its key's item. The list sorts
// by the items' labels and Accept gives the items to the keys in list order,
// so the item replaced is always the one of the text's own label, found
// again now: a choice from the list after the edit changes the text but
// sends no edit notice. A text that begins with no key's label would take
// another key's place; it is refused instead.
void ChangeKeyItem(HWND dialog) {
    const std::string text = ItemText(dialog, IDC_PREF_KEYS, MAX_USERKEY_TEXT);
    g_dialog.ReplaceIndex = ItemOfLabel(dialog, text);
    if (g_dialog.ReplaceIndex < 0) {
        MessageBox(dialog, "Begin the command with the label of its key, for example \"[F 3] = \".",
                   "No Such Function Key", MB_ICONEXCLAMATION | MB_OK);
        SetFocus(GetDlgItem(dialog, IDC_PREF_KEYS));
        return;
    }
    const HWND combo = GetDlgItem(dialog, IDC_PREF_KEYS);
    SendMessage(combo, CB_DELETESTRING, static_cast<WPARAM>(g_dialog.ReplaceIndex), 0);
    AddKeyItem(combo, text);
}

// Colour values are 8-bit components: a larger one is refused before
// anything is taken, with the field to mend in focus.
bool ColoursInRange(HWND dialog) {
    for (const ColourField& field : kColourFields) {
        if (LeadingNumber(ItemText(dialog, field.Id, 3)) <= 255)
            continue;
        MessageBoxPrintf(dialog, "Bad Color Value", MB_ICONEXCLAMATION | MB_OK,
                         "The %s value must be a number from 0 to 255.", field.Name);
        const HWND control = GetDlgItem(dialog, field.Id);
        SetFocus(control);
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, -1));
        return false;
    }
    return true;
}

void ApplySortMethod(HWND dialog) {
    for (const SortRadio& radio : kSortRadios)
        if (IsDlgButtonChecked(dialog, radio.Id))
            UserSettings.SortMethod = radio.Method;
    g_dialog.ReplaceIndex = 0;
    if (UserSettings.SortMethod == g_dialog.OpeningSortMethod)
        return;
    SendMessage(Shell.FileListBox, LB_RESETCONTENT, 0, 0);
    RefreshFileList(0);
    char entry[64];
    std::snprintf(entry, sizeof entry, " DISPLAY: changed sort from %s to %s", SortWord(g_dialog.OpeningSortMethod),
                  SortWord(UserSettings.SortMethod));
    WriteLogEntry(entry);
}

// A changed name mode rebuilds the list in the names of the new mode.
void ApplyNameModeSwitch() {
    if (dos_getlongnames() == UserSettings.LongNames)
        return;
    ApplyNameMode();
    RefreshFileList(0);
}

void ApplyLogSwitch(bool checked) {
    if (checked && !g_dialog.OpeningLogActive) {
        UserSettings.LogActive = 1;
        StartLog();
        WriteLogEntry(" LOGGING: turned ON in preferences");
    } else if (!checked && g_dialog.OpeningLogActive) {
        WriteLogEntry(" LOGGING: turned OFF in preferences");
        UserSettings.LogActive = 0;
    } else {
        UserSettings.LogActive = checked ? 1 : 0;
    }
}

void WriteKey(const char* section, const char* key, const std::string& value) {
    WritePrivateProfileString(section, key, value.c_str(), Shell.IniPath.c_str());
}

void WriteNumber(const char* section, const char* key, long value) { WriteKey(section, key, std::to_string(value)); }

void SavePreferences(HWND dialog, const ModemValues& modem) {
    SetCursor(Shell.BusyCursor);
    ShowStatus("WRITING: Preferences -> %s", Shell.IniPath.c_str());
    const Settings& s = UserSettings;
    for (const auto& [key, flag] :
         {std::pair{"KeepOpen", s.KeepOpen}, std::pair{"FindWholeWord", s.FindWholeWord},
          std::pair{"FindCaseSensitive", s.FindCaseSensitive}, std::pair{"RequireConf", s.RequireConf},
          std::pair{"AllowDial", s.AllowDial}, std::pair{"WinClose", s.WinClose}, std::pair{"FlexSize", s.FlexSize},
          std::pair{"ShareTime", s.ShareTime}, std::pair{"Beep", s.Beep}, std::pair{"ShrinkOnRun", s.ShrinkOnRun},
          std::pair{"SortMethod", s.SortMethod}, std::pair{"VisualBeep", s.VisualBeep},
          std::pair{"LogActive", s.LogActive}, std::pair{"LongNames", s.LongNames}})
        WriteNumber("OPTIONS", key, flag);
    WriteKey("EDITOR", "EDITORNAME", s.EditorName);
    WriteKey("EDITOR", "EDITLINE", s.EditLine);
    WriteKey("OPTIONS", "IgnoreDrives", s.IgnoreDrives);
    WriteKey("OPTIONS", "PVCaption", s.PVCaption);
    WriteKey("OPTIONS", "LogFilePath", s.LogFilePath);
    for (const ColourField& field : kColourFields)
        WriteNumber("COLOR", field.Key, static_cast<std::uint16_t>(s.*field.Value));
    const HWND combo = GetDlgItem(dialog, IDC_PREF_KEYS);
    for (int n = 1; n <= FUNCTION_KEY_COUNT; ++n)
        WriteKey("OPTIONS", ("User" + std::to_string(n)).c_str(), ItemEntryText(ComboItem(combo, n - 1)));
    WriteKey("MODEM", "ModemInit", modem.Init);
    WriteNumber("MODEM", "ModemSpeed", static_cast<long>(modem.Speed));
    WriteNumber("MODEM", "ComPort", static_cast<long>(modem.Port));
    WriteKey("MODEM", "DialPrefix", modem.Prefix);
    WriteKey("MODEM", "DialSuffix", modem.Suffix);
    WriteKey("OPTIONS", "MAIL_IN", ItemText(dialog, IDC_PREF_MAIL_IN, MAX_PATH_TEXT));
    WriteKey("OPTIONS", "MAIL_OUT", ItemText(dialog, IDC_PREF_MAIL_OUT, MAX_PATH_TEXT));
}

enum class Store { RunningOnly, AlsoInFile };

void AcceptPreferences(HWND dialog, Store store) {
    if (!ColoursInRange(dialog))
        return;
    ApplySortMethod(dialog);

    Settings& s = UserSettings;
    for (const FlagBox& box : kFlagBoxes)
        if (box.Id != IDC_PREF_LOG)
            s.*box.Flag = IsDlgButtonChecked(dialog, box.Id) ? 1 : 0;
    if (s.VisualBeep)
        s.Beep = 1;

    s.EditorName = platform::text::upperAscii(ItemText(dialog, IDC_PREF_EDITOR, MAX_PATH_TEXT));
    s.EditLine = ItemText(dialog, IDC_PREF_EDITLINE, MAX_EDITLINE_TEXT);
    s.IgnoreDrives = platform::text::upperAscii(ItemText(dialog, IDC_PREF_IGNORE, MAX_PATH_TEXT));
    s.PVCaption = ItemText(dialog, IDC_PREF_CAPTION, MAX_PATH_TEXT);

    // The caption the dialog sets has no leading blank, unlike the one the
    // menu configuration sets at start-up.
    Shell.CaptionText = BuildCaptionText(RoleWord(Shell), s.PVCaption).substr(1);
    SetWindowText(Shell.MainWindow, Shell.CaptionText.c_str());

    s.LogFilePath = ItemText(dialog, IDC_PREF_LOGPATH, MAX_PATH_TEXT);
    for (const ColourField& field : kColourFields)
        s.*field.Value = static_cast<std::int16_t>(LeadingNumber(ItemText(dialog, field.Id, 3)));

    const HWND combo = GetDlgItem(dialog, IDC_PREF_KEYS);
    for (int n = 0; n < FUNCTION_KEY_COUNT; ++n) {
        MenuEntry& entry = s.FunctionKeys[static_cast<std::size_t>(n)];
        ParseEntryFields(entry, ItemEntryText(ComboItem(combo, n)).c_str());
        KeyTable[static_cast<std::size_t>(n)].Label = entry.Name.value_or("");
    }

    ModemValues modem;
    modem.Init = ItemText(dialog, IDC_PREF_INIT, MAX_PATH_TEXT);
    modem.Prefix = ItemText(dialog, IDC_PREF_PREFIX, MAX_MODEM_PREFIX_TEXT);
    modem.Suffix = ItemText(dialog, IDC_PREF_SUFFIX, MAX_MODEM_PREFIX_TEXT);
    modem.Speed = LeadingNumber(ItemText(dialog, IDC_PREF_SPEED, 6));
    modem.Port = LeadingNumber(ItemText(dialog, IDC_PREF_PORT, 1));

    ApplyLogSwitch(IsDlgButtonChecked(dialog, IDC_PREF_LOG) != 0);
    ApplyNameModeSwitch();

    if (store == Store::AlsoInFile)
        SavePreferences(dialog, modem);

    EndDialog(dialog, 0);
    DrawKeyLabels(Shell.MainWindow);
    SetCursor(Shell.ArrowCursor);
    ShowStatus("%s", "");
}

}  // namespace

std::string FunctionKeyItem(int n, const MenuEntry& entry) {
    std::string fifth = entry.Keyword.value_or(ShowWordOf(entry.RunMode));
    return KeyItemLabel(n) + "{" + entry.Name.value_or("") + "} {" + entry.DirPath.value_or("") + "} {"
           + entry.ExePath.value_or("") + "} {" + entry.Switches.value_or("") + "} {" + fifth + "}";
}

BOOL PREFERPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        LimitFields(dialog);
        FillControls(dialog);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDC_PREF_KEYS && HIWORD(lParam) == CBN_EDITCHANGE) {
            KeyTextEdited(dialog);
            return TRUE;
        }
        if (HIWORD(lParam) != 0)
            return FALSE;
        switch (wParam) {
        case IDC_PREF_CHANGE: ChangeKeyItem(dialog); return TRUE;
        case IDC_PREF_ACCEPT: AcceptPreferences(dialog, Store::RunningOnly); return TRUE;
        case IDC_PREF_SAVE: AcceptPreferences(dialog, Store::AlsoInFile); return TRUE;
        case IDC_PREF_RESET: ReloadPreferenceControls(dialog); return TRUE;
        case IDC_PREF_CANCEL:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void ReloadPreferenceControls(HWND dialog) {
    SetCursor(Shell.BusyCursor);
    const std::string& ini = Shell.IniPath;
    ShowStatus("READING: Preferences from %s", ini.c_str());

    for (const FlagBox& box : kFlagBoxes)
        CheckDlgButton(dialog, box.Id, ReadProfileInt(ini, "OPTIONS", box.Key, box.ResetDefault) ? 1 : 0);

    auto upper = [](const std::string& text) { return platform::text::upperAscii(text); };
    SetDlgItemText(dialog, IDC_PREF_EDITOR,
                   upper(ReadProfileText(ini, "EDITOR", "EditorName", "NOTEPAD.EXE", MAX_PATH_TEXT)).c_str());
    SetDlgItemText(dialog, IDC_PREF_EDITLINE,
                   ReadProfileText(ini, "EDITOR", "EditLine", "", MAX_EDITLINE_TEXT).c_str());
    SetDlgItemText(dialog, IDC_PREF_MAIL_IN,
                   upper(ReadProfileText(ini, "OPTIONS", "MAIL_IN", "", MAX_PATH_TEXT)).c_str());
    SetDlgItemText(dialog, IDC_PREF_MAIL_OUT,
                   upper(ReadProfileText(ini, "OPTIONS", "MAIL_OUT", "", MAX_PATH_TEXT)).c_str());
    SetDlgItemText(dialog, IDC_PREF_LOGPATH,
                   upper(ReadProfileText(ini, "OPTIONS", "LogFilePath", "", MAX_PATH_TEXT)).c_str());
    SetDlgItemText(dialog, IDC_PREF_IGNORE,
                   upper(ReadProfileText(ini, "OPTIONS", "ignoredrives", "", MAX_PATH_TEXT)).c_str());
    SetDlgItemText(dialog, IDC_PREF_CAPTION, ReadProfileText(ini, "OPTIONS", "PVCaption", "", MAX_PATH_TEXT).c_str());

    const HWND combo = GetDlgItem(dialog, IDC_PREF_KEYS);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (int n = 1; n <= FUNCTION_KEY_COUNT; ++n)
        AddKeyItem(combo,
                   KeyItemLabel(n)
                       + ReadProfileText(ini, "OPTIONS", ("User" + std::to_string(n)).c_str(), "", MAX_USERKEY_TEXT));

    CheckSortRadio(dialog, ReadProfileInt(ini, "OPTIONS", "SortMethod", 1));
    for (const ColourField& field : kColourFields)
        SetNumber(dialog, field.Id,
                  static_cast<std::uint16_t>(ReadProfileInt(ini, "COLOR", field.Key, field.ResetDefault)));

    ShowStatus("%s", "");
    SetCursor(Shell.ArrowCursor);
}

void EditPreferences(HWND owner) {
    const DialogProc proc = MakeProcInstance(PREFERPROC, Shell.Instance);
    DialogBox(Shell.Instance, "PREFERENCES", owner, proc);
    FreeProcInstance(proc);
}
