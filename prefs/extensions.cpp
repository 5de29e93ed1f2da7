#include "prefs/extensions.h"

#include <optional>
#include <string>

#include "core/shell_state.h"
#include "core/status_log.h"
#include "platform/api.h"
#include "platform/text_case.h"
#include "resources/PALVERN.H"

namespace {

constexpr std::size_t MAX_EXTENSION_TEXT = 3;
constexpr std::size_t MAX_PROGRAM_PATH_TEXT = 66;
constexpr std::size_t MAX_ASSOCIATION_TEXT = 81;
// A host path may be longer than the DOS path it stands for.
constexpr std::size_t MAX_TYPED_PATH_TEXT = 1024;

// The extension whose program the last install looked up because its path
// was empty.
std::optional<std::string> g_lookedUp;

std::string ItemText(HWND dialog, int id, std::size_t limit) {
    std::string text(limit + 1, '\0');
    const int length = GetDlgItemText(dialog, id, text.data(), static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

void Incomplete(HWND dialog, const char* text, int focusId) {
    MessageBox(dialog, text, "Incomplete...", MB_ICONEXCLAMATION | MB_OK);
    SetFocus(GetDlgItem(dialog, focusId));
}

// The program WIN.INI associates with the extension: its value up to the
// first "^", which stands for the file.
std::string AssociatedProgram(const std::string& extension) {
    std::string value(MAX_ASSOCIATION_TEXT + 1, '\0');
    const int length =
        GetProfileString("Extensions", extension.c_str(), "", value.data(), static_cast<int>(value.size()));
    value.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return value.substr(0, value.find('^'));
}

void ShowAssociatedProgram(HWND dialog, const std::string& extension) {
    SetDlgItemText(dialog, IDC_EXT_PATH, AssociatedProgram(extension).c_str());
}

// A path with a "/" and no drive letter names a host file ("C:/ED/ED.EXE"
// is a DOS path written with the other separator).
bool IsHostPath(const std::string& path) {
    const bool drive = path.size() >= 2 && path[1] == ':'
                       && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return !drive && path.find('/') != std::string::npos;
}

// WIN.INI gets the DOS path of a host file, which every program of the
// session can run. Returns false, after saying why, when the host file has
// no DOS path.
bool ProgramPath(HWND dialog, std::string& path) {
    if (!IsHostPath(path)) {
        if (path.size() > MAX_PROGRAM_PATH_TEXT)
            path.resize(MAX_PROGRAM_PATH_TEXT);
        return true;
    }
    char dos[MAX_PROGRAM_PATH_TEXT + 1] = {};
    if (dos_dospath(path.c_str(), dos, sizeof dos) == 0) {
        path = dos;
        return true;
    }
    const int error = dos_lasterror();
    if (error == DOS_ERROR_FILE_NOT_FOUND)
        MessageBoxPrintf(dialog, "Bad Program Path", MB_ICONEXCLAMATION | MB_OK, "There is no program\n\n%s",
                         path.c_str());
    else
        MessageBoxPrintf(dialog, "Bad Program Path", MB_ICONEXCLAMATION | MB_OK,
                         "The program\n\n%s\n\nis on none of the drives, or its DOS path is longer than %zu "
                         "characters, so it cannot be associated with an extension.",
                         path.c_str(), MAX_PROGRAM_PATH_TEXT);
    SetFocus(GetDlgItem(dialog, IDC_EXT_PATH));
    return false;
}

enum class AfterInstall { Continue, Exit };

void Install(HWND dialog, AfterInstall after) {
    const std::string extension = ItemText(dialog, IDC_EXT_EXTENSION, MAX_EXTENSION_TEXT);
    if (extension.empty()) {
        Incomplete(dialog, "Requires an extension to be entered.", IDC_EXT_EXTENSION);
        return;
    }
    std::string path = ItemText(dialog, IDC_EXT_PATH, MAX_TYPED_PATH_TEXT);
    while (!path.empty() && path.back() == ' ')
        path.pop_back();
    if (path.empty()) {
        // The first time, the program already associated is offered; asked
        // again for the same extension, the path itself is what is missing.
        if (g_lookedUp && platform::text::equalsNoCase(*g_lookedUp, extension)) {
            Incomplete(dialog, "Requires an executable path to be entered.", IDC_EXT_PATH);
            return;
        }
        ShowAssociatedProgram(dialog, extension);
        SetFocus(GetDlgItem(dialog, IDC_EXT_PATH));
        g_lookedUp = extension;
        return;
    }
    if (!ProgramPath(dialog, path))
        return;
    const std::string value = path + " ^." + extension;
    WriteProfileString("Extensions", extension.c_str(), value.c_str());
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("Extensions"));
    g_lookedUp.reset();

    if (after == AfterInstall::Exit) {
        EndDialog(dialog, 0);
        return;
    }
    SetDlgItemText(dialog, IDC_EXT_EXTENSION, "");
    SetDlgItemText(dialog, IDC_EXT_PATH, "");
    SetFocus(GetDlgItem(dialog, IDC_EXT_EXTENSION));
}

void Reset(HWND dialog) {
    ShowAssociatedProgram(dialog, ItemText(dialog, IDC_EXT_EXTENSION, MAX_EXTENSION_TEXT));
    SetFocus(GetDlgItem(dialog, IDC_EXT_EXTENSION));
    g_lookedUp.reset();
}

}  // namespace

BOOL EXTENSIONPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        g_lookedUp.reset();
        SetFocus(GetDlgItem(dialog, IDC_EXT_EXTENSION));
        return FALSE;
    case WM_COMMAND:
        if (HIWORD(lParam) != 0)
            return FALSE;
        switch (wParam) {
        case IDC_EXT_CONTINUE: Install(dialog, AfterInstall::Continue); return TRUE;
        case IDC_EXT_EXIT: Install(dialog, AfterInstall::Exit); return TRUE;
        case IDC_EXT_RESET: Reset(dialog); return TRUE;
        case IDC_EXT_CANCEL:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void EditExtensions(HWND owner) {
    const DialogProc proc = MakeProcInstance(EXTENSIONPROC, Shell.Instance);
    DialogBox(Shell.Instance, "EXTENSIONS", owner, proc);
    FreeProcInstance(proc);
}
