// Finding the program a command's first word names.
//
// First as DOS finds it: the directory the word gives (".\TOOL.EXE",
// "SUB\TOOL.BAT", "C:\BIN\TOOL"), else the Windows directory and the DOS
// directories of PATH, trying .COM, .EXE and .BAT for a name without
// extension. The current directory is searched only for a word written with
// a path: a bare name never runs a file that a downloaded directory holds.
// Then among the host's programs by the word's file name: SYSTEM.INI
// [Programs] NAME.EXT=command, the built-in defaults for NOTEPAD.EXE,
// WRITE.EXE, COMMAND.COM and WINHELP.EXE, and last the name without .EXE or
// .COM, in lower case, beside the layer's own programs and on the host PATH.
// A word that is a host path ("/usr/bin/vim") names that file. Every file
// found, a .BAT included, needs the execute permission.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::kernel {

// WinExec's error results.
enum ExecError : UINT {
    ExecOutOfResources = 0,
    ExecFileNotFound = 2,
    ExecPathNotFound = 3,
    ExecBadFormat = 11,
};

enum class ProgramKind {
    Host,         // run argv and the arguments
    Batch,        // a .BAT file: the command interpreter runs argv.back()
    Interpreter,  // the command interpreter: "/c" hands it a command line
};

struct HostProgram {
    std::vector<std::string> argv;  // the host command; the arguments follow it
    ProgramKind kind = ProgramKind::Host;
    std::string module;    // the DOS file name, upper case: "NOTEPAD.EXE"
    bool renamed = false;  // argv[0] differs from the word as written
};

struct ProgramLookup {
    std::optional<HostProgram> program;
    UINT error = ExecFileNotFound;  // when there is no program
};

// Where a bare name is looked for. Programs are the command's own: every
// place above. Session is the shell a session restarts with: the Windows
// directory, the [Programs] mappings and the layer's own programs only.
enum class ProgramSearch { Programs, Session };

ProgramLookup findProgram(std::string_view word, ProgramSearch search = ProgramSearch::Programs);

// The command interpreter's host command (COMMAND.COM's mapping).
std::vector<std::string> interpreterCommand();

// A PATH value without its empty and relative entries ("", ".", "bin"):
// they mean the current directory, which follows the directory the person
// browses, where a downloaded file could stand in for a program.
std::string absoluteSearchPath(std::string_view path);

// An executable regular file of that name in an absolute directory of the
// host PATH (or the path itself when the name holds a "/").
std::optional<std::filesystem::path> findOnHostPath(std::string_view name);

// Whether the host can run the file directly: 0 when it can, else the
// WinExec error (11 for a file without execute permission or that is no
// host program).
UINT hostRunnable(const std::filesystem::path& file);

}  // namespace platform::kernel
