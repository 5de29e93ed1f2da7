// Running one MenuEntry: the single road by which a configured or typed
// command becomes a running program or a keyword.
//
// ExecuteEntry shows the entry first when EXAMINE asked for it, hands a
// keyword to RunKeyword, changes to the entry's directory, expands the
// placeholders of its fields, holds the command line to the DOS limit of
// 127 characters, starts the program (through the command interpreter where
// DOS would need it, and once more through it when a direct start fails),
// reports a failure, and returns to the shell's own drive and directory.
// An entry with a directory and no program changes the shell's directory for
// good instead.
//
// Its message boxes and the ARGUMENT dialog run nested loops, so the clock
// tick (and with it an alarm's entry) may run a second ExecuteEntry inside
// the first; each keeps its texts on its own stack, and only ExamineNext and
// ArgumentText are shared.
#pragma once

#include <cstdint>
#include <string>

#include "core/menu_entry.h"
#include "platform/api.h"

// The DOS limit of a command line.
constexpr std::size_t MAX_COMMAND_LINE = 127;

// Set by the EXAMINE keyword: the next entry run is shown and confirmed
// first. That run clears it, whatever the answer.
extern std::int16_t ExamineNext;

// Whether the placeholders of the Switches field are expanded. The editor
// calls pass a file's path there, which may hold "!", "@" or "%" as legal
// characters of a DOS name: that path must reach the editor as written.
enum class SwitchesText { Expanded, Literal };

// Runs `entry`; the owner receives the command-line question, the prompts
// and the start failure.
void ExecuteEntry(HWND owner, const MenuEntry& entry, SwitchesText switches = SwitchesText::Expanded);

// The command line held to `limit` characters: cut at the last blank among
// its first `limit` characters, or at `limit` itself when they hold none.
std::string CutCommandLine(const std::string& line, std::size_t limit = MAX_COMMAND_LINE);
// The same cut of a command text, its inserted parts kept where they were.
void CutCommandLine(CommandText& line, std::size_t limit = MAX_COMMAND_LINE);

// Whether DOS would need the command interpreter for this command line: a
// program word without ".", a .BAT or .COM program, or redirection and pipes.
bool NeedsCommandInterpreter(const std::string& commandLine);
