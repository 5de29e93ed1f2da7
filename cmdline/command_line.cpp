#include "cmdline/command_line.h"

#include <string>
#include <vector>

#include "cmdline/command_history.h"
#include "cmdline/command_split.h"
#include "core/menu_entry.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "fileops/copy_engine.h"
#include "fileops/delete_shred.h"
#include "fileops/file_operation_guard.h"
#include "filepanel/file_list.h"
#include "menus/delete_commands.h"
#include "menus/execute_entry.h"
#include "output/printing.h"
#include "platform/api.h"
#include "platform/text_case.h"
#include "resources/PALVERN.H"
#include "search/search_dialogs.h"

namespace {

// The longest command the field takes and the dialog reads back; with long
// names room for two long paths.
int CommandLimit() { return dos_getlongnames() ? 2 * DOS_MAX_PATH + 16 : 255; }

// The number of entries the drop-down list showed when it was last filled.
int HistoryCount = 0;

using platform::text::upperAscii;

LRESULT ToCombo(HWND dialog, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessage(dialog, IDC_CMDLINE_COMBO, message, wParam, lParam);
}

bool Checked(HWND dialog, int id) { return SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0) != 0; }

void ShowControl(HWND dialog, int id, bool shown) { ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE); }

void EndCommandLineDialog(HWND dialog) {
    DestroyWindow(dialog);
    if (Shell.CmdLineDialogProc)
        FreeProcInstance(Shell.CmdLineDialogProc);
    Shell.CmdLineDialog = 0;
    Shell.CmdLineDialogProc = nullptr;
}

// A nested loop inside a command may have ended the dialog already.
bool StillOpen(HWND dialog) { return IsWindow(dialog) && Shell.CmdLineDialog == dialog; }

void Remember(HWND dialog, const std::string& command) {
    switch (TypedCommands.Append(command)) {
    case CommandHistory::Kept::Yes: break;
    case CommandHistory::Kept::NoNode:
        MessageBox(dialog, "Not enough memory to add another node to the command list.", "Insufficient Memory",
                   MB_OK | MB_ICONEXCLAMATION);
        break;
    case CommandHistory::Kept::NoText:
        MessageBox(dialog, "Not enough memory to add another command string to the list.", "Insufficient Memory",
                   MB_OK | MB_ICONEXCLAMATION);
        break;
    }
}

// A typed "A:": the dialog stays open and the history does not keep it.
void ChangeDrive(const std::string& typed) {
    const char letter = upperAscii(typed[0]);
    if (!Shell.CurrentDirectory.empty() && letter == upperAscii(Shell.CurrentDirectory[0]))
        return;
    ShowStatus("CHANGING: to drive %s", typed.c_str());
    SetCursor(Shell.BusyCursor);
    // A drive that does not exist stays unchanged; the current one is read
    // again all the same.
    if (letter >= 'A' && letter <= 'Z')
        dos_chdrive(letter - 'A' + 1);
    unsigned drive = 0;
    dos_getdrive(&drive);
    Shell.CurrentDriveFixed = GetDriveType(static_cast<int>(drive) - 1) == DRIVE_FIXED;
    Shell.CurrentDirectory = ReadCurrentDirectory().substr(0, MaxDirectoryText());
    Shell.ShownPath = Shell.CurrentDirectory;
    RefreshFileList(1);
    SetWindowText(Shell.PathLabel, Shell.CurrentDirectory.c_str());
    InvalidateRect(Shell.FileListBox, nullptr, TRUE);
    SetFocus(Shell.FileListBox);
    SetCursor(Shell.ArrowCursor);
}

// ---- The built-ins --------------------------------------------------------------

void ChangeDirectoryCommand(HWND dialog, const TypedCommand& command) {
    ShowStatus("CHANGING: to %s", command.First.c_str());
    ChangeDirectory(Shell.CurrentDirectory, command.First.c_str(), dialog);
}

void CopyCommand(HWND dialog, const TypedCommand& command) {
    std::vector<std::string> destinations = RestNames(command);
    if (destinations.empty())
        destinations.emplace_back();
    for (const std::string& destination : destinations) {
        ShowStatus("COPYING: %s -> %s", command.First.c_str(), destination.c_str());
        CopyOrMoveSpec(dialog, command.First.c_str(), destination.c_str(), COPY_SPEC_COPY, RefreshFileList);
    }
    ShowStatus("%s", "");
}

void DeleteCommand(HWND dialog, const TypedCommand& command) {
    if (RefusedWhileBusy(dialog))
        return;
    for (const std::string& name : CommandNames(command)) {
        ShowStatus("DELETING: file %s", name.c_str());
        DeleteFileSpec(name.c_str());
    }
    ShowStatus("%s", "");
}

