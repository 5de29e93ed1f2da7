#include "menus/execute_entry.h"

#include <algorithm>
#include <vector>

#include "core/exec_error.h"
#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "filepanel/file_list.h"
#include "menus/keywords.h"
#include "menus/substitute.h"
#include "platform/api.h"
#include "platform/text_case.h"

std::int16_t ExamineNext = 0;

namespace {

const char* Text(const std::optional<std::string>& field) { return field ? field->c_str() : ""; }

// Step 1: the EXAMINE box. False when the user cancelled.
bool ConfirmExamined(const MenuEntry& entry) {
    ShowStatus("EXAMINE: Fields for command {%s}", Text(entry.Name));
    const int answer = MessageBoxPrintf(
        Shell.MainWindow, "Examing Command", MB_OKCANCEL,
        "The five fields you used in this command entry:\n\nName\t{%s}\nDirPath\t{%s}\nExePath\t{%s}\nSwitches\t{%s}"
        "\nKeyword\t{%s}\n\nOk to go ahead and execute this command?",
        Text(entry.Name), Text(entry.DirPath), Text(entry.ExePath), Text(entry.Switches), Text(entry.Keyword));
    ExamineNext = 0;
    ShowStatus("%s", "");
    return answer != IDCANCEL;
}

int DriveNumber(char letter) { return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : -1; }

// Step 12: back to the shell's drive and directory. The drive the entry
// named keeps the entry's directory as its own current directory.
void ReturnToShellDirectory(const std::optional<std::string>& dirPath) {
    if (dirPath && platform::text::equalsNoCase(*dirPath, Shell.CurrentDirectory))
        return;
    if (Shell.CurrentDirectory.size() < 3)
        return;
    const char letter = platform::text::upperAscii(Shell.CurrentDirectory[0]);
    unsigned current = 0;
    dos_getdrive(&current);
    if (DriveNumber(letter) > 0 && current != static_cast<unsigned>(DriveNumber(letter)))
        dos_chdrive(DriveNumber(letter));
    dos_chdir(Shell.CurrentDirectory.substr(2).c_str());
}

// Step 3: the entry's directory. False when it could not be entered (the
// box has been shown and the shell's directory restored).
bool EnterEntryDirectory(HWND owner, const MenuEntry& entry) {
    std::string directory;
    SubstituteArguments(owner, directory, *entry.DirPath);
    directory = platform::text::upperAscii(directory);
    // A directory written without a drive is taken on the current drive.
    char letter = Shell.CurrentDirectory.empty() ? 0 : Shell.CurrentDirectory[0];
    std::string proper = directory;
    if (directory.size() >= 2 && directory[1] == ':') {
        letter = directory[0];
        proper = directory.substr(2);
    }
    if (Shell.CurrentDirectory.empty() || letter != Shell.CurrentDirectory[0]) {
        if (DriveNumber(letter) < 0 || dos_chdrive(DriveNumber(letter)) != 0) {
            MessageBoxPrintf(Shell.MainWindow, "Bad Drive", MB_ICONEXCLAMATION,
                             "Cannot change to drive %c \n\nClick [Ok] to continue...", letter);
            return false;
        }
    }
    // "D:" alone names the drive and keeps its own current directory.
    if (!proper.empty() && dos_chdir(proper.c_str()) != 0) {
        MessageBoxPrintf(Shell.MainWindow, "Bad Directory", MB_ICONEXCLAMATION,
                         "Cannot change to directory %s \n\nClick [Ok] to continue...", proper.c_str());
        ReturnToShellDirectory(entry.DirPath);
        return false;
    }
    return true;
}

// Step 3.4: an entry without a program moves the shell for good.
void AdoptEntryDirectory() {
    Shell.CurrentDirectory = ReadCurrentDirectory();
    Shell.ShownPath = Shell.CurrentDirectory;
    // The clock shows the free space of the drive that is now current.
    unsigned drive = 0;
    dos_getdrive(&drive);
    Shell.CurrentDriveFixed = drive >= 1 && GetDriveType(static_cast<int>(drive) - 1) == DRIVE_FIXED;
    Shell.DiskInfoStale = 1;
    if (Shell.StartupInProgress)
        Shell.HomeDirectory = Shell.CurrentDirectory;
    if (Shell.FileListBox)
        SendMessage(Shell.FileListBox, LB_RESETCONTENT, 0, 0);
    if (!Shell.StartupInProgress)
        RefreshFileList(1);
    if (Shell.PathLabel)
        SetWindowText(Shell.PathLabel, Shell.CurrentDirectory.c_str());
}

CommandText ThroughInterpreter(const CommandText& line) {
    CommandText through = line;
    through.prepend(CommandInterpreter() + " /c ");
    return through;
}

std::string ProgramWord(const std::string& line) { return platform::text::upperAscii(line.substr(0, line.find(' '))); }

std::size_t CutLength(const std::string& line, std::size_t limit) {
    if (line.size() <= limit)
        return line.size();
    const std::size_t blank = line.rfind(' ', limit - 1);
    return blank == std::string::npos ? limit : blank;
}

}  // namespace

