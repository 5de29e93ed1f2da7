#include "fileops/file_dialogs.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "core/settings.h"
#include "core/share_pace.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "fileops/copy_engine.h"
#include "fileops/file_operation_guard.h"
#include "filepanel/file_list.h"
#include "filepanel/list_line.h"
#include "platform/api.h"
#include "resources/PALVERN.H"

namespace {

// ---- The file list's lines ------------------------------------------------------

struct Operand {
    std::string Name;
    bool Directory = false;
};

// The tagged entry lines other than the volume line, in list order, read
// before any work begins.
std::vector<Operand> TaggedOperands() {
    std::vector<Operand> operands;
    if (!Shell.FileListBox)
        return operands;
    const int entries = EntryLineCount();
    for (int i = 0; i < entries; ++i) {
        if (SendMessage(Shell.FileListBox, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
            continue;
        const std::string line = ListBoxLine(Shell.FileListBox, i);
        if (IsDriveLine(line) || IsVolumeLine(line))
            continue;
        const ListLineFields fields = ParseListLine(line);
        operands.push_back({KeptNameOfLine(i).value_or(ListEntryName(fields)), fields.Directory != 0});
    }
    return operands;
}

// The current line as an operand; none for no line, a drive line or the
// volume line.
bool CurrentOperand(Operand& operand) {
    if (!Shell.FileListBox)
        return false;
    const LRESULT index = SendMessage(Shell.FileListBox, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR)
        return false;
    const std::string line = ListBoxLine(Shell.FileListBox, static_cast<int>(index));
    if (line.empty() || IsDriveLine(line) || IsVolumeLine(line))
        return false;
    const ListLineFields fields = ParseListLine(line);
    operand = {KeptNameOfLine(static_cast<int>(index)).value_or(ListEntryName(fields)), fields.Directory != 0};
    return true;
}

void WaitCursorInFastMode() {
    if (CurrentCopyMode() == CopyMode::Fast)
        SetCursor(LoadCursor(0, IDC_WAIT));
}

// In SAFE mode a walk of the tagged files lets the messages through every
// few milliseconds (WalkPace).
void PumpInSafeMode(WalkPace& pace) {
    if (CurrentCopyMode() != CopyMode::Safe || !pace.entryDone())
        return;
    PumpMessages();
    pace.served();
}

// Between two moves of the tagged files the walk lets messages through as
// one operation under way.
void ShareTimeBetweenMoves(WalkPace& pace) {
    if (CurrentCopyMode() != CopyMode::Safe || !pace.entryDone())
        return;
    ShareTimeDuring(FileOperation::Move);
    pace.served();
}

void SignalWhenBeepIsOn() {
    if (UserSettings.Beep)
        SignalTaskDone();
}

std::string DialogText(HWND dialog, int id, int longest) {
    std::vector<char> buffer(static_cast<std::size_t>(longest) + 1, '\0');
    GetDlgItemText(dialog, id, buffer.data(), longest + 1);
    return buffer.data();
}

// Gives one file the packed date and time through a handle opened for
// reading. A file that cannot be opened (or is a link) is false.
bool StampFile(const std::string& name, WORD date, WORD time) {
    const int handle = dos_open(name.c_str(), DOS_O_RDONLY | DOS_O_BINARY | DOS_O_NOFOLLOW);
    if (handle < 0)
        return false;
    dos_setftime(handle, date, time);
    dos_close(handle);
    return true;
}

// A date and a time packed as a directory entry holds them: the years since
// 1980, the month and the day; the hour and the minute, no seconds.
WORD PackedDate(int yearsSince1980, int month, int day) {
    return static_cast<WORD>((yearsSince1980 << 9) + (month << 5) + day);
}
WORD PackedTime(int hour, int minute) { return static_cast<WORD>((hour << 11) + (minute << 5)); }

// Gives each tagged file (not a directory) the date and time, the status
// line naming it after `status`; in SAFE mode messages are pumped between
// two files every few milliseconds.
void StampTagged(const char* status, WORD date, WORD time) {
    WalkPace pace;
    const DosBatch batch;
    for (const Operand& operand : TaggedOperands()) {
        if (operand.Directory)
            continue;
        ShowPassingStatus("%s%s", status, operand.Name.c_str());
        if (StampFile(operand.Name, date, time))
            PumpInSafeMode(pace);
    }
}

// ---- The numbers of the SETDATE fields ------------------------------------------------

// The decimal conversion of the C run time: blanks and tabs, an optional
// sign, then digits, kept in 16 bits.
short DecimalAt(const std::string& text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    unsigned value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = (value * 10 + static_cast<unsigned>(text[at] - '0')) & 0xFFFF;
        ++at;
    }
    return static_cast<short>(negative ? (0x10000 - value) & 0xFFFF : value);
}

// Over the digits at `at`, then over every character that is not a digit.
std::size_t PassOn(const std::string& text, std::size_t at) {
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

const char* const kFullDate = "Full date required, or click on [Cancel] button to quit.";

SetDateValues g_setDate;
LPARAM g_setDateMode = 0;  // 0 file mode, else the system clock

// ---- The system clock ---------------------------------------------------------------

void SetClockTo(HWND owner, const SetDateValues& values) {
    dos_time_t time;
    time.hour = static_cast<BYTE>(values.Hour);
    time.minute = static_cast<BYTE>(values.Minute);
    dos_date_t date;
    date.month = static_cast<BYTE>(values.Month);
    date.day = static_cast<BYTE>(values.Day);
    date.year = static_cast<WORD>(1980 + values.Year);
    const int access = dos_clockaccess();
    if (access == DOS_CLOCK_SETTABLE && dos_settime(&time) == 0 && dos_setdate(&date) == 0)
        return;
    // A clock left as it was must not look like a clock that was set.
    const char* why = access == DOS_CLOCK_NOT_ENABLED
                          ? "Palvern sets it only when SYSTEM.INI has SetClock=1 in its [Session] section."
                          : "This process has no privilege to set it (the CAP_SYS_TIME capability).";
    MessageBoxPrintf(owner, "System Clock Not Changed", MB_ICONEXCLAMATION | MB_OK,
                     "The system clock was not changed.  %s\n\nThis machine's clock is kept by its operating "
                     "system: set it there (as its administrator, with timedatectl or date, or through a time "
                     "server).",
                     why);
}

void StampTaggedFiles(const SetDateValues& values) {
    StampTagged("CHANGING: FILE Date/Time of ", PackedDate(values.Year, values.Month, values.Day),
                PackedTime(values.Hour, values.Minute));
    RefreshFileList(0);
}

// What a WM_COMMAND means to a dialog with OK and Cancel. Cancel, and
// IDCANCEL (Esc), have already ended the dialog when Cancelled comes back;
// Other is a command the dialog leaves alone (a control's notification, or
// another button).
enum class Pressed { Other, Ok, Cancelled };

Pressed ButtonPressed(HWND dialog, WPARAM wParam, LPARAM lParam, int ok, int cancel) {
    if (HIWORD(lParam) != 0)
        return Pressed::Other;
    if (wParam == static_cast<WPARAM>(cancel) || wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return Pressed::Cancelled;
    }
    return wParam == static_cast<WPARAM>(ok) ? Pressed::Ok : Pressed::Other;
}

}  // namespace

// ---- SETDATE's checks ---------------------------------------------------------------

DateRejection ReadDateText(const std::string& text, SetDateValues& values) {
    if (text.empty())
        return {"No Date", kFullDate, IDC_SETDATE_DATE};
    values.Month = DecimalAt(text, 0);
    std::size_t at = PassOn(text, 0);
    if (at >= text.size())
        return {"No Day", kFullDate, IDC_SETDATE_DATE};
    if (values.Month < 1 || values.Month > 12)
        return {"Bad Month", "The month you have entered doesn't exist.", IDC_SETDATE_DATE};
    values.Day = DecimalAt(text, at);
    at = PassOn(text, at);
    if (at >= text.size())
        return {"No Year", kFullDate, IDC_SETDATE_DATE};
    const int month = values.Month;
    const int day = values.Day;
    if (day < 1 || (month == 2 && day > 29) || ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30)
        || day > 31)
        return {"Bad Day", "30 days hath September, April, June and November...", IDC_SETDATE_DATE};
    const short typed = DecimalAt(text, at);
    // 80-99 are 1980-1999 as always; 00-79, which the file list shows for
    // 2000-2079, are those years.
    values.Year = static_cast<short>(typed >= 0 && typed < 80 ? typed + 20 : typed - 80);
    if (typed < 0 || typed > 99)
        return {"Bad Year", "DOS file year must be between 1981 and 1999.", IDC_SETDATE_DATE};
    return {};
}

DateRejection ReadTimeText(const std::string& text, SetDateValues& values) {
    if (text.empty())
        return {"No Time", "Hour and minute required, or click on [Cancel] button to quit.", IDC_SETDATE_TIME};
    values.Hour = DecimalAt(text, 0);
    const std::size_t at = PassOn(text, 0);
    if (at >= text.size())
        return {"No Minute", "Minute required, or click on [Cancel] button to quit.", IDC_SETDATE_TIME};
    if (values.Hour < 0 || values.Hour > 23)
        return {"Bad Hour", "Hour must be between 1 and 23.", IDC_SETDATE_TIME};
    values.Minute = DecimalAt(text, at);
    if (values.Minute < 0 || values.Minute > 59)
        return {"Bad Minute", "Minute must be between 1 and 59.", IDC_SETDATE_TIME};
    return {};
}

SetDateValues& SetDateState() { return g_setDate; }

// ---- The dialogs ----------------------------------------------------------------------

BOOL CHGATTRPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: SetFocus(GetDlgItem(dialog, IDC_CHGATTR_READONLY)); return FALSE;
    case WM_COMMAND: {
        const Pressed pressed = ButtonPressed(dialog, wParam, lParam, IDC_CHGATTR_OK, IDC_CHGATTR_CANCEL);
        if (pressed != Pressed::Ok)
            return pressed == Pressed::Cancelled;
        unsigned value = 0;
        if (IsDlgButtonChecked(dialog, IDC_CHGATTR_READONLY))
            value += DOS_A_RDONLY;
        if (IsDlgButtonChecked(dialog, IDC_CHGATTR_HIDDEN))
            value += DOS_A_HIDDEN;
        if (IsDlgButtonChecked(dialog, IDC_CHGATTR_SYSTEM))
            value += DOS_A_SYSTEM;
        if (IsDlgButtonChecked(dialog, IDC_CHGATTR_ARCHIVE))
            value += DOS_A_ARCH;
        SendMessage(Shell.FileListBox, WM_SETREDRAW, FALSE, 0);
        {
            const DosBatch batch;
            for (const Operand& operand : TaggedOperands()) {
                // A refusal is not reported: the rebuilt list shows what took.
                dos_setfileattr(operand.Name.c_str(), value + (operand.Directory ? DOS_A_SUBDIR : 0));
                ShowPassingStatus("ATTRIBUTES: %s", operand.Name.c_str());
            }
        }
        EndDialog(dialog, 1);
        SendMessage(Shell.FileListBox, WM_SETREDRAW, TRUE, 0);
        RefreshFileList(0);
        ShowStatus("%s", "");
        SignalWhenBeepIsOn();
        return TRUE;
    }
    default: return FALSE;
    }
}

