#include "accessories/phone_dialer.h"

#include <cstdio>
#include <cstdlib>

#include "core/settings.h"
#include "core/shell_state.h"
#include "platform/api.h"
#include "resources/PALVERN.H"

namespace {

constexpr std::size_t kMaxEntry = 66;

// The MODEM keys, read again each time the dialog opens.
struct ModemSettings {
    std::string Init;
    int Speed = 1200;
    int Port = 1;
    std::string Prefix = "ATDT";
    std::string Suffix;
};

ModemSettings g_modem;

void ReadModemSettings() {
    g_modem.Init = ReadProfileText(Shell.IniPath, "MODEM", "ModemInit", "", 66);
    // Read as text: 38400 and above do not fit the 16 bits of an integer key.
    g_modem.Speed = std::atoi(ReadProfileText(Shell.IniPath, "MODEM", "ModemSpeed", "1200", 6).c_str());
    g_modem.Port = ReadProfileInt(Shell.IniPath, "MODEM", "ComPort", 1);
    g_modem.Prefix = ReadProfileText(Shell.IniPath, "MODEM", "DialPrefix", "ATDT", 31);
    g_modem.Suffix = ReadProfileText(Shell.IniPath, "MODEM", "DialSuffix", "", 31);
}

std::string ItemText(HWND dialog, int id) {
    char text[kMaxEntry + 1] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

std::string SelectedLine(HWND dialog) {
    const LRESULT index = SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_GETCURSEL, 0, 0);
    if (index < 0)
        return {};
    const LRESULT length = SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0)
        return {};
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_GETTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(line.data()));
    line.resize(static_cast<std::size_t>(length));
    return line;
}

void Send(int port, const std::string& text) { WriteComm(port, text.data(), static_cast<int>(text.size())); }

// Everything the modem has sent so far is read and dropped.
void DiscardInput(int port) {
    char buffer[64];
    while (ReadComm(port, buffer, sizeof buffer) > 0) {
    }
}

void WaitMilliseconds(DWORD ms) { WaitForTick(GetTickCount() + ms); }

// The modem dials the number as a voice call (";" brings it back to command
// mode), and is hung up once the person has the phone in hand.
void Dial(HWND dialog) {
    EndDialog(dialog, 0);
    char definition[64];
    std::snprintf(definition, sizeof definition, "COM%d %d, N, 8, 1", g_modem.Port, g_modem.Speed);
    DCB dcb;
    if (BuildCommDCB(definition, &dcb) != 0) {
        MessageBox(dialog, "Cannot build communication device control block.", "No DCB", MB_OK);
        return;
    }
    dcb.fDtrDisable = false;
    dcb.fInX = false;
    char portName[16];
    std::snprintf(portName, sizeof portName, "COM%d", g_modem.Port);
    const int port = OpenComm(portName, 32, 32);
    if (port < 0) {
        MessageBox(dialog, "Comm port cannot be opened successfully.", "Bad port...", MB_ICONEXCLAMATION);
        return;
    }
    dcb.Id = port;
    SetCommState(&dcb);

    std::string entry = ItemText(dialog, IDC_PHONE_ENTRY);
    if (entry.empty())
        entry = SelectedLine(dialog);
    if (entry.empty()) {
        CloseComm(port);
        return;
    }
    const std::string number = NumberToDial(entry);
    if (number.size() > MAX_DIAL_NUMBER) {
        CloseComm(port);
        MessageBox(dialog, "The number at the end of this entry is longer than 31 characters.  Nothing was dialled.",
                   "Number Too Long", MB_ICONEXCLAMATION);
        return;
    }

    Send(port, g_modem.Init + "\r");
    WaitMilliseconds(1500);
    Send(port, g_modem.Prefix + number + g_modem.Suffix + ";\r");
    // The modem's answer is awaited for a bounded time: one that never comes
    // must not hold the program (nor the port) for ever.
    const UINT timeout = GetCommDialTimeout();
    if (!WaitCommInput(port, timeout * 1000)) {
        Send(port, "ATH0\r");
        CloseComm(port);
        char text[160];
        std::snprintf(text, sizeof text, "The modem did not answer within %u seconds.  The call was not made.",
                      timeout);
        MessageBox(dialog, text, "No Answer", MB_ICONEXCLAMATION);
        return;
    }
    DiscardInput(port);
    WaitMilliseconds(2000);
    MessageBox(dialog,
               "Pick up phone now, and click here or press <Enter> to disconnect modem when the dialing has "
               "finished.\n\nClick or press <Enter> WITHOUT picking up the phone to cancel the call.",
               "Pick up phone...", MB_OK);
    Send(port, "ATH0\r");
    CloseComm(port);
}

