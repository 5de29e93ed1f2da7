// What the host's change notices can be trusted with.
#pragma once

#include <filesystem>

namespace platform::dos {

// Whether inotify reports every change made to the directory `dir`: not on
// a network or user-space file system, whose other clients' changes it
// never hears of (nor when the file system cannot be told).
bool changes_are_reported(const std::filesystem::path& dir);

}  // namespace platform::dos