std::string CutCommandLine(const std::string& line, std::size_t limit) {
    return line.substr(0, CutLength(line, limit));
}

void CutCommandLine(CommandText& line, std::size_t limit) { line.truncate(CutLength(line.text(), limit)); }

bool NeedsCommandInterpreter(const std::string& commandLine) {
    const std::string word = ProgramWord(commandLine);
    return word.find('.') == std::string::npos || word.find(".BAT") != std::string::npos
           || word.find(".COM") != std::string::npos || commandLine.find_first_of("<>|") != std::string::npos;
}

void ExecuteEntry(HWND owner, const MenuEntry& given, SwitchesText switchesText) {
    // A copy: the boxes and the ARGUMENT dialog let the clock run an alarm's
    // entry meanwhile, and a RELOAD there rebuilds the tables the given
    // entry lives in.
    const MenuEntry entry = given;
    if (ExamineNext && !ConfirmExamined(entry))
        return;
    if (entry.Keyword) {
        RunKeyword(owner, *entry.Keyword);
        return;
    }
    if (entry.DirPath) {
        if (!EnterEntryDirectory(owner, entry))
            return;
        if (!entry.ExePath) {
            AdoptEntryDirectory();
            return;
        }
    }
    if (!entry.ExePath)
        return;

    CommandText commandLine;
    SubstituteArguments(owner, commandLine, *entry.ExePath);
    commandLine.append(' ');
    if (entry.Switches) {
        if (switchesText == SwitchesText::Expanded) {
            CommandText switches;
            SubstituteArguments(owner, switches, *entry.Switches);
            commandLine.append(switches);
        } else {
            // A path the program hands over is a name, as "!" is.
            commandLine.insert(*entry.Switches, CommandSpanKind::Name);
        }
    }
    if (commandLine.size() > MAX_COMMAND_LINE) {
        const int answer = MessageBox(owner,
                                      "Command line exceeds the DOS limit of 127 characters.  Select OK to truncate "
                                      "the command line and continue, or CANCEL to quit.",
                                      "Command Error", MB_OKCANCEL | MB_ICONEXCLAMATION);
        if (answer == IDCANCEL) {
            ReturnToShellDirectory(entry.DirPath);
            return;
        }
        CutCommandLine(commandLine);
    }
    ShowStatus("EXECUTING: %s", commandLine.text().c_str());

    const std::string word = ProgramWord(commandLine.text());
    if ((UserSettings.ShrinkOnRun && entry.RunMode != RUNMODE_MINIMIZED_NOACTIVATE)
        || word.find("PALVERN.EXE") != std::string::npos)
        ShowWindow(Shell.MainWindow, SW_SHOWMINIMIZED);

    const bool interpreted = NeedsCommandInterpreter(commandLine.text());
    if (interpreted)
        commandLine = ThroughInterpreter(commandLine);
    UINT result = WinExecCommand(commandLine, entry.RunMode);
    if (result < 32 && !interpreted)
        result = WinExecCommand(ThroughInterpreter(commandLine), entry.RunMode);
    if (result < 32) {
        std::string scratch;
        ShowExecError(owner, result, scratch, entry.ExePath->c_str());
    }

    ReturnToShellDirectory(entry.DirPath);
    ShowStatus("%s", "");
}