BOOL SETDATEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        g_setDateMode = lParam;
        if (g_setDateMode != 0) {
            SetWindowText(dialog, "Change SYSTEM Date/Time");
            ShowStatus("CHANGING: SYSTEM Date/Time");
            dos_date_t date;
            dos_time_t time;
            dos_getdate(&date);
            dos_gettime(&time);
            g_setDate = {static_cast<short>(date.month), static_cast<short>(date.day),
                         static_cast<short>(date.year - 1980), static_cast<short>(time.hour),
                         static_cast<short>(time.minute)};
        }
        if (g_setDateMode != 0 || g_setDate.Year != 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%02d/%02d/%02d", g_setDate.Month, g_setDate.Day,
                          (g_setDate.Year + 80) % 100);
            SetDlgItemText(dialog, IDC_SETDATE_DATE, text);
            std::snprintf(text, sizeof text, "%02d:%02d", g_setDate.Hour, g_setDate.Minute);
            SetDlgItemText(dialog, IDC_SETDATE_TIME, text);
        }
        SetFocus(GetDlgItem(dialog, IDC_SETDATE_DATE));
        return FALSE;
    }
    case WM_COMMAND: {
        const Pressed pressed = ButtonPressed(dialog, wParam, lParam, IDC_SETDATE_OK, IDC_SETDATE_CANCEL);
        if (pressed != Pressed::Ok)
            return pressed == Pressed::Cancelled;
        const std::string dateText = DialogText(dialog, IDC_SETDATE_DATE, 9);
        if (!dateText.empty())
            WaitCursorInFastMode();
        DateRejection rejection = ReadDateText(dateText, g_setDate);
        if (!*rejection.Caption)
            rejection = ReadTimeText(DialogText(dialog, IDC_SETDATE_TIME, 9), g_setDate);
        if (*rejection.Caption) {
            MessageBox(dialog, rejection.Text, rejection.Caption, MB_ICONEXCLAMATION | MB_OK);
            SetFocus(GetDlgItem(dialog, rejection.Field));
            SetCursor(Shell.ArrowCursor);
            return TRUE;
        }
        EndDialog(dialog, 1);
        if (g_setDateMode != 0)
            SetClockTo(dialog, g_setDate);
        else
            StampTaggedFiles(g_setDate);
        ShowStatus("%s", "");
        SetCursor(Shell.ArrowCursor);
        SignalWhenBeepIsOn();
        return TRUE;
    }
    default: return FALSE;
    }
}

