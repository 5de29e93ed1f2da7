// INSTPROC: the dialog "PVINSTAL", where the whole installation happens.
#include <cstdio>
#include <cstring>
#include <string>

#include "installer/pvinstal.h"
#include "resources/pvinstal/PVINSTAL.H"

namespace {

const char* const KeepOldCaption = "Create PALVERN.OLD?";
const char* const KeepOldText =
    "PVINSTAL has noticed that you already have a copy of PALVERN.INI in your destination directory.  "
    "If your existing file is from a previous version of Palvern, it will not support some of the new "
    "features of this version. \n\n"
    "Your old version can be copied to PALVERN.OLD so that a complete new file can be installed.  You can "
    "easily add features from your old .INI file to your new one using any text editor.\n\n"
    "Please select [OK] to proceed, or [Cancel] to stop the install.";

// Added to the question when a PALVERN.OLD that an earlier installation
// kept would otherwise be overwritten by other settings.
const char* const KeepEarlierText =
    "\n\nYou already have a PALVERN.OLD from an earlier installation as well.  It holds other settings, so it "
    "will be kept as %s.";
const char* const NoRoomForEarlierText =
    "\n\nYou already have a PALVERN.OLD from an earlier installation as well, and PALVERN.O01 to PALVERN.O99 "
    "are all taken, so it cannot be kept.  Move some of them elsewhere, then run PVINSTAL again.";
constexpr int MaxKeptNumber = 99;

const char* const FizzledCaption = "Fizzled!";
const char* const FizzledText =
    "Palvern has not been installed successfully.  \n\n"
    "Some reminders:\n\n"
    "If there was a problem  writing to the destination disk, you will want to be sure there is at least "
    "200 KB free on  that drive.  \n\n"
    "If you changed the name of the destination directory, be sure that the one you specified actually "
    "exists.  \n\n"
    "If a file could not be found on the distribution disk, please ask your supplier for help.";

const char* const CancelledCaption = "Installation Cancelled...";
const char* const CancelledText =
    "Your installation has been cancelled at your request, and  nothing was changed in your destination "
    "directory.  When you are ready to  install again, simply run PVINSTAL the same way you did this time.";

const char* const FinishedCaption = "Finished!";
const char* const FinishedShellText =
    "Note:  If you are reading the release notes now, you may return to them by clicking on their window, "
    "then come back to this one when you are finished.\n\n"
    "Palvern has been installed successfully.  You have chosen for it to be your root Windows shell, so you "
    "may select [Ok] to have PVINSTAL restart Windows, or select [Cancel] to skip doing that for now.\n\n"
    "If you don't restart Windows at this time, you may still start Palvern as an application in the usual "
    "way.";
const char* const FinishedPlainText =
    "Palvern has been installed successfully.  You have not chosen for it to be your root Windows shell, so "
    "you will need to start it in any way that is appropriate for an ordinary Windows application.";

const char* const OneMoreCaption = "One More Message!";
const char* const OneMoreText =
    "Because you are running under Windows v3.0, and the help component from that version cannot display "
    "the new Palvern help file, your WINHELP.EXE has been replaced with one that will work with both Win 3.0 "
    "and Win 3.1 helpfiles.\n\n"
    "Your old WINHELP.EXE has been renamed to WINHELP.OLD.  There is probably no reason to keep it on your "
    "disk, if you can use the space for other purposes.";

std::string WindowsDirectory() {
    char buffer[MaxDestDir + 1] = {};
    UINT length = GetWindowsDirectory(buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer)
        return {};
    return buffer;
}

std::string WithBackslash(std::string path) {
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path;
}

bool FileExists(const std::string& path) {
    unsigned attrib = 0;
    return dos_getfileattr(path.c_str(), &attrib) == 0 && (attrib & DOS_A_SUBDIR) == 0;
}

bool IsWindows30() {
    WORD version = LOWORD(static_cast<LPARAM>(GetVersion()));
    return LOBYTE(version) == 3 && HIBYTE(version) == 0;
}

// Whether two files hold the same bytes; false when either cannot be read.
bool SameContents(const std::string& a, const std::string& b) {
    int first = dos_open(a.c_str(), DOS_O_RDONLY | DOS_O_BINARY);
    int second = dos_open(b.c_str(), DOS_O_RDONLY | DOS_O_BINARY);
    bool same = first >= 0 && second >= 0;
    char left[4096];
    char right[4096];
    while (same) {
        int got = dos_read(first, left, sizeof left);
        int other = got >= 0 ? dos_read(second, right, static_cast<unsigned>(got > 0 ? got : 1)) : -1;
        same = got >= 0 && other == got && std::memcmp(left, right, static_cast<std::size_t>(got)) == 0;
        if (got <= 0)
            break;
    }
    if (first >= 0)
        dos_close(first);
    if (second >= 0)
        dos_close(second);
    return same;
}

// What becomes of a PALVERN.OLD that is there before PALVERN.INI is copied
// over it.
struct EarlierOld {
    bool mustKeep = false;  // it holds settings the copy would lose
    std::string keptName;   // PALVERN.Onn, the first free one; empty when none is
};

EarlierOld LookAtEarlierOld(const std::string& D) {
    EarlierOld earlier;
    if (!FileExists(D + "PALVERN.OLD") || SameContents(D + "PALVERN.OLD", D + "PALVERN.INI"))
        return earlier;
    earlier.mustKeep = true;
    for (int n = 1; n <= MaxKeptNumber && earlier.keptName.empty(); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "PALVERN.O%02d", n);
        unsigned attrib = 0;
        if (dos_getfileattr((D + name).c_str(), &attrib) != 0)
            earlier.keptName = name;
    }
    return earlier;
}

