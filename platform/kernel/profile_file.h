// What the profile services let a test change: the rename that replaces a
// settings file, so that a test can make it fail. The rules of the file's
// text are IniText's (platform/dos/ini_text.h).
#pragma once

#include <chrono>

namespace platform::kernel {

// Returns the previous one.
using RenameFunction = int (*)(const char* from, const char* to);
RenameFunction set_profile_rename(RenameFunction rename);

// How long a write waits for another task holding the file's directory
// before it fails; tests shorten it. Returns the previous wait.
std::chrono::milliseconds set_profile_lock_wait(std::chrono::milliseconds wait);

}  // namespace platform::kernel
