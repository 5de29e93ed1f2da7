// WinHelp: the help viewer of the layer.
//
// Help files are plain text in the layer's own topic format (help_file.h).
// WinHelp starts the viewer program WINHELP.EXE on a file, or, when a viewer
// is already running in the session, hands it the request: it shows the
// file's index again and comes to the front (inside tmux, its window is
// selected). A missing or malformed file is reported by the viewer, in its
// window, with the file's name and the fault.
#pragma once

#include "platform/types.h"

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_SETINDEX = 0x0005;
constexpr UINT HELP_KEY = 0x0101;

// HELP_INDEX (HELP_CONTENTS) shows the index of `file`: a bare file name is
// looked for in the current directory, then in the Windows directory.
// HELP_QUIT closes a running viewer. Other commands are not offered and
// return FALSE. TRUE when the request was handed to a viewer.
BOOL WinHelp(HWND owner, LPCSTR file, UINT command, DWORD data);
