#include "search/search_dialogs.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/exec_error.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "filepanel/file_list.h"
#include "output/list_export.h"
#include "platform/api.h"
#include "resources/PALVERN.H"
#include "search/name_search.h"
#include "search/search_results.h"
#include "search/text_search.h"

namespace {

bool IsHeaderLine(const std::string& line) { return line.rfind(" ::: ", 0) == 0; }

HWND OwnerOf(HWND dialog) {
    HWND owner = GetParent(dialog);
    return owner ? owner : Shell.MainWindow;
}

// The directory the file list shows becomes the current one again (on the
// current drive, which the searches never change).
void RestoreCurrentDirectory() {
    if (Shell.CurrentDirectory.size() > 2)
        dos_chdir(Shell.CurrentDirectory.c_str() + 2);
}

// The selected line of a result list; none selected gives -1.
int SelectedLine(HWND list, std::string& line) {
    const LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR || index < 0)
        return -1;
    line = ListBoxLine(list, static_cast<int>(index));
    return static_cast<int>(index);
}

void CloseAndRestore(HWND dialog) {
    EndDialog(dialog, 0);
    RestoreCurrentDirectory();
}

// Goto: the line's directory becomes current and its file is selected in
// the file list, beside whatever is selected there already.
void GotoFoundFile(HWND dialog) {
    std::string line;
    const HWND results = GetDlgItem(dialog, IDC_WHERE_LIST);
    const int selected = SelectedLine(results, line);
    if (selected < 0) {
        CloseAndRestore(dialog);
        return;
    }
    const std::optional<std::string> kept = KeptResultName(results, selected);
    if (IsHeaderLine(line))
        return;
    EndDialog(dialog, 1);
    // A long-name result keeps the file's whole path; an 8.3 line holds its
    // directory from a fixed column.
    std::string directory = line.size() > WHERE_DIRECTORY_COLUMN ? line.substr(WHERE_DIRECTORY_COLUMN) : "";
    std::optional<std::string> name;
    if (const std::size_t slash = kept ? kept->rfind('\\') : std::string::npos; slash != std::string::npos) {
        directory = kept->substr(0, slash == 2 ? 3 : slash);  // a root keeps its backslash: "D:\\"
        name = kept->substr(slash + 1);
    }
    if (ChangeDirectory(Shell.CurrentDirectory, directory.c_str(), Shell.MainWindow) != 0)
        return;
    // The mark and the padded name field: LB_FINDSTRING matches a prefix
    // without regard to case, and the padding keeps "readme" from finding
    // "readme.txt". A long name is found by the name the result kept.
    const std::string key = ListLineKey(line);
    const LRESULT index = name ? FindEntryLine(*name)
                               : SendMessage(Shell.FileListBox, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(key.c_str()));
    if (index == LB_ERR || index < 0)
        return;
    SendMessage(Shell.FileListBox, LB_SETSEL, TRUE, index);
    SendMessage(Shell.FileListBox, LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
}

// Runs a dialog on a copy of `text` with room for two more characters.
void RunSearchDialog(HWND parent, const char* name, DialogProc procedure, const char* text) {
    const std::size_t length = text ? std::strlen(text) : 0;
    std::vector<char> buffer(length + 3, '\0');
    if (length)
        std::memcpy(buffer.data(), text, length);
    const DialogProc proc = MakeProcInstance(procedure, Shell.Instance);
    DialogBoxParam(Shell.Instance, name, parent, proc, reinterpret_cast<LPARAM>(buffer.data()));
    FreeProcInstance(proc);
}

}  // namespace

CommandText EditorCommand(const char* fileName, const char* lineNumber) {
    const std::string& editor = UserSettings.EditorName;
    CommandText command;
    if (editor.find(".BAT") != std::string::npos)
        command.append(CommandInterpreter() + " /c ");
    command.append(editor);
    command.append(' ');
    command.insert(fileName, CommandSpanKind::OneName);
    command.append(' ');
    if (!UserSettings.EditLine.empty()) {
        command.append(UserSettings.EditLine);
        command.append(lineNumber);
    }
    return command;
}

void EditFoundFile(HWND dialog) {
    std::string line;
    const HWND results = GetDlgItem(dialog, IDC_FIND_LIST);
    const int selected = SelectedLine(results, line);
    if (selected < 0) {
        EndDialog(dialog, 0);
        return;
    }
    const std::optional<std::string> kept = KeptResultName(results, selected);
    if (IsHeaderLine(line))
        return;
    EndDialog(dialog, 1);
    if (UserSettings.EditorName.empty())
        return;
    const std::size_t nameEnd = line.find_first_of(" \t", 1);
    const std::string fileName =
        kept.value_or(line.substr(1, nameEnd == std::string::npos ? std::string::npos : nameEnd - 1));
    std::string number;
    const std::size_t open = line.find('(');
    if (open != std::string::npos) {
        const std::size_t digits = line.find_first_not_of(' ', open + 1);
        if (digits != std::string::npos)
            number = line.substr(digits, line.find_first_of(") ", digits) - digits);
    }
    ShowStatus("EXECUTING: editing %s", fileName.c_str());
    const UINT result = WinExecCommand(EditorCommand(fileName.c_str(), number.c_str()), SW_SHOWNORMAL);
    if (result < 32) {
        std::string scratch;
        ShowExecError(Shell.FileListBox, result, scratch, line.c_str());
    }
    ShowStatus("%s", "");
}

