// Directory watches: knowing, without reading a directory again, that
// nothing in it has changed.
//
// A program that shows a directory and wants to know whether its picture is
// still true starts a watch on the directory just before it reads it. Later,
// dos_dirchanged tells whether anything may have changed since: an entry
// created, deleted, renamed, written, or given other attributes or times.
// The answer errs on the side of "changed": where the layer cannot be sure
// (a network or user-space file system, whose other clients' changes are not
// reported; a directory that holds symbolic links, whose targets may change
// elsewhere; a DOS path that now leads to another host directory; an event
// queue that overflowed), it says changed, and the program reads the
// directory again.
//
// Watches belong to the process and are checked without blocking. Only a
// few are meant to be open at a time.
#pragma once

// Starts a watch on the directory `path` (a DOS path, resolved now against
// the current drive and directory). Returns a watch number of 1 or more, or
// -1 when the directory cannot be watched (dos_lasterror gives the reason).
int dos_watchdir(const char* path);

// 0 when nothing in the watched directory has changed since the watch
// started; 1 when something has or may have; -1 for an unknown watch. Once a
// watch has reported a change it keeps reporting it, until the program has
// taken every change with dos_dirchange: start a new watch before reading
// the directory again.
int dos_dirchanged(int watch);

// The changes of a watched directory one by one, for a program that keeps
// its picture of the directory up to date instead of reading it again.
// When entries only changed in place (written, given other attributes or
// times), each call gives the DOS name of one of them in `name` (room for
// 13 characters) and returns 1; once all have been given it returns 0 and
// the watch counts as unchanged again. When entries came, went or were
// renamed, or the layer cannot tell what changed (see above), it returns -1:
// the directory must be read again, under a new watch. -1 also for an
// unknown watch.
int dos_dirchange(int watch, char* name);

// Ends a watch. Unknown numbers are ignored.
void dos_unwatchdir(int watch);
