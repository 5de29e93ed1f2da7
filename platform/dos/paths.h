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

#include "platform/dos/host_error.h"

namespace platform::dos {

inline constexpr std::size_t kMaxDirectoryPath = 66;
// A directory path, a backslash and a 12-character name.
inline constexpr std::size_t kMaxFilePath = kMaxDirectoryPath + 13;

// A DOS path taken apart: the drive (0 is A) and the names below its root,
// in upper case.
struct DosPath {
    int drive = 0;
    std::vector<std::string> names;

    bool is_root() const { return names.empty(); }
    // "C:\DIR\NAME"
    std::string text() const;
    DosPath parent() const;
};

enum class PathKind { Directory, File };

// Resolves `path` against the current drive and directories. Fails with
// DOS_ERROR_PATH_NOT_FOUND for a malformed path or one longer than its kind
// allows, DOS_ERROR_INVALID_DRIVE for a drive that does not exist.
Result<DosPath> resolve_dos_path(std::string_view path, PathKind kind);

// What a DOS path is on the host.
struct HostFile {
    std::filesystem::path path;  // the host file, or where a new one goes
    bool exists = false;         // whether the last name named an entry
};

// The host path of `path`. Every directory on the way must exist; the last
// name may be new, in which case it must be a legal short name, and the host
// path ends in that name in lower case.
Result<HostFile> host_file(const DosPath& path);
Result<HostFile> host_file(std::string_view path, PathKind kind);

// The pieces of `text` between the separators: "DIR\SUB" gives "DIR" and
// "SUB". Two separators side by side give an empty piece; one at the very
// end gives none.
std::vector<std::string> split_at(std::string_view text, char separator);

}  // namespace platform::dos