namespace {

// The longest path a field takes in the name mode of the DOS services.
std::size_t LongestTypedPath() { return dos_getlongnames() ? DOS_MAX_PATH - 1 : MAX_PATH_TEXT; }

// A typed name that DOS cannot hold (a blank in one of its names) is
// refused with a box that names the part at fault, before anything is done.
// Long names may hold blanks.
bool RefusedAsNoDosName(HWND owner, const std::string& typed) {
    if (dos_getlongnames())
        return false;
    const std::size_t first = typed.find_first_not_of(' ');
    const std::size_t blank = first == std::string::npos ? first : typed.find(' ', first);
    if (blank == std::string::npos || blank > typed.find_last_not_of(' '))
        return false;
    const std::size_t start = typed.find_last_of("\\:", blank);
    const std::size_t end = typed.find('\\', blank);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    const std::string name = typed.substr(from, end == std::string::npos ? std::string::npos : end - from);
    MessageBoxPrintf(owner, "Bad Destination", MB_ICONEXCLAMATION | MB_OK, "%s is not a valid DOS file name.",
                     name.c_str());
    return true;
}

}  // namespace

BOOL RENAMEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: SetFocus(GetDlgItem(dialog, IDC_RENAME_NAME)); return FALSE;
    case WM_COMMAND: {
        const Pressed pressed = ButtonPressed(dialog, wParam, lParam, IDC_RENAME_OK, IDC_RENAME_CANCEL);
        if (pressed != Pressed::Ok)
            return pressed == Pressed::Cancelled;
        const std::string newName = DialogText(dialog, IDC_RENAME_NAME, static_cast<int>(LongestTypedPath()));
        EndDialog(dialog, 1);
        Operand operand;
        if (!CurrentOperand(operand) || newName.empty() || RefusedAsNoDosName(dialog, newName))
            return TRUE;
        char oldPath[DOS_MAX_PATH] = {};
        char newPath[DOS_MAX_PATH] = {};
        const bool resolved = dos_fullpath(oldPath, operand.Name.c_str(), sizeof oldPath)
                              && dos_fullpath(newPath, newName.c_str(), sizeof newPath);
        ShowStatus("RENAMING: %s => %s", operand.Name.c_str(), newName.c_str());
        // On one drive a rename that never replaces a name that is there (a
        // directory too); to another drive a copy, and the delete only once
        // the copy is whole.
        if (resolved)
            MoveOneFile(dialog, oldPath, newPath);
        RefreshFileList(0);
        ShowStatus("%s", "");
        SignalWhenBeepIsOn();
        return TRUE;
    }
    default: return FALSE;
    }
}

