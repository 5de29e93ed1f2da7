// How WinExec turns a DOS command line into a host command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::kernel {

// The absolute host path of an argument that names a file or directory of
// the DOS view: one that exists, or a path with a drive or a backslash
// whose directory exists. Nullopt for every other word (switches, options,
// text), which is passed on as written.
std::optional<std::string> translateArgument(std::string_view word);

// A line for `sh -c`: every word that names a DOS file becomes its host
// path, quoted; a first word that names a DOS or mapped program becomes its
// host command, quoted; the rest is the user's text as written.
std::string shellLineFor(std::string_view dosLine);

// The host argv for a DOS command line, or the WinExec error.
struct CommandPlan {
    std::vector<std::string> argv;
    std::string module;
    std::optional<UINT> error;  // set when there is nothing to run
};
CommandPlan planCommand(std::string_view commandLine);

}  // namespace platform::kernel
