// The PDF driver's dialogs: its setup dialog (the module's DEVICEMODE
// export) and the question for the file that the FILE: port prints to.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace platform::printer {

// The driver's setup: paper (Letter, A4), orientation and the CUPS queue
// (the queues the server lists, or its default), stored in SYSTEM.INI
// [Printer] on OK. IDOK or IDCANCEL.
int DEVICEMODE(HWND owner, HMODULE driver, LPCSTR device, LPCSTR port);

// The DOS path the person types for a document printed to FILE:, or none
// when they cancel. Owned by the active window.
std::optional<std::string> askForOutputFile();

}  // namespace platform::printer
