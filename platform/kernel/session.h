// The layer's side of a program's start and end in the session: the entry
// point of every program registers its task here before WinMain runs.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace platform {

struct TaskRegistration {
    HINSTANCE instance = 0;
    HINSTANCE previousInstance = 0;  // another live copy of the same program, else 0
};

// Enters the calling process into its session as the program `program`
// (a module name such as "PALVERN.EXE", or the program's path: main()'s
// argv[0] "build/palvern" is PALVERN.EXE), and takes it out again when the
// process exits. Returns its instance handle and the handle of a previous
// instance for WinMain.
TaskRegistration registerCurrentTask(std::string_view program);

}  // namespace platform
