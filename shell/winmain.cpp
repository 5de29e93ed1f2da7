#include "shell/winmain.h"

#include "accessories/alarms.h"
#include "accessories/clock_panel.h"
#include "cmdline/command_line.h"
#include "core/brace_fields.h"
#include "core/main_layout.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "fileops/delivery.h"
#include "filepanel/file_list.h"
#include "menus/execute_entry.h"
#include "platform/api.h"
#include "resources/PALVERN.H"
#include "resources/palvern/default_files.h"
#include "shell/main_window.h"
#include "shell/startup_programs.h"

namespace {

DWORD MainWindowStyle() {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (UserSettings.FlexSize)
        style |= WS_THICKFRAME;
    return style;
}

BaseUnits Units() { return {Shell.BaseX, Shell.BaseY}; }

// Maximized=1 starts a window shown in the normal way filling the screen; a
// start as an icon or hidden stays so.
int StartShowCommand(int showCommand) {
    if (UserSettings.Maximized && (showCommand == SW_SHOWNORMAL || showCommand == SW_SHOW))
        return SW_SHOWMAXIMIZED;
    return showCommand;
}

}  // namespace

BOOL RegisterMainClass(HINSTANCE instance) {
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WNDPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, PALVERN_ICON_NAME);
    wc.hCursor = 0;
    wc.hbrBackground = 0;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = PALVERN_CLASS_NAME;
    return RegisterClass(&wc) != 0;
}

std::string SettingsFilePath(const char* commandLine) {
    if (commandLine && *commandLine) {
        char full[MAX_DIRECTORY_TEXT + 16] = {};
        if (dos_fullpath(full, commandLine, sizeof full) && std::string(full).size() <= MAX_DIRECTORY_TEXT)
            return full;
        // A path that cannot be made full within 66 characters is kept as
        // given: no settings file answers to it, and loading the menus says
        // so instead of reading some other file.
        return commandLine;
    }
    char windows[MAX_DIRECTORY_TEXT + 2] = {};
    const UINT length = GetWindowsDirectory(windows, sizeof windows);
    std::string path = length < sizeof windows ? windows : "C:\\WINDOWS";
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path + "PALVERN.INI";
}

BOOL InitInstance(HINSTANCE instance, HINSTANCE previousInstance, int showCommand) {
    Shell.Instance = instance;
    Shell.IsFirstInstance = previousInstance == 0;
    Shell.IsRoot = GetNumTasks() == 1;
    const LONG units = GetDialogBaseUnits();
    Shell.BaseX = static_cast<std::int16_t>(LOWORD(units));
    Shell.BaseY = static_cast<std::int16_t>(HIWORD(units));

    ReadWindowSettings(Shell.IniPath, UserSettings);

    Shell.ArrowCursor = LoadCursor(0, IDC_ARROW);
    Shell.BusyCursor = LoadCursor(instance, PALVERN_BUSY_CURSOR_NAME);

    const BaseUnits u = Units();
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (Shell.IsFirstInstance) {
        x = MainWindowLeft(u, UserSettings.StartX, GetSystemMetrics(SM_CXSCREEN));
        y = MainWindowTop(u, UserSettings.StartY, GetSystemMetrics(SM_CYSCREEN));
    }
    const int width = MainWindowWidth(u);
    const int height = MainWindowHeight(u, UserSettings.FlexSize != 0);
    const HWND window =
        CreateWindow(PALVERN_CLASS_NAME, "", MainWindowStyle(), x, y, width, height, 0, 0, instance, nullptr);
    if (!window)
        return FALSE;
    Shell.MainWindow = window;
    // After a fatal menu-configuration failure the creation handler has
    // posted the quit message; the loop ends on it without the rest.
    if (MainWindowStartFailed())
        return TRUE;

    const int overflow = MenuBarOverflow(window);
    if (overflow != 0)
        SetWindowPos(window, HWND_TOP, 0, 0, width, height + overflow, SWP_NOMOVE);

    ReadRemainingSettings(Shell.IniPath, UserSettings);
    ApplyNameMode();

    // An alarm's Event is a menu entry like any other.
    SetAlarmEventRunner([](const std::string& event) {
        MenuEntry entry;
        ParseEntryFields(entry, event.c_str());
        ExecuteEntry(Shell.MainWindow, entry);
    });
    if (!StartClockTimer())
        MessageBox(window, "Too many clocks in use, cannot monitor RAM usage.", "No Clocks!", MB_ICONEXCLAMATION);

    Shell.Accelerators = LoadAccelerators(instance, PALVERN_ACCELERATORS_NAME);

    CreateCommandHistory();
    CreateDeliveryList();

    Shell.HeapSpacesProc = GetProcAddress(GetModuleHandle("KERNEL"), "GETHEAPSPACES");

    StartLog();

    RunStartupPrograms(window);

    // The list is read once the window has its size, so that a long-name
    // list is built for its name column at once rather than twice.
    ShowWindow(window, StartShowCommand(showCommand));
    RefreshFileList(1);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    SetWindowText(window, Shell.CaptionText.c_str());
    // A box shown while the window was still hidden (a configuration error,
    // a startup program that failed) gave the focus back to the hidden window
    // or to nothing; the keys belong in the file list from the first one on.
    if (IsWindowVisible(window) && !IsIconic(window) && Shell.FileListBox)
        SetFocus(Shell.FileListBox);
    return TRUE;
}

void HandleLoopMessage(MSG& msg) {
    if (Shell.CmdLineDialog && IsDialogMessage(Shell.CmdLineDialog, &msg))
        return;
    if (Shell.Accelerators && TranslateAccelerator(Shell.MainWindow, Shell.Accelerators, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    // The list box has no use for the right button; its release there is
    // the main window's, which picks up the tagged files.
    if (msg.message == WM_RBUTTONUP && Shell.FileListBox && msg.hwnd == Shell.FileListBox)
        SendMessage(Shell.MainWindow, WM_RBUTTONUP, msg.wParam, msg.lParam);
}

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
    // The program-wide state begins afresh with every run of the program.
    Shell = ShellState{};
    UserSettings = Settings{};

    // A later copy uses the class the first one registered; on this layer
    // each copy is a process of its own, so it registers it where its own
    // process does not know it yet.
    WNDCLASS known;
    if ((!previousInstance || !GetClassInfo(previousInstance, PALVERN_CLASS_NAME, &known))
        && !RegisterMainClass(instance))
        return 0;

    WriteDefaultSetup();
    Shell.IniPath = SettingsFilePath(commandLine);

    if (!InitInstance(instance, previousInstance, showCommand))
        return 0;

    MSG msg;
    while (GetMessage(&msg, 0, 0, 0))
        HandleLoopMessage(msg);
    return static_cast<int>(msg.wParam);
}
