#include "menus/menu_config.h"

#include <cstdlib>

#include "core/brace_fields.h"
#include "core/key_table.h"
#include "core/main_layout.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "platform/api.h"
#include "platform/text_case.h"

MenuConfiguration Menus;

namespace {

constexpr const char* kDefaultIniName = "PALVERN.INI";

const char* const kNoItemsText =
    "Your configuration file: \n\n     %s\n\ndoes not contain an [ITEMS] section, which is needed to "
    "configure your menus.  Palvern cannot provide a menu without this section.\n\nIf you choose "
    "[Ok], PV will run, but without any menu.  If you choose [Cancel], PV will quit.";

const char* const kNoItemNameText =
    "Your configuration file: \n\n     %s\n\ncontains an error at line %d.  Palvern found the end of "
    "that line while looking for the item name.  Be sure that each item line contains a set of "
    "braces { } containing the item name.\n\nPV will continue to run without this item, but you "
    "should check your configuration as soon as possible.";

const char* const kFewFieldsText =
    "Your configuration file: \n\n     %s\n\ncontains an error at line %d.  Palvern found the end of "
    "that line while it was expecting more fields of data.  Be sure that each entry contains five "
    "sets of braces { }, even if some of them may be empty.\n\nPV will continue to run with what it "
    "has, but you should check your configuration as soon as possible.";

bool EqualNoCase(const std::string& a, const char* b) { return platform::text::equalsNoCase(a, b); }

// Reads the whole settings file through the DOS services in text mode.
bool ReadSettingsText(const std::string& path, std::string& text) {
    int handle = dos_open(path.c_str(), DOS_O_RDONLY | DOS_O_TEXT);
    if (handle < 0)
        return false;
    text.clear();
    char buffer[8192];
    for (;;) {
        int n = dos_read(handle, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    dos_close(handle);
    return true;
}

void LoadFunctionKeys(const std::string& iniPath) {
    for (int n = FUNCTION_KEY_COUNT; n >= 1; --n) {
        std::string key = "User" + std::to_string(n);
        std::string text = ReadProfileText(iniPath, "OPTIONS", key.c_str(), "", MAX_USERKEY_TEXT);
        MenuEntry& entry = UserSettings.FunctionKeys[n - 1];
        ParseEntryFields(entry, text.c_str());
        KeyTable[n - 1].Label = entry.Name.value_or("");
    }
}

void LoadAlarmSlots(const std::string& iniPath) {
    for (int n = 1; n <= ALARM_SLOT_COUNT; ++n) {
        AlarmSlot& slot = UserSettings.AlarmSlots[n - 1];
        std::string suffix = std::to_string(n);
        slot.Enabled = ReadProfileInt(iniPath, "ALARM", ("Enabled" + suffix).c_str(), 0) != 0;
        if (slot.Enabled)
            slot.Armed = 1;
        std::string time = ReadProfileText(iniPath, "ALARM", ("Time" + suffix).c_str(), "", MAX_ALARM_TIME_TEXT);
        SetAlarmTime(slot, time);
        slot.Message = ReadProfileText(iniPath, "ALARM", ("Message" + suffix).c_str(), "", MAX_ALARM_MESSAGE_TEXT);
        slot.Event = ReadProfileText(iniPath, "ALARM", ("Event" + suffix).c_str(), "", MAX_USERKEY_TEXT);
    }
}

}  // namespace

HMENU BuildMenuBar(const MenuTables& tables, bool isRoot) {
    HMENU bar = CreateMenu();
    if (!bar)
        return 0;
    int k = tables.LeadingEntries();
    for (int item = 0; item < tables.ItemCount; ++item) {
        HMENU popup = CreatePopupMenu();
        int count = tables.EntryCounts[item];
        for (int i = 0; i < count; ++i, ++k) {
            const MenuEntry& entry = tables.Entries[k];
            if (!entry.Name)
                continue;
            int prefix = NamePrefixFlags(entry.Name->c_str());
            int flags = prefix & 0xFF;
            UINT state = MF_STRING;
            if (flags & PREFIX_DISABLED)
                state |= MF_DISABLED;
            if (!isRoot && entry.Keyword
                && (EqualNoCase(*entry.Keyword, "RESTART") || EqualNoCase(*entry.Keyword, "REBOOT")))
                state |= MF_DISABLED | MF_GRAYED;
            if (flags & PREFIX_SEPARATOR)
                AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
            else if (flags & PREFIX_COLUMN)
                AppendMenu(popup, MF_MENUBARBREAK, 0, "");
            AppendMenu(popup, state, static_cast<UINT>(k + 1), entry.Name->c_str() + (prefix >> 8));
        }
        AppendMenu(bar, MF_POPUP, static_cast<UINT>(popup), tables.ItemNames[item].c_str());
    }
    return bar;
}

int LoadMenuConfiguration(HWND mainWindow) {
    SetCursor(Shell.BusyCursor);

    UserSettings.PVCaption = ReadProfileText(Shell.IniPath, "OPTIONS", "PVCaption", "", MAX_PATH_TEXT);
    Shell.CaptionText = BuildCaptionText(RoleWord(Shell), UserSettings.PVCaption);

    LoadFunctionKeys(Shell.IniPath);
    DrawKeyLabels(mainWindow);

    static_cast<MenuTables&>(Menus) = MenuTables{};
    Menus.MenuBar = 0;

    std::string path = Shell.IniPath.empty() ? kDefaultIniName : Shell.IniPath;
    std::string text;
    if (!ReadSettingsText(path, text)) {
        MessageBox(mainWindow, "Cannot open requested initialization file.", "No .INI File!", MB_ICONEXCLAMATION);
        SetCursor(Shell.ArrowCursor);
        return 1;
    }

    ItemsReadResult read = ReadItemsSection(SplitSettingsLines(text));
    if (!read.FoundItems) {
        int button =
            MessageBoxPrintf(mainWindow, "Config Error", MB_ICONINFORMATION | MB_OKCANCEL, kNoItemsText, path.c_str());
        SetCursor(Shell.ArrowCursor);
        return button == IDCANCEL ? -1 : 0;
    }
    for (const MenuProblem& problem : read.Problems) {
        const char* format = problem.Kind == MenuProblemKind::MissingItemName ? kNoItemNameText : kFewFieldsText;
        MessageBoxPrintf(mainWindow, "Config Error", MB_ICONINFORMATION, format, path.c_str(), problem.Line);
    }

    static_cast<MenuTables&>(Menus) = std::move(read.Tables);
    Menus.MenuBar = BuildMenuBar(Menus, Shell.IsRoot != 0);

    LoadAlarmSlots(Shell.IniPath);
    SetCursor(Shell.ArrowCursor);
    return 0;
}
