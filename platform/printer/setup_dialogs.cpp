#include "platform/printer/setup_dialogs.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/printer/print_delivery.h"
#include "platform/printer/printer_settings.h"
#include "platform/printer/queue_choices.h"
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

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
constexpr DWORD kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON | WS_TABSTOP;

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
        {-1, "BUTTON", "Paper", WS_VISIBLE | BS_GROUPBOX, 8, 4, 92, 40},
        {kLetter, "BUTTON", "&Letter", kRadio | WS_GROUP, 16, 16, 72, 8},
        {kA4, "BUTTON", "&A4", kRadio, 16, 28, 72, 8},
        {-1, "BUTTON", "Orientation", WS_VISIBLE | BS_GROUPBOX | WS_GROUP, 108, 4, 92, 40},
        {kPortrait, "BUTTON", "&Portrait", kRadio | WS_GROUP, 116, 16, 72, 8},
        {kLandscape, "BUTTON", "La&ndscape", kRadio, 116, 28, 72, 8},
        {-1, "STATIC", "&Queue:", WS_VISIBLE | SS_LEFT | WS_GROUP, 8, 52, 60, 8},
        {kQueues, "LISTBOX", "", WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 8, 62, 192, 48},
        // The note holds the server's text: one line, cut to the field, with
        // no '&' taken for a mnemonic.
        {kQueueNote, "STATIC", "", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 8, 114, 192, 8},
        {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 44, 128, 48, 14},
        {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 116, 128, 48, 14},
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
        {-1, "STATIC", "&Output File Name:", WS_VISIBLE | SS_LEFT, 8, 8, 184, 8},
        {kFileName, "EDIT", "", WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 20, 184, 12},
        {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 40, 42, 48, 14},
        {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 112, 42, 48, 14},
    };
    return t;
}

struct SetupState {
    PrinterSettings settings;
    SetupChoices choices;
};

SetupState* g_setup = nullptr;
std::string* g_fileName = nullptr;

// The entry the list selects; the list holds one line for each, so that
// the queue chosen is the entry's whole name and never its line's text.
const SetupEntry* selectedEntry(HWND dialog, const SetupState& state) {
    LRESULT index = SendDlgItemMessage(dialog, kQueues, LB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<std::size_t>(index) >= state.choices.entries.size())
        return nullptr;
    return &state.choices.entries[static_cast<std::size_t>(index)];
}

void showNote(HWND dialog, const SetupState& state) {
    const SetupEntry* entry = selectedEntry(dialog, state);
    SetDlgItemText(dialog, kQueueNote, entry ? entry->note.c_str() : "");
}

void fillSetup(HWND dialog, const SetupState& state) {
    CheckRadioButton(dialog, kLetter, kA4, state.settings.paper == Paper::A4 ? kA4 : kLetter);
    CheckRadioButton(dialog, kPortrait, kLandscape,
                     state.settings.orientation == Orientation::Landscape ? kLandscape : kPortrait);
    for (const SetupEntry& entry : state.choices.entries)
        SendDlgItemMessage(dialog, kQueues, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.shown.c_str()));
    SendDlgItemMessage(dialog, kQueues, LB_SETCURSEL, static_cast<WPARAM>(state.choices.selected), 0);
    showNote(dialog, state);
}

// The choices made; false (and a word to the person) when the queue chosen
// cannot be stored.
bool readSetup(HWND dialog, SetupState& state) {
    const SetupEntry* entry = selectedEntry(dialog, state);
    const std::string queue = entry ? entry->queue : std::string();
    if (!settingsHoldQueue(queue)) {
        MessageBox(dialog,
                   "The name of this queue holds a line break, which SYSTEM.INI cannot keep. Choose another queue.",
                   "Printer Setup", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    state.settings.paper = IsDlgButtonChecked(dialog, kA4) ? Paper::A4 : Paper::Letter;
    state.settings.orientation =
        IsDlgButtonChecked(dialog, kLandscape) ? Orientation::Landscape : Orientation::Portrait;
    state.settings.queue = queue;
    return true;
}

BOOL setupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: fillSetup(dialog, *g_setup); return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            if (!readSetup(dialog, *g_setup))
                return TRUE;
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
        if (wParam == kQueues && HIWORD(lParam) == LBN_SELCHANGE) {
            showNote(dialog, *g_setup);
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
    PrinterSettings settings = readPrinterSettings();
    SetupChoices choices = setupChoices(listQueues(), settings.queue);
    SetupState state{std::move(settings), std::move(choices)};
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
