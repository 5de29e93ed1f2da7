// The profile services: settings in INI files.
//
// A file holds sections ("[name]") of "key=value" lines. Section and key
// names are matched without regard to letter case and without the blanks
// around them; the first matching section and the first matching key in it
// win. The blanks around a value are dropped, and a value with the same
// quote character at both ends loses the quotes.
//
// `file` is a DOS path; a bare file name (no drive, no backslash) means the
// file in the Windows directory, C:\WINDOWS. A path holding "/" is taken as
// a host path. WIN.INI is the file of the Get/WriteProfile forms.
//
// A write changes only the line of its key (or adds one) and keeps every
// other line of the file byte for byte; the file is replaced as a whole, by
// a sibling temporary file and a rename, so a crash never leaves half a
// file. None of these calls throws.
#pragma once

#include "platform/types.h"

// Copies the value of `key` in `section` into `buffer`: at most size - 1
// characters and a terminator. A missing file, section or key gives `def`
// (null as ""), its trailing blanks dropped. Returns the number of
// characters copied, the terminator not counted.
//
// A null `key` copies the names of the section's keys instead, and a null
// `section` the names of the file's sections: each name with its
// terminator, and one more terminator at the end; when they do not fit the
// list is cut and size - 2 is returned.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size, LPCSTR file);

// The value of `key` as a number: an optional sign and the decimal digits at
// the start of the value, taken as a signed 16-bit value (0 when there are
// none). `def` when the key is missing or its value is empty.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);

// Sets `key` in `section` to `value`, as a "key=value" line: in place of the
// key's line, else at the end of the section, else in a new section at the
// end of the file (which is created when it is missing). A null `value`
// deletes the key, a null `key` the whole section. Fails (FALSE) for a
// read-only file, a file that cannot be replaced, and names or values that
// hold a line break; the file is then unchanged.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The same on WIN.INI.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int def);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
