// The prefix: the directory that holds this machine's Windows for the layer.
//
// PALVERN_PREFIX names it, else $XDG_CONFIG_HOME/palvern, else
// ~/.config/palvern. Its dosdevices/ folder holds one symbolic link per
// drive, named "c:", "h:", "z:" and so on; the link's target is the drive's
// root. drive_c/WINDOWS is the Windows directory, C:\WINDOWS.
//
// The services set themselves up on first use: they create the prefix with
// its default links and the Windows directory (never replacing anything that
// is there), and take the start directory from the host working directory.
// reset_services() forgets all of that, so that a test can point
// PALVERN_PREFIX at a fresh directory and start again.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/dos/host_error.h"
#include "platform/dos/long_names.h"

namespace platform::dos {

inline constexpr const char* kWindowsDirectory = "C:\\WINDOWS";

// The prefix directory as the environment names it (it may not exist yet).
std::filesystem::path prefix_directory();

// Whether the host path `path` is `root` or below it, name by name.
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& root);

// The host path of the Windows directory.
std::filesystem::path windows_directory_host();

// Creates the prefix, dosdevices/ with the links c: -> ../drive_c,
// h: -> the home directory, z: -> /, and drive_c/WINDOWS, each only where
// nothing of that name exists; then the template writer, if one is set.
Status ensure_prefix();

// Writes the default files of the Windows directory (the INI files, the help
// file). It is called with the Windows directory's host path whenever the
// prefix is set up, and must write only the files that do not exist yet.
using TemplateWriter = std::function<void(const std::filesystem::path& windowsDirectory)>;
void set_template_writer(TemplateWriter writer);

// The host root of drive `drive` (0 is A), when the drive exists: its link
// is there and points to a directory. The path is the link's target, made
// absolute and canonical.
std::optional<std::filesystem::path> drive_root(int drive);

// While one of these lives (one DOS call finding its way), dosdevices/ and
// each drive's link are looked at once: what the first look found holds for
// the rest of the call, whose parts would otherwise each ask again. Scopes
// nest; the outermost one ends the looks. Only calls that change no link
// open one.
class DriveLookScope {
public:
    DriveLookScope();
    ~DriveLookScope();
    DriveLookScope(const DriveLookScope&) = delete;
    DriveLookScope& operator=(const DriveLookScope&) = delete;
};

// The DOS path of the host working directory as it was when the services
// set themselves up: on the drive whose root holds it most closely, else the
// root of the first drive. A start too deep for an 8.3 path is taken again
// by long rules when long-name mode comes on before the program moves.
std::string start_directory();

// The DOS path of a host path, on the drive whose root holds it most
// closely, written as `mode` writes paths: every name turned into its short
// name within the 8.3 limits, or the host names (short names where they hold
// a backslash, see long_component) within 259 bytes. None when no drive
// holds it or the DOS path would be too long. Without a mode, the process's.
std::optional<std::string> dos_path_of_host(const std::filesystem::path& host, NameMode mode);
std::optional<std::string> dos_path_of_host(const std::filesystem::path& host);

// Forgets the current drive and directories, the open searches, the name
// tables and the attributes kept for the session. Open handles stay open.
void reset_services();

}  // namespace platform::dos
