// Deleting one listed file and shredding a file.
//
// DeleteListedFile removes a file's line from the file list and the file
// from the disk, refusing a read-only file (with a warning when asked to)
// and leaving directories alone. ShredFile overwrites a file's contents in
// place, one pass of 0xF0 over its whole length, and then deletes it. Both
// leave the status line, the list rebuild and the end signal to their
// callers.
#pragma once

#include "platform/types.h"

// The byte every position of a shredded file holds before it is deleted.
constexpr BYTE SHRED_PATTERN = 0xF0;

void DeleteListedFile(HWND ownerWindow, int index, WORD warn, WORD readOnly, WORD isDirectory, const char* fileName);

// Overwrites and deletes fileName (a DOS name). A symbolic link, a named
// pipe, a socket or a device, and a file that cannot be opened for reading
// and writing, are left as they were, with a beep and a box captioned with
// the name.
void ShredFile(const char* fileName);
