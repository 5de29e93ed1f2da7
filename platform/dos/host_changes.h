// What the host's change notices can be trusted with.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>

namespace platform::dos {

// Whether inotify reports every change made to the directory `dir`: not on
// a network or user-space file system, whose other clients' changes it
// never hears of (nor when the file system cannot be told).
bool changes_are_reported(const std::filesystem::path& dir);

// Reads every event waiting on the inotify descriptor `fd` (non-blocking);
// whether there was any.
bool read_waiting_events(int fd);

// The time of day that the times of files are taken against when the layer
// asks whether a file's last change is far enough behind it to show the
// next one in its times.
struct timespec file_clock_now();

// Moves that clock on by `ahead`, so that a test can see what the layer
// keeps once a change has settled without waiting for it. Returns the
// previous shift.
std::chrono::seconds set_file_clock_ahead(std::chrono::seconds ahead);

}  // namespace platform::dos