namespace {

// ---- Copying and moving -------------------------------------------------------------

// The destination patterns of a field, split at blanks, commas, tabs
// and semicolons. A destination in double quotes is one pattern, blanks and
// all ("..\Old Stuff"): a long name, or in the 8.3 mode a name that the
// copy refuses as no DOS name.
std::vector<std::string> DestinationSpecs(const std::string& text) {
    std::vector<std::string> specs;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" ,\t;", at);
        if (start == std::string::npos)
            break;
        if (text[start] == '"') {
            const std::size_t closing = text.find('"', start + 1);
            const std::size_t end = closing == std::string::npos ? text.size() : closing;
            if (end > start + 1)
                specs.push_back(text.substr(start + 1, end - start - 1));
            at = end == text.size() ? end : end + 1;
            continue;
        }
        const std::size_t end = text.find_first_of(" ,\t;", start);
        specs.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = end == std::string::npos ? text.size() : end;
    }
    return specs;
}

// The one destination of a move: with long names, a destination in double
// quotes stands without them.
std::string MoveDestination(const std::string& text) {
    if (!dos_getlongnames())
        return text;
    const std::size_t start = text.find_first_not_of(' ');
    const std::size_t end = text.find_last_not_of(' ');
    if (start == std::string::npos || text[start] != '"')
        return text;
    const std::string inner = text.substr(start + 1, end - start);
    return !inner.empty() && inner.back() == '"' ? inner.substr(0, inner.size() - 1) : inner;
}

