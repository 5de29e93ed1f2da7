/*
 * Turns a program's path into a host path in two steps. The first works on the text, the drive
 * roots and the current directories in the shared service state; the second walks the resulting
 * names through one directory table after another. As ".." is settled before the walk, the target
 * of a symbolic link has no say in it. The overload that takes text simply chains the two.
 */
#include "platform/dos/paths.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "platform/dos/prefix.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"
#include "platform/text_case.h"

namespace platform::dos {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

Error path_not_found() { return Error{DOS_ERROR_PATH_NOT_FOUND, 0}; }

}  // namespace

// The length of this text is what the path limits are measured on; a root gives three characters,
// "C:\".
std::string DosPath::text() const {
    std::string result(1, static_cast<char>('A' + drive));
    result += ":\\";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            result += '\\';
        result += names[i];
    }
    return result;
}

DosPath DosPath::parent() const {
    DosPath result = *this;
    if (!result.names.empty())
        result.names.pop_back();
    return result;
}

Result<DosPath> resolve_dos_path(std::string_view path, PathKind kind) {
    if (path.empty())
        return path_not_found();
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20)
            return path_not_found();
    }
    ServiceState& state = services();
    DosPath result;
    result.drive = state.currentDrive;
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = text::upperAscii(path[0]);
        if (letter < 'A' || letter > 'Z')
            return path_not_found();
        result.drive = letter - 'A';
        path.remove_prefix(2);
    }
    if (!drive_root(result.drive))
        return path_not_found();
    // Without a leading separator the path starts from the named drive's own directory, so a bare
    // "D:" yields that directory.
    if (!path.empty() && is_separator(path.front()))
        path.remove_prefix(1);
    else
        result.names = state.currentDirectories[static_cast<std::size_t>(result.drive)];

    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t end = from;
        while (end < path.size() && !is_separator(path[end]))
            ++end;
        std::string name(path.substr(from, end - from));
        from = end + 1;
        // Doubled and trailing separators leave empty pieces, which count for nothing.
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (!result.names.empty())
                result.names.pop_back();
            continue;
        }
        // "." and ".." are dealt with above, so this refuses names of three or more periods.
        if (name.find_first_not_of('.') == std::string::npos)
            return path_not_found();
        // A trailing period names the same file as the name without it.
        if (name.back() == '.')
            name.pop_back();
        for (char& c : name)
            c = text::upperAscii(c);
        result.names.push_back(std::move(name));
    }

    const std::size_t length = result.text().size();
    // The parent of a file is checked as well: a directory text of 70 characters plus "\X" makes
    // 72, within the 79 for files, yet the directory exceeds 66.
    if (kind == PathKind::Directory || result.is_root()) {
        if (length > kMaxDirectoryPath)
            return path_not_found();
    } else if (length > kMaxFilePath || result.parent().text().size() > kMaxDirectoryPath) {
        return path_not_found();
    }
    return result;
}

Result<HostFile> host_file(const DosPath& path) {
    auto root = drive_root(path.drive);
    if (!root)
        return path_not_found();
    HostFile result;
    std::string current = root->string();
    if (path.is_root()) {
        result.path = current;
        result.exists = true;
        return result;
    }
    for (std::size_t i = 0; i < path.names.size(); ++i) {
        const bool last = i + 1 == path.names.size();
        auto table = directory_table(current);
        if (!table) {
            // Only a refused permission keeps an error of its own; other failures to read a
            // directory become a path that is not found.
            if (table.error().host == EACCES)
                return Error{DOS_ERROR_ACCESS_DENIED, EACCES};
            return path_not_found();
        }
        auto entry = (*table)->find_dos(path.names[i]);
        if (!entry) {
            if (!last)
                return path_not_found();
            // A new name is accepted only if a file could be made under it, so a device name or an
            // illegal one is reported as not found.
            if (!is_legal_short_name(path.names[i]) || is_device_name(path.names[i]))
                return Error{DOS_ERROR_FILE_NOT_FOUND, 0};
            result.path = current + "/" + text::lowerAscii(path.names[i]);
            result.exists = false;
            return result;
        }
        if (current.back() != '/')
            current += '/';
        current += entry->host;
        if (!last) {
            // stat follows links, so a link to a directory can be passed through. The last name is
            // not checked: a dangling link still counts as existing.
            struct stat st {};
            if (stat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return path_not_found();
        }
    }
    result.path = current;
    result.exists = true;
    return result;
}

Result<HostFile> host_file(std::string_view path, PathKind kind) {
    auto dos = resolve_dos_path(path, kind);
    if (!dos)
        return dos.error();
    return host_file(*dos);
}

std::vector<std::string> split_at(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    // An empty text gives no pieces, not one empty piece.
    while (from < text.size()) {
        std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos)
            at = text.size();
        pieces.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
    return pieces;
}

}  // namespace platform::dos
