// What the profile services let a test change: the rename that replaces a
// settings file, so that a test can make it fail. The rules of the file's
// text are IniText's (platform/dos/ini_text.h).
#pragma once

namespace platform::kernel {

// Returns the previous one.
using RenameFunction = int (*)(const char* from, const char* to);
RenameFunction set_profile_rename(RenameFunction rename);

}  // namespace platform::kernel