std::string FullPath(const std::string& path) {
    char full[COPY_PATH_SIZE] = {};
    if (dos_fullpath(full, path.c_str(), sizeof full))
        return full;
    return path;
}

// The current directory with its trailing backslash, the base of every
// source name.
std::string SourceDirectory() {
    std::string directory = FullPath(".");
    if (directory.empty() || directory.back() != '\\')
        directory += '\\';
    return directory;
}

// Whether a resolved destination directory is the one the list shows.
bool IsListedDirectory(const std::string& directory) {
    if (directory.empty())
        return false;
    std::string listed = FullPath(Shell.CurrentDirectory);
    std::string other = FullPath(directory);
    for (std::string* text : {&listed, &other}) {
        if (text->size() > 3 && text->back() == '\\')
            text->pop_back();
    }
    return listed == other;
}

// The file of the current line; none for a directory line.
bool CurrentFile(Operand& operand) { return CurrentOperand(operand) && !operand.Directory; }

// Where the current file goes for one destination pattern: into the directory it
// names, or, when it names none, under the new name it gives.
std::string OneFileDestination(const std::string& spec, const std::string& fileName, std::string& directory) {
    char resolved[COPY_PATH_SIZE] = {};
    WORD isDirectory = 0;
    ResolveDestination(spec.c_str(), resolved, &isDirectory);
    directory = resolved;
    return isDirectory ? directory + fileName : FullPath(spec);
}

void FinishCopy(const std::string& lastDirectory) {
    if (IsListedDirectory(lastDirectory))
        RefreshFileList(1);
    else
        ShowStatus("%s", "");
    SignalWhenBeepIsOn();
    SetCursor(Shell.ArrowCursor);
}

void FinishMove() {
    RefreshFileList(1);
    SetCursor(Shell.ArrowCursor);
    SignalWhenBeepIsOn();
}

void SetCopyCaption(HWND dialog) {
    SetWindowText(dialog, CurrentCopyMode() == CopyMode::Fast ? "Palvern FAST File Copy" : "Palvern SAFE File Copy");
}

// The files of the tagged lines, directories passed over.
std::vector<std::string> TaggedFileNames() {
    std::vector<std::string> names;
    for (const Operand& operand : TaggedOperands()) {
        if (!operand.Directory)
            names.push_back(operand.Name);
    }
    return names;
}

// Whether a destination of the field is no DOS name (the box is shown).
bool AnySpecRefused(HWND dialog, const std::vector<std::string>& specs) {
    for (const std::string& spec : specs)
        if (RefusedAsNoDosName(dialog, spec))
            return true;
    return false;
}

