#include "cmdline/command_line.h"

// FIXME: the dialog arrives with its template.
BOOL CMDPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
