#include "platform/printer/setup_dialogs.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/printer/print_delivery.h"
#include "platform/printer/printer_settings.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user.h"

namespace platform::printer {

namespace {

constexpr int kLetter = 201;
constexpr int kA4 = 202;
constexpr int kPortrait = 203;
constexpr int kLandscape = 204;
constexpr int kQueues = 205;
constexpr int kQueueNote = 206;
constexpr int kFileName = 301;

constexpr const char* kDefaultQueue = "(the default destination)";

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;

DialogTemplate setupTemplate() {
    DialogTemplate t;
    t.name = "PDFSETUP";
    t.caption = "PDF Printer Setup";
    t.style = kDialogStyle;
    t.x = 20;
    t.y = 16;
    t.cx = 208;
    t.cy = 152;
    t.items = {
        {-1, "BUTTON", "Paper", BS_GROUPBOX, 8, 4, 92, 40},
        {kLetter, "BUTTON", "&Letter", kRadio | WS_GROUP, 16, 16, 72, 8},
        {kA4, "BUTTON", "&A4", kRadio, 16, 28, 72, 8},
        {-1, "BUTTON", "Orientation", BS_GROUPBOX | WS_GROUP, 108, 4, 92, 40},
        {kPortrait, "BUTTON", "&Portrait", kRadio | WS_GROUP, 116, 16, 72, 8},
        {kLandscape, "BUTTON", "La&ndscape", kRadio, 116, 28, 72, 8},
        {-1, "STATIC", "&Queue:", SS_LEFT | WS_GROUP, 8, 52, 60, 8},
        {kQueues, "LISTBOX", "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 8, 62, 192, 48},
        {kQueueNote, "STATIC", "", SS_LEFT, 8, 114, 192, 8},
        {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 44, 128, 48, 14},
        {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 116, 128, 48, 14},
    };
    return t;
}

DialogTemplate fileTemplate() {
    DialogTemplate t;
    t.name = "PDFFILE";
    t.caption = "Print To File";
    t.style = kDialogStyle;
    t.x = 24;
    t.y = 24;
    t.cx = 200;
    t.cy = 64;
    t.items = {
        {-1, "STATIC", "&Output File Name:", SS_LEFT, 8, 8, 184, 8},
        {kFileName, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 20, 184, 12},
        {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 40, 42, 48, 14},
        {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 112, 42, 48, 14},
    };
    return t;
}

struct SetupState {
    PrinterSettings settings;
    QueueList queues;
};

SetupState* g_setup = nullptr;
std::string* g_fileName = nullptr;

std::string listText(HWND dialog, int id, int index) {
    char buffer[256] = {};
    SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

void fillSetup(HWND dialog, const SetupState& state) {
    CheckRadioButton(dialog, kLetter, kA4, state.settings.paper == Paper::A4 ? kA4 : kLetter);
    CheckRadioButton(dialog, kPortrait, kLandscape,
                     state.settings.orientation == Orientation::Landscape ? kLandscape : kPortrait);
    auto add = [&](const std::string& name) {
        return static_cast<int>(
            SendDlgItemMessage(dialog, kQueues, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
    };
    int selected = add(kDefaultQueue);
    bool listed = state.settings.queue.empty();
    for (const std::string& name : state.queues.names) {
        int at = add(name == state.queues.defaultName ? name + " (default)" : name);
        if (name == state.settings.queue) {
            selected = at;
            listed = true;
        }
    }
    // A queue the server does not list (or no server to ask) stays the
    // choice until the person makes another.
    if (!listed)
        selected = add(state.settings.queue);
    SendDlgItemMessage(dialog, kQueues, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    if (!state.queues.reached)
        SetDlgItemText(dialog, kQueueNote, "No CUPS server answers.");
    else if (state.queues.names.empty())
        SetDlgItemText(dialog, kQueueNote, "The CUPS server has no queues.");
}

void readSetup(HWND dialog, SetupState& state) {
    state.settings.paper = IsDlgButtonChecked(dialog, kA4) ? Paper::A4 : Paper::Letter;
    state.settings.orientation =
        IsDlgButtonChecked(dialog, kLandscape) ? Orientation::Landscape : Orientation::Portrait;
    auto index = static_cast<int>(SendDlgItemMessage(dialog, kQueues, LB_GETCURSEL, 0, 0));
    if (index <= 0) {
        state.settings.queue.clear();
        return;
    }
    std::string name = listText(dialog, kQueues, index);
    const std::string mark = " (default)";
    if (!state.queues.defaultName.empty() && name == state.queues.defaultName + mark)
        name = state.queues.defaultName;
    state.settings.queue = name;
}

BOOL setupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: fillSetup(dialog, *g_setup); return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            readSetup(dialog, *g_setup);
            if (!writePrinterSettings(g_setup->settings)) {
                MessageBox(dialog, "The printer settings cannot be written to SYSTEM.INI.", "Printer Setup",
                           MB_OK | MB_ICONEXCLAMATION);
                return TRUE;
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

BOOL fileProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: SendDlgItemMessage(dialog, kFileName, EM_LIMITTEXT, 79, 0); return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            char buffer[80] = {};
            GetDlgItemText(dialog, kFileName, buffer, sizeof buffer);
            *g_fileName = buffer;
            EndDialog(dialog, g_fileName->empty() ? IDCANCEL : IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

int DEVICEMODE(HWND owner, HMODULE, LPCSTR, LPCSTR) {
    SetupState state{readPrinterSettings(), listQueues()};
    SetupState* previous = std::exchange(g_setup, &state);
    int result = dialogs::runModalDialog(setupTemplate(), 0, owner, setupProc, 0);
    g_setup = previous;
    return result == IDOK ? IDOK : IDCANCEL;
}

std::optional<std::string> askForOutputFile() {
    std::string name;
    std::string* previous = std::exchange(g_fileName, &name);
    int result = dialogs::runModalDialog(fileTemplate(), 0, GetActiveWindow(), fileProc, 0);
    g_fileName = previous;
    if (result != IDOK)
        return std::nullopt;
    return name;
}

}  // namespace platform::printer
