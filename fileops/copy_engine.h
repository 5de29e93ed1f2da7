// The copy and move engine: one file at a time, and the path patterns that
// users type for sources and destinations.
//
// The engine knows nothing of the file list or of tags; its callers walk
// their files and call it once per file. Every failure is reported here, in
// a message box, so callers only learn success (0) or failure (-1).
//
// The copy loop has two modes, chosen by the ShareTime setting at each use:
// FAST holds the processor until the file is done, with a buffer of at most
// 57,344 bytes; SAFE has a buffer of 8,192 bytes and dispatches the pending
// messages between blocks, so the clock and the menus stay alive. Where the
// kernel copies from file to file, it takes larger steps than the buffer
// holds: FAST a few megabytes at a time, SAFE as much as keeps the messages
// flowing every few milliseconds. A command
// that such a message starts may reach the engine again: a copy or move
// asked for while another copy, a move walk or a tree removal dispatches
// messages is refused with a box (file_operation_guard.h), so two never
// interleave.
//
// Nothing is lost on the way: a copy is written under a name of its own in
// the destination directory and takes its final name, in one step, only
// when it is complete or the disk ran full (the short copy the warning
// describes); a file is never copied or moved onto itself, whatever names
// lead to it; a move never replaces a file, and across drives (or across
// two file systems mounted below one drive, where the host cannot rename)
// it deletes the source only after the whole copy is in place; a directory
// moves only by a rename. A file copied or moved under the name it shows
// keeps its host name.
//
// FileNamePart and DirectoryPart return texts that the next call overwrites.
#pragma once

#include "platform/dos/dos.h"
#include "platform/types.h"

// Room for any path text the engine returns or fills in, with its zero.
constexpr int COPY_PATH_SIZE = DOS_MAX_PATH;

constexpr DWORD FAST_COPY_BUFFER = 0xE000;  // 57,344 bytes, the most FAST mode reads at once
constexpr DWORD SAFE_COPY_BUFFER = 8192;

constexpr int COPY_SPEC_COPY = 1;  // CopyOrMoveSpec's mode; any other value moves
constexpr int COPY_SPEC_MOVE = 2;

// SAFE when the ShareTime setting is on, FAST when it is off; read at each
// use, never kept.
enum class CopyMode { Fast, Safe };
CopyMode CurrentCopyMode();

int CopyOneFile(HWND ownerWindow, const char* source, const char* destination);
// Both paths full, each beginning with its drive letter.
int MoveOneFile(HWND ownerWindow, const char* source, const char* destination);
// 1 when the destination is missing or older than the source, else 0.
int SourceIsNewer(const char* source, const char* destination);
int IsDirectoryPath(const char* path);
const char* FileNamePart(const char* path);
const char* DirectoryPart(const char* path);
// `outDir` holds COPY_PATH_SIZE characters and always ends with a backslash.
void ResolveDestination(const char* spec, char* outDir, WORD* isDirectory);
// `outDir` holds COPY_PATH_SIZE characters; `hasWildcards` is set to 1 when
// the pattern holds "*" or "?", and left alone otherwise.
void SplitSourceSpec(const char* spec, char* outDir, WORD* hasWildcards);
// Copies (mode COPY_SPEC_COPY) or moves the files a source pattern names,
// wildcards and directories included, to a destination pattern. `refreshList` (may be null) rebuilds the file list with its
// summary; it is called when the destination is not the current directory.
void CopyOrMoveSpec(HWND ownerWindow, const char* source, const char* destination, int mode,
                    void (*refreshList)(WORD withSummary));

// Non-zero while a SAFE copy lets messages through.
int CopyEngineBusy();
