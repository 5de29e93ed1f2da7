// Removing and measuring a directory tree.
//
// Both walks go depth first through the layer's directory handles, one open
// directory per level, kept in a list rather than in calls within calls so
// that no depth of a tree exhausts the stack. They never follow a symbolic
// link: a link inside the tree is deleted as a link, or counted as one file
// of its own size, and nothing it points to is touched or counted. A level
// that the layer finds moved out of the tree under the walk is not read
// further and counts as a directory that could not be read. Neither changes
// the current drive or directory. In SAFE mode (ShareTime on) they dispatch
// the waiting messages between entries, every few milliseconds (WalkPace,
// share_pace.h), so a command started meanwhile may
// change the current directory or rebuild the file list; the walks hold
// their directories open and are not disturbed by that. A file command
// started while a removal dispatches messages is refused
// (file_operation_guard.h).
// The status line names the entry at hand as a passing text
// (ShowPassingStatus): drawn once a frame, not once an entry.
//
// A directory that cannot be entered is left whole and counted, so that the
// callers can say what was left instead of saying nothing.
#pragma once

#include <cstdint>

// What RemoveTree could not remove.
struct TreeRemoval {
    unsigned long FilesLeft = 0;
    unsigned long DirectoriesLeft = 0;  // the removed directory itself included
    unsigned long Unreadable = 0;       // directories that could not be entered

    bool Complete() const { return FilesLeft == 0 && DirectoriesLeft == 0 && Unreadable == 0; }
};

// Deletes the directory `dir` (a name or a DOS path, relative to the current
// directory unless it is a full path) with everything in it. Read-only files
// lose that attribute and go too. A `dir` that is a link is deleted as a
// link.
TreeRemoval RemoveTree(const char* dir);

// The counts of a tree below a directory; the directory itself is not
// counted.
struct TreeMeasure {
    unsigned long Files = 0;
    unsigned long Subdirectories = 0;
    std::uint64_t Bytes = 0;
    unsigned long Unreadable = 0;  // directories that could not be entered or read
};

// Measures the tree below `dir`, adding to `measure`. A `dir` that is a link
// to a directory is measured (the user chose it), but no link below it is
// followed.
void MeasureTree(const char* dir, TreeMeasure& measure);
