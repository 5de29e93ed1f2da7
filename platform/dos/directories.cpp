// Drives, directories and the calls on names: the current drive and
// directories, full paths, make/remove/change directory, attributes,
// rename and delete.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/attributes.h"
#include "platform/dos/dos.h"
#include "platform/dos/paths.h"
#include "platform/dos/prefix.h"
#include "platform/dos/rename_target.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"
#include "platform/text_case.h"

namespace platform::dos {

namespace {

int g_lastError = 0;

char* copy_out(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0 || text.size() + 1 > static_cast<std::size_t>(size)) {
        set_last_error(DOS_ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// A path a call changes: a drive's root can be neither made, removed nor
// given attributes.
Result<DosPath> resolve_below_root(const char* path, PathKind kind) {
    auto dos = resolve_dos_path(path, kind);
    if (dos && dos->is_root())
        return Error{DOS_ERROR_ACCESS_DENIED, 0};
    return dos;
}

DosPath current_directory_of(int drive) {
    DosPath path;
    path.drive = drive;
    path.names = services().currentDirectories[static_cast<std::size_t>(drive)];
    path.mode = services().nameMode;
    return path;
}

// The names of the held directory `held` of `drive` as `to` writes them,
// each level looked up by the host name it was entered through.
std::optional<std::vector<std::string>> names_written_as(int drive, const HeldDirectory& held, NameMode to) {
    std::vector<std::string> names;
    if (held.way.size() < 2)
        return names;
    // Down the way once: each directory opened from the one before it.
    auto directory = verified_level(drive, held, 0);
    for (std::size_t level = 0; level + 1 < held.way.size(); ++level) {
        if (level > 0 && directory)
            directory = verified_step(**directory, held, level);
        if (!directory)
            return std::nullopt;
        auto table = directory_table_at(**directory, TableUse::Lookup);
        if (!table)
            return std::nullopt;
        auto entry = (*table)->find_host(held.way[level + 1].host);
        if (!entry)
            return std::nullopt;
        names.push_back(to == NameMode::Long ? long_component(*entry) : std::string(entry->dos));
    }
    return names;
}

// Writes the current directory of every drive as `to` writes names. One
// that can no longer be reached becomes the root when the names would not
// resolve in the new mode (long names in 8.3 mode).
void rewrite_current_directories(NameMode to) {
    ServiceState& state = services();
    for (int drive = 0; drive < 26; ++drive) {
        const auto index = static_cast<std::size_t>(drive);
        if (state.currentDirectories[index].empty())
            continue;
        auto held = held_directory(drive);
        auto names = held ? names_written_as(drive, **held, to) : std::nullopt;
        // Past the longest long path the 8.3 names stay: they reach the
        // same directory in long-name mode.
        if (names && to == NameMode::Long && DosPath{drive, *names, to}.text().size() > kMaxLongPath)
            continue;
        if (names) {
            state.currentDirectories[index] = *names;
            state.held[index].names = std::move(*names);
        } else if (to == NameMode::Short) {
            state.currentDirectories[index].clear();
            state.held[index] = HeldDirectory{};
        }
    }
}

// Whether the directory entry `host` is on the way to the current
// directory of `drive`, by its identity: in long-name mode one directory
// can be named in several ways.
bool on_current_way(int drive, const HostEntry& host) {
    struct stat st {};
    if (fstatat(host.fd(), host.at(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
        return false;
    auto held = held_directory(drive);
    if (!held)
        return false;
    const auto& way = (*held)->way;
    return std::any_of(way.begin() + (way.empty() ? 0 : 1), way.end(),
                       [&st](const WayStep& step) { return step.device == st.st_dev && step.inode == st.st_ino; });
}

}  // namespace

int error_from_errno(int host) {
    switch (host) {
    case 0: return DOS_ERROR_NONE;
    case ENOENT: return DOS_ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DOS_ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return DOS_ERROR_INVALID_HANDLE;
    case EXDEV: return DOS_ERROR_NOT_SAME_DEVICE;
    case EEXIST: return DOS_ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DOS_ERROR_DISK_FULL;
    case EINVAL: return DOS_ERROR_INVALID_PARAMETER;
    default: return DOS_ERROR_ACCESS_DENIED;
    }
}

void set_last_error(int dosError) { g_lastError = dosError; }

int fail(Error error) {
    g_lastError = error.code ? error.code : DOS_ERROR_ACCESS_DENIED;
    return -1;
}

int fail(int dosError) { return fail(Error{dosError, 0}); }

void follow_current_directory() {
    auto held = held_directory(services().currentDrive);
    if (held && fchdir((*held)->directory->fd()) != 0) {
        // The host directory stays where it was; the DOS view does not
        // depend on it.
    }
}

}  // namespace platform::dos

using namespace platform::dos;

int dos_lasterror() { return g_lastError; }

void dos_setlongnames(int on) {
    const NameMode wanted = on ? NameMode::Long : NameMode::Short;
    ServiceState& state = services();
    if (state.nameMode == wanted)
        return;
    rewrite_current_directories(wanted);
    retake_start_directory(wanted);
    state.nameMode = wanted;
    clear_searches();
}

int dos_getlongnames() { return services().nameMode == NameMode::Long ? 1 : 0; }

void dos_getdrive(unsigned* drive) {
    if (drive)
        *drive = static_cast<unsigned>(services().currentDrive + 1);
}

void dos_setdrive(unsigned drive, unsigned* count) {
    (void)dos_chdrive(static_cast<int>(drive));
    if (count)
        *count = 26;
}

int dos_chdrive(int drive) {
    if (drive < 1 || drive > 26 || !drive_root(drive - 1))
        return fail(DOS_ERROR_INVALID_DRIVE);
    services().currentDrive = drive - 1;
    services().startUnmoved = false;
    follow_current_directory();
    return 0;
}

char* dos_getcwd(char* buffer, int size) { return dos_getdcwd(0, buffer, size); }

char* dos_getdcwd(int drive, char* buffer, int size) {
    const int index = drive == 0 ? services().currentDrive : drive - 1;
    if (index < 0 || index >= 26 || !drive_root(index)) {
        set_last_error(DOS_ERROR_INVALID_DRIVE);
        return nullptr;
    }
    return copy_out(current_directory_of(index).text(), buffer, size);
}

int dos_chdir(const char* path) {
    if (!path)
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    auto dos = resolve_dos_path(path, PathKind::Directory);
    if (!dos)
        return fail(dos.error());
    // Entering follows the links the path holds, whoever made them: the
    // user chose to go there, and sees where it led. From now on the
    // directory is held, and a call reaches it only while its way still
    // leads where it led now.
    auto entered = enter_directory(dos->drive, dos->names, dos->mode);
    if (!entered)
        return fail(entered.error().code == DOS_ERROR_FILE_NOT_FOUND ? Error{DOS_ERROR_PATH_NOT_FOUND, 0}
                                                                     : entered.error());
    // A directory that cannot be listed is refused, so that a current
    // directory can always be shown.
    if (faccessat(entered->directory->fd(), ".", R_OK | X_OK, 0) != 0)
        return fail(DOS_ERROR_ACCESS_DENIED);
    // Written with the host names, a long-name path may be longer than the
    // path that was given.
    DosPath current = *dos;
    current.names = entered->names;
    if (current.mode == NameMode::Long && current.text().size() > kMaxLongPath)
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    ServiceState& state = services();
    const auto index = static_cast<std::size_t>(dos->drive);
    state.currentDirectories[index] = entered->names;
    state.held[index] = std::move(*entered);
    state.startUnmoved = false;
    if (dos->drive == state.currentDrive)
        follow_current_directory();
    return 0;
}

int dos_mkdir(const char* path) {
    if (!path)
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    auto dos = resolve_below_root(path, PathKind::Directory);
    if (!dos)
        return fail(dos.error());
    auto host = host_entry(*dos);
    if (!host)
        return fail(host.error().code == DOS_ERROR_FILE_NOT_FOUND ? Error{DOS_ERROR_ACCESS_DENIED, 0} : host.error());
    if (host->exists)
        return fail(DOS_ERROR_ACCESS_DENIED);
    if (mkdirat(host->fd(), host->at(), 0777) != 0)
        return fail(host_error(errno));
    follow_own_changes(host->fd(), {{NameChange::Added, host->name}});
    return 0;
}

int dos_rmdir(const char* path) {
    if (!path)
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    auto dos = resolve_below_root(path, PathKind::Directory);
    if (!dos)
        return fail(dos.error());
    const ServiceState& state = services();
    const auto& current = state.currentDirectories[static_cast<std::size_t>(dos->drive)];
    if (current.size() >= dos->names.size() && std::equal(dos->names.begin(), dos->names.end(), current.begin()))
        return fail(DOS_ERROR_CURRENT_DIRECTORY);
    auto host = host_entry(*dos);
    if (!host)
        return fail(host.error().code == DOS_ERROR_ACCESS_DENIED ? host.error() : Error{DOS_ERROR_PATH_NOT_FOUND, 0});
    if (!host->exists)
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    if (dos->mode == NameMode::Long && on_current_way(dos->drive, *host))
        return fail(DOS_ERROR_CURRENT_DIRECTORY);
    struct stat st {};
    if (fstatat(host->fd(), host->at(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(host_error(errno));
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (fstatat(host->fd(), host->at(), &target, 0) != 0 || !S_ISDIR(target.st_mode))
            return fail(DOS_ERROR_PATH_NOT_FOUND);
        if (unlinkat(host->fd(), host->at(), 0) != 0)
            return fail(host_error(errno));
        follow_own_changes(host->fd(), {{NameChange::Removed, host->name}});
        return 0;
    }
    if (!S_ISDIR(st.st_mode))
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    if (unlinkat(host->fd(), host->at(), AT_REMOVEDIR) != 0)
        return fail(errno == ENOTEMPTY || errno == EEXIST ? Error{DOS_ERROR_ACCESS_DENIED, errno} : host_error(errno));
    follow_own_changes(host->fd(), {{NameChange::Removed, host->name}});
    return 0;
}

char* dos_fullpath(char* buffer, const char* path, int size) {
    if (!path) {
        set_last_error(DOS_ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    auto dos = resolve_dos_path(path, PathKind::File);
    if (!dos) {
        fail(dos.error());
        return nullptr;
    }
    return copy_out(dos->mode == NameMode::Long ? long_form(*dos).text() : dos->text(), buffer, size);
}

int dos_getfileattr(const char* path, unsigned* attrib) {
    if (!path || !attrib)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto host = host_entry(path, PathKind::File);
    if (!host)
        return fail(host.error());
    if (!host->exists)
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    *attrib = read_attributes_at(host->fd(), host->at());
    return 0;
}

int dos_setfileattr(const char* path, unsigned attrib) {
    if (!path)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto dos = resolve_below_root(path, PathKind::File);
    if (!dos)
        return fail(dos.error());
    auto host = host_entry(*dos);
    if (!host)
        return fail(host.error());
    if (!host->exists)
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    if (auto done = write_attributes_at(host->fd(), host->at(), attrib); !done)
        return fail(done.error());
    return 0;
}

namespace platform::dos {

namespace {

// What `hostName` would show as in a directory where no other name is
// equal to it: itself in upper case when it is a legal short name, else its
// alias.
std::string shown_name(const std::string& hostName) {
    if (hostName.empty() || hostName[0] == '.' || !is_legal_short_name(hostName) || is_device_name(hostName))
        return alias_of(hostName);
    return text::upperAscii(hostName);
}

// Whether `hostName` shows as `dosName` in some directory: as its own name
// where no other name takes that, or by one of its aliases where another
// name of its directory differs from it in case alone or the aliases clash.
bool may_show_as(const std::string& hostName, const std::string& dosName) {
    constexpr unsigned kAliasRounds = 16;
    if (text::equalsNoCase(shown_name(hostName), dosName))
        return true;
    for (unsigned round = 0; round < kAliasRounds; ++round) {
        if (text::equalsNoCase(alias_of(hostName, round), dosName))
            return true;
    }
    return false;
}

// An entry of a held directory: the directory's descriptor and a host name.
struct At {
    int fd;
    const char* name;
};

// Gives `from` the name `to` without ever replacing what is there: in one
// step where the file system offers it, else as a hard link and the removal
// of the old name (a file), or as a rename once more checked (a directory,
// which cannot be linked).
Status rename_no_replace(At from, At to) {
    if (renameat2(from.fd, from.name, to.fd, to.name, RENAME_NOREPLACE) == 0)
        return ok_status();
    if (errno != EINVAL && errno != ENOSYS)
        return errno == EEXIST ? Error{DOS_ERROR_ACCESS_DENIED, errno} : host_error(errno);
    if (linkat(from.fd, from.name, to.fd, to.name, 0) == 0) {
        if (unlinkat(from.fd, from.name, 0) != 0) {
            const int error = errno;
            unlinkat(to.fd, to.name, 0);
            return host_error(error);
        }
        return ok_status();
    }
    if (errno == EEXIST)
        return Error{DOS_ERROR_ACCESS_DENIED, errno};
    struct stat st {};
    if (fstatat(to.fd, to.name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return Error{DOS_ERROR_ACCESS_DENIED, EEXIST};
    if (renameat(from.fd, from.name, to.fd, to.name) != 0)
        return host_error(errno);
    return ok_status();
}

// Replaces the regular, writable file `to` with `from` in one step.
Status rename_replacing(At from, At to) {
    struct stat replaced {};
    if (fstatat(to.fd, to.name, &replaced, AT_SYMLINK_NOFOLLOW) != 0)
        return host_error(errno);
    if (!S_ISREG(replaced.st_mode) || !(replaced.st_mode & S_IWUSR))
        return Error{DOS_ERROR_ACCESS_DENIED, 0};
    if (renameat(from.fd, from.name, to.fd, to.name) != 0)
        return host_error(errno);
    return ok_status();
}

}  // namespace

namespace {

// Whether `name` can be a name of a directory's entry.
bool is_host_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Whether `wanted`, the host name given for the entry `to` names, is to be
// taken exactly: in long-name mode, where the last name would otherwise
// reach through the 8.3 fallback an entry of another name.
bool takes_host_name_exactly(const DosPath& to, const std::string& wanted) {
    return to.mode == NameMode::Long && !wanted.empty() && wanted.size() <= kMaxLongName && wanted != "."
           && wanted != ".." && wanted.find('/') == std::string::npos
           && (wanted == to.names.back() || platform::text::equalsNoCase(shown_name(wanted), to.names.back()));
}

}  // namespace

Result<RenameTarget> rename_target(const DosPath& to, const char* hostName) {
    RenameTarget result;
    if (hostName && takes_host_name_exactly(to, hostName)) {
        auto directory = open_directory(to.parent(), Links::Trusted);
        if (!directory)
            return directory.error();
        struct stat st {};
        result.directory = *directory;
        result.name = hostName;
        result.exists = fstatat((*directory)->fd(), hostName, &st, AT_SYMLINK_NOFOLLOW) == 0;
        return result;
    }
    auto target = host_entry(to);
    if (target) {
        result.directory = target->directory;
        result.name = target->name;
        result.exists = target->exists;
        // The name is one the source's host name shows as, but another
        // entry holds it here (their aliases clash): the source keeps its
        // host name beside that entry, which is no file of the same name.
        if (result.exists && hostName && is_host_name(hostName) && result.name != hostName
            && may_show_as(hostName, to.names.back())) {
            struct stat st {};
            result.name = hostName;
            result.exists = fstatat(result.directory->fd(), hostName, &st, AT_SYMLINK_NOFOLLOW) == 0;
        }
    } else if (target.error().code != DOS_ERROR_FILE_NOT_FOUND || !hostName) {
        return target.error().code == DOS_ERROR_FILE_NOT_FOUND ? Error{DOS_ERROR_ACCESS_DENIED, 0} : target.error();
    }
    if (!result.exists && hostName) {
        const std::string wanted = hostName;
        if (is_host_name(wanted) && may_show_as(wanted, to.names.back())) {
            // The directory the lookup of `to` went through, or the way to
            // it again where the last name was no name to look up.
            auto directory =
                result.directory ? Result<DirectoryRef>(result.directory) : open_directory(to.parent(), Links::Trusted);
            if (!directory)
                return directory.error();
            // A host name taken by an entry that shows under another name
            // is left to it, and the new entry is refused: its short name
            // never becomes a name on the host.
            struct stat st {};
            if (fstatat((*directory)->fd(), wanted.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                return Error{DOS_ERROR_ACCESS_DENIED, EEXIST};
            result.directory = *directory;
            result.name = wanted;
        }
        if (result.name.empty())
            return Error{DOS_ERROR_ACCESS_DENIED, 0};
    }
    return result;
}

}  // namespace platform::dos

int dos_rename(const char* oldPath, const char* newPath) { return dos_renameas(oldPath, newPath, nullptr, 0); }

int dos_renameas(const char* oldPath, const char* newPath, const char* hostName, unsigned flags) {
    const DosCallScope oneCall;
    if (!oldPath || !newPath)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto from = resolve_dos_path(oldPath, PathKind::File);
    if (!from)
        return fail(from.error());
    auto to = resolve_dos_path(newPath, PathKind::File);
    if (!to)
        return fail(to.error());
    if (from->drive != to->drive)
        return fail(DOS_ERROR_NOT_SAME_DEVICE);
    if (from->is_root() || to->is_root())
        return fail(DOS_ERROR_ACCESS_DENIED);
    auto source = host_entry(*from);
    if (!source)
        return fail(source.error());
    if (!source->exists)
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    auto target = rename_target(*to, hostName);
    if (!target)
        return fail(target.error());
    // A long name that reaches the entry itself through the 8.3 fallback
    // gives it that name: a change of case.
    const std::string& last = to->names.back();
    if (to->mode == NameMode::Long && target->exists && target->name != last && target->name == source->name
        && target->directory->same_as(source->directory->device(), source->directory->inode())
        && is_creatable_long_name(last)) {
        target->name = last;
        target->exists = false;
    }
    const At oldEntry{source->fd(), source->at()};
    const At newEntry{target->directory->fd(), target->name.c_str()};
    Status done = target->exists ? ((flags & DOS_RENAME_REPLACE) ? rename_replacing(oldEntry, newEntry)
                                                                 : Status(Error{DOS_ERROR_ACCESS_DENIED, EEXIST}))
                                 : rename_no_replace(oldEntry, newEntry);
    if (!done)
        return fail(done.error());
    follow_own_rename(source->fd(), source->name, target->directory->fd(), target->name,
                      target->exists ? Replacing::Yes : Replacing::No);
    return 0;
}

void dos_beginbatch() { ++services().batch.depth; }

void dos_endbatch() {
    BatchHold& batch = services().batch;
    if (batch.depth > 0 && --batch.depth == 0)
        batch = BatchHold{};
}

void dos_beginstep() { begin_way_checks(); }

void dos_endstep() { end_way_checks(); }

int dos_samefile(const char* firstPath, const char* secondPath) {
    const DosCallScope oneCall;
    if (!firstPath || !secondPath)
        return 0;
    // The second is looked up first: a copy's destination is mostly new,
    // and then the source needs no look.
    auto second = host_entry(secondPath, PathKind::File);
    if (!second || !second->exists)
        return 0;
    auto first = host_entry(firstPath, PathKind::File);
    if (!first || !first->exists)
        return 0;
    struct stat a {};
    struct stat b {};
    if (fstatat(first->fd(), first->at(), &a, 0) != 0 || fstatat(second->fd(), second->at(), &b, 0) != 0)
        return 0;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? 1 : 0;
}

int dos_unlink(const char* path) {
    if (!path)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto host = host_entry(path, PathKind::File);
    if (!host)
        return fail(host.error());
    if (!host->exists)
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    struct stat st {};
    if (fstatat(host->fd(), host->at(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(host_error(errno));
    if (!S_ISLNK(st.st_mode)) {
        if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))
            return fail(DOS_ERROR_ACCESS_DENIED);
    }
    if (unlinkat(host->fd(), host->at(), 0) != 0)
        return fail(host_error(errno));
    follow_own_changes(host->fd(), {{NameChange::Removed, host->name}});
    return 0;
}
