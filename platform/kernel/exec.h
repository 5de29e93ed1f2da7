// How WinExec turns a DOS command line into a host command.
//
// The first word names the program (see program_lookup.h). A program given
// a command line of its own gets each argument as a word; a word that names
// a file of the DOS view becomes that file's host path, so that a name can
// never be read as an option. The command interpreter given "/c" runs the
// rest of the line with `sh -c`; an interpreter with "/c" at the start of
// that rest is the same interpreter again and is dropped, however often the
// line nests. On that shell line the owner's command text runs as written:
// only an explicit DOS path (a drive or a backslash in it) becomes its host
// path, and a bare word stays a word for sh to look up, so a file that a
// directory holds never replaces a command. What the program inserted (the
// spans of a CommandText) is quoted: names as host paths, other text as one
// argument a word.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/command_text.h"
#include "platform/kernel/program_lookup.h"
#include "platform/types.h"

namespace platform::kernel {

// The absolute host path of an argument that names a file or directory of
// the DOS view: one that exists, or a path with a drive or a backslash
// whose directory exists. Nullopt for every other word (switches, options,
// text), which is passed on as written.
std::optional<std::string> translateArgument(std::string_view word);

// The line for `sh -c` that the part of `command` from `from` on gives.
std::string shellLineFor(const CommandText& command, std::size_t from = 0);

// The host argv for a DOS command line, or the WinExec error.
struct CommandPlan {
    std::vector<std::string> argv;
    std::string module;
    std::string description;    // the DOS command that runs, for messages
    std::optional<UINT> error;  // set when there is nothing to run
};
CommandPlan planCommand(const CommandText& command, ProgramSearch search = ProgramSearch::Programs);

}  // namespace platform::kernel
