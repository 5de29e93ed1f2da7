// The layer's drivers as KERNEL's modules: what LoadLibrary finds.
//
// A driver lives in a part of the layer above KERNEL (the printer drivers
// draw with GDI and show their setup dialogs with USER), so it enters its
// module here when that part starts: a name and the function that gives its
// exports by name. LoadLibrary then counts the module's loads and hands out
// one handle for it, which GetModuleHandle and GetProcAddress know for as
// long as a load is held.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/kernel.h"

namespace platform::kernel {

// The export of a driver by its name (upper case), or null.
using ExportLookup = FARPROC (*)(std::string_view procName);

// Enters (or, with a null lookup, removes) a driver module under `name`
// (upper case, no extension). Entering one that is there replaces its lookup
// and keeps its loads.
void registerDriverModule(std::string_view name, ExportLookup exports);

// The module name that a library or module name means: the file name
// without path and extension, in upper case.
std::string driverModuleName(std::string_view libraryName);

// The handle of a driver that is loaded, by its module name; else 0.
HMODULE loadedDriverHandle(std::string_view moduleName);
// The export of a loaded driver; null for a handle that is none.
FARPROC driverExport(HMODULE module, LPCSTR procName);

}  // namespace platform::kernel
