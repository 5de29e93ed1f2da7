// Temporary files: the holds a signal honours, and the files of
// dos_creattemp, made, removed and renamed through the directory each was
// made in.
#include "platform/dos/temporaries.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/random.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/dos/open_files.h"
#include "platform/dos/paths.h"
#include "platform/dos/rename_target.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"

namespace platform::dos {

namespace {

constexpr int kPlaces = 32;
constexpr std::size_t kLongestPath = 4096;

// A place is free (0), being filled or emptied by its holder (1), or holds
// a file the signal handler may remove (2): the full path `path`, or with a
// `directory` descriptor the entry `path` in it, removed only while it is
// still the file `device`/`inode`.
struct Place {
    std::atomic<int> state{0};
    int directory = -1;
    dev_t device = 0;
    ino_t inode = 0;
    char path[kLongestPath] = {};
};
Place g_places[kPlaces];

int take_place(const std::string& path, int directory, const struct stat& file) {
    if (path.empty() || path.size() >= kLongestPath)
        return -1;
    for (int ticket = 0; ticket < kPlaces; ++ticket) {
        int expected = 0;
        if (!g_places[ticket].state.compare_exchange_strong(expected, 1))
            continue;
        Place& place = g_places[ticket];
        place.directory = directory;
        place.device = file.st_dev;
        place.inode = file.st_ino;
        std::memcpy(place.path, path.c_str(), path.size() + 1);
        place.state.store(2);
        return ticket;
    }
    return -1;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The entry `name` in `directory` is the file `file`, itself and not a link
// to it.
bool entry_is(int directory, const char* name, const struct stat& file) {
    struct stat entry {};
    return fstatat(directory, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && same_file(entry, file);
}

// What a file of dos_creattemp keeps beside its handle.
struct Temporary {
    int directory = -1;  // O_PATH descriptor of the directory it was made in
    std::string name;    // its entry there; empty once removed or renamed
    int ticket = -1;     // its hold for a signal
};

std::mutex g_handlesLock;
std::map<int, Temporary>& temporaries() {
    static std::map<int, Temporary> kept;
    return kept;
}

// The file of a temporary's handle, with the error set when there is none.
Result<struct stat> opened_file(int handle) {
    const int fd = descriptor_of(handle);
    struct stat st {};
    if (fd < 0)
        return Error{DOS_ERROR_INVALID_HANDLE, 0};
    if (fstat(fd, &st) != 0)
        return host_error(errno);
    return st;
}

// The temporary of `handle` whose entry is still its file; that entry is
// then the caller's to remove or rename, under the lock.
Result<Temporary*> entry_of(int handle, const struct stat& file) {
    auto it = temporaries().find(handle);
    if (it == temporaries().end())
        return Error{DOS_ERROR_INVALID_HANDLE, 0};
    Temporary& temporary = it->second;
    if (temporary.name.empty() || !entry_is(temporary.directory, temporary.name.c_str(), file))
        return Error{DOS_ERROR_FILE_NOT_FOUND, 0};
    return &temporary;
}

// The entry has left its name: nothing is to be removed under it any more.
void forget_entry(Temporary& temporary) {
    release_temporary(temporary.ticket);
    temporary.ticket = -1;
    temporary.name.clear();
}

// "PV~" and five hex digits from the kernel's random source, so that the
// names a task will try cannot be foretold and taken first.
std::string temporary_name() {
    static unsigned counter = 0;
    unsigned bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
        bits = static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(time(nullptr));
    char name[13];
    std::snprintf(name, sizeof name, "PV~%05X.TMP", (bits + ++counter * 40503u) & 0xFFFFF);
    return name;
}

// Creates a file of a new name in the open directory `directory` (the DOS
// directory `where`) and makes it a handle that keeps the directory; `made`
// gets its DOS path.
int create_in(const DosPath& where, int directory, std::string& made) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        DosPath candidate = where;
        candidate.names.push_back(temporary_name());
        const std::string text = candidate.text();
        const int longest = dos_getlongnames() ? DOS_MAX_PATH - 1 : DOS_MAX_FILE_PATH;
        if (text.size() > static_cast<std::size_t>(longest))
            return fail(DOS_ERROR_PATH_NOT_FOUND);
        // A name the directory shows already, for any host entry, is not
        // taken; the entry is then made where a new name goes.
        auto entry = host_entry(candidate);
        if (!entry)
            return fail(entry.error());
        if (entry->exists)
            continue;
        const std::string name = entry->name;
        const int fd =
            openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(host_error(errno));
        }
        follow_own_changes(directory, {{NameChange::Added, name}});
        struct stat file {};
        const int handle = fstat(fd, &file) == 0 ? adopt_new_file(fd, *entry) : fail(host_error(errno));
        if (handle < 0) {
            if (entry_is(directory, name.c_str(), file))
                (void)unlinkat(directory, name.c_str(), 0);
            close(fd);
            return -1;
        }
        std::lock_guard<std::mutex> guard(g_handlesLock);
        temporaries()[handle] = Temporary{directory, name, take_place(name, directory, file)};
        made = text;
        return handle;
    }
    return fail(DOS_ERROR_ACCESS_DENIED);
}

// Renames the entry into place while it is still the handle's file. Its
// permissions stay as the handle's holder set them (dos_copymode).
Status rename_entry(int fd, const Temporary& temporary, const RenameTarget& target, unsigned flags) {
    if (target.exists) {
        if (!(flags & DOS_RENAME_REPLACE))
            return Error{DOS_ERROR_ACCESS_DENIED, EEXIST};
        struct stat replaced {};
        if (fstatat(target.directory->fd(), target.name.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) != 0)
            return host_error(errno);
        if (!S_ISREG(replaced.st_mode) || !(replaced.st_mode & S_IWUSR))
            return Error{DOS_ERROR_ACCESS_DENIED, 0};
        if (renameat(temporary.directory, temporary.name.c_str(), target.directory->fd(), target.name.c_str()) != 0)
            return host_error(errno);
        return ok_status();
    }
    if (renameat2(temporary.directory, temporary.name.c_str(), target.directory->fd(), target.name.c_str(),
                  RENAME_NOREPLACE)
        == 0)
        return ok_status();
    if (errno != EINVAL && errno != ENOSYS)
        return errno == EEXIST ? Error{DOS_ERROR_ACCESS_DENIED, errno} : host_error(errno);
    // No exchange-free rename here: the open file itself gets the new name,
    // which a link never replaces, and then loses its old one.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), target.directory->fd(), target.name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno == EEXIST ? Error{DOS_ERROR_ACCESS_DENIED, errno} : host_error(errno);
    struct stat file {};
    if (fstat(fd, &file) == 0 && entry_is(temporary.directory, temporary.name.c_str(), file))
        (void)unlinkat(temporary.directory, temporary.name.c_str(), 0);
    return ok_status();
}

}  // namespace

