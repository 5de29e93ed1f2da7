// A small program on the layer for the terminal's end-to-end tests: one main
// window with an edit field, a list box, a check box and two buttons, a
// status line that tells what the last input did, and a modal dialog. With
// "/TICK" on its command line a one-second timer rewrites one static control;
// its Run button starts a program in the foreground that prints a line and
// waits for Enter.
//
// Layout (client cells): the edit field at row 0, the list box below it on
// the left, the check box and buttons on the right, the status line at row 18.
#include "platform/api.h"
#include "platform/user/resources.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kCellX = 8;
constexpr int kCellY = 16;

constexpr int IDC_NAME = 101;
constexpr int IDC_LIST = 102;
constexpr int IDC_BOLD = 103;
constexpr int IDC_DIALOG = 104;
constexpr int IDC_QUIT = 105;
constexpr int IDC_STATUS = 106;
constexpr int IDC_TICK = 107;
constexpr int IDC_RUN = 108;
constexpr int IDC_LOUD = 201;

HINSTANCE g_instance = 0;
HWND g_main = 0;
UINT g_ticks = 0;

void setStatus(const std::string& text) { SetDlgItemText(g_main, IDC_STATUS, text.c_str()); }

HWND child(HWND parent, LPCSTR cls, LPCSTR text, DWORD style, int col, int row, int cols, int rows, int id) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, col * kCellX, row * kCellY, cols * kCellX,
                        rows * kCellY, parent, static_cast<HMENU>(id), g_instance, nullptr);
}

std::string listText(HWND list) {
    auto index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR)
        return "(none)";
    char text[64] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

BOOL OPTIONSPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            if (wParam == IDOK)
                setStatus(std::string("Dialog: OK, loud ") + (IsDlgButtonChecked(dialog, IDC_LOUD) ? "on" : "off"));
            else
                setStatus("Dialog: Cancel");
            EndDialog(dialog, static_cast<int>(wParam));
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

