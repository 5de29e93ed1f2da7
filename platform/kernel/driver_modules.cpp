// The layer's drivers as modules: LoadLibrary, FreeLibrary and the driver
// part of GetModuleHandle and GetProcAddress.
#include "platform/kernel/driver_modules.h"

#include <string>
#include <vector>

#include "platform/text_case.h"

namespace platform::kernel {

namespace {

// Driver handles sit at the top of the numbers, away from the task and
// instance handles that count up from below.
constexpr WORD kFirstDriverHandle = 0xFFE0;
// What LoadLibrary returns for a name that is no driver: file not found.
constexpr WORD kFileNotFound = 2;

struct DriverModule {
    std::string name;
    ExportLookup exports = nullptr;
    int loads = 0;
};

std::vector<DriverModule>& modules() {
    static std::vector<DriverModule> table;
    return table;
}

DriverModule* byName(std::string_view name) {
    for (DriverModule& module : modules())
        if (module.exports && module.name == name)
            return &module;
    return nullptr;
}

HINSTANCE handleOf(const DriverModule& module) {
    return HINSTANCE(kFirstDriverHandle + static_cast<WORD>(&module - modules().data()));
}

DriverModule* loadedDriver(HMODULE handle) {
    WORD value = handle.value();
    if (value < kFirstDriverHandle || static_cast<std::size_t>(value - kFirstDriverHandle) >= modules().size())
        return nullptr;
    DriverModule& module = modules()[value - kFirstDriverHandle];
    return module.exports && module.loads > 0 ? &module : nullptr;
}

}  // namespace

std::string driverModuleName(std::string_view libraryName) {
    std::string name = text::upperAscii(libraryName);
    auto cut = name.find_last_of("\\:/");
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    auto dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

void registerDriverModule(std::string_view name, ExportLookup exports) {
    std::string key = driverModuleName(name);
    for (DriverModule& module : modules())
        if (module.name == key) {
            module.exports = exports;
            return;
        }
    if (exports && modules().size() < 0x20)
        modules().push_back({key, exports, 0});
}

HMODULE loadedDriverHandle(std::string_view moduleName) {
    DriverModule* module = byName(moduleName);
    return module && module->loads > 0 ? handleOf(*module) : HMODULE{};
}

FARPROC driverExport(HMODULE handle, LPCSTR procName) {
    DriverModule* module = loadedDriver(handle);
    return module && procName ? module->exports(text::upperAscii(procName)) : nullptr;
}

}  // namespace platform::kernel

HINSTANCE LoadLibrary(LPCSTR libraryName) {
    using namespace platform::kernel;
    DriverModule* module = libraryName ? byName(driverModuleName(libraryName)) : nullptr;
    if (!module)
        return HINSTANCE(kFileNotFound);
    ++module->loads;
    return handleOf(*module);
}

void FreeLibrary(HINSTANCE handle) {
    if (platform::kernel::DriverModule* module = platform::kernel::loadedDriver(handle))
        --module->loads;
}
