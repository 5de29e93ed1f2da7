// The CONFIG dialog: the printing layout settings of section PRINTER.
//
// Accept copies the controls into the settings; "Accept and save settings"
// also writes the eight keys; Reset reads them back from the file at once
// and leaves the dialog open, so a Cancel after it keeps what was read.
#pragma once

#include <string>

#include "core/settings.h"
#include "platform/types.h"

// CONFIG, owned by `owner`.
void ConfigurePrinting(HWND owner);

BOOL CONFIGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The eight keys as CONFIG writes them (LINESIZE "%u", the flags "%d"), and
// as Reset reads them back (TEXTFIXED 0 when missing, unlike start-up).
void WritePrintSettings(const std::string& iniPath, const Settings& settings);
void ReadPrintSettings(const std::string& iniPath, Settings& settings);
