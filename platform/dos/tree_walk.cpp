// Directory handles for walks of a tree.
//
// An open directory is a host descriptor and the short-name table read
// through it when it was opened. Every call on an entry goes through the
// descriptor with the entry's host name (the *at calls), never through a
// path, and asks the host not to follow a link: what is deleted, entered or
// changed is the entry that the directory holds, whatever other processes
// do to the names around it meanwhile.
//
// A walk holds one handle per level, but only the deepest levels hold a
// descriptor: past kHeldDescriptors, the handle furthest up that has a
// subdirectory open gives its descriptor up and keeps its listing and its
// place in it. It gets a descriptor back through ".." of that subdirectory,
// when that closes or when a call needs it, and only if ".." is still the
// very directory it had (device and inode); otherwise the tree was moved
// under the walk, and the handle refuses every call from then on, so that
// the walk never goes on outside the tree. A handle keeps no path: a level
// costs its listing, not the length of the path down to it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/attributes.h"
#include "platform/dos/dates.h"
#include "platform/dos/dos.h"
#include "platform/dos/paths.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"

namespace platform::dos {

namespace {

// The most descriptors the handles hold at once, when the handles above
// can give theirs up.
constexpr std::size_t kHeldDescriptors = 16;

struct OpenDirectory {
    int fd = -1;        // -1 while given up, or once lost
    bool lost = false;  // ".." led elsewhere than to this directory
    unsigned flags = 0;
    dev_t device = 0;  // the file system the directory lies on
    ino_t inode = 0;
    int parent = 0;  // the handle it was opened from, 0 for none
    int child = 0;   // the last handle opened from it, while that is open
    NameTable table;
    std::size_t next = 0;