int hold_temporary(const std::string& path) { return take_place(path, -1, {}); }

void release_temporary(int ticket) {
    if (ticket < 0 || ticket >= kPlaces)
        return;
    g_places[ticket].state.store(1);
    g_places[ticket].path[0] = '\0';
    g_places[ticket].directory = -1;
    g_places[ticket].state.store(0);
}

void release_temporary_handle(int handle) {
    Temporary temporary;
    {
        std::lock_guard<std::mutex> guard(g_handlesLock);
        auto it = temporaries().find(handle);
        if (it == temporaries().end())
            return;
        temporary = it->second;
        temporaries().erase(it);
    }
    release_temporary(temporary.ticket);
    close(temporary.directory);
}

void remove_held_temporaries() {
    for (Place& place : g_places) {
        int expected = 2;
        // Taken for good: the program is ending.
        if (!place.state.compare_exchange_strong(expected, 1))
            continue;
        if (place.directory < 0) {
            (void)::unlink(place.path);
            continue;
        }
        struct stat entry {};
        if (fstatat(place.directory, place.path, &entry, AT_SYMLINK_NOFOLLOW) == 0 && entry.st_dev == place.device
            && entry.st_ino == place.inode)
            (void)unlinkat(place.directory, place.path, 0);
    }
}

}  // namespace platform::dos

using namespace platform::dos;

int dos_creattemp(char* path, unsigned attrib) {
    const DosCallScope oneCall;
    if (!path || (attrib & ~DOS_A_ARCH))
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto where = resolve_dos_path(path, PathKind::Directory);
    if (!where)
        return fail(where.error());
    auto held = open_directory(*where, Links::Trusted);
    if (!held)
        return fail(held.error());
    const int directory = fcntl((*held)->fd(), F_DUPFD_CLOEXEC, 0);
    if (directory < 0)
        return fail(host_error(errno));
    std::string made;
    const int handle = create_in(*where, directory, made);
    if (handle < 0) {
        close(directory);
        return -1;
    }
    std::memcpy(path, made.c_str(), made.size() + 1);
    return handle;
}

int dos_unlinktemp(int handle) {
    auto file = opened_file(handle);
    if (!file)
        return fail(file.error());
    std::lock_guard<std::mutex> guard(g_handlesLock);
    auto temporary = entry_of(handle, *file);
    if (!temporary)
        return fail(temporary.error());
    if (unlinkat((*temporary)->directory, (*temporary)->name.c_str(), 0) != 0)
        return fail(host_error(errno));
    follow_own_changes((*temporary)->directory, {{NameChange::Removed, (*temporary)->name}});
    forget_entry(**temporary);
    return 0;
}

int dos_renametemp(int handle, const char* newPath, const char* hostName, unsigned flags) {
    const DosCallScope oneCall;
    if (!newPath)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto file = opened_file(handle);
    if (!file)
        return fail(file.error());
    auto to = resolve_dos_path(newPath, PathKind::File);
    if (!to)
        return fail(to.error());
    if (to->is_root())
        return fail(DOS_ERROR_ACCESS_DENIED);
    auto target = rename_target(*to, hostName);
    if (!target)
        return fail(target.error());
    std::lock_guard<std::mutex> guard(g_handlesLock);
    auto temporary = entry_of(handle, *file);
    if (!temporary)
        return fail(temporary.error());
    const Status done = rename_entry(descriptor_of(handle), **temporary, *target, flags);
    if (!done)
        return fail(done.error());
    follow_own_rename((*temporary)->directory, (*temporary)->name, target->directory->fd(), target->name,
                      target->exists ? Replacing::Yes : Replacing::No);
    forget_entry(**temporary);
    return 0;
}
