// Drives, directories and the calls on names: the current drive and
// directories, full paths, make/remove/change directory, attributes,
// rename and delete.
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
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"
#include "platform/dos/temporaries.h"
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
    return path;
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
    ServiceState& state = services();
    auto host = host_file(current_directory_of(state.currentDrive));
    if (host && host->exists) {
        if (chdir(host->path.c_str()) != 0) {
            // The host directory stays where it was; the DOS view does not
            // depend on it.
        }
    }
}

}  // namespace platform::dos

using namespace platform::dos;

int dos_lasterror() { return g_lastError; }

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
    auto host = host_file(*dos);
    if (!host)
        return fail(host.error().code == DOS_ERROR_FILE_NOT_FOUND ? Error{DOS_ERROR_PATH_NOT_FOUND, 0} : host.error());
    struct stat st {};
    if (!host->exists || stat(host->path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    // A directory that cannot be listed is refused, so that a current
    // directory can always be shown.
    if (access(host->path.c_str(), R_OK | X_OK) != 0)
        return fail(DOS_ERROR_ACCESS_DENIED);
    ServiceState& state = services();
    state.currentDirectories[static_cast<std::size_t>(dos->drive)] = dos->names;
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
    auto host = host_file(*dos);
    if (!host)
        return fail(host.error().code == DOS_ERROR_FILE_NOT_FOUND ? Error{DOS_ERROR_ACCESS_DENIED, 0} : host.error());
    if (host->exists)
        return fail(DOS_ERROR_ACCESS_DENIED);
    if (mkdir(host->path.c_str(), 0777) != 0)
        return fail(host_error(errno));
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
    auto host = host_file(*dos);
    if (!host || !host->exists)
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    struct stat st {};
    if (lstat(host->path.c_str(), &st) != 0)
        return fail(host_error(errno));
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (stat(host->path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
            return fail(DOS_ERROR_PATH_NOT_FOUND);
        if (unlink(host->path.c_str()) != 0)
            return fail(host_error(errno));
        return 0;
    }
    if (!S_ISDIR(st.st_mode))
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    if (rmdir(host->path.c_str()) != 0)
        return fail(errno == ENOTEMPTY || errno == EEXIST ? Error{DOS_ERROR_ACCESS_DENIED, errno} : host_error(errno));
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
    return copy_out(dos->text(), buffer, size);
}

int dos_getfileattr(const char* path, unsigned* attrib) {
    if (!path || !attrib)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto host = host_file(path, PathKind::File);
    if (!host)
        return fail(host.error());
    if (!host->exists)
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    *attrib = read_attributes(host->path.string());
    return 0;
}

int dos_setfileattr(const char* path, unsigned attrib) {
    if (!path)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto dos = resolve_below_root(path, PathKind::File);
    if (!dos)
        return fail(dos.error());
    auto host = host_file(*dos);
    if (!host)
        return fail(host.error());
    if (!host->exists)
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    if (auto done = write_attributes(host->path.string(), attrib); !done)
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

// Gives `from` the name `to` without ever replacing what is there: in one
// step where the file system offers it, else as a hard link and the removal
// of the old name (a file), or as a rename once more checked (a directory,
// which cannot be linked).
Status rename_no_replace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return ok_status();
    if (errno != EINVAL && errno != ENOSYS)
        return errno == EEXIST ? Error{DOS_ERROR_ACCESS_DENIED, errno} : host_error(errno);
    if (link(from.c_str(), to.c_str()) == 0) {
        if (unlink(from.c_str()) != 0) {
            const int error = errno;
            unlink(to.c_str());
            return host_error(error);
        }
        return ok_status();
    }
    if (errno == EEXIST)
        return Error{DOS_ERROR_ACCESS_DENIED, errno};
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0)
        return Error{DOS_ERROR_ACCESS_DENIED, EEXIST};
    if (rename(from.c_str(), to.c_str()) != 0)
        return host_error(errno);
    return ok_status();
}

// Replaces the regular, writable file `to` with `from` in one step.
Status rename_replacing(const std::string& from, const std::string& to) {
    struct stat replaced {};
    if (lstat(to.c_str(), &replaced) != 0)
        return host_error(errno);
    if (!S_ISREG(replaced.st_mode) || !(replaced.st_mode & S_IWUSR))
        return Error{DOS_ERROR_ACCESS_DENIED, 0};
    if (rename(from.c_str(), to.c_str()) != 0)
        return host_error(errno);
    return ok_status();
}

}  // namespace

}  // namespace platform::dos

int dos_rename(const char* oldPath, const char* newPath) { return dos_renameas(oldPath, newPath, nullptr, 0); }