void CopyTagged(HWND dialog, const std::string& text, bool updateOnly) {
    if (AnySpecRefused(dialog, DestinationSpecs(text)))
        return;
    const std::vector<std::string> names = TaggedFileNames();
    std::string lastDirectory;
    const DosBatch batch;
    for (const std::string& spec : DestinationSpecs(text)) {
        char resolved[COPY_PATH_SIZE] = {};
        WORD isDirectory = 0;
        ResolveDestination(spec.c_str(), resolved, &isDirectory);
        if (!isDirectory) {
            MessageBox(dialog, "Destination for multiple file copy must be a directory.", "Bad Destination",
                       MB_ICONEXCLAMATION | MB_OK);
            SetCursor(Shell.ArrowCursor);
            return;
        }
        lastDirectory = resolved;
        // The busy cursor each copy shows, shown once for them all.
        if (CurrentCopyMode() == CopyMode::Fast)
            SetCursor(Shell.BusyCursor);
        const std::string sourceDirectory = SourceDirectory();
        int copied = 0;
        for (const std::string& name : names) {
            const std::string source = sourceDirectory + name;
            const std::string destination = lastDirectory + name;
            if (updateOnly && SourceIsNewer(source.c_str(), destination.c_str()) == 0)
                continue;
            ShowPassingStatus("COPYING: %s -> %s", name.c_str(), spec.c_str());
            CopyOneFile(dialog, source.c_str(), destination.c_str());
            ++copied;
        }
        if (copied != 0)
            continue;
        if (updateOnly)
            MessageBox(Shell.MainWindow,
                       "No files were updated.  All files in the destination directory are newer than their "
                       "counterparts that were tagged in this directory.",
                       "Palvern Update", MB_ICONINFORMATION | MB_OK);
        else
            MessageBox(Shell.MainWindow, "Warning: No files were copied.", "Palvern Tagged Copy",
                       MB_ICONEXCLAMATION | MB_OK);
    }
    FinishCopy(lastDirectory);
}

void MoveTagged(HWND dialog, const std::string& text, bool) {
    const std::string spec = MoveDestination(text);
    if (RefusedAsNoDosName(dialog, spec))
        return;
    char resolved[COPY_PATH_SIZE] = {};
    WORD isDirectory = 0;
    ResolveDestination(spec.c_str(), resolved, &isDirectory);
    if (!isDirectory) {
        MessageBox(dialog, "Destination for multiple file move must be a directory.", "Bad Destination",
                   MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    WaitCursorInFastMode();
    const std::string sourceDirectory = SourceDirectory();
    const std::string destinationDirectory = resolved;
    WalkPace pace;
    const DosBatch batch;
    for (const std::string& name : TaggedFileNames()) {
        ShowPassingStatus("MOVING: %s => %s", name.c_str(), spec.c_str());
        MoveOneFile(dialog, (sourceDirectory + name).c_str(), (destinationDirectory + name).c_str());
        ShareTimeBetweenMoves(pace);
    }
    FinishMove();
}

void CopyCurrent(HWND dialog, const std::string& text, bool) {
    const std::vector<std::string> specs = DestinationSpecs(text);
    if (AnySpecRefused(dialog, specs))
        return;
    WaitCursorInFastMode();
    Operand operand;
    if (!CurrentFile(operand)) {
        SetCursor(Shell.ArrowCursor);
        return;
    }
    const std::string source = SourceDirectory() + operand.Name;
    std::string lastDirectory;
    for (const std::string& spec : specs) {
        const std::string destination = OneFileDestination(spec, operand.Name, lastDirectory);
        ShowStatus("COPYING: %s -> %s", operand.Name.c_str(), spec.c_str());
        CopyOneFile(dialog, source.c_str(), destination.c_str());
    }
    FinishCopy(lastDirectory);
}

void MoveCurrent(HWND dialog, const std::string& text, bool) {
    const std::string spec = MoveDestination(text);
    WaitCursorInFastMode();
    Operand operand;
    if (!CurrentFile(operand) || spec.empty() || RefusedAsNoDosName(dialog, spec)) {
        SetCursor(Shell.ArrowCursor);
        return;
    }
    std::string directory;
    const std::string destination = OneFileDestination(spec, operand.Name, directory);
    ShowStatus("MOVING: %s => %s", operand.Name.c_str(), spec.c_str());
    MoveOneFile(dialog, (SourceDirectory() + operand.Name).c_str(), destination.c_str());
    FinishMove();
}

// The procedure every copy and move dialog follows: focus on the field (and
// the copy caption), Cancel or id 2 ends it, OK reads the field, ends the
// dialog and hands the text, and the state of the dialog's check box if it
// has one, to the work.
struct DestinationDialog {
    int Edit;
    int Ok;
    int Cancel;
    int CheckBox;  // 0 for none; cleared at the start
    bool CopyCaption;
    void (*Work)(HWND dialog, const std::string& text, bool checked);
};

BOOL RunDestinationDialog(const DestinationDialog& kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (kind.CopyCaption)
            SetCopyCaption(dialog);
        if (kind.CheckBox)
            CheckDlgButton(dialog, kind.CheckBox, 0);
        SetFocus(GetDlgItem(dialog, kind.Edit));
        return FALSE;
    case WM_COMMAND: {
        const Pressed pressed = ButtonPressed(dialog, wParam, lParam, kind.Ok, kind.Cancel);
        if (pressed != Pressed::Ok)
            return pressed == Pressed::Cancelled;
        const bool checked = kind.CheckBox && IsDlgButtonChecked(dialog, kind.CheckBox);
        const std::string text = DialogText(dialog, kind.Edit, dos_getlongnames() ? 1023 : 255);
        EndDialog(dialog, 1);
        kind.Work(dialog, text, checked);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

BOOL FILECOPYPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const DestinationDialog kind{
        IDC_FILECOPY_DEST, IDC_FILECOPY_OK, IDC_FILECOPY_CANCEL, IDC_FILECOPY_UPDATE, true, CopyTagged};
    return RunDestinationDialog(kind, dialog, message, wParam, lParam);
}

BOOL FILEMOVEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const DestinationDialog kind{IDC_FILEMOVE_DEST, IDC_FILEMOVE_OK, IDC_FILEMOVE_CANCEL, 0, false, MoveTagged};
    return RunDestinationDialog(kind, dialog, message, wParam, lParam);
}

BOOL ONEFILECOPYPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const DestinationDialog kind{IDC_ONEFILECOPY_DEST, IDC_ONEFILECOPY_OK, IDC_ONEFILECOPY_CANCEL, 0, true,
                                        CopyCurrent};
    return RunDestinationDialog(kind, dialog, message, wParam, lParam);
}

BOOL ONEFILEMOVEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const DestinationDialog kind{IDC_ONEFILEMOVE_DEST, IDC_ONEFILEMOVE_OK, IDC_ONEFILEMOVE_CANCEL, 0, false,
                                        MoveCurrent};
    return RunDestinationDialog(kind, dialog, message, wParam, lParam);
}

