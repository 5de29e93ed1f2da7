#include "shell/startup_programs.h"

#include <cctype>

#include "core/brace_fields.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "menus/execute_entry.h"
#include "menus/items_reader.h"
#include "platform/api.h"
#include "platform/text_case.h"

namespace {

// The longest value of a WIN.INI startup list.
constexpr int MAX_PROGRAM_LIST = 512;

struct StartupList {
    const char* Key;
    WORD RunMode;
};

constexpr StartupList kStartupLists[] = {
    {"LOAD", RUNMODE_MINIMIZED},
    {"RUN", RUNMODE_NORMAL},
    {"MAXIMIZE", RUNMODE_MAXIMIZED},
    {"HIDE", RUNMODE_HIDE},
};

std::size_t FirstNonBlank(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    return at;
}

char FirstCharacter(std::string_view line) {
    const std::size_t at = FirstNonBlank(line);
    return at < line.size() ? line[at] : '\0';
}

std::optional<std::string> Present(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    return text;
}

bool ReadSettingsFile(const std::string& path, std::string& text) {
    const int handle = dos_open(path.c_str(), DOS_O_RDONLY | DOS_O_TEXT);
    if (handle < 0)
        return false;
    char buffer[8192];
    for (;;) {
        const int n = dos_read(handle, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    dos_close(handle);
    return true;
}

void RunWinIniLists(HWND mainWindow, const StartupEntryRunner& run) {
    for (const StartupList& list : kStartupLists) {
        char value[MAX_PROGRAM_LIST + 1] = {};
        GetProfileString("WINDOWS", list.Key, "", value, sizeof value);
        for (const std::string& name : SplitProgramList(value)) {
            MenuEntry entry;
            entry.RunMode = list.RunMode;
            entry.ExePath = name;
            run(mainWindow, entry);
        }
        if (UserSettings.ShareTime)
            PumpMessages();
    }
}

void RunAutoexecSection(HWND mainWindow, const std::string& text, const StartupEntryRunner& run) {
    const std::vector<std::string> lines = SplitSettingsLines(text);
    std::size_t i = 0;
    while (i < lines.size() && !IsAutoexecHeading(lines[i]))
        ++i;
    for (++i; i < lines.size(); ++i) {
        const char first = FirstCharacter(lines[i]);
        if (first == '[')
            break;
        if (first == ';')
            continue;
        MenuEntry entry;
        if (ReadAutoexecEntry(lines[i], entry))
            run(mainWindow, entry);
    }
}

}  // namespace

std::vector<std::string> SplitProgramList(std::string_view value) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < value.size()) {
        const std::size_t start = value.find_first_not_of(" \t;", at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = value.find_first_of(" \t;", start);
        if (end == std::string_view::npos)
            end = value.size();
        names.emplace_back(value.substr(start, end - start));
        at = end;
    }
    return names;
}

bool IsAutoexecHeading(std::string_view line) {
    const std::size_t at = FirstNonBlank(line);
    return platform::text::equalsNoCase(line.substr(at, 10), "[AUTOEXEC]");
}

bool ReadAutoexecEntry(const std::string& line, MenuEntry& entry) {
    entry = MenuEntry{};
    entry.RunMode = RUNMODE_NORMAL;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();

    std::string groups[5];
    std::string field;
    const char* start = text.c_str();
    for (std::string& group : groups) {
        if (!NextBraceField(field, start))
            break;
        start = nullptr;
        group = field;
    }
    entry.Name = Present(groups[0]);
    entry.DirPath = Present(groups[1]);
    entry.ExePath = Present(groups[2]);
    entry.Switches = Present(groups[3]);

    // The show words are those of [ITEMS], so that an entry moved between
    // the two sections keeps its meaning; any other word is a keyword.
    if (!ApplyShowWord(entry, groups[4]))
        entry.Keyword = Present(groups[4]);
    return entry.DirPath || entry.ExePath || entry.Switches || entry.Keyword;
}

int RunStartupPrograms(HWND mainWindow, const StartupEntryRunner& run) {
    Shell.StartupInProgress = 1;
    if (!Shell.IsFirstInstance) {
        Shell.StartupInProgress = 0;
        return 1;
    }
    if (Shell.IsRoot)
        RunWinIniLists(mainWindow, run);

    SetCursor(Shell.BusyCursor);
    std::string text;
    if (!ReadSettingsFile(Shell.IniPath, text)) {
        MessageBox(mainWindow, "Cannot open requested initialization file.", "No .INI File!", MB_ICONEXCLAMATION);
        SetCursor(Shell.ArrowCursor);
        Shell.StartupInProgress = 0;
        return 1;
    }
    RunAutoexecSection(mainWindow, text, run);
    SetCursor(Shell.ArrowCursor);
    Shell.StartupInProgress = 0;
    return 0;
}

int RunStartupPrograms(HWND mainWindow) {
    return RunStartupPrograms(mainWindow, [](HWND owner, const MenuEntry& entry) { ExecuteEntry(owner, entry); });
}
