#include "output/list_export.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "filepanel/file_list.h"
#include "output/printing.h"
#include "platform/api.h"

namespace {

// A listing is printed from a file of its own in TEMP, made new and
// exclusively with a name of the layer's choosing (12 characters, as long as
// "$PVTEMP$.$$$"): a fixed name in a directory other users write to could be
// a file or a link one of them made first.
constexpr std::size_t kTemporaryNameLength = 12;
constexpr std::size_t kLongestTemporaryPath = 69;

// The lines a list gives: the tagged lines of the file list, every line of
// the others, in list order.
std::vector<std::string> LinesTaken(HWND list, int identity) {
    std::vector<std::string> lines;
    std::vector<std::optional<std::string>> kept;
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (identity == FILES_LIST && SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
            continue;
        lines.push_back(ListBoxLine(list, static_cast<int>(i)));
        kept.push_back(identity == FILES_LIST ? KeptNameOfLine(static_cast<int>(i)) : std::nullopt);
    }
    // Long names go out whole, in a name column as wide as the longest.
    std::size_t width = SHORT_NAME_COLUMN;
    for (const std::optional<std::string>& name : kept)
        if (name)
            width = std::max(width, DisplayWidth(*name));
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (kept[i])
            lines[i] = WithWholeName(lines[i], *kept[i], width);
    return lines;
}

void BlankTabsOfFoundLine(std::string& line) {
    for (std::size_t at : {std::size_t{13}, std::size_t{20}})
        if (at < line.size())
            line[at] = ' ';
}

void EndOfTask() {
    ShowStatus("%s", "");
    if (UserSettings.Beep)
        SignalTaskDone();
}

// The temporary file goes as it came, through its handle: its name may
// have been given to another entry since.
void RemoveTemporaryListFile(int handle) {
    dos_unlinktemp(handle);
    dos_close(handle);
}

// The file printed from where it was written: its handle, back at its start
// and reading text.
void PrintTemporaryListFile(int handle, int identity) {
    dos_lseek(handle, 0, DOS_SEEK_SET);
    dos_setmode(handle, DOS_O_TEXT);
    PrintFiles(handle, identity);
}

void ShowTemporaryFileProblem() {
    MessageBoxPrintf(Shell.MainWindow, "File Write Problem", MB_ICONSTOP | MB_OK, "%s",
                     "Palvern is unable to create a temporary file that is needed to hold the listbox data for "
                     "printing.  Check to see that your TEMP environment variable points to a drive that has "
                     "sufficient room and that the directory you specify actually exists.");
}

}  // namespace

const char* ListName(int identity) {
    switch (identity) {
    case FILES_LIST: return "Files ListBox";
    case FIND_LIST: return "Find ListBox";
    case WHERE_LIST: return "Where ListBox";
    case CLIPBOARD_TEXT: return "Clipboard";
    default: return "";
    }
}

std::string ClipboardLine(int identity, int taken, const std::string& line) {
    std::string edited = line;
    if (identity == FIND_LIST && taken > 0)
        BlankTabsOfFoundLine(edited);
    return edited.empty() ? edited : edited.substr(1);
}

std::string ListFileLine(int identity, int taken, const std::string& line) {
    std::string edited = line;
    if (taken == 0 || edited.empty())
        return edited;
    if (identity == FIND_LIST)
        BlankTabsOfFoundLine(edited);
    else
        edited[0] = ' ';
    return edited;
}

int CreateTemporaryListFile() {
    const std::string temp = EnvironmentValue("TEMP");
    std::string directory = temp;
    if (directory.empty()) {
        char current[DOS_MAX_FILE_PATH + 1] = {};
        if (dos_getcwd(current, sizeof current))
            directory = current;
    }
    if (!directory.empty() && directory.back() != '\\')
        directory += '\\';
    if (directory.size() + kTemporaryNameLength > kLongestTemporaryPath) {
        MessageBoxPrintf(Shell.MainWindow, "File Write Problem", MB_ICONSTOP | MB_OK,
                         "Palvern is unable to create the temporary file that is needed to hold the data for "
                         "printing, because the directory your TEMP environment variable names is too long:\n\n   "
                         "  %s\n\nSet TEMP to a directory whose path is at most 56 characters long.",
                         temp.c_str());
        return -1;
    }
    char made[DOS_MAX_FILE_PATH + 1] = {};
    std::memcpy(made, directory.c_str(), directory.size() + 1);
    const int handle = dos_creattemp(made, DOS_A_NORMAL);
    if (handle < 0) {
        ShowTemporaryFileProblem();
        return -1;
    }
    return handle;
}

