// What the system tells about itself: version, flags, memory, the Windows
// directory, and the layer's own modules and their exports.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/kernel/command_line.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/driver_modules.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/window_system.h"
#include "platform/text_case.h"

namespace {

constexpr HMODULE kKernelModule{1};
constexpr HMODULE kUserModule{2};
constexpr HMODULE kGdiModule{3};

// The DOS version in the high word: 5.0.
constexpr DWORD kDosVersion = 0x0500;

// Free goes in the low word and total in the high word. Free is held to total, not just to 0xFFFF:
// a space of 40000 with 50000 free reports 40000 for both.
DWORD heapWords(platform::HeapSpace space) {
    // A 64 KB heap: its figures are held to what a word holds.
    DWORD total = std::min<DWORD>(space.total, 0xFFFF);
    DWORD free = std::min<DWORD>(space.free, total);
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(free), static_cast<WORD>(total)));
}

// Programs get this function's address from GetProcAddress with the kernel handle. The result is 0
// without a window system or for another module.
DWORD GETHEAPSPACES(HMODULE module) {
    platform::kernel::WindowSystem* windows = platform::kernel::windowSystem();
    if (!windows)
        return 0;
    if (module == kUserModule)
        return heapWords(windows->heapSpace(platform::kernel::WindowModule::User));
    if (module == kGdiModule)
        return heapWords(windows->heapSpace(platform::kernel::WindowModule::Gdi));
    return 0;
}

}  // namespace

DWORD GetVersion() {
    std::string setting = platform::kernel::systemSetting("Session", "Version", "3.10");
    // The major version sits in the low byte: 0x0A03 is 3.10, and the whole result is then
    // 0x05000A03. A setting other than the two spellings of 3.0 counts as 3.10.
    DWORD windows = setting == "3.0" || setting == "3.00" ? 0x0003 : 0x0A03;
    return (kDosVersion << 16) | windows;
}

DWORD GetWinFlags() { return WF_PMODE | WF_ENHANCED | WF_CPU486 | WF_80x87; }

// The clock asks once a second, so the figure is read with plain calls,
// from /proc/meminfo held open: reading it again from its start makes the
// kernel write the figures afresh, one call where opening it each time
// takes three. MemAvailable is the third line, so only the head of the
// text is copied out and searched.
std::uint64_t GetFreeSpace64() {
    static const int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[512];
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    const char* line = std::strstr(text, "MemAvailable:");
    if (!line)
        return 0;
    return std::strtoull(line + std::strlen("MemAvailable:"), nullptr, 10) * 1024;
}

// Held to the largest DWORD; a plain cast would turn 5 GiB into 1 GiB.
DWORD GetFreeSpace(UINT /*flags*/) {
    return static_cast<DWORD>(std::min<std::uint64_t>(GetFreeSpace64(), std::numeric_limits<DWORD>::max()));
}

// size must leave room for the terminator: "C:\WINDOWS" needs 11. A shorter buffer gets an empty
// string, and the return is 10, the length, in both cases.
UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    std::string directory = platform::kernel::windowsDirectoryDos();
    if (buffer && size > directory.size()) {
        std::memcpy(buffer, directory.c_str(), directory.size() + 1);
    } else if (buffer && size > 0) {
        buffer[0] = '\0';
    }
    return static_cast<UINT>(directory.size());
}

HMODULE GetModuleHandle(LPCSTR moduleName) {
    if (!moduleName)
        return 0;
    std::string name = platform::kernel::driverModuleName(moduleName);
    if (name == "KERNEL" || name == "KRNL386" || name == "KRNL286")
        return kKernelModule;
    if (name == "USER")
        return kUserModule;
    if (name == "GDI")
        return kGdiModule;
    return platform::kernel::loadedDriverHandle(name);
}

// The kernel handle offers only GETHEAPSPACES, matched without regard to case; other handles are
// passed to the driver modules.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (!procName)
        return nullptr;
    if (module == kKernelModule)
        return platform::text::equalsNoCase(procName, "GETHEAPSPACES") ? reinterpret_cast<FARPROC>(&GETHEAPSPACES)
                                                                       : nullptr;
    return platform::kernel::driverExport(module, procName);
}
