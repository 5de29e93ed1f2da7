// Printing on the printer that WIN.INI's [windows] device= line names.
#pragma once

// Prints the file at `path` as a listing of the given kind (1 to 4); with an
// empty path, the tagged files of the file list (kind 0).
void PrintFiles(const char* path, int kind);

// Advances the printer by one page (the FORMFEED keyword and command).
void PrintFormFeed();
