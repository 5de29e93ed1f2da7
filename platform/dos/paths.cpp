/*
 * Turns the path text of a DOS call into an open host directory and a name in it. resolve_dos_path
 * first makes a full list of names from the text, the current drive and its current directory;
 * host_entry then walks that list, looking each name up in the table of its directory, and
 * open_directory and host_file build on the result. A walk starts as deep as it can: at the
 * drive's held current directory, at the last directory walked in an open batch, or else at the
 * root. The name mode, current directories, held directories and batch are all shared through
 * services().
 */
#include "platform/dos/paths.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "platform/dos/host_directory.h"
#include "platform/dos/prefix.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"
#include "platform/text_case.h"

namespace platform::dos {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

Error path_not_found() { return Error{DOS_ERROR_PATH_NOT_FOUND, 0}; }

}  // namespace

// The root is "C:\" and the names A and B give "C:\A\B", with no separator at the end. fits()
// measures this very text.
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

// The parent of a root is the root itself.
DosPath DosPath::parent() const {
    DosPath result = *this;
    if (!result.names.empty())
        result.names.pop_back();
    return result;
}

NameMode name_mode() { return services().nameMode; }

namespace {

// Whether the resolved path is within the length its kind and mode allow.
bool fits(const DosPath& path, PathKind kind) {
    const std::size_t length = path.text().size();
    if (path.mode == NameMode::Long)
        return length <= kMaxLongPath;
    if (kind == PathKind::Directory || path.is_root())
        return length <= kMaxDirectoryPath;
    // A file path has to pass twice in 8.3 mode: as a whole, and with its directory part under the
    // limit for directories.
    return length <= kMaxFilePath && path.parent().text().size() <= kMaxDirectoryPath;
}

// One name of a path as 8.3 mode takes it, or nothing for a malformed one.
std::optional<std::string> short_name_of(std::string name) {
    // This also catches an empty name, so back() below is valid, and dropping one period still
    // leaves a character. resolve_dos_path handles "." and ".." before it calls here.
    if (name.find_first_not_of('.') == std::string::npos)
        return std::nullopt;
    // A trailing period names the same file as the name without it.
    if (name.back() == '.')
        name.pop_back();
    for (char& c : name)
        c = text::upperAscii(c);
    return name;
}

}  // namespace

Result<DosPath> resolve_dos_path(std::string_view path, PathKind kind) {
    if (path.empty())
        return path_not_found();
    ServiceState& state = services();
    const NameMode mode = state.nameMode;
    // Long names may hold any byte but the separators.
    if (mode == NameMode::Short) {
        for (char c : path) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return path_not_found();
        }
    }
    DosPath result;
    result.mode = mode;
    result.drive = state.currentDrive;
    // "F:x" continues from the current directory of F:, "F:\x" from its root; both lose the two
    // characters of the drive here.
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = text::upperAscii(path[0]);
        if (letter < 'A' || letter > 'Z')
            return path_not_found();
        result.drive = letter - 'A';
        path.remove_prefix(2);
    }
    if (!batch_holds_root(result.drive) && !drive_root(result.drive))
        return path_not_found();
    if (!path.empty() && is_separator(path.front()))
        path.remove_prefix(1);
    else
        result.names = state.currentDirectories[static_cast<std::size_t>(result.drive)];

    std::size_t from = 0;
    // The loop runs once more when from equals the size, which yields an empty name that is
    // skipped; "F:" alone thus gives the current directory. For "a\b" from goes 0, 2, 4 and stops,
    // as 4 is past the size 3.
    while (from <= path.size()) {
        std::size_t end = from;
        while (end < path.size() && !is_separator(path[end]))
            ++end;
        std::string name(path.substr(from, end - from));
        from = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            // ".." removes the last name as written, without looking at the disk, and at the root
            // it does nothing.
            if (!result.names.empty())
                result.names.pop_back();
            continue;
        }
        if (mode == NameMode::Long) {
            if (name.size() > kMaxLongName)
                return path_not_found();
            // Kept exactly as written. Whether the name could be created is decided in host_entry,
            // once it is known that no entry has it.
            result.names.push_back(std::move(name));
            continue;
        }
        auto shortName = short_name_of(std::move(name));
        if (!shortName)
            return path_not_found();
        result.names.push_back(std::move(*shortName));
    }
    // Measured after "." and ".." are gone, so a long text that resolves to a short path is
    // accepted.
    if (!fits(result, kind))
        return path_not_found();
    return result;
}

std::string HostEntry::proc_path() const {
    std::string path = directory->proc_path();
    // An empty name means that the entry is the directory itself, as host_entry returns it for a
    // root.
    if (!name.empty())
        path += "/" + name;
    return path;
}

