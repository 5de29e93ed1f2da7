#include "output/print_config.h"

#include <cstdio>

#include "core/shell_state.h"
#include "output/printing.h"
#include "platform/api.h"
#include "resources/PALVERN.H"

namespace {

// The seven check boxes and the settings they show.
struct ConfigFlag {
    int Id;
    std::int16_t Settings::*Field;
};

const ConfigFlag kFlags[] = {
    {IDC_CONFIG_HEADINGS, &Settings::Headings},       {IDC_CONFIG_PAGENUMS, &Settings::PageNums},
    {IDC_CONFIG_LINENUMS, &Settings::LineNums},       {IDC_CONFIG_24HOUR, &Settings::Hour24},
    {IDC_CONFIG_INDEPENDENT, &Settings::Independent}, {IDC_CONFIG_DRAFT, &Settings::Draft},
    {IDC_CONFIG_TEXTFIXED, &Settings::TextFixed},
};

void FillControls(HWND dialog) {
    for (int id : {IDC_CONFIG_80, IDC_CONFIG_110, IDC_CONFIG_132})
        CheckDlgButton(dialog, id, 0);
    const int size = UserSettings.LineSize;
    const int checked = size >= 132 ? IDC_CONFIG_132 : size >= 110 ? IDC_CONFIG_110 : size >= 80 ? IDC_CONFIG_80 : 0;
    if (checked)
        CheckDlgButton(dialog, checked, 1);
    for (const ConfigFlag& flag : kFlags)
        CheckDlgButton(dialog, flag.Id, UserSettings.*flag.Field ? 1 : 0);
}

void AcceptControls(HWND dialog) {
    for (const ConfigFlag& flag : kFlags)
        UserSettings.*flag.Field = IsDlgButtonChecked(dialog, flag.Id) ? 1 : 0;
    if (IsDlgButtonChecked(dialog, IDC_CONFIG_132))
        UserSettings.LineSize = 132;
    else if (IsDlgButtonChecked(dialog, IDC_CONFIG_110))
        UserSettings.LineSize = 110;
    else if (IsDlgButtonChecked(dialog, IDC_CONFIG_80))
        UserSettings.LineSize = 80;
}

void WriteFlag(const std::string& iniPath, const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileString("PRINTER", key, text, iniPath.c_str());
}

}  // namespace

void WritePrintSettings(const std::string& iniPath, const Settings& s) {
    char size[16];
    std::snprintf(size, sizeof size, "%u", static_cast<unsigned>(static_cast<std::uint16_t>(s.LineSize)));
    WritePrivateProfileString("PRINTER", "LINESIZE", size, iniPath.c_str());
    WriteFlag(iniPath, "HEADINGS", s.Headings);
    WriteFlag(iniPath, "PAGENUMS", s.PageNums);
    WriteFlag(iniPath, "24HOUR", s.Hour24);
    WriteFlag(iniPath, "LINENUMS", s.LineNums);
    WriteFlag(iniPath, "INDEPENDENT", s.Independent);
    WriteFlag(iniPath, "DRAFT", s.Draft);
    WriteFlag(iniPath, "TEXTFIXED", s.TextFixed);
}

void ReadPrintSettings(const std::string& iniPath, Settings& s) {
    s.LineSize = ReadProfileInt(iniPath, "PRINTER", "LINESIZE", 80);
    s.Headings = ReadProfileInt(iniPath, "PRINTER", "HEADINGS", 1);
    s.PageNums = ReadProfileInt(iniPath, "PRINTER", "PAGENUMS", 1);
    s.Hour24 = ReadProfileInt(iniPath, "PRINTER", "24HOUR", 0);
    s.LineNums = ReadProfileInt(iniPath, "PRINTER", "LINENUMS", 1);
    s.Independent = ReadProfileInt(iniPath, "PRINTER", "INDEPENDENT", 0);
    s.Draft = ReadProfileInt(iniPath, "PRINTER", "DRAFT", 0);
    s.TextFixed = ReadProfileInt(iniPath, "PRINTER", "TEXTFIXED", 0);
}

BOOL CONFIGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        FillControls(dialog);
        SetFocus(GetDlgItem(dialog, IDC_CONFIG_ACCEPT));
        return FALSE;
    case WM_COMMAND:
        if (HIWORD(lParam) != 0)
            return FALSE;
        switch (wParam) {
        case IDC_CONFIG_ACCEPT:
        case IDC_CONFIG_SAVE:
            AcceptControls(dialog);
            if (wParam == IDC_CONFIG_SAVE)
                WritePrintSettings(Shell.IniPath, UserSettings);
            EndDialog(dialog, 1);
            Printer.FontsStale = true;
            return TRUE;
        case IDC_CONFIG_RESET:
            ReadPrintSettings(Shell.IniPath, UserSettings);
            FillControls(dialog);
            Printer.FontsStale = true;
            return TRUE;
        case IDC_CONFIG_CANCEL:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void ConfigurePrinting(HWND owner) {
    const DialogProc proc = MakeProcInstance(CONFIGPROC, Shell.Instance);
    DialogBox(Shell.Instance, "CONFIG", owner, proc);
    FreeProcInstance(proc);
}