namespace {

void RunDialog(HWND owner, const char* name, DialogProc procedure, LPARAM parameter) {
    const DialogProc proc = MakeProcInstance(procedure, Shell.Instance);
    DialogBoxParam(Shell.Instance, name, owner, proc, parameter);
    FreeProcInstance(proc);
}

// The dialogs that copy, move or rename files do not open while another
// file operation is under way: the refusal comes before anything is typed.
void RunFileDialog(HWND owner, const char* name, DialogProc procedure) {
    if (!RefusedWhileBusy(owner))
        RunDialog(owner, name, procedure, 0);
}

}  // namespace

void ChangeAttributes(HWND owner) { RunDialog(owner, "CHGATTR", CHGATTRPROC, 0); }
void SetFileDates(HWND owner) { RunDialog(owner, "SETDATE", SETDATEPROC, 0); }
void SetSystemClock(HWND owner) { RunDialog(owner, "SETDATE", SETDATEPROC, 1); }
void RenameCurrentEntry(HWND owner) { RunFileDialog(owner, "RENAME", RENAMEPROC); }
void CopyTaggedFiles(HWND owner) { RunFileDialog(owner, "FILECOPY", FILECOPYPROC); }
void MoveTaggedFiles(HWND owner) { RunFileDialog(owner, "FILEMOVE", FILEMOVEPROC); }
void CopyCurrentFile(HWND owner) { RunFileDialog(owner, "ONEFILECOPY", ONEFILECOPYPROC); }
void MoveCurrentFile(HWND owner) { RunFileDialog(owner, "ONEFILEMOVE", ONEFILEMOVEPROC); }

void TouchFiles(WORD tagged) {
    dos_date_t today;
    dos_time_t now;
    dos_getdate(&today);
    dos_gettime(&now);
    const WORD date = PackedDate(today.year - 1980, today.month, today.day);
    const WORD time = PackedTime(now.hour, now.minute);
    if (tagged == 0) {
        Operand operand;
        if (!CurrentOperand(operand) || operand.Directory)
            return;
        ShowStatus("TOUCHING: file %s", operand.Name.c_str());
        // A file that cannot be opened leaves the list and its tags alone.
        if (!StampFile(operand.Name, date, time))
            return;
    } else {
        WaitCursorInFastMode();
        StampTagged("TOUCHING: file ", date, time);
    }
    RefreshFileList(0);
    ShowStatus("%s", "");
    SetCursor(Shell.ArrowCursor);
    SignalWhenBeepIsOn();
}