    ~OpenDirectory() {
        if (fd >= 0)
            close(fd);
    }
};

struct DirectoryHandles {
    std::map<int, std::unique_ptr<OpenDirectory>> open;
    std::set<int> held;  // the handles that hold a descriptor, furthest up first
    int last = 0;
};

DirectoryHandles& handles() {
    static DirectoryHandles all;
    return all;
}

OpenDirectory* find_handle(int dir) {
    auto it = handles().open.find(dir);
    return it == handles().open.end() ? nullptr : it->second.get();
}

// The handle can no longer be sure of reaching its directory: it refuses
// every call from now on.
void lose(int handle, OpenDirectory& directory) {
    if (directory.fd >= 0)
        close(directory.fd);
    directory.fd = -1;
    directory.lost = true;
    handles().held.erase(handle);
}

// Gives the descriptor of `upper`, which it gave up, back to it through
// ".." of `lower`, a directory opened from it that holds its own; `upper`
// is lost when ".." is another directory by now.
void come_back(int upperHandle, OpenDirectory& upper, const OpenDirectory& lower) {
    const int fd = openat(lower.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == upper.device && st.st_ino == upper.inode) {
        upper.fd = fd;
        handles().held.insert(upperHandle);
        return;
    }
    if (fd >= 0)
        close(fd);
    lose(upperHandle, upper);
}

// Makes the handle `dir` hold its descriptor again, through the chain of
// handles opened below it down to one that holds its own; false when it is
// lost.
bool hold(int dir) {
    std::vector<std::pair<int, OpenDirectory*>> chain;
    int at = dir;
    OpenDirectory* below = find_handle(at);
    while (below && !below->lost && below->fd < 0) {
        chain.emplace_back(at, below);
        at = below->child;
        below = find_handle(at);
    }
    const bool reached = below && !below->lost;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (reached && below->fd >= 0)
            come_back(it->first, *it->second, *below);
        else
            lose(it->first, *it->second);
        below = it->second;
    }
    return find_handle(dir) && find_handle(dir)->fd >= 0;
}

// Past the bound, the handles furthest up that have a directory open below
// them (through which they can come back) give up their descriptors; `keep`
// keeps its own.
void give_up_beyond_bound(int keep) {
    DirectoryHandles& all = handles();
    for (auto it = all.held.begin(); all.held.size() > kHeldDescriptors && it != all.held.end();) {
        OpenDirectory* directory = find_handle(*it);
        const OpenDirectory* below = directory ? find_handle(directory->child) : nullptr;
        if (*it == keep || !below || below->lost) {
            ++it;
            continue;
        }
        close(directory->fd);
        directory->fd = -1;
        it = all.held.erase(it);
    }
}

// The open directory `dir` holding its descriptor, or null with the
// failure recorded: a handle that is lost refuses.
OpenDirectory* usable(int dir) {
    OpenDirectory* directory = find_handle(dir);
    if (!directory) {
        fail(DOS_ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (directory->fd < 0 && !directory->lost) {
        hold(dir);
        give_up_beyond_bound(dir);
    }
    if (directory->fd < 0) {
        fail(Error{DOS_ERROR_ACCESS_DENIED, ESTALE});
        return nullptr;
    }
    return directory;
}

// A host error of opening a directory as the walk reports it: a link that
// was not followed and a directory that may not be read are both refusals.
Error open_error(int host) {
    if (host == ELOOP || host == EACCES || host == EPERM)
        return Error{DOS_ERROR_ACCESS_DENIED, host};
    if (host == ENOENT || host == ENOTDIR)
        return Error{DOS_ERROR_PATH_NOT_FOUND, host};
    return host_error(host);
}

// The error of an open that did not follow a link: the host says ENOTDIR
// for a link as it does for a file, and a link is a refusal.
Error no_follow_error(int host, int parentFd, const char* name) {
    struct stat st {};
    if (host == ENOTDIR && fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return Error{DOS_ERROR_ACCESS_DENIED, ELOOP};
    return open_error(host);
}

// Takes over `fd` (a directory just opened) and returns its handle. A
// directory that may be listed but not searched cannot be entered (a change
// of directory to it fails), and nothing in it can be looked at or removed,
// so it is refused as one that cannot be read; looking up "." in it is the
// search the host checks. With `parent` given and DOS_DIR_SAMEDEVICE asked
// for, a directory on another file system than the parent is refused.
int adopt(int fd, unsigned flags, int parentHandle = 0) {
    OpenDirectory* parent = find_handle(parentHandle);
    struct stat self {};
    if (fstatat(fd, ".", &self, 0) != 0) {
        const int error = errno;
        close(fd);
        return fail(open_error(error));
    }
    if (parent && (flags & DOS_DIR_SAMEDEVICE) && self.st_dev != parent->device) {
        close(fd);
        return fail(Error{DOS_ERROR_ACCESS_DENIED, EXDEV});
    }
    auto table = NameTable::read_fd(fd);
    if (!table) {
        close(fd);
        return fail(open_error(table.error().host));
    }
    auto directory = std::make_unique<OpenDirectory>();
    directory->fd = fd;
    directory->flags = flags;
    directory->device = self.st_dev;
    directory->inode = self.st_ino;
    directory->parent = parent ? parentHandle : 0;
    directory->table = std::move(*table);
    DirectoryHandles& all = handles();
    const int handle = ++all.last;
    all.open[handle] = std::move(directory);
    all.held.insert(handle);
    if (parent)
        parent->child = handle;
    give_up_beyond_bound(handle);
    return handle;
}

// The host name of the entry `name` of an open directory.
std::optional<std::string_view> host_name_of(const OpenDirectory& directory, const char* name) {
    if (!name)
        return std::nullopt;
    const auto entry = find_entry(directory.table, name, name_mode());
    if (!entry)
        return std::nullopt;
    return entry->host;
}

// The open directory and the host name for a call on one of its entries,
// or the failure already recorded.
struct EntryAt {
    OpenDirectory* directory = nullptr;
    const char* host = nullptr;
};

std::optional<EntryAt> entry_at(int dir, const char* name) {
    OpenDirectory* directory = usable(dir);
    if (!directory)
        return std::nullopt;
    const auto host = host_name_of(*directory, name);
    if (!host) {
        fail(DOS_ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    // The table ends every host name in a NUL.
    return EntryAt{directory, host->data()};
}

}  // namespace

}  // namespace platform::dos

using namespace platform::dos;

int dos_opendir(const char* path, unsigned flags) {
    if (!path)
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    auto dos = resolve_dos_path(path, PathKind::Directory);
    if (!dos)
        return fail(dos.error());
    auto held = open_directory(*dos, (flags & DOS_DIR_NOFOLLOW) ? Links::Never : Links::Trusted);
    if (!held)
        return fail(held.error());
    const int fd = openat((*held)->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(open_error(errno));
    return adopt(fd, flags);
}

int dos_opendirat(int dir, const char* name, unsigned flags) {
    const auto at = entry_at(dir, name);
    if (!at)
        return -1;
    const int fd = openat(at->directory->fd, at->host, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail(no_follow_error(errno, at->directory->fd, at->host));
    return adopt(fd, flags, dir);
}

int dos_readdir(int dir, dos_find_t* entry) {
    if (!entry)
        return fail(DOS_ERROR_INVALID_HANDLE);
    OpenDirectory* directory = usable(dir);
    if (!directory)
        return -1;
    while (directory->next < directory->table.size()) {
        const NameEntry found = directory->table.entry(directory->next++);
        *entry = dos_find_t{};
        bool isDirectory = found.type == DT_DIR;
        bool isLink = found.type == DT_LNK;
        if ((directory->flags & DOS_DIR_STAT) || found.type == DT_UNKNOWN) {
            struct stat st {};
            // An entry that went since the directory was opened is passed
            // over (the directory was searchable when it was opened).
            if (fstatat(directory->fd, found.host.data(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            isDirectory = S_ISDIR(st.st_mode);
            isLink = S_ISLNK(st.st_mode);
            if (!isDirectory) {
                const auto size = static_cast<std::uint64_t>(st.st_size);
                entry->size64 = size;
                entry->size = size > 0xFFFFFFFEull ? 0xFFFFFFFFu : static_cast<DWORD>(size);
            }
            if (!isLink && !(st.st_mode & S_IWUSR))
                entry->attrib |= DOS_A_RDONLY;
        }
        if (isDirectory)
            entry->attrib |= DOS_A_SUBDIR;
        entry->is_link = isLink ? 1 : 0;
        found.dos.copy(entry->name, sizeof entry->name - 1);
        found.host.copy(entry->host_name, sizeof entry->host_name - 1);
        return 0;
    }
    return fail(DOS_ERROR_NO_MORE_FILES);
}

int dos_statat(int dir, const char* name, dos_find_t* entry) {
    const auto at = entry_at(dir, name);
    if (!at || !entry)
        return at ? fail(DOS_ERROR_INVALID_PARAMETER) : -1;
    struct stat linkStat {};
    if (fstatat(at->directory->fd, at->host, &linkStat, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(host_error(errno));
    struct stat targetStat = linkStat;
    bool targetOk = true;
    const bool isLink = S_ISLNK(linkStat.st_mode);
    if (isLink)
        targetOk = fstatat(at->directory->fd, at->host, &targetStat, 0) == 0;
    *entry = dos_find_t{};
    entry->attrib = static_cast<BYTE>(read_attributes(at->directory->fd, at->host, linkStat, targetStat, targetOk));
    // As the find services show it: a link that leads nowhere is an empty
    // file with the link's own date.
    const struct stat& shown = targetOk ? targetStat : linkStat;
    const PackedTime packed = pack_time(shown.st_mtim.tv_sec);
    entry->wr_date = packed.date;
    entry->wr_time = packed.time;
    const std::uint64_t size =
        (entry->attrib & DOS_A_SUBDIR) || !targetOk ? 0 : static_cast<std::uint64_t>(shown.st_size);
    entry->size64 = size;
    entry->size = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(size);
    entry->is_link = isLink ? 1 : 0;
    std::strncpy(entry->name, name, sizeof entry->name - 1);
    std::strncpy(entry->host_name, at->host, sizeof entry->host_name - 1);
    return 0;
}

int dos_unlinkat(int dir, const char* name, unsigned flags) {
    const auto at = entry_at(dir, name);
    if (!at)
        return -1;
    if (!(flags & DOS_UNLINK_READONLY)) {
        struct stat st {};
        if (fstatat(at->directory->fd, at->host, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(host_error(errno));
        if (!S_ISLNK(st.st_mode) && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)))
            return fail(DOS_ERROR_ACCESS_DENIED);
    }
    // The host refuses a directory here (EISDIR) and deletes a link itself.
    if (unlinkat(at->directory->fd, at->host, 0) != 0)
        return fail(errno == EISDIR ? Error{DOS_ERROR_ACCESS_DENIED, errno} : host_error(errno));
    return 0;
}

int dos_rmdirat(int dir, const char* name) {
    const auto at = entry_at(dir, name);
    if (!at)
        return -1;
    struct stat st {};
    if (fstatat(at->directory->fd, at->host, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(host_error(errno));
    if (S_ISLNK(st.st_mode))
        return fail(DOS_ERROR_ACCESS_DENIED);
    if (!S_ISDIR(st.st_mode))
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    if (unlinkat(at->directory->fd, at->host, AT_REMOVEDIR) != 0)
        return fail(errno == ENOTEMPTY || errno == EEXIST ? Error{DOS_ERROR_ACCESS_DENIED, errno} : host_error(errno));
    return 0;
}

int dos_setreadonlyat(int dir, const char* name, int readOnly) {
    const auto at = entry_at(dir, name);
    if (!at)
        return -1;
    struct stat st {};
    if (fstatat(at->directory->fd, at->host, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(host_error(errno));
    if (S_ISLNK(st.st_mode))
        return fail(DOS_ERROR_ACCESS_DENIED);
    const mode_t permissions = st.st_mode & 07777;
    const mode_t wanted =
        readOnly ? permissions & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH) : permissions | S_IWUSR;
    // The host refuses to change a link here, so an entry swapped for a link
    // after the look above changes nothing behind it.
    if (fchmodat(at->directory->fd, at->host, wanted, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(errno == EOPNOTSUPP ? Error{DOS_ERROR_ACCESS_DENIED, errno} : host_error(errno));
    return 0;
}

int dos_closedir(int dir) {
    DirectoryHandles& all = handles();
    const auto it = all.open.find(dir);
    if (it == all.open.end())
        return fail(DOS_ERROR_INVALID_HANDLE);
    OpenDirectory& directory = *it->second;
    // The directory above, if it gave its descriptor up, comes back through
    // this one while it still can.
    if (OpenDirectory* parent = find_handle(directory.parent)) {
        if (parent->fd < 0 && !parent->lost) {
            if (hold(dir))
                come_back(directory.parent, *parent, directory);
            else
                lose(directory.parent, *parent);
        }
        if (parent->child == dir)
            parent->child = 0;
    }
    if (OpenDirectory* child = find_handle(directory.child))
        child->parent = 0;
    all.held.erase(dir);
    all.open.erase(it);
    return 0;
}
