#include "search/search_dialogs.h"

// FIXME: the searches arrive with their dialog templates; until then the
// dialogs close at once.
BOOL FINDPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

BOOL WHEREPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void FindTextInFiles(HWND, const char*) {}

void WhereIsFile(HWND, const char*) {}
