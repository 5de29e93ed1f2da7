#include "output/list_export.h"

// FIXME: the list export arrives with the output commands; until then the
// FIND and WHEREIS buttons that call these do nothing.
void CopyListToClipboard(HWND, int) {}

void PrintList(HWND, int) {}