LRESULT DEMOPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        g_main = hwnd;
        child(hwnd, "STATIC", "&Name:", SS_LEFT, 2, 1, 6, 1, -1);
        child(hwnd, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 9, 0, 22, 3, IDC_NAME);
        HWND list = child(hwnd, "LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT,
                          2, 4, 24, 12, IDC_LIST);
        for (int i = 1; i <= 20; ++i) {
            char item[16];
            std::snprintf(item, sizeof item, "Item %02d", i);
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        child(hwnd, "BUTTON", "&Bold", BS_AUTOCHECKBOX | WS_TABSTOP, 30, 4, 14, 1, IDC_BOLD);
        child(hwnd, "BUTTON", "&Dialog...", BS_DEFPUSHBUTTON | WS_TABSTOP, 30, 6, 14, 1, IDC_DIALOG);
        child(hwnd, "BUTTON", "&Quit", BS_PUSHBUTTON | WS_TABSTOP, 30, 8, 14, 1, IDC_QUIT);
        child(hwnd, "BUTTON", "&Run", BS_PUSHBUTTON | WS_TABSTOP, 30, 10, 14, 1, IDC_RUN);
        child(hwnd, "STATIC", "Ready", SS_LEFT, 2, 18, 70, 1, IDC_STATUS);
        child(hwnd, "STATIC", "", SS_LEFT, 60, 1, 14, 1, IDC_TICK);
        return 0;
    }
    case WM_SETFOCUS: SetFocus(GetDlgItem(hwnd, IDC_NAME)); return 0;
    case WM_COMMAND: {
        WORD code = HIWORD(lParam);
        switch (wParam) {
        case IDC_LIST:
            if (code == LBN_SELCHANGE)
                setStatus("List: " + listText(GetDlgItem(hwnd, IDC_LIST)));
            else if (code == LBN_DBLCLK)
                setStatus("Open: " + listText(GetDlgItem(hwnd, IDC_LIST)));
            return 0;
        case IDC_BOLD:
            if (code == BN_CLICKED)
                setStatus(std::string("Bold: ") + (IsDlgButtonChecked(hwnd, IDC_BOLD) ? "on" : "off"));
            return 0;
        case IDC_DIALOG:
            if (code == BN_CLICKED)
                DialogBox(g_instance, "OPTIONS", hwnd, OPTIONSPROC);
            return 0;
        case IDOK:
            // Enter where no control takes it: what the default button does.
            DialogBox(g_instance, "OPTIONS", hwnd, OPTIONSPROC);
            return 0;
        case IDCANCEL: setStatus("Key: Esc"); return 0;
        case IDC_RUN:
            if (code == BN_CLICKED) {
                UINT result = WinExec("COMMAND.COM /C echo child-ran; read answer", SW_SHOWNORMAL);
                setStatus("Run: " + std::string(result >= 32 ? "started" : "failed ")
                          + (result >= 32 ? "" : std::to_string(result)));
            }
            return 0;
        case IDC_QUIT:
            if (code == BN_CLICKED)
                DestroyWindow(hwnd);
            return 0;
        default: return 0;
        }
    }
    case WM_VKEYTOITEM: {
        // Keys the list box hands over: the ones the tests care about are
        // reported, the rest go to the list box's own handling.
        unsigned vk = LOWORD(wParam);
        bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
        if (vk == VK_RETURN && shift) {
            setStatus("Key: Shift+Enter");
            return -2;
        }
        if (vk >= 'A' && vk <= 'Z' && shift && ctrl) {
            setStatus(std::string("Key: Ctrl+Shift+") + static_cast<char>(vk));
            return -2;
        }
        if (vk >= VK_F1 && vk <= VK_F12) {
            setStatus((shift ? "Key: Shift+F" : "Key: F") + std::to_string(vk - VK_F1 + 1));
            return -2;
        }
        return -1;
    }
    case WM_RBUTTONDOWN: {
        std::string text = "Right: " + std::to_string(static_cast<short>(LOWORD(lParam))) + ","
                           + std::to_string(static_cast<short>(HIWORD(lParam)));
        if (wParam & MK_SHIFT)
            text += " shift";
        if (wParam & MK_CONTROL)
            text += " ctrl";
        setStatus(text);
        return 0;
    }
    case WM_TIMER: SetDlgItemText(hwnd, IDC_TICK, ("Tick " + std::to_string(++g_ticks)).c_str()); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

const platform::ResourceTable& ProgramResources() {
    static const platform::ResourceTable table = [] {
        platform::DialogTemplate options;
        options.name = "OPTIONS";
        options.caption = "Options";
        options.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        options.x = 40;
        options.y = 40;
        options.cx = 120;
        options.cy = 48;
        options.items = {
            {IDC_LOUD, "BUTTON", "&Loud", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 8, 8, 60, 8},
            {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 8, 28, 40, 8},
            {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 64, 28, 48, 8},
        };
        platform::ResourceTable resources;
        resources.dialogs.push_back(std::move(options));
        return resources;
    }();
    return table;
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    g_instance = instance;
    WNDCLASS wc;
    wc.lpfnWndProc = DEMOPROC;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "TermDemo";
    if (!RegisterClass(&wc))
        return 1;
    HWND hwnd = CreateWindow("TermDemo", "Terminal Demo", WS_OVERLAPPEDWINDOW, 0, 0, 80 * kCellX, 30 * kCellY, 0, 0,
                             instance, nullptr);
    if (!hwnd)
        return 1;
    if (commandLine && std::strstr(commandLine, "/TICK"))
        SetTimer(hwnd, 1, 1000, nullptr);
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);

    MSG msg;
    HWND list = GetDlgItem(hwnd, IDC_LIST);
    while (GetMessage(&msg, 0, 0, 0)) {
        // Enter in the list box is the list's own key (Shift+Enter is
        // reported from there); every other key goes through the dialog
        // keys, so that Tab, Enter, Esc and the mnemonics work.
        bool listEnter = msg.hwnd == list && msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN;
        if (!listEnter && IsDialogMessage(hwnd, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}