void MoveCommand(HWND dialog, const TypedCommand& command) {
    // The whole rest is the one destination, blanks and all.
    const std::string destination = RestAsOneName(command);
    ShowStatus("MOVING: %s => %s", command.First.c_str(), destination.c_str());
    CopyOrMoveSpec(dialog, command.First.c_str(), destination.c_str(), COPY_SPEC_MOVE, RefreshFileList);
    ShowStatus("%s", "");
}

void MakeDirectoryCommand(HWND, const TypedCommand& command) {
    for (const std::string& name : CommandNames(command)) {
        ShowStatus("MAKING: directory %s", name.c_str());
        dos_mkdir(name.c_str());
    }
    RefreshFileList(1);
}

void RemoveDirectoryCommand(HWND dialog, const TypedCommand& command) {
    if (RefusedWhileBusy(dialog))
        return;
    for (const std::string& name : CommandNames(command)) {
        ShowStatus("REMOVING: directory %s", name.c_str());
        dos_rmdir(name.c_str());
    }
    RefreshFileList(1);
}

void WhereCommand(HWND, const TypedCommand& command) {
    ShowStatus("WHERE IS: %s", command.First.c_str());
    WhereIsFile(Shell.MainWindow, command.First.c_str());
    ShowStatus("%s", "");
}

void FindCommand(HWND, const TypedCommand& command) {
    ShowStatus("FINDING: %s", command.First.c_str());
    FindTextInFiles(Shell.MainWindow, command.First.c_str());
    ShowStatus("%s", "");
}

void DeleteTreeCommand(HWND, const TypedCommand& command) {
    for (const std::string& name : CommandNames(command)) {
        ShowStatus("DELETING: directory %s", name.c_str());
        DeleteDirectoryTree(Shell.MainWindow, name.c_str());
    }
    ShowStatus("%s", "");
}

void FormFeedCommand(HWND, const TypedCommand&) {
    ShowStatus("FORMFEED: to printer...");
    SetCursor(Shell.BusyCursor);
    PrintFormFeed();
    SetCursor(Shell.ArrowCursor);
    ShowStatus("%s", "");
}

void ShredCommand(HWND dialog, const TypedCommand& command) {
    if (RefusedWhileBusy(dialog))
        return;
    ShowStatus("SHREDDING: %s %s", command.First.c_str(), command.Rest.c_str());
    if (MessageBoxPrintf(Shell.MainWindow, "Shredding", MB_OKCANCEL | MB_ICONQUESTION,
                         "Please verify shredding of %s %s.", command.First.c_str(), command.Rest.c_str())
        != IDOK)
        return;
    for (const std::string& name : CommandNames(command))
        ShredFile(name.c_str());
    RefreshFileList(1);
}

struct BuiltIn {
    const char* Verb;
    void (*Run)(HWND dialog, const TypedCommand& command);
};

// In the order the verb is compared with them.
const BuiltIn kBuiltIns[] = {
    {"CD", ChangeDirectoryCommand}, {"COPY", CopyCommand},          {"DEL", DeleteCommand},  {"MOVE", MoveCommand},
    {"MD", MakeDirectoryCommand},   {"RD", RemoveDirectoryCommand}, {"WHERE", WhereCommand}, {"FIND", FindCommand},
    {"DELDIR", DeleteTreeCommand},  {"FORMFEED", FormFeedCommand},  {"SHRED", ShredCommand},
};

const BuiltIn* FindBuiltIn(const std::string& verb) {
    for (const BuiltIn& builtIn : kBuiltIns)
        if (platform::text::equalsNoCase(verb, builtIn.Verb))
            return &builtIn;
    return nullptr;
}

WORD ChosenRunMode(HWND dialog) {
    if (Checked(dialog, IDC_CMDLINE_ICON))
        return RUNMODE_MINIMIZED_NOACTIVATE;
    if (Checked(dialog, IDC_CMDLINE_FULLSCREEN))
        return RUNMODE_MAXIMIZED;
    return RUNMODE_NORMAL;
}

void RunProgram(HWND dialog, const TypedCommand& command) {
    MenuEntry entry;
    entry.ExePath = command.Verb;
    if (!command.First.empty() || !command.Rest.empty())
        entry.Switches = command.Rest.empty() ? command.First : command.First + " " + command.Rest;
    entry.RunMode = ChosenRunMode(dialog);
    ExecuteEntry(Shell.MainWindow, entry);
}

void RefillHistory(HWND dialog) {
    ToCombo(dialog, CB_RESETCONTENT);
    HistoryCount = FillHistory(dialog);
}

// ---- The buttons ----------------------------------------------------------------

