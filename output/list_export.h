// The lines of a list leave the program: to the clipboard, or to the printer
// through a temporary file.
#pragma once

#include "platform/types.h"

// The lists, by the numbers their headings and status texts name them with.
enum ListIdentity {
    FILES_LIST = 1,      // the file list: its tagged lines
    FIND_LIST = 2,       // the FIND results
    WHERE_LIST = 3,      // the WHEREIS results
    CLIPBOARD_TEXT = 4,  // the clipboard (printing only)
};

void CopyListToClipboard(HWND list, int identity);
void PrintList(HWND list, int identity);
