#include "shell/main_window.h"

#include <algorithm>
#include <set>
#include <vector>

#include "accessories/clock_panel.h"
#include "cmdline/command_line.h"
#include "core/exec_error.h"
#include "core/main_layout.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "fileops/delivery.h"
#include "filepanel/file_list.h"
#include "filepanel/list_line.h"
#include "filepanel/tagging.h"
#include "menus/delete_commands.h"
#include "menus/execute_entry.h"
#include "menus/menu_config.h"
#include "output/printing.h"
#include "platform/api.h"
#include "platform/text_case.h"
#include "resources/PALVERN.H"
#include "shell/session_end.h"

namespace {

bool g_startFailed = false;

BaseUnits Units() { return {Shell.BaseX, Shell.BaseY}; }

HWND CreateChild(HWND parent, const char* className, const char* text, DWORD style, int id, const Placement& at) {
    return CreateWindow(className, text, WS_CHILD | WS_VISIBLE | style, at.x, at.y, at.width, at.height, parent,
                        static_cast<HMENU>(id), Shell.Instance, nullptr);
}

void AddSystemMenuEntries(HWND window) {
    Shell.SystemMenu = GetSystemMenu(window, FALSE);
    if (!Shell.SystemMenu)
        return;
    if (Shell.IsRoot) {
        AppendMenu(Shell.SystemMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(Shell.SystemMenu, MF_STRING, IDM_REBOOT, "Re&boot Computer");
        AppendMenu(Shell.SystemMenu, MF_STRING, IDM_RESTART, "Res&tart Windows");
    }
    AppendMenu(Shell.SystemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(Shell.SystemMenu, MF_STRING, IDM_CMDLINE, "PV Command &Line");
}

void CreateControls(HWND window) {
    const BaseUnits u = Units();
    const HGDIOBJ fixedFont = GetStockObject(SYSTEM_FIXED_FONT);
    Shell.PathLabel = CreateChild(window, "static", "", WS_BORDER | SS_LEFT, IDC_PATHLABEL, PathLabelPlacement(u));
    SendMessage(Shell.PathLabel, WM_SETFONT, static_cast<WPARAM>(fixedFont), 0);
    Shell.FileListBox =
        CreateChild(window, "listbox", "",
                    WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_WANTKEYBOARDINPUT | LBS_EXTENDEDSEL,
                    IDC_FILELIST, FileListPlacement(u));
    SendMessage(Shell.FileListBox, WM_SETFONT, static_cast<WPARAM>(fixedFont), 0);
    Shell.StatusLine = CreateChild(window, "static", "", WS_BORDER, IDC_STATUSLINE, StatusLinePlacement(u));
    Shell.ClockPanel = CreateChild(window, "static", "", WS_BORDER, IDC_CLOCKPANEL, ClockPanelPlacement(u));
    for (int row = 0; row < KEY_BUTTON_COUNT; ++row)
        Shell.KeyButtons[row] = CreateChild(window, "button", KeyTable[row].KeyName, BS_PUSHBUTTON, IDC_KEY_FIRST + row,
                                            KeyButtonPlacement(u, row));
    Shell.CmdLineButton =
        CreateChild(window, "button", " Command Line ", BS_PUSHBUTTON, IDC_CMDLINE_BUTTON, CmdLineButtonPlacement(u));
}

// A window that fills the screen takes at least RELOAD's size, so that on a
// small screen the start layout stays whole and the pan keys reach it.
void GiveFilledScreenSize(MINMAXINFO& info) {
    info.ptMaxSize.x = std::max<LONG>(info.ptMaxSize.x, ReloadWindowWidth(Units()));
    info.ptMaxSize.y = std::max<LONG>(info.ptMaxSize.y, ReloadWindowHeight(Units()));
}

void RebuildKeepingTags();

// The controls that take the room of a window that fills the screen follow
// its size; any other size keeps the start layout.
void LayOutControls(HWND window, WPARAM kind, int clientWidth, int clientHeight) {
    if (kind == SIZE_MINIMIZED || !Shell.FileListBox)
        return;
    const BaseUnits u = Units();
    // Asked, not taken from the kind of size: a menu bar that wraps reports
    // its new client area as restored.
    const Room room = IsZoomed(window) ? FilledScreenRoom(u, clientWidth, clientHeight) : Room{};
    auto place = [](HWND control, const Placement& at) { MoveWindow(control, at.x, at.y, at.width, at.height, TRUE); };
    place(Shell.PathLabel, PathLabelPlacement(u, room));
    place(Shell.FileListBox, FileListPlacement(u, room));
    place(Shell.StatusLine, StatusLinePlacement(u, room));
    // Long names take the room the list now has; before the first build
    // (the window taking its size at start-up) there is nothing to rebuild.
    if (dos_getlongnames() && FileListBuilt() && BuiltNameColumnWidth() != ListNameColumnWidth())
        RebuildKeepingTags();
    InvalidateRect(window, nullptr, TRUE);
}

void DestroyControls() {
    auto destroy = [](HWND& control) {
        if (control)
            DestroyWindow(control);
        control = 0;
    };
    destroy(Shell.PathLabel);
    destroy(Shell.FileListBox);
    destroy(Shell.StatusLine);
    destroy(Shell.ClockPanel);
    for (HWND& button : Shell.KeyButtons)
        destroy(button);
    destroy(Shell.CmdLineButton);
}

void EraseBackground(HWND window, HDC dc) {
    RECT area;
    GetClientRect(window, &area);
    const HBRUSH brush = CreateSolidBrush(RGB(static_cast<BYTE>(UserSettings.BkRed & 0xFF),
                                              static_cast<BYTE>(UserSettings.BkGreen & 0xFF),
                                              static_cast<BYTE>(UserSettings.BkBlue & 0xFF)));
    SetBrushOrg(dc, 0, 0);
    const HGDIOBJ old = SelectObject(dc, brush);
    Rectangle(dc, area.left, area.top, area.right, area.bottom);
    SelectObject(dc, old);
    DeleteObject(brush);
}

void Paint(HWND window) {
    Shell.CurrentDirectory = ReadCurrentDirectory();
    if (Shell.PathLabel) {
        // Setting an unchanged text would only repaint the label again.
        char shown[MAX_DIRECTORY_TEXT + 2] = {};
        GetWindowText(Shell.PathLabel, shown, sizeof shown);
        if (Shell.CurrentDirectory != shown)
            SetWindowText(Shell.PathLabel, Shell.CurrentDirectory.c_str());
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc) {
        const BaseUnits u = Units();
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        static const char* const kClockLabels[] = {"Date", "Time", "RAM", "Disk"};
        for (int line = 0; line < 4; ++line) {
            const POINT at = ClockLabelPosition(u, line);
            TextOut(dc, at.x, at.y, kClockLabels[line], static_cast<int>(std::string(kClockLabels[line]).size()));
        }
        for (int row = 0; row < KEY_TABLE_ROWS; ++row) {
            const POINT at = KeyLabelPosition(u, row);
            const std::string& label = KeyTable[row].Label;
            TextOut(dc, at.x, at.y, label.c_str(), static_cast<int>(label.size()));
        }
    }
    EndPaint(window, &paint);
    // The clock shows with the window rather than at the next tick. The
    // panel's own paint clears what is drawn into it, so it paints first.
    if (Shell.ClockPanel) {
        UpdateWindow(Shell.ClockPanel);
        DrawClockPanel();
    }
}

void FlashKeyLabel(HWND window, int row) {
    const RECT flash = KeyLabelFlashRect(Units(), row);
    HDC dc = GetDC(window);
    if (!dc)
        return;
    const DWORD until = GetTickCount() + 100;
    InvertRect(dc, &flash);
    WaitForTick(until);
    InvertRect(dc, &flash);
    ReleaseDC(window, dc);
}

void ChangeToParent(HWND window, bool withStatus) {
    if (withStatus)
        ShowStatus("CHANGING: to Parent Directory");
    ChangeDirectory(Shell.CurrentDirectory, "..", window);
    SetFocus(Shell.FileListBox);
    if (withStatus)
        ShowStatus("%s", "");
}

void RunFunctionKey(HWND window, int index) {
    if (index >= 0 && index < FUNCTION_KEY_COUNT)
        RunConfiguredEntry(window, UserSettings.FunctionKeys[static_cast<std::size_t>(index)]);
}

void RunMenuCommand(HWND window, WPARAM id) {
    if (id == IDC_KEY_F10) {
        RunFunctionKey(window, 9);
        return;
    }
    if (id >= 1 && id <= Menus.Entries.size())
        RunConfiguredEntry(window, Menus.Entries[id - 1]);
}

void OpenCommandLineDialog(HWND window) {
    // One dialog at a time: asked for again while it is open, the open one
    // comes to the front, so the loop always knows the dialog it serves.
    if (Shell.CmdLineDialog && IsWindow(Shell.CmdLineDialog)) {
        SetActiveWindow(Shell.CmdLineDialog);
        SetFocus(GetDlgItem(Shell.CmdLineDialog, IDC_CMDLINE_COMBO));
        return;
    }
    if (!Shell.CmdLineDialogProc)
        Shell.CmdLineDialogProc = MakeProcInstance(CMDPROC, Shell.Instance);
    Shell.CmdLineDialog = CreateDialog(Shell.Instance, "CMDLINE", window, Shell.CmdLineDialogProc);
}

void PressPathLabel(int x, int y) {
    if (!OnPathLabel(Units(), x, y, Shell.ShownPath.size()))
        return;
    Shell.ShownPath = CutPathAtColumn(Units(), Shell.CurrentDirectory, x / Shell.BaseX);
}

void ReleaseOnPathLabel(HWND window) {
    if (Shell.ShownPath == Shell.CurrentDirectory)
        return;
    const std::string target = Shell.ShownPath;
    RECT shown{0, 0, static_cast<int>(target.size()) * Shell.BaseX, Shell.BaseY - 1};
    HDC dc = GetDC(Shell.PathLabel);
    if (dc)
        InvertRect(dc, &shown);
    ShowStatus("CHANGING: to %s", target.c_str());
    ChangeDirectory(Shell.CurrentDirectory, target.c_str(), window);
    if (dc) {
        InvertRect(dc, &shown);
        ReleaseDC(Shell.PathLabel, dc);
    }
    SetWindowText(Shell.PathLabel, Shell.ShownPath.c_str());
}

void ReleaseMouse(HWND window, int x, int y) {
    const BaseUnits u = Units();
    const int row = KeyLabelRowAt(u, x, y);
    if (row >= 0 && row <= 11) {
        FlashKeyLabel(window, row);
        RunFunctionKey(window, row);
        return;
    }
    if (row == 12) {
        FlashKeyLabel(window, row);
        ChangeToParent(window, false);
        return;
    }
    if (OnDiskLabel(u, x, y)) {
        Shell.DiskInfoStale = 1;
        return;
    }
    if (OnPathLabel(u, x, y, Shell.CurrentDirectory.size()))
        ReleaseOnPathLabel(window);
}

// The association of an extension in WIN.INI [Extensions], read whole
// however long it is; empty when there is none.
std::string ReadAssociation(const std::string& extension) {
    std::vector<char> buffer(64);
    for (;;) {
        const int length =
            GetProfileString("Extensions", extension.c_str(), "", buffer.data(), static_cast<int>(buffer.size()));
        if (length <= 0)
            return {};
        // A text that filled the buffer may have been cut: read it again in
        // a larger one.
        if (static_cast<std::size_t>(length) < buffer.size() - 1)
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

bool KeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// Space and Insert tag as in a file manager: the current line's tag flips,
// and Insert then moves the caret on to the next line, whose tag stays as it
// is (the list box moves its caret to the line this returns).
LRESULT ToggleTagKey(unsigned key) {
    ToggleTag();
    if (key != VK_INSERT)
        return -2;
    const LRESULT current = SendMessage(Shell.FileListBox, LB_GETCURSEL, 0, 0);
    const LRESULT count = SendMessage(Shell.FileListBox, LB_GETCOUNT, 0, 0);
    if (current == LB_ERR || current < 0 || current + 1 >= count)
        return -2;
    return current + 1;
}

LRESULT ListBoxKey(HWND window, WPARAM wParam, LPARAM lParam) {
    const unsigned key = static_cast<unsigned>(wParam);
    const bool shift = KeyDown(VK_SHIFT);
    const bool control = KeyDown(VK_CONTROL);
    if (key == VK_RETURN && shift) {
        SendMessage(window, WM_COMMAND, IDC_CMDLINE_BUTTON, MAKELPARAM(Shell.CmdLineButton, 0));
        return -2;
    }
    if (key == VK_RETURN) {
        SendMessage(window, WM_COMMAND, IDC_FILELIST, MAKELPARAM(Shell.FileListBox, LBN_DBLCLK));
        return -2;
    }
    if (key == VK_ESCAPE) {
        SendMessage(window, WM_COMMAND, IDC_KEY_ESC, MAKELPARAM(Shell.KeyButtons[12], 0));
        return -2;
    }
    if (key == VK_DELETE) {
        DeleteTaggedFiles(window);
        return -2;
    }
    if ((key == VK_SPACE || key == VK_INSERT) && !shift && !control)
        return ToggleTagKey(key);
    if (key >= 'A' && key <= 'Z' && shift && control) {
        const char drive[3] = {static_cast<char>(key), ':', '\0'};
        ChangeDirectory(Shell.CurrentDirectory, drive, window);
        return 0;
    }
    if (key >= VK_F1 && key <= VK_F12) {
        const int id = IDC_KEY_FIRST + static_cast<int>(key - VK_F1);
        SendMessage(window, WM_COMMAND, id, MAKELPARAM(Shell.KeyButtons[key - VK_F1], 0));
        return -2;
    }
    return DefWindowProc(window, WM_VKEYTOITEM, wParam, lParam);
}

LRESULT Command(HWND window, WPARAM wParam, LPARAM lParam) {
    const WPARAM id = wParam & 0xFFFF;
    if (LOWORD(lParam) == 0) {
        RunMenuCommand(window, id);
        return 0;
    }
    const WORD notification = HIWORD(lParam);
    if (notification == 0) {
        if (id >= IDC_KEY_F1 && id <= IDC_KEY_F12) {
            SetFocus(Shell.FileListBox);
            RunFunctionKey(window, static_cast<int>(id - IDC_KEY_F1));
            return 0;
        }
        if (id == IDC_CMDLINE_BUTTON) {
            SetFocus(Shell.FileListBox);
            OpenCommandLineDialog(window);
            return 0;
        }
        if (id == IDC_KEY_ESC) {
            SetFocus(Shell.FileListBox);
            ChangeToParent(window, true);
            return 0;
        }
        SetFocus(Shell.FileListBox);
        return DefWindowProc(window, WM_COMMAND, wParam, lParam);
    }
    if (notification == LBN_DBLCLK && id == IDC_FILELIST) {
        OpenSelectedLine(window);
        return 0;
    }
    if (notification == LBN_SELCHANGE && id == IDC_FILELIST) {
        ShowCaretHostName();
        return 0;
    }
    return DefWindowProc(window, WM_COMMAND, wParam, lParam);
}

LRESULT SystemCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case IDM_REBOOT:
        Shell.RebootRequested = 1;
        Shell.RestartRequested = 0;
        WriteLogEntry(" REBOOTING computer");
        PostMessage(window, WM_CLOSE, 0, 0);
        break;
    case IDM_RESTART:
        Shell.RestartRequested = 1;
        Shell.RebootRequested = 0;
        WriteLogEntry(" RESTARTING: Palvern main window");
        PostMessage(window, WM_CLOSE, 0, 0);
        break;
    case IDM_CMDLINE: OpenCommandLineDialog(window); break;
    default: break;
    }
    const LRESULT result = DefWindowProc(window, WM_SYSCOMMAND, wParam, lParam);
    // The person's choice to fill the screen or not is kept for the next start.
    const WPARAM command = wParam & 0xFFF0;
    if ((command == SC_MAXIMIZE || command == SC_RESTORE) && IsWindow(window) && !IsIconic(window)) {
        const bool maximized = IsZoomed(window) != 0;
        if (maximized != (UserSettings.Maximized != 0)) {
            UserSettings.Maximized = maximized ? 1 : 0;
            WriteMaximized(Shell.IniPath, maximized);
        }
    }
    return result;
}

void Destroy() {
    if (Shell.ClockPanel)
        KillTimer(Shell.ClockPanel, IDT_CLOCK);
    ReleasePrinterDriver();
    if (Shell.CmdLineDialogProc) {
        FreeProcInstance(Shell.CmdLineDialogProc);
        Shell.CmdLineDialogProc = nullptr;
    }
    DestroyControls();
    FinishSession();
}

}  // namespace

CommandText AssociationCommandText(const std::string& association, const std::string& fileName) {
    const std::size_t caret = association.find('^');
    CommandText command(caret == std::string::npos ? association + " " : association.substr(0, caret));
    command.insert(fileName, CommandSpanKind::OneName);
    return command;
}

std::string AssociationCommand(const std::string& association, const std::string& fileName) {
    return AssociationCommandText(association, fileName).text();
}

bool MainWindowStartFailed() { return g_startFailed; }

void RunConfiguredEntry(HWND window, const MenuEntry& entry) { ExecuteEntry(window, entry); }

LRESULT CreateMainControls(HWND window) {
    Shell.MainWindow = window;
    g_startFailed = false;
    if (LoadMenuConfiguration(window) != 0) {
        if (Shell.ClockPanel)
            KillTimer(Shell.ClockPanel, IDT_CLOCK);
        g_startFailed = true;
        PostQuitMessage(0);
        return 0;
    }
    SetMenu(window, Menus.MenuBar);
    DrawMenuBar(window);
    if (Shell.HomeDirectory.empty()) {
        Shell.HomeDirectory = ReadCurrentDirectory();
        Shell.ShownPath = Shell.HomeDirectory;
        Shell.CurrentDirectory = Shell.HomeDirectory;
    }
    unsigned drive = 0;
    dos_getdrive(&drive);
    Shell.CurrentDriveFixed = drive >= 1 && GetDriveType(static_cast<int>(drive) - 1) == DRIVE_FIXED;
    Shell.DiskInfoStale = 1;
    AddSystemMenuEntries(window);
    CreateControls(window);
    return 0;
}

namespace {

// What tells a line's entry from the others through a rebuild: its kept
// long name, else its line as the 8.3 list shows it.
std::string LineIdentity(int index) {
    if (auto kept = KeptNameOfLine(index))
        return *kept;
    return ListLineKey(ListBoxLine(Shell.FileListBox, index));
}

// Rebuilds the list keeping the tags of the entries that are still there,
// as the rebuild keeps the caret and the top line.
void RebuildKeepingTags() {
    std::set<std::string> tagged;
    const LRESULT count = SendMessage(Shell.FileListBox, LB_GETSELCOUNT, 0, 0);
    if (count > 0) {
        std::vector<int> indexes(static_cast<std::size_t>(count));
        const LRESULT got = SendMessage(Shell.FileListBox, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                        reinterpret_cast<LPARAM>(indexes.data()));
        for (LRESULT i = 0; i < got; ++i)
            tagged.insert(LineIdentity(indexes[static_cast<std::size_t>(i)]));
    }
    RefreshFileList(0);
    if (tagged.empty())
        return;
    const LRESULT lines = SendMessage(Shell.FileListBox, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < static_cast<int>(lines) - static_cast<int>(DriveLineCount); ++i)
        if (tagged.count(LineIdentity(i)))
            SendMessage(Shell.FileListBox, LB_SETSEL, TRUE, i);
}

}  // namespace

void CheckListSignature() {
    // The window gains the focus at start-up before the list is first built.
    if (!FileListBuilt() || DirectorySignature() == Shell.ListSignature)
        return;
    // The directory changed while the person was elsewhere (another window,
    // a box, a program). They did nothing to the list: the entries they had
    // tagged keep their tags through the rebuild.
    RebuildKeepingTags();
}

void OpenSelectedLine(HWND window) {
    const LRESULT index = SendMessage(Shell.FileListBox, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR)
        return;
    const std::string line = ListBoxLine(Shell.FileListBox, static_cast<int>(index));
    if (line.size() >= 4 && line[1] == '[') {
        const char drive[3] = {line[3], ':', '\0'};
        ShowStatus("CHANGING: to drive %s", drive);
        ChangeDirectory(Shell.CurrentDirectory, drive, window);
        return;
    }
    const ListLineFields fields = ParseListLine(line);
    if (fields.Volume)
        return;
    // A long-name line is read by the name kept beside it, never by its
    // (perhaps cut) text.
    const std::optional<std::string> kept = KeptNameOfLine(static_cast<int>(index));
    const std::string name = kept.value_or(fields.Name + "." + fields.Extension);
    if (fields.Directory) {
        ShowStatus("CHANGING: to %s", name.c_str());
        ChangeDirectory(Shell.CurrentDirectory, name.c_str(), window);
        return;
    }
    const std::string ext = kept ? platform::text::lowerAscii(LongNameExtension(name)) : fields.Extension;
    std::string scratch;
    if (ext == "exe" || ext == "com" || ext == "bat" || ext == "pif") {
        // A program word with blanks goes in quotes; one that holds a quote
        // could not be told from its neighbours, and is not started.
        if (name.find('"') != std::string::npos) {
            MessageBeep(0);
            return;
        }
        ShowStatus("EXECUTING: %s", name.c_str());
        const std::string program = ".\\" + name;
        const std::string command = name.find(' ') == std::string::npos ? program : "\"" + program + "\"";
        const UINT result = WinExec(command.c_str(), SW_SHOWNORMAL);
        if (UserSettings.ShrinkOnRun)
            ShowWindow(Shell.MainWindow, SW_SHOWMINIMIZED);
        if (result < 32)
            ShowExecError(window, result, scratch, command.c_str());
        ShowStatus("%s", "");
        return;
    }
    if (ext.empty())
        return;
    const std::string association = ReadAssociation(ext);
    if (association.empty())
        return;
    const CommandText command = AssociationCommandText(association, name);
    if (UserSettings.ShrinkOnRun)
        ShowWindow(Shell.MainWindow, SW_SHOWMINIMIZED);
    ShowStatus("EXECUTING: %s", command.text().c_str());
    const UINT result = WinExecCommand(command, SW_SHOWNORMAL);
    if (result < 32)
        ShowExecError(window, result, scratch, command.text().c_str());
    ShowStatus("%s", "");
}

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return CreateMainControls(window);
    case WM_SIZE:
        LayOutControls(window, wParam, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return DefWindowProc(window, message, wParam, lParam);
    case WM_GETMINMAXINFO:
        if (lParam)
            GiveFilledScreenSize(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_ERASEBKGND: EraseBackground(window, static_cast<HDC>(wParam)); return 1;
    case WM_PAINT: Paint(window); return 0;
    case WM_SETFOCUS:
        if (Shell.FileListBox) {
            CheckListSignature();
            SetFocus(Shell.FileListBox);
        }
        return 0;
    case WM_KEYUP:
    case WM_CHAR: return 0;
    case WM_QUERYOPEN: UpdateWindow(window); return 1;
    case WM_RBUTTONUP: PickUpTagged(); return 0;
    case WM_LBUTTONDOWN:
        PressPathLabel(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        ReleaseMouse(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_CLOSE: HandleCloseRequest(window); return 0;
    case WM_QUERYENDSESSION: return HandleQueryEndSession();
    case WM_DESTROY: Destroy(); return 0;
    case WM_SYSCOMMAND: return SystemCommand(window, wParam, lParam);
    case WM_COMMAND: return Command(window, wParam, lParam);
    case WM_VKEYTOITEM:
        if (static_cast<HWND>(LOWORD(lParam)) == Shell.FileListBox && Shell.FileListBox)
            return ListBoxKey(window, wParam, lParam);
        return DefWindowProc(window, message, wParam, lParam);
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