int dos_renameas(const char* oldPath, const char* newPath, const char* hostName, unsigned flags) {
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
    auto source = host_file(*from);
    if (!source)
        return fail(source.error());
    if (!source->exists)
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    std::string targetPath;
    bool targetExists = false;
    auto target = host_file(*to);
    if (target) {
        targetPath = target->path.string();
        targetExists = target->exists;
    } else if (target.error().code != DOS_ERROR_FILE_NOT_FOUND || !hostName) {
        return fail(target.error().code == DOS_ERROR_FILE_NOT_FOUND ? Error{DOS_ERROR_ACCESS_DENIED, 0}
                                                                    : target.error());
    }
    if (!targetExists && hostName) {
        const std::string wanted = hostName;
        if (!wanted.empty() && wanted != "." && wanted != ".." && wanted.find('/') == std::string::npos
            && platform::text::equalsNoCase(shown_name(wanted), to->names.back())) {
            auto directory = host_file(to->parent());
            if (!directory)
                return fail(directory.error());
            std::string candidate = directory->path.string();
            if (candidate.back() != '/')
                candidate += '/';
            candidate += wanted;
            // A host name taken by an entry that shows under another name
            // is left to it: the new entry then takes the short name itself.
            struct stat st {};
            if (lstat(candidate.c_str(), &st) != 0)
                targetPath = candidate;
        }
        if (targetPath.empty())
            return fail(DOS_ERROR_ACCESS_DENIED);
    }
    Status done = targetExists ? ((flags & DOS_RENAME_REPLACE) ? rename_replacing(source->path.string(), targetPath)
                                                               : Status(Error{DOS_ERROR_ACCESS_DENIED, EEXIST}))
                               : rename_no_replace(source->path.string(), targetPath);
    if (!done)
        return fail(done.error());
    return 0;
}

int dos_creattemp(char* path, unsigned attrib) {
    if (!path)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto directory = resolve_dos_path(path, PathKind::Directory);
    if (!directory)
        return fail(directory.error());
    static unsigned counter = 0;
    const unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(time(nullptr));
    for (int attempt = 0; attempt < 64; ++attempt) {
        char name[13];
        std::snprintf(name, sizeof name, "PV~%05X.TMP", (seed + ++counter * 40503u) & 0xFFFFF);
        DosPath candidate = *directory;
        candidate.names.push_back(name);
        const std::string text = candidate.text();
        if (text.size() > static_cast<std::size_t>(DOS_MAX_FILE_PATH))
            return fail(DOS_ERROR_PATH_NOT_FOUND);
        const int handle = dos_sopen(
            text.c_str(), DOS_O_WRONLY | DOS_O_CREAT | DOS_O_EXCL | DOS_O_BINARY | DOS_O_PRIVATE, DOS_SH_DENYWR);
        if (handle >= 0) {
            const unsigned wanted = attrib & (DOS_A_RDONLY | DOS_A_HIDDEN | DOS_A_SYSTEM);
            if (wanted)
                (void)dos_setfileattr(text.c_str(), wanted | DOS_A_ARCH);
            // Half-written until its holder closes it: a signal that ends
            // the program meanwhile takes it away.
            if (auto host = host_file(text, PathKind::File))
                hold_temporary_handle(handle, host->path.string());
            std::memcpy(path, text.c_str(), text.size() + 1);
            return handle;
        }
        if (dos_lasterror() != DOS_ERROR_FILE_EXISTS)
            return -1;
    }
    return fail(DOS_ERROR_ACCESS_DENIED);
}

int dos_samefile(const char* firstPath, const char* secondPath) {
    if (!firstPath || !secondPath)
        return 0;
    auto first = host_file(firstPath, PathKind::File);
    auto second = host_file(secondPath, PathKind::File);
    if (!first || !second || !first->exists || !second->exists)
        return 0;
    struct stat a {};
    struct stat b {};
    if (stat(first->path.c_str(), &a) != 0 || stat(second->path.c_str(), &b) != 0)
        return 0;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? 1 : 0;
}

int dos_unlink(const char* path) {
    if (!path)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto host = host_file(path, PathKind::File);
    if (!host)
        return fail(host.error());
    if (!host->exists)
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    struct stat st {};
    if (lstat(host->path.c_str(), &st) != 0)
        return fail(host_error(errno));
    if (!S_ISLNK(st.st_mode)) {
        if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))
            return fail(DOS_ERROR_ACCESS_DENIED);
    }
    if (unlink(host->path.c_str()) != 0)
        return fail(host_error(errno));
    return 0;
}
