// Files that stand half-written under a temporary name while a task fills
// them: a copy before it takes its final name, a settings file before it
// replaces the old one. A signal that ends the program removes those still
// held, so that nothing half-written is left behind under any name.
#pragma once

#include <string>

namespace platform::dos {

// Holds the host file `path` until it is released; returns the ticket to
// release it with, or -1 when every place is taken (the file is then not
// removed on a signal, which is no worse than before).
int hold_temporary(const std::string& path);
void release_temporary(int ticket);

// The same, for a file behind an open DOS handle: released when the handle
// is closed.
void hold_temporary_handle(int handle, const std::string& path);
void release_temporary_handle(int handle);

// Removes every file still held. Safe in a signal handler: unlink on names
// kept in static storage, nothing else.
void remove_held_temporaries();

}  // namespace platform::dos
