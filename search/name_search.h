// WHEREIS's search: the files of a directory tree whose names match a
// pattern.
//
// The walk holds one open directory per level and enters each subdirectory
// through the directory above it, so it never changes the current directory
// (whatever runs between its steps sees the directory the file list shows),
// never follows a symbolic link (a loop cannot hold it), and never leaves the
// file system of the directory it started in (a drive that is the host's
// whole tree does not walk into /proc, /sys or /dev). A directory that cannot
// be entered, or whose path would be longer than a DOS path may be, is
// passed over.
#pragma once

#include <string>

#include "platform/types.h"

struct dos_find_t;

// Where a WHEREIS line's directory begins: after its file-list line, cut.
constexpr std::size_t WHERE_DIRECTORY_COLUMN = 45;

// The WHEREIS line of a file found in `directory`: its file-list line cut to
// 45 characters, then the directory's full path in lower case.
std::string FormatWhereLine(const dos_find_t& found, const std::string& directory);

// The line of a match in long-name mode: the long-name line of the host name
// cut to 45 cells, and the directory's long path as it is. The line is only
// shown: the result keeps the file's whole path beside it.
std::string FormatLongWhereLine(const dos_find_t& found, const std::string& hostName, const std::string& directory);

// Adds a line to `list` for every file in the tree of the directory `top`
// (a full DOS path) whose name matches `pattern` (MatchWildcard).
void WalkDriveForName(HWND list, const char* pattern, const char* top);
