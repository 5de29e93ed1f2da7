#include "core/settings.h"

#include <cstdlib>
#include <vector>

#include "core/shell_state.h"
#include "platform/api.h"
#include "platform/text_case.h"

Settings UserSettings;

std::string ReadProfileText(const std::string& iniPath, const char* section, const char* key, const char* defaultText,
                            std::size_t maxLength) {
    std::vector<char> buffer(maxLength + 1, '\0');
    const int length = GetPrivateProfileString(section, key, defaultText, buffer.data(),
                                               static_cast<int>(buffer.size()), iniPath.c_str());
    if (length <= 0)
        return {};
    return std::string(buffer.data(), std::min<std::size_t>(static_cast<std::size_t>(length), maxLength));
}

std::int16_t ReadProfileInt(const std::string& iniPath, const char* section, const char* key, int defaultValue) {
    return static_cast<std::int16_t>(GetPrivateProfileInt(section, key, defaultValue, iniPath.c_str()));
}

void ReadWindowSettings(const std::string& iniPath, Settings& s) {
    s.StartX = ReadProfileInt(iniPath, "OPTIONS", "StartX", 0);
    s.StartY = ReadProfileInt(iniPath, "OPTIONS", "StartY", 0);
    s.FlexSize = ReadProfileInt(iniPath, "OPTIONS", "FlexSize", 0);
    s.Maximized = ReadProfileInt(iniPath, "OPTIONS", "Maximized", 0);
    s.ShrinkOnRun = ReadProfileInt(iniPath, "OPTIONS", "ShrinkOnRun", 0);
    s.IgnoreDrives = platform::text::upperAscii(ReadProfileText(iniPath, "OPTIONS", "IgnoreDrives", "", MAX_PATH_TEXT));
}

void WriteMaximized(const std::string& iniPath, bool maximized) {
    WritePrivateProfileString("OPTIONS", "Maximized", maximized ? "1" : "0", iniPath.c_str());
}

void ReadRemainingSettings(const std::string& iniPath, Settings& s) {
    s.EditorName =
        platform::text::upperAscii(ReadProfileText(iniPath, "EDITOR", "EditorName", "NOTEPAD.EXE", MAX_PATH_TEXT));
    s.EditLine = ReadProfileText(iniPath, "EDITOR", "EditLine", "", MAX_EDITLINE_TEXT);

    s.SortMethod = ReadProfileInt(iniPath, "OPTIONS", "SortMethod", 1);
    s.AllowDial = ReadProfileInt(iniPath, "OPTIONS", "AllowDial", 0);
    s.KeepOpen = ReadProfileInt(iniPath, "OPTIONS", "KeepOpen", 0);
    s.FindWholeWord = ReadProfileInt(iniPath, "OPTIONS", "FindWholeWord", 0);
    s.FindCaseSensitive = ReadProfileInt(iniPath, "OPTIONS", "FindCaseSensitive", 0);
    s.WinClose = ReadProfileInt(iniPath, "OPTIONS", "WinClose", 1);
    s.ShareTime = ReadProfileInt(iniPath, "OPTIONS", "ShareTime", 1);
    s.Beep = ReadProfileInt(iniPath, "OPTIONS", "Beep", 0);
    s.VisualBeep = ReadProfileInt(iniPath, "OPTIONS", "VisualBeep", 0);
    s.LogActive = ReadProfileInt(iniPath, "OPTIONS", "LogActive", 0);
    s.LogFilePath = ReadProfileText(iniPath, "OPTIONS", "LogFilePath", "", MAX_PATH_TEXT);

    s.BkRed = ReadProfileInt(iniPath, "COLOR", "BkRed", 255);
    s.BkGreen = ReadProfileInt(iniPath, "COLOR", "BkGreen", 255);
    s.BkBlue = ReadProfileInt(iniPath, "COLOR", "BkBlue", 235);

    s.RequireConf = ReadProfileInt(iniPath, "OPTIONS", "RequireConf", 1);
    s.LongNames = ReadProfileInt(iniPath, "OPTIONS", "LongNames", 0) ? 1 : 0;

    s.LineSize = ReadProfileInt(iniPath, "PRINTER", "LineSize", 80);
    s.Headings = ReadProfileInt(iniPath, "PRINTER", "Headings", 1);
    s.PageNums = ReadProfileInt(iniPath, "PRINTER", "PageNums", 1);
    s.Hour24 = ReadProfileInt(iniPath, "PRINTER", "24Hour", 0);
    s.LineNums = ReadProfileInt(iniPath, "PRINTER", "LineNums", 1);
    s.Independent = ReadProfileInt(iniPath, "PRINTER", "Independent", 0);
    s.Draft = ReadProfileInt(iniPath, "PRINTER", "Draft", 0);
    s.TextFixed = ReadProfileInt(iniPath, "PRINTER", "TextFixed", 1);

    if (s.VisualBeep)
        s.Beep = 1;
}

void ApplyNameMode() {
    // Long names are the host's, UTF-8: the texts the layer shows and takes
    // are UTF-8 with them, and Windows-1252 with the 8.3 names.
    SetAnsiCodePage(UserSettings.LongNames ? CP_UTF8 : CP_WINDOWS1252);
    if (dos_getlongnames() == (UserSettings.LongNames ? 1 : 0))
        return;
    dos_setlongnames(UserSettings.LongNames);
    char directory[DOS_MAX_PATH] = {};
    if (!dos_getcwd(directory, sizeof directory))
        return;
    Shell.CurrentDirectory = directory;
    Shell.ShownPath = Shell.CurrentDirectory;
    if (Shell.PathLabel)
        SetWindowText(Shell.PathLabel, Shell.CurrentDirectory.c_str());
}

void SetAlarmTime(AlarmSlot& slot, const std::string& timeText) {
    slot.Hour = static_cast<std::int16_t>(std::atoi(timeText.c_str()));
    slot.Minute = static_cast<std::int16_t>(timeText.size() > 3 ? std::atoi(timeText.c_str() + 3) : 0);
}

std::string EnvironmentValue(const std::string& name) {
    std::vector<char> buffer(256, '\0');
    for (;;) {
        const UINT length = GetEnvironmentVariable(name.c_str(), buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.assign(length + 1, '\0');
    }
}

std::string CommandInterpreter() { return EnvironmentValue("COMSPEC"); }
