// What KERNEL needs of the prefix and of the DOS view of the file system:
// where the session lives, the Windows directory, SYSTEM.INI, and the
// translation between DOS paths and host paths. One place, so that WinExec
// and the session see files exactly as the DOS file services do.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::kernel {

// The prefix directory (PALVERN_PREFIX, else $XDG_CONFIG_HOME/palvern, else
// ~/.config/palvern).
std::filesystem::path prefixDirectory();

// The Windows directory as a DOS path ("C:\WINDOWS") and on the host.
std::string windowsDirectoryDos();
std::filesystem::path windowsDirectoryHost();

// The host path that a DOS path (absolute, drive-relative or relative to
// the current directory, aliases included) names. A last part that does not
// exist gets the host name a file created under it would get. Nullopt when
// the drive or a directory on the way does not exist.
std::optional<std::filesystem::path> hostPathOfDos(std::string_view dosPath);

// The DOS path of a host file or directory, as DOS programs see it.
std::string dosPathOfHost(const std::filesystem::path& hostPath);

// The host directory of the current drive's current directory: where a
// started program begins.
std::filesystem::path currentHostDirectory();

// A value of SYSTEM.INI (in the Windows directory), `fallback` when the
// key is missing or empty.
std::string systemSetting(std::string_view section, std::string_view key, std::string_view fallback);

}  // namespace platform::kernel