void CopyListToClipboard(HWND list, int identity) {
    const std::vector<std::string> lines = LinesTaken(list, identity);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += ClipboardLine(identity, static_cast<int>(i), lines[i]) + "\r\n";
    const HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(text.size() + 1));
    auto* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        MessageBox(Shell.MainWindow,
                   "Not enough memory to copy this list to the clipboard.  Perhaps you can free some by closing "
                   "another process, then try it again.",
                   "Insufficient Memory", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    std::memcpy(bytes, text.data(), text.size());
    GlobalUnlock(block);
    if (!OpenClipboard(list)) {
        // Another task holds the clipboard open: its content stays as it is.
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    ShowStatus("COPYING: %s -> clipboard ", ListName(identity));
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    EndOfTask();
}

void WriteListToFile(HWND list, int handle, int identity) {
    const std::vector<std::string> lines = LinesTaken(list, identity);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = ListFileLine(identity, static_cast<int>(i), lines[i]) + "\n";
        dos_write(handle, line.data(), static_cast<unsigned>(line.size()));
    }
}

void PrintList(HWND list, int identity) {
    const int handle = CreateTemporaryListFile();
    if (handle < 0)
        return;
    ShowStatus("COPYING: %s -> printer", ListName(identity));
    dos_setmode(handle, DOS_O_TEXT);
    WriteListToFile(list, handle, identity);
    PrintTemporaryListFile(handle, identity);
    RemoveTemporaryListFile(handle);
    EndOfTask();
}

namespace {

// FILECLIP's work, to the file `path`; without a path, to the open file
// `temporary` of a print, which then shows no status text and gives no
// end-of-task signal of its own.
int SaveClipboardTo(const char* path, int temporary) {
    // Closed on every path, but only when this call opened it.
    const bool opened = OpenClipboard(Shell.MainWindow) != FALSE;
    auto closeClipboard = [opened] {
        if (opened)
            CloseClipboard();
    };
    const UINT format = IsClipboardFormatAvailable(CF_TEXT) ? CF_TEXT : CF_OEMTEXT;
    const HGLOBAL data(IsClipboardFormatAvailable(format) ? GetClipboardData(format) : HANDLE(0));
    if (!data) {
        MessageBox(Shell.MainWindow, "There is no text in the clipboard, so PV is unable to write it to a text file.",
                   "No Text", MB_ICONEXCLAMATION | MB_OK);
        closeClipboard();
        return -1;
    }
    const auto* text = static_cast<const char*>(GlobalLock(data));
    if (!text) {
        MessageBox(Shell.MainWindow,
                   "Not enough memory to copy the clipboard to a file.  You might be able to close another "
                   "application and free enough memory to try this again.",
                   "No Memory", MB_ICONEXCLAMATION | MB_OK);
        closeClipboard();
        return -1;
    }
    const int handle = path ? dos_open(path, DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC | DOS_O_BINARY) : temporary;
    if (handle < 0) {
        SignalTaskDone();
        MessageBoxPrintf(Shell.MainWindow, "Bad Destination", MB_ICONEXCLAMATION | MB_OK,
                         "Unable to open destination %s", path);
        GlobalUnlock(data);
        closeClipboard();
        return -1;
    }
    if (path)
        ShowStatus("COPYING: clipboard -> %s", path);
    // The block may lack its terminator; the file always ends with one.
    const std::size_t length = strnlen(text, GlobalSize(data));
    dos_write(handle, text, static_cast<unsigned>(length));
    dos_write(handle, "", 1);
    if (path)
        dos_close(handle);
    GlobalUnlock(data);
    closeClipboard();
    if (path)
        EndOfTask();
    return 0;
}

}  // namespace

int SaveClipboardText(const char* path) { return path ? SaveClipboardTo(path, -1) : -1; }

void PrintClipboard() {
    const int handle = CreateTemporaryListFile();
    if (handle < 0)
        return;
    ShowStatus("COPYING: clipboard -> printer");
    if (SaveClipboardTo(nullptr, handle) == 0)
        PrintTemporaryListFile(handle, CLIPBOARD_TEXT);
    RemoveTemporaryListFile(handle);
    EndOfTask();
}

void CheckClipboard() {
    ShowStatus("TESTING: clipboard for text data");
    const bool opened = OpenClipboard(Shell.MainWindow) != FALSE;
    bool text = false;
    bool oem = false;
    if (IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT)) {
        text = GetClipboardData(CF_TEXT) != 0;
        oem = GetClipboardData(CF_OEMTEXT) != 0;
    }
    MessageBoxPrintf(Shell.MainWindow, "Clipboard Check", MB_OK,
                     "The clipboard currently contains %s%s%s%s data.\n\n(Note that there may be data in the "
                     "clipboard in other special formats - Palvern looks only for the two text formats.)",
                     text ? "TEXT" : "", text && oem ? " and " : "", oem ? "OEM TEXT" : "",
                     !text && !oem ? "NO text" : "");
    if (opened)
        CloseClipboard();
    EndOfTask();
}
