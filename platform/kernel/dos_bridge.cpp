#include "platform/kernel/dos_bridge.h"

#include <system_error>

#include "platform/dos/dos.h"
#include "platform/dos/ini_text.h"
#include "platform/dos/paths.h"
#include "platform/dos/prefix.h"

namespace platform::kernel {

namespace fs = std::filesystem;

fs::path prefixDirectory() { return dos::prefix_directory(); }

std::string windowsDirectoryDos() { return dos::kWindowsDirectory; }

fs::path windowsDirectoryHost() { return dos::windows_directory_host(); }

std::optional<fs::path> hostPathOfDos(std::string_view dosPath) {
    auto file = dos::host_file(dosPath, dos::PathKind::File);
    if (!file)
        return std::nullopt;
    return file->path;
}

std::string dosPathOfHost(const fs::path& hostPath) {
    if (auto dos = dos::dos_path_of_host(hostPath))
        return *dos;
    // A host path that no drive holds: the first drive's root stands in, as
    // it does for the start directory.
    return dos::start_directory().substr(0, 3);
}

fs::path currentHostDirectory() {
    char directory[80] = {};
    if (dos_getcwd(directory, sizeof directory))
        if (auto host = hostPathOfDos(directory))
            return *host;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path("/") : cwd;
}

std::string systemSetting(std::string_view section, std::string_view key, std::string_view fallback) {
    std::string value = dos::system_ini_value(section, key).value_or("");
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace platform::kernel