// The copies of "&Proceed", in their order. Returns when they are done or the
// first one failed; the report follows in any case.
void CopyFiles(HWND dialog) {
    const std::string& D = Install.DestDir;
    if (FileExists(D + "PALVERN.INI")) {
        const EarlierOld earlier = LookAtEarlierOld(D);
        std::string text = KeepOldText;
        if (earlier.mustKeep && earlier.keptName.empty()) {
            text += NoRoomForEarlierText;
        } else if (earlier.mustKeep) {
            char sentence[256];
            std::snprintf(sentence, sizeof sentence, KeepEarlierText, earlier.keptName.c_str());
            text += sentence;
        }
        int answer = MessageBox(0, text.c_str(), KeepOldCaption, MB_OKCANCEL | MB_ICONINFORMATION);
        // Without a free name the earlier settings could only be lost: the
        // installation stops, whatever the answer.
        if (answer != IDOK || (earlier.mustKeep && earlier.keptName.empty())) {
            Install.Cancelled = true;
            return;
        }
        SetCursor(Install.WaitCursor);
        if (earlier.mustKeep && dos_rename((D + "PALVERN.OLD").c_str(), (D + earlier.keptName).c_str()) != 0) {
            ReportUnwritableDestination();
            return;
        }
        if (CopyInstallFile(dialog, D + "PALVERN.INI", D + "PALVERN.OLD") != 0)
            return;
    }

    // The release notes are a courtesy; a failure to show them is not one
    // of the installation.
    WinExec("WRITE.EXE PVNOTES.WRI", SW_SHOWNORMAL);
    PumpInstallMessages();

    for (const char* name : {"PALVERN.EXE", "PALVERN.INI", "PALVERN.HLP"}) {
        int result = CopyInstallFile(dialog, name, D + name);
        PumpInstallMessages();
        if (result != 0)
            return;
    }

    // Under 3.0 the old viewer cannot read the new help file. A Windows
    // directory without a WINHELP.EXE of its own uses the layer's viewer,
    // which can: then there is nothing to keep or replace.
    std::string W = WithBackslash(WindowsDirectory());
    if (IsWindows30() && FileExists(W + "WINHELP.EXE")) {
        if (CopyInstallFile(dialog, W + "WINHELP.EXE", W + "WINHELP.OLD") == 0
            && CopyInstallFile(dialog, "WINHELP.EXE", W + "WINHELP.EXE") == 0)
            Install.HelpReplaced = true;
    }
    PumpInstallMessages();
}

void Report() {
    if (Install.FailureCount != 0) {
        MessageBox(0, FizzledText, FizzledCaption, MB_OK | MB_ICONSTOP);
    } else if (Install.Cancelled) {
        MessageBox(0, CancelledText, CancelledCaption, MB_OK);
    } else if (Install.ShellChosen) {
        WritePrivateProfileString("boot", "shell", "PALVERN.EXE", "SYSTEM.INI");
        if (MessageBox(0, FinishedShellText, FinishedCaption, MB_OKCANCEL) == IDOK)
            ExitWindows(EW_REBOOTSYSTEM, 0);
    } else {
        MessageBox(0, FinishedPlainText, FinishedCaption, MB_OK);
    }
}

void Proceed(HWND dialog) {
    Install.Copying = true;
    EnableWindow(GetDlgItem(dialog, IDC_PROCEED), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_CANCEL), FALSE);

    char typed[MaxDestDir + 1] = {};
    GetDlgItemText(dialog, IDC_DESTDIR, typed, sizeof typed);
    Install.DestDir = WithBackslash(typed);

    CopyFiles(dialog);

    Install.ShellChosen = IsDlgButtonChecked(dialog, IDC_SHELLBOX) != 0;
    EndDialog(dialog, 0);
    SetCursor(Install.ArrowCursor);
    PumpInstallMessages();

    Report();

    PumpInstallMessages();
    if (Install.HelpReplaced)
        MessageBox(0, OneMoreText, OneMoreCaption, MB_OK | MB_ICONINFORMATION);
    Install.Copying = false;
    PostQuitMessage(0);
}

}  // namespace

BOOL INSTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SendDlgItemMessage(dialog, IDC_DESTDIR, EM_LIMITTEXT, MaxDestDir, 0);
        SetDlgItemText(dialog, IDC_DESTDIR, WindowsDirectory().c_str());
        SetFocus(GetDlgItem(dialog, IDC_PROCEED));
        return FALSE;
    }
    case WM_COMMAND: {
        if (HIWORD(lParam) != 0)
            return FALSE;
        int id = static_cast<int>(wParam);
        if (id == IDC_PROCEED) {
            // The copies pump messages; a second click while they run waits for nothing.
            if (!Install.Copying)
                Proceed(dialog);
            return TRUE;
        }
        if (id == IDC_CANCEL || id == IDCANCEL) {
            if (!Install.Copying) {
                EndDialog(dialog, 0);
                PostQuitMessage(0);
            }
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}
