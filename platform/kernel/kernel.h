// KERNEL: programs, the session and what the system tells about itself.
//
// Every program on the layer is a task of the session of its prefix. The
// session is a registry of live tasks under the prefix: each program of the
// layer enters itself when it starts, and WinExec enters every program it
// starts, for as long as that program lives. GetNumTasks counts the live
// entries; an entry whose process has gone is dropped when it is next seen.
//
// WinExec finds its program the way DOS would (the path the command gives,
// else the Windows directory and PATH; the current directory only for a name
// written with a path) and then among the host's programs (SYSTEM.INI
// [Programs], then the name in lower case on the host PATH), and starts it in the way its show code asks: inside tmux in
// a new window, outside tmux in the foreground on this terminal, in the
// background with its output in the session's log, or detached.
//
// None of these calls throws; failures come back as the Windows answers
// (a WinExec result below 32, 0, FALSE).
#pragma once

#include <cstdint>

#include "platform/kernel/command_text.h"
#include "platform/types.h"

// ---- Starting programs -----------------------------------------------------

// Starts the program that the command line names, with the show code
// `show` (0 hidden, 1 normal, 2 minimized, 3 maximized, 6 minimized without
// activation). Returns a value of 33 or more for a started program, else:
// 0 out of resources, 2 file not found, 3 path not found, 11 a file the host
// cannot run.
UINT WinExec(LPCSTR commandLine, UINT show);

// The number of live tasks of this session, this one included.
UINT GetNumTasks();

// Codes of ExitWindows: 0 ends the session.
constexpr DWORD EW_RESTARTWINDOWS = 0x42;
constexpr DWORD EW_REBOOTSYSTEM = 0x43;

// Ends the session: the other tasks are ended and the registry cleared.
// 0 then ends the caller; EW_RESTARTWINDOWS starts SYSTEM.INI [boot] shell=
// in the caller's place; EW_REBOOTSYSTEM runs SYSTEM.INI [Session] Reboot=
// in its place, or ends the caller with a message on the terminal when no
// reboot command is set. Returns FALSE, without ending anything, only for an
// unknown code.
BOOL ExitWindows(DWORD returnCode, UINT reserved);

// ---- What the system tells about itself -----------------------------------

// The Windows version in the low word (major number in the low byte, minor
// in the high byte: 3.10 is 0x0A03) and the DOS version in the high word
// (major in the high byte).
DWORD GetVersion();

constexpr DWORD WF_PMODE = 0x0001;
constexpr DWORD WF_CPU286 = 0x0002;
constexpr DWORD WF_CPU386 = 0x0004;
constexpr DWORD WF_CPU486 = 0x0008;
constexpr DWORD WF_STANDARD = 0x0010;
constexpr DWORD WF_ENHANCED = 0x0020;
constexpr DWORD WF_CPU086 = 0x0040;
constexpr DWORD WF_CPU186 = 0x0080;
constexpr DWORD WF_LARGEFRAME = 0x0100;
constexpr DWORD WF_SMALLFRAME = 0x0200;
constexpr DWORD WF_80x87 = 0x0400;

// Enhanced mode on an 80486 with a coprocessor.
DWORD GetWinFlags();

// The host's available memory in bytes (MemAvailable of /proc/meminfo),
// held to 0xFFFFFFFF when it is more. `flags` is ignored.
DWORD GetFreeSpace(UINT flags);
// The same figure in full, for a program that shows it: a machine with more
// than 4 GB free would otherwise always show the ceiling.
std::uint64_t GetFreeSpace64();

// Copies the Windows directory ("C:\WINDOWS") into `buffer`, at most
// size - 1 characters and a terminator. Returns the length of the whole
// path; when that is size or more, nothing was copied.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);

// ---- The layer's own modules -----------------------------------------------

// Every exported procedure is handed out as this type; the caller converts
// it to the procedure's own type (GETHEAPSPACES: DWORD (*)(HMODULE)).
using FARPROC = void (*)();

// The handle of the module "KERNEL", "USER" or "GDI", or of a loaded
// driver (a name may carry a path and an extension), else 0.
HMODULE GetModuleHandle(LPCSTR moduleName);

// The address of the module's export by name, else null. KERNEL exports
// GETHEAPSPACES(module): the free space of the module's object table in the
// low word and its size in the high word, as a 64 KB heap. A driver exports
// what its own header says (the printer drivers: DEVICEMODE).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// Loads one of the layer's drivers by its module name ("PDF", "PDF.DRV", a
// path before it is ignored) and returns its handle; each load counts, and
// FreeLibrary gives one back. A name that is no driver of the layer gives
// 2 (file not found), a value below 32 as every failure is.
HINSTANCE LoadLibrary(LPCSTR libraryName);
void FreeLibrary(HINSTANCE module);

// ---- The environment -------------------------------------------------------

// The environment a program sees: the host environment, plus COMSPEC
// (default "C:\COMMAND.COM") and TEMP (the DOS path of the host temporary
// directory) where they are not set. The block holds NAME=value strings,
// each with its terminator, and ends with an empty string.
LPSTR GetDOSEnvironment();

// Copies the value of the variable `name` of that environment into
// `buffer` (at most size - 1 characters and a terminator). Returns the
// length of the value, or 0 when the variable is not set.
UINT GetEnvironmentVariable(LPCSTR name, LPSTR buffer, UINT size);

// ---- The ANSI code page and the cells of text ------------------------------

// The code pages SetAnsiCodePage takes: Windows-1252, the default, and UTF-8.
constexpr UINT CP_WINDOWS1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

// The process's ANSI code page, the one of every text the programs give and
// get: 1252 or CP_UTF8.
UINT GetACP();

// Makes codePage (1252 or CP_UTF8) the process's ANSI code page; FALSE, and
// nothing changes, for any other. In UTF-8 the layer shows every character
// as itself (wide ones in two cells, combining marks on their character),
// escapes bytes that are no valid UTF-8, edits by characters, and hands
// typed characters over as WM_CHAR with the code point in wParam.
BOOL SetAnsiCodePage(UINT codePage);

// The terminal cells the first `count` bytes of text take (count -1: up to
// the terminator). In 1252 a byte takes a cell.
int GetTextCells(LPCSTR text, int count);

// The bytes of text's start that fit in `cells` cells without splitting a
// character.
int GetTextBytesInCells(LPCSTR text, int count, int cells);

// Writes into buffer (at most size - 1 bytes and a terminator) the text cut
// to `cells` cells at a character's end and padded with blanks to exactly
// `cells`, as a fixed-width column wants it. Returns the bytes written; a
// buffer too small for the padded text gets as much of it as fits.
int FitTextToCells(LPCSTR text, int count, int cells, LPSTR buffer, int size);
