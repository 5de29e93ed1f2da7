// The lines of a list leave the program: to the clipboard, or to the printer
// through a temporary file; and the clipboard's own text goes to a file or to
// the printer.
//
// Nothing here keeps state. The clipboard is opened and closed inside one
// call, on every path. The temporary file in the TEMP directory lives from
// its creation to its deletion inside one print, and is written, printed
// and deleted through the handle it was made with, never by its name; while
// it is written, the writers show no status text and give no end-of-task
// signal of their own (the print that asked for it does).
#pragma once

#include <string>

#include "platform/types.h"

// The lists, by the numbers their headings and status texts name them with.
enum ListIdentity {
    FILES_LIST = 1,      // the file list: its tagged lines
    FIND_LIST = 2,       // the FIND results
    WHERE_LIST = 3,      // the WHEREIS results
    CLIPBOARD_TEXT = 4,  // the clipboard (printing only)
};

// "Files ListBox", "Find ListBox", "Where ListBox", "Clipboard"; empty for
// any other number.
const char* ListName(int identity);

// A list line as it leaves the program; `taken` counts the lines taken from
// the list so far (0 for the first). The clipboard form drops the marker
// character; the file form blanks it on every line but the first. FIND
// result lines also have their two tabs (positions 13 and 20 of the line)
// blanked, on every line but the first.
std::string ClipboardLine(int identity, int taken, const std::string& line);
std::string ListFileLine(int identity, int taken, const std::string& line);

// Makes the temporary file of a print: a new file of its own, with a name of
// the layer's choosing, in the directory TEMP names (the current directory
// without TEMP). Its handle (binary, for reading and writing); -1, with a box
// that says so, when the directory would make the path pass 69 characters
// (a long TEMP is never cut into another path) or the file cannot be made.
int CreateTemporaryListFile();

// Identities 1 to 3. The lines taken: the tagged lines of the file list, all
// lines of the others.
void CopyListToClipboard(HWND list, int identity);
void PrintList(HWND list, int identity);
// Writes the lines as ListFileLine gives them to the open file `handle`.
void WriteListToFile(HWND list, int handle, int identity);

// FILECLIP: the clipboard's text (CF_TEXT, else CF_OEMTEXT) and its
// terminating NUL written to `path`. 0, or -1 when there is no text or the
// file cannot be created (reported in a box; no file is made or changed
// without text).
int SaveClipboardText(const char* path);
void PrintClipboard();  // PRINTCLIP
void CheckClipboard();  // ISCLIP