namespace {

// The controls of a results dialog and what its first button does to the
// line chosen (a double click on the line does the same).
struct ResultsControls {
    int list;
    int act;
    int cancel;
    int clipboard;
    int print;
    ListIdentity kind;
    void (*actOnChoice)(HWND dialog);
};

const ResultsControls kFindResults{IDC_FIND_LIST,  IDC_FIND_EDIT, IDC_FIND_CANCEL, IDC_FIND_CLIPBOARD,
                                   IDC_FIND_PRINT, FIND_LIST,     EditFoundFile};
const ResultsControls kWhereResults{IDC_WHERE_LIST,  IDC_WHERE_GOTO, IDC_WHERE_CANCEL, IDC_WHERE_CLIPBOARD,
                                    IDC_WHERE_PRINT, WHERE_LIST,     GotoFoundFile};

BOOL ResultsCommand(HWND dialog, const ResultsControls& controls, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<LPARAM>(wParam));
    const WORD code = HIWORD(lParam);
    if (id == controls.list) {
        if (code == LBN_DBLCLK)
            controls.actOnChoice(dialog);
        return TRUE;
    }
    if (code != 0)
        return FALSE;
    if (id == controls.act) {
        controls.actOnChoice(dialog);
    } else if (id == controls.cancel || id == IDCANCEL) {
        CloseAndRestore(dialog);
    } else if (id == controls.clipboard) {
        CopyListToClipboard(GetDlgItem(dialog, controls.list), controls.kind);
        SetFocus(GetDlgItem(dialog, controls.act));
    } else if (id == controls.print) {
        PrintList(GetDlgItem(dialog, controls.list), controls.kind);
        SetFocus(GetDlgItem(dialog, controls.act));
    } else {
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL FINDPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND list = GetDlgItem(dialog, IDC_FIND_LIST);
    switch (message) {
    case WM_INITDIALOG: {
        char* target = reinterpret_cast<char*>(lParam);
        SetCursor(UserSettings.ShareTime ? Shell.ArrowCursor : Shell.BusyCursor);
        BeginSearch();
        const int longest = SearchFilesForText(list, target);
        ReportEarlyStop(OwnerOf(dialog), "Lines");
        if (SearchMatchCount == 0) {
            if (SearchStopReason == SearchStop::None)
                MessageBox(OwnerOf(dialog), "No files found containing this string.", target,
                           MB_ICONEXCLAMATION | MB_OK);
            CloseAndRestore(dialog);
            SetCursor(Shell.ArrowCursor);
            return TRUE;
        }
        SetFocus(list);
        SendMessage(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(longest * Shell.BaseX), 0);
        SetCursor(Shell.ArrowCursor);
        return FALSE;
    }
    case WM_COMMAND: return ResultsCommand(dialog, kFindResults, wParam, lParam);
    default: return FALSE;
    }
}

BOOL WHEREPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND list = GetDlgItem(dialog, IDC_WHERE_LIST);
    switch (message) {
    case WM_INITDIALOG: {
        char* pattern = reinterpret_cast<char*>(lParam);
        if (!UserSettings.ShareTime)
            SetCursor(Shell.BusyCursor);
        BeginSearch();
        if (!std::strchr(pattern, '.'))
            std::strcat(pattern, ".*");
        const std::string header = std::string(" ::: File Target for WHERE:  ") + pattern + " :::";
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(header.c_str()));
        // The walk starts at the root of the current drive without making
        // it current, so a repaint between its steps still finds the file
        // list's directory current.
        char root[4] = "?:\\";
        unsigned drive = 0;
        dos_getdrive(&drive);
        root[0] = static_cast<char>('A' + drive - 1);
        WalkDriveForName(list, pattern, root);
        if (UserSettings.ShareTime && Shell.StatusLine)
            SetWindowText(Shell.StatusLine, "");
        RestoreCurrentDirectory();
        ReportEarlyStop(OwnerOf(dialog), "Files");
        if (SearchMatchCount == 0) {
            if (SearchStopReason == SearchStop::None)
                MessageBox(OwnerOf(dialog), "No files found matching this name.", pattern, MB_ICONEXCLAMATION | MB_OK);
            EndDialog(dialog, 0);
            SetCursor(Shell.ArrowCursor);
            return TRUE;
        }
        // The lines are longer than the list is wide: the directory needs
        // the horizontal scroll.
        SendMessage(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(SearchLongestLine * Shell.BaseX), 0);
        SetFocus(GetDlgItem(dialog, IDC_WHERE_GOTO));
        SetCursor(Shell.ArrowCursor);
        if (UserSettings.Beep)
            SignalTaskDone();
        return FALSE;
    }
    case WM_COMMAND: return ResultsCommand(dialog, kWhereResults, wParam, lParam);
    default: return FALSE;
    }
}

void FindTextInFiles(HWND parent, const char* target) { RunSearchDialog(parent, "FIND", FINDPROC, target); }

void WhereIsFile(HWND parent, const char* pattern) { RunSearchDialog(parent, "WHEREIS", WHEREPROC, pattern); }
