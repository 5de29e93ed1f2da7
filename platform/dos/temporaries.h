// Files that stand half-written under a temporary name while a task fills
// them: a copy before it takes its final name, a settings file before it
// replaces the old one, a listing on its way to the printer. A signal that
// ends the program removes those still held, so that nothing half-written
// is left behind under any name.
//
// The files of dos_creattemp are worked on through their handle alone:
// each keeps the directory it was made in open, and its entry there is
// removed or renamed through that directory, and only while the entry still
// is the file of the handle. Nothing looks the name up again, so an entry
// that takes its place (a link to another file, a file of another user) is
// never written, read, renamed or removed in its stead.
#pragma once

#include <string>
#include <sys/stat.h>

namespace platform::dos {

// Holds the host file `path` until it is released; returns the ticket to
// release it with, or -1 when every place is taken (the file is then not
// removed on a signal, which is no worse than before).
int hold_temporary(const std::string& path);
void release_temporary(int ticket);

// Gives up what the temporary file of `handle` keeps (its directory and its
// hold), leaving its entry where it is: the handle is being closed.
void release_temporary_handle(int handle);

// Removes every file still held. Safe in a signal handler: unlink and
// unlinkat on names kept in static storage, nothing else.
void remove_held_temporaries();

}  // namespace platform::dos