BOOL DeleteHistoryEntries(HWND dialog) {
    const LRESULT selected = ToCombo(dialog, CB_GETCURSEL);
    if (selected < 0)
        return TRUE;
    const std::size_t position =
        TypedCommands.PositionOfLine(static_cast<std::size_t>(HistoryCount), static_cast<std::size_t>(selected));
    if (HistoryCount > 1 && Checked(dialog, IDC_CMDLINE_DOWNWARDS))
        TypedCommands.Delete(position, CommandHistory::Cleanup::Downwards);
    else if (HistoryCount > 1 && Checked(dialog, IDC_CMDLINE_UPWARDS))
        TypedCommands.Delete(position, CommandHistory::Cleanup::Upwards);
    else if (HistoryCount > 0 && Checked(dialog, IDC_CMDLINE_CURRENT))
        TypedCommands.Delete(position, CommandHistory::Cleanup::Current);
    else
        return FALSE;
    RefillHistory(dialog);
    return TRUE;
}

BOOL RunTypedCommand(HWND dialog) {
    std::vector<char> buffer(static_cast<std::size_t>(CommandLimit()) + 1, '\0');
    ToCombo(dialog, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    const std::string typed = buffer.data();
    if (!typed.empty()) {
        if (typed.size() == 2 && typed[1] == ':') {
            ChangeDrive(typed);
            return TRUE;
        }
        SetCursor(Shell.BusyCursor);
        Remember(dialog, typed);
        const TypedCommand command = SplitTypedCommand(typed, dos_getlongnames() != 0);
        if (const BuiltIn* builtIn = FindBuiltIn(command.Verb)) {
            builtIn->Run(dialog, command);
            SetFocus(Shell.FileListBox);
            SetCursor(Shell.ArrowCursor);
        } else {
            RunProgram(dialog, command);
            if (StillOpen(dialog))
                RefillHistory(dialog);
            SetCursor(Shell.ArrowCursor);
            ShowStatus("%s", "");
        }
    }
    if (!UserSettings.KeepOpen && StillOpen(dialog))
        EndCommandLineDialog(dialog);
    return TRUE;
}

}  // namespace

void CreateCommandHistory() {
    TypedCommands.Clear();
    HistoryCount = 0;
}

int FillHistory(HWND dialog) {
    int count = 0;
    for (const std::string& command : TypedCommands.OldestFirst()) {
        ToCombo(dialog, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(command.c_str()));
        ++count;
    }
    SetFocus(GetDlgItem(dialog, IDC_CMDLINE_COMBO));
    CheckDlgButton(dialog, IDC_CMDLINE_CURRENT, 1);
    CheckDlgButton(dialog, IDC_CMDLINE_UPWARDS, 0);
    CheckDlgButton(dialog, IDC_CMDLINE_DOWNWARDS, 0);
    ShowControl(dialog, IDC_CMDLINE_UPWARDS, count >= 2);
    ShowControl(dialog, IDC_CMDLINE_DOWNWARDS, count >= 2);
    ShowControl(dialog, IDC_CMDLINE_CURRENT, count >= 1);
    ShowControl(dialog, IDC_CMDLINE_DELETE, count >= 1);
    return count;
}

void DeleteFileSpec(const char* name) {
    const std::string text = name ? name : "";
    if (text.find_first_of("*?") != std::string::npos) {
        // The names are taken first, so that the deletions never disturb
        // the search that finds them.
        std::vector<std::string> matches;
        dos_find_t found;
        if (dos_findfirst(text.c_str(), DOS_A_RDONLY | DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_ARCH, &found) == 0) {
            do {
                matches.emplace_back(found.name);
            } while (dos_findnext(&found) == 0);
        }
        if (matches.empty())
            return;
        const std::size_t cut = text.find_last_of("\\:");
        const std::string directory = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
        for (const std::string& match : matches) {
            ShowStatus("DELETING: file %s", match.c_str());
            dos_unlink((directory + match).c_str());
        }
    } else {
        ShowStatus("DELETING: file %s", text.c_str());
        dos_unlink(text.c_str());
    }
    ShowStatus("%s", "");
    RefreshFileList(1);
}

BOOL CMDPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        ToCombo(dialog, CB_LIMITTEXT, static_cast<WPARAM>(CommandLimit()));
        HistoryCount = FillHistory(dialog);
        ShowWindow(GetDlgItem(dialog, IDC_CMDLINE_COMBO), SW_SHOW);
        return FALSE;
    case WM_COMMAND: {
        const WORD notification = HIWORD(lParam);
        if (wParam == IDCANCEL || (wParam == IDC_CMDLINE_CANCEL && notification == 0)) {
            EndCommandLineDialog(dialog);
            return TRUE;
        }
        if (notification != 0)
            return FALSE;
        if (wParam == IDC_CMDLINE_DELETE)
            return DeleteHistoryEntries(dialog);
        if (wParam == IDC_CMDLINE_OK)
            return RunTypedCommand(dialog);
        return FALSE;
    }
    case WM_DESTROY:
        // Destroyed with its owner, the main window: the loop must not offer
        // its messages to a window that is gone.
        if (Shell.CmdLineDialog == dialog)
            Shell.CmdLineDialog = 0;
        return FALSE;
    default: return FALSE;
    }
}