void AddEntry(HWND dialog) {
    const std::string entry = ItemText(dialog, IDC_PHONE_ENTRY);
    if (!entry.empty())
        SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
}

void DeleteSelectedEntry(HWND dialog) {
    const LRESULT index = SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_GETCURSEL, 0, 0);
    if (index >= 0)
        SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void ReloadList(HWND dialog) {
    SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_RESETCONTENT, 0, 0);
    ReadPhoneList(dialog);
}

BOOL OnCommand(HWND dialog, WPARAM id, WORD code) {
    if (id == IDC_PHONE_LIST) {
        if (code == LBN_DBLCLK)
            SetDlgItemText(dialog, IDC_PHONE_ENTRY, SelectedLine(dialog).c_str());
        return TRUE;
    }
    if (code != 0)
        return FALSE;
    switch (id) {
    case IDC_PHONE_ADD: AddEntry(dialog); return TRUE;
    case IDC_PHONE_DELETE: DeleteSelectedEntry(dialog); return TRUE;
    case IDC_PHONE_SAVE: WritePhoneList(dialog); return TRUE;
    case IDC_PHONE_RELOAD: ReloadList(dialog); return TRUE;
    case IDC_PHONE_CANCEL:
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case IDC_PHONE_DIAL: Dial(dialog); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

std::string NumberToDial(const std::string& entry) {
    const std::size_t last = entry.find_last_not_of("1234567890-().");
    return last == std::string::npos ? entry : entry.substr(last + 1);
}

void ReadPhoneList(HWND dialog) {
    for (int n = 0;; ++n) {
        const std::string key = "Phone" + std::to_string(n);
        const std::string entry = ReadProfileText(Shell.IniPath, "PHONES", key.c_str(), "", kMaxEntry);
        if (entry.empty())
            return;
        SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
}

void WritePhoneList(HWND dialog) {
    const LRESULT count = SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::string line(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        SendDlgItemMessage(dialog, IDC_PHONE_LIST, LB_GETTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(line.data()));
        line.resize(std::char_traits<char>::length(line.c_str()));
        const std::string key = "Phone" + std::to_string(i);
        WritePrivateProfileString("PHONES", key.c_str(), line.c_str(), Shell.IniPath.c_str());
    }
    const std::string next = "Phone" + std::to_string(count > 0 ? count : 0);
    WritePrivateProfileString("PHONES", next.c_str(), nullptr, Shell.IniPath.c_str());
}

BOOL PHONEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        ReadModemSettings();
        ReadPhoneList(dialog);
        if (!UserSettings.AllowDial)
            ShowWindow(GetDlgItem(dialog, IDC_PHONE_DIAL), SW_HIDE);
        SetFocus(GetDlgItem(dialog, IDC_PHONE_ENTRY));
        return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam, HIWORD(lParam));
    default: return FALSE;
    }
}

void ShowPhoneDirectory(HWND owner) {
    const DialogProc proc = MakeProcInstance(PHONEPROC, Shell.Instance);
    DialogBox(Shell.Instance, "PHONES", owner, proc);
    FreeProcInstance(proc);
}
