// ShellState: the program-wide state of one running copy of Palvern.
//
// WinMain creates it at start-up (the single instance Shell) and it lives
// until the program ends. It holds the copy's role, the layout units, the
// settings-file path, the main window and its child controls, the cursors,
// the directory texts and the flags that start-up, the main window and the
// end of the session share. Everything runs on the one thread of the
// program, so the fields are read and written directly; re-entrancy comes
// only from nested message loops (dialogs, message boxes, PumpMessages).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/types.h"

// The longest directory text the shell keeps (DOS full paths).
constexpr std::size_t MAX_DIRECTORY_TEXT = 66;

// The longest directory text of the name mode the DOS services are in:
// MAX_DIRECTORY_TEXT, or a long path's 259 characters.
std::size_t MaxDirectoryText();

constexpr int KEY_BUTTON_COUNT = 13;  // F1 ... F12 and Esc

struct ShellState {
    HINSTANCE Instance = 0;
    std::int16_t IsFirstInstance = 0;  // no previous instance when this copy started
    std::int16_t IsRoot = 0;           // the only task of the session when it started
    std::int16_t BaseX = 8;            // dialog base units
    std::int16_t BaseY = 16;
    std::string IniPath;  // full path of the settings file, at most 66 characters

    HWND MainWindow = 0;
    HACCEL Accelerators = 0;  // table "Palvrn21"
    HWND CmdLineDialog = 0;   // the modeless command-line dialog while it is open
    HCURSOR ArrowCursor = 0;
    HCURSOR BusyCursor = 0;              // cursor resource "Sleepy"
    void (*HeapSpacesProc)() = nullptr;  // KERNEL's "GETHEAPSPACES", when there is one
    std::string CaptionText;             // the main window caption, built by LoadMenuConfiguration

    // The main window's controls.
    HWND PathLabel = 0;                               // id 14
    HWND FileListBox = 0;                             // id 13
    HWND StatusLine = 0;                              // id 16
    HWND ClockPanel = 0;                              // id 15; owns timer 1
    std::array<HWND, KEY_BUTTON_COUNT> KeyButtons{};  // ids 401 ... 413
    HWND CmdLineButton = 0;                           // id 12
    HMENU SystemMenu = 0;

    // Directory texts, each a DOS full path of at most 66 characters.
    std::string HomeDirectory;     // the start directory (HOME and startup entries change it)
    std::string CurrentDirectory;  // the current drive and directory
    std::string ShownPath;         // what the path label shows; a click cuts it

    std::int16_t CurrentDriveFixed = 0;  // the current drive is a fixed disk
    std::int16_t DiskInfoStale = 0;      // the clock must measure the free disk space again
    std::uint32_t ListSignature = 0;     // DirectorySignature of the last listing
    DialogProc CmdLineDialogProc = nullptr;

    // Session end.
    std::int16_t RestartRequested = 0;
    std::int16_t RebootRequested = 0;
    std::int16_t StartupInProgress = 0;  // only while RunStartupPrograms runs
};

extern ShellState Shell;

// "ROOT", "MAIN" or "ADDL": the role word of the caption.
const char* RoleWord(const ShellState& state);

// " Palvern 2.10a [ROOT]", with " - " and pvCaption when that is not empty:
// the caption the menu configuration sets.
std::string BuildCaptionText(const char* roleWord, const std::string& pvCaption);
