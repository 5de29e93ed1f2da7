#include "platform/dos/dir_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "platform/dos/dos.h"
#include "platform/dos/host_changes.h"
#include "platform/dos/paths.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"

namespace platform::dos {
namespace {

constexpr std::uint32_t kWatchedEvents = IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO
                                         | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A link's target can change without an event in the directory that holds
// the link, so such a directory is never taken as unchanged. The short-name
// table has the type of every entry; it is the table of the held directory
// that the find services read, so the listing that follows the watch finds
// it in the cache rather than reading the directory again.
bool HoldsSymbolicLinks(const HostDirectory& dir) {
    auto table = directory_table_at(dir);
    if (!table)
        return true;
    for (std::size_t i = 0; i < (*table)->size(); ++i) {
        const NameEntry entry = (*table)->entry(i);
        unsigned char type = entry.type;
        if (type == DT_UNKNOWN) {
            // The table's host names end in a NUL.
            struct stat st {};
            if (fstatat(dir.fd(), entry.host.data(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
                type = DT_LNK;
        }
        if (type == DT_LNK)
            return true;
    }
    return false;
}

struct Watch {
    std::string dosPath;  // as resolved when the watch started
    std::filesystem::path host;
    DirectoryRef held;  // the directory, held open since the watch started
    int fd = -1;
    bool changed = false;  // sticky: a change was seen, or certainty is impossible
    // Whether every change seen was an entry changing in place, and the host
    // names of those entries, not yet taken by dos_dirchange.
    bool inPlace = true;
    std::set<std::string> changedNames;
};

constexpr std::size_t kMostChangedNames = 4096;

// Changes that leave the names of the directory as they were.
constexpr std::uint32_t kInPlaceEvents = IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE;

void Note(Watch& w, const inotify_event& event) {
    w.changed = true;
    if (!w.inPlace)
        return;
    if ((event.mask & ~(kInPlaceEvents | IN_ISDIR)) != 0) {
        w.inPlace = false;
        return;
    }
    if (event.len == 0)
        return;  // the directory itself: its own times say nothing of its entries
    // Past a few thousand names, reading the directory again is the cheaper
    // way to learn what it holds.
    if (w.changedNames.size() >= kMostChangedNames) {
        w.inPlace = false;
        w.changedNames.clear();
        return;
    }
    w.changedNames.emplace(event.name);
}

std::map<int, Watch>& Watches() {
    static std::map<int, Watch> watches;
    return watches;
}

int g_nextWatch = 1;

// Drains the watch's events without blocking; any event, an overflow or the
// loss of the watch marks it changed.
void Drain(Watch& w) {
    if (w.fd < 0) {
        w.changed = true;
        return;
    }
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t n = read(w.fd, buffer, sizeof buffer);
        if (n > 0) {
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                Note(w, *event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            w.changed = true;
            w.inPlace = false;
        }
        break;
    }
}

}  // namespace
}  // namespace platform::dos

using namespace platform::dos;

int dos_watchdir(const char* path) {
    if (!path) {
        set_last_error(DOS_ERROR_PATH_NOT_FOUND);
        return -1;
    }
    auto dos = resolve_dos_path(path, PathKind::Directory);
    if (!dos) {
        set_last_error(dos.error().code);
        return -1;
    }
    auto host = host_file(*dos);
    if (!host) {
        set_last_error(host.error().code);
        return -1;
    }
    if (!host->exists) {
        set_last_error(DOS_ERROR_PATH_NOT_FOUND);
        return -1;
    }

    auto held = open_directory(*dos, Links::Trusted);
    if (!held) {
        set_last_error(held.error().code);
        return -1;
    }

    Watch w;
    w.dosPath = dos->text();
    w.host = host->path;
    w.held = *held;
    w.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (w.fd < 0) {
        set_last_error(DOS_ERROR_TOO_MANY_OPEN_FILES);
        return -1;
    }
    if (inotify_add_watch(w.fd, w.host.c_str(), kWatchedEvents) < 0) {
        int err = errno;
        close(w.fd);
        set_last_error(error_from_errno(err));
        return -1;
    }
    // Checked after the watch is in place, so that a link created meanwhile
    // is reported as an event.
    if (!changes_are_reported(w.host) || HoldsSymbolicLinks(*w.held)) {
        w.changed = true;
        w.inPlace = false;
    }

    int number = g_nextWatch++;
    if (g_nextWatch <= 0)
        g_nextWatch = 1;
    Watches().emplace(number, std::move(w));
    return number;
}

namespace platform::dos {
namespace {

// Whether the watch's DOS path still leads to the directory it watches: a
// drive link may have been retargeted, or a directory on the way renamed or
// replaced.
bool StillLeadsThere(const Watch& w) {
    auto dos = resolve_dos_path(w.dosPath, PathKind::Directory);
    auto host = dos ? host_file(*dos) : Result<HostFile>(Error{DOS_ERROR_PATH_NOT_FOUND, 0});
    std::error_code ec;
    return host && host->exists && std::filesystem::equivalent(host->path, w.host, ec) && !ec;
}

}  // namespace
}  // namespace platform::dos

int dos_dirchanged(int watch) {
    auto it = Watches().find(watch);
    if (it == Watches().end())
        return -1;
    Watch& w = it->second;
    if (!w.changed)
        Drain(w);
    if (!w.changed && !StillLeadsThere(w)) {
        w.changed = true;
        w.inPlace = false;
    }
    return w.changed ? 1 : 0;
}

int dos_dirchange(int watch, char* name) {
    auto it = Watches().find(watch);
    if (it == Watches().end() || !name)
        return -1;
    Watch& w = it->second;
    if (w.inPlace)
        Drain(w);
    if (w.inPlace && !StillLeadsThere(w))
        w.inPlace = false;
    if (!w.inPlace) {
        w.changed = true;
        return -1;
    }
    while (!w.changedNames.empty()) {
        const std::string host = *w.changedNames.begin();
        w.changedNames.erase(w.changedNames.begin());
        auto table = directory_table_at(*w.held);
        auto entry = table ? (*table)->find_host(host) : std::nullopt;
        if (!entry) {
            // Gone, or its short name cannot be told: read it all again.
            w.inPlace = false;
            w.changed = true;
            return -1;
        }
        const std::size_t length = std::min<std::size_t>(entry->dos.size(), 12);
        entry->dos.copy(name, length);
        name[length] = '\0';
        return 1;
    }
    w.changed = false;
    return 0;
}

void dos_unwatchdir(int watch) {
    auto it = Watches().find(watch);
    if (it == Watches().end())
        return;
    if (it->second.fd >= 0)
        close(it->second.fd);
    Watches().erase(it);
}
