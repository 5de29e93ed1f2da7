// DOS paths: resolving the program's view to host files.
//
// A DOS path is resolved in DOS terms first: the drive (given, else the
// current one), the drive's current directory for a relative path, "." and
// ".." steps, so ".." of a root stays at the root and never leaves the
// drive's target. Only then is each name looked up in the short-name table
// of its directory, which gives the host name behind it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/host_directory.h"
#include "platform/dos/host_error.h"
#include "platform/dos/long_names.h"
#include "platform/dos/prefix.h"
#include "platform/dos/short_names.h"

namespace platform::dos {

inline constexpr std::size_t kMaxDirectoryPath = 66;
// A directory path, a backslash and a 12-character name.
inline constexpr std::size_t kMaxFilePath = kMaxDirectoryPath + 13;

// A DOS path taken apart: the drive (0 is A) and the names below its root,
// in upper case in 8.3 mode, as given in long-name mode.
struct DosPath {
    int drive = 0;
    std::vector<std::string> names;
    NameMode mode = NameMode::Short;

    bool is_root() const { return names.empty(); }
    // "C:\DIR\NAME"
    std::string text() const;
    DosPath parent() const;
};

enum class PathKind { Directory, File };

// How the process names entries now (dos_setlongnames).
NameMode name_mode();

// Resolves `path` against the current drive and directories. Fails with
// DOS_ERROR_PATH_NOT_FOUND for a malformed path or one longer than its kind
// allows, DOS_ERROR_INVALID_DRIVE for a drive that does not exist.
//
// In long-name mode the names stay as they are given: trailing periods and
// blanks, leading periods, any byte but the separators \ and / (a host name
// holding a backslash is reached by its short name), up to 255 bytes a name
// and 259 for the whole path, of either kind.
Result<DosPath> resolve_dos_path(std::string_view path, PathKind kind);

// `path` with every name that leads to an entry written as that entry's
// long_component; names from the first that leads nowhere stay as they are.
DosPath long_form(const DosPath& path);

// What a DOS path is on the host: an entry of a directory held open. Every
// call on it goes through the directory's descriptor with `name`, never
// through a path, so what it reaches is the entry the walk checked.
struct HostEntry {
    DirectoryRef directory;  // the directory that holds the entry; a root itself
    std::string name;        // the host name there; empty for a drive's root
    bool exists = false;     // whether the last name named an entry

    int fd() const { return directory->fd(); }
    // The name for the *at calls: "." for a root.
    const char* at() const { return name.empty() ? "." : name.c_str(); }
    bool is_root() const { return name.empty(); }
    // "/proc/self/fd/N/name", for calls that take only a path.
    std::string proc_path() const;
    // The host path as it is now, for messages and programs.
    std::string host_path() const;
};

// The host entry of `path`. Where the path runs through the current
// directory of its drive (or one of the directories on the way to it), it
// goes through that held directory once its way is checked; the rest of
// the path is walked a name at a time with the *at calls, following only
// links that the user or root owns. Every directory on the way must exist;
// the last name may be new, in which case it must be a legal short name,
// and the entry's name is that name in lower case; in long-name mode it
// must be is_creatable_long_name, and the entry's name is that name as it
// is.
Result<HostEntry> host_entry(const DosPath& path);
Result<HostEntry> host_entry(std::string_view path, PathKind kind);

// What one DOS call looks at once however many of its paths it resolves:
// dosdevices/ and the drives' links (DriveLookScope), each way down from a
// root (WayCheckScope) and the name tables' watches (TableEventsScope).
// host_entry and host_file of a path open it; a call that resolves several
// paths opens it around them all.
class DosCallScope {
    DriveLookScope m_drives;
    WayCheckScope m_ways;
    TableEventsScope m_tableEvents;
};

// The directory `path` names, opened without access. A last name that is a
// link is treated as `links` says.
Result<DirectoryRef> open_directory(const DosPath& path, Links links);

// The current directory of `drive`, held open; entered now if no call
// needed it since it was made current.
Result<const HeldDirectory*> held_directory(int drive);

// What a DOS path is on the host, as a path: for the Windows directory's
// own files and for programs, which are handed paths.
struct HostFile {
    std::filesystem::path path;  // the host file, or where a new one goes
    bool exists = false;         // whether the last name named an entry
};

// The host path of `path`, as host_entry finds it.
Result<HostFile> host_file(const DosPath& path);
Result<HostFile> host_file(std::string_view path, PathKind kind);

// The pieces of `text` between the separators: "DIR\SUB" gives "DIR" and
// "SUB". Two separators side by side give an empty piece; one at the very
// end gives none.
std::vector<std::string> split_at(std::string_view text, char separator);

}  // namespace platform::dos