std::string HostEntry::host_path() const {
    std::string path = directory->host_path();
    if (!name.empty()) {
        // A directory path that already ends in a slash, such as "/", must not get a second one.
        if (path.empty() || path.back() != '/')
            path += '/';
        path += name;
    }
    return path;
}

Result<const HeldDirectory*> held_directory(int drive) {
    ServiceState& state = services();
    const auto index = static_cast<std::size_t>(drive);
    HeldDirectory& held = state.held[index];
    // The held directory is entered again when the drive's current directory has other names by
    // now. If that fails, the old one stays in place and the caller gets the error. The pointer
    // returned leads into the shared state, so a later refresh changes what it shows.
    if (!held.directory || held.names != state.currentDirectories[index]) {
        auto entered = enter_directory(drive, state.currentDirectories[index], state.nameMode);
        if (!entered)
            return entered.error();
        held = std::move(*entered);
    }
    return &held;
}

namespace {

// The directory the open batch's last walk on `drive` reached; none outside
// a batch.
const HeldDirectory* batch_walk(int drive) {
    const BatchHold& batch = services().batch;
    const HeldDirectory& walked = batch.walked[static_cast<std::size_t>(drive)];
    // A usable way has one step for the root and one for each name, so three names need four
    // steps.
    if (batch.depth == 0 || !walked.directory || walked.way.size() != walked.names.size() + 1)
        return nullptr;
    return &walked;
}

// How many leading names `path` shares with the current directory of its
// drive.
std::size_t shared_levels(const std::vector<std::string>& current, const std::vector<std::string>& names) {
    // Names are compared byte for byte: A, B, C against A, B, D share 2. A folder written in
    // another spelling ends the shared part and is looked up afresh.
    std::size_t level = 0;
    while (level < current.size() && level < names.size() && current[level] == names[level])
        ++level;
    return level;
}

// The directory `levels` names into `path`, and its identity checked where
// the way runs through the drive's current directory, or, in a batch,
// through the directory the batch's last walk on the drive reached.
Result<DirectoryRef> directory_at_level(const DosPath& path, std::size_t levels) {
    std::size_t from = 0;
    const HeldDirectory* start = nullptr;
    auto held = held_directory(path.drive);
    // Failing to get the held directory is no error here; the walk then starts from the batch or
    // from the root.
    if (held) {
        start = *held;
        from = std::min(levels, shared_levels(start->names, path.names));
    }
    if (const HeldDirectory* walked = batch_walk(path.drive)) {
        const std::size_t shared = std::min(levels, shared_levels(walked->names, path.names));
        // The batch's directory is taken only when it saves more steps than the current directory
        // does.
        if (shared > from) {
            start = walked;
            from = shared;
        }
    }
    // The root is whatever the drive's link names now; only a way through
    // a held directory is checked against what was entered.
    std::vector<WayStep> way;
    DirectoryRef directory;
    if (from > 0) {
        auto verified = verified_level(path.drive, *start, from);
        if (!verified)
            return verified.error();
        directory = *verified;
        // Copies from + 1 steps, the root's and one for each shared name, so that the steps added
        // below keep the way one longer than the names.
        way.assign(start->way.begin(), start->way.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    } else {
        auto root = open_drive_root(path.drive);
        if (!root)
            return root.error();
        directory = *root;
        note_checked(directory);
        way.push_back(WayStep{{}, directory->device(), directory->inode(), false, directory});
    }
    for (std::size_t level = from; level < levels; ++level) {
        auto table = directory_table_at(*directory, TableUse::Lookup);
        // A directory that may not be read is reported as access denied; other failures count as
        // path not found.
        if (!table)
            return table.error().host == EACCES ? Error{DOS_ERROR_ACCESS_DENIED, EACCES} : path_not_found();
        auto entry = find_entry(**table, path.names[level], path.mode);
        if (!entry)
            return path_not_found();
        std::string host(entry->host);
        bool link = false;
        // Reports through its last argument whether the step went through a link, which
        // open_directory needs later for callers that allow none.
        auto next = open_subdirectory(*directory, host, Links::Trusted, &link);
        if (!next)
            return next.error();
        directory = *next;
        note_checked(directory);
        way.push_back(WayStep{std::move(host), directory->device(), directory->inode(), link, directory});
    }
    // A batch keeps the way it walked past the held directories, so that
    // the next call into the same directory checks it instead of opening it.
    BatchHold& batch = services().batch;
    // Stored only when the walk went beyond its start. The start may be the very slot that is
    // overwritten, which works because the way was copied out of it before.
    if (batch.depth > 0 && levels > from)
        batch.walked[static_cast<std::size_t>(path.drive)] = HeldDirectory{
            {path.names.begin(), path.names.begin() + static_cast<std::ptrdiff_t>(levels)}, directory, std::move(way)};
    return directory;
}

}  // namespace

// Rewrites as many leading names as can be found. At the first one that fails the loop ends, and
// the names from there on stay as they were given, so a path to a new file still gets an answer.
DosPath long_form(const DosPath& path) {
    DosPath result = path;
    result.mode = NameMode::Long;
    std::size_t level = 0;
    DirectoryRef directory;
    // The held names of long-name mode are written that way already.
    auto held = held_directory(path.drive);
    // Only in long-name mode can the shared names be skipped; names held in 8.3 mode still have to
    // be translated one by one.
    if (held && path.mode == NameMode::Long)
        level = shared_levels((*held)->names, path.names);
    auto start = level > 0 ? verified_level(path.drive, **held, level) : open_drive_root(path.drive);
    if (!start)
        return result;
    directory = *start;
    for (; level < path.names.size(); ++level) {
        auto table = directory_table_at(*directory, TableUse::Lookup);
        if (!table)
            break;
        auto entry = find_entry(**table, path.names[level], path.mode);
        if (!entry)
            break;
        result.names[level] = long_component(*entry);
        // The last name needs a lookup but no opening, since it may be a file.
        if (level + 1 == path.names.size())
            break;
        auto next = open_subdirectory(*directory, std::string(entry->host), Links::Trusted);
        if (!next)
            break;
        directory = *next;
    }
    return result;
}

// A name without an entry is no error as long as it could be created: exists stays false and name
// is the one to create. An error means that the way there failed or that the name cannot be made.
Result<HostEntry> host_entry(const DosPath& path) {
    HostEntry result;
    if (path.is_root()) {
        auto root = directory_at_level(path, 0);
        if (!root)
            return root.error();
        result.directory = *root;
        result.exists = true;
        return result;
    }
    // The path is no root here, so there is at least one name and the subtraction cannot wrap.
    auto directory = directory_at_level(path, path.names.size() - 1);
    if (!directory)
        return directory.error();
    result.directory = *directory;
    auto table = directory_table_at(*result.directory, TableUse::Lookup);
    if (!table)
        return table.error().host == EACCES ? Error{DOS_ERROR_ACCESS_DENIED, EACCES} : path_not_found();
    const std::string& last = path.names.back();
    if (auto entry = find_entry(**table, last, path.mode)) {
        result.name = std::string(entry->host);
        result.exists = true;
        return result;
    }
    if (path.mode == NameMode::Long) {
        if (!is_creatable_long_name(last))
            return Error{DOS_ERROR_FILE_NOT_FOUND, 0};
        result.name = last;
        return result;
    }
    if (!is_legal_short_name(last) || is_device_name(last))
        return Error{DOS_ERROR_FILE_NOT_FOUND, 0};
    // NEW.TXT is created as new.txt on the host.
    result.name = text::lowerAscii(last);
    result.exists = false;
    return result;
}

Result<HostEntry> host_entry(std::string_view path, PathKind kind) {
    // Declared first, so that it spans both the resolving and the walk.
    const DosCallScope oneCall;
    auto dos = resolve_dos_path(path, kind);
    if (!dos)
        return dos.error();
    return host_entry(*dos);
}

Result<DirectoryRef> open_directory(const DosPath& path, Links links) {
    auto held = held_directory(path.drive);
    if (held && (*held)->names == path.names)
        return verified_level(path.drive, **held, path.names.size());
    // A batch's walk followed only links the user or root owns.
    const HeldDirectory* walked = batch_walk(path.drive);
    // A caller that allows no links cannot use the walked directory if its last step was one.
    // way.back() exists because batch_walk returns only ways with at least the root's step.
    if (walked && walked->names == path.names && (links != Links::Never || !walked->way.back().link))
        return verified_level(path.drive, *walked, path.names.size());
    auto entry = host_entry(path);
    if (!entry)
        return entry.error();
    if (!entry->exists)
        return path_not_found();
    // For a root the directory is already open and there is no name left to open.
    if (entry->is_root())
        return entry->directory;
    // The caller's link rule applies to this last step; the directories above were opened with
    // Links::Trusted.
    return open_subdirectory(*entry->directory, entry->name, links);
}

// A path is returned for a missing file too, so callers have to look at exists.
Result<HostFile> host_file(const DosPath& path) {
    auto entry = host_entry(path);
    if (!entry)
        return entry.error();
    HostFile result;
    result.path = entry->host_path();
    result.exists = entry->exists;
    return result;
}

Result<HostFile> host_file(std::string_view path, PathKind kind) {
    const DosCallScope oneCall;
    auto dos = resolve_dos_path(path, kind);
    if (!dos)
        return dos.error();
    return host_file(*dos);
}

std::vector<std::string> split_at(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    // Empty pieces between separators are kept, but none follows a separator at the end: "a;;b"
    // gives "a", "" and "b", "a;" gives only "a", and an empty text gives nothing.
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
