#include "platform/dos/host_directory.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/dos/prefix.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"

namespace platform::dos {

namespace {

Error path_not_found(int host = 0) { return Error{DOS_ERROR_PATH_NOT_FOUND, host}; }
Error access_denied(int host = 0) { return Error{DOS_ERROR_ACCESS_DENIED, host}; }

// Whether nobody but the user (or root, who could do anything anyway) can
// have made the link `st` describes.
bool owned_by_user_or_root(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }

Error open_error(int host) {
    if (host == ENOENT || host == ENOTDIR)
        return path_not_found(host);
    if (host == EACCES || host == EPERM || host == ELOOP)
        return access_denied(host);
    return host_error(host);
}

}  // namespace

HostDirectory::~HostDirectory() {
    if (m_fd >= 0)
        close(m_fd);
}

std::string HostDirectory::proc_path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

std::string HostDirectory::host_path() const {
    char target[PATH_MAX + 1];
    const ssize_t length = readlink(proc_path().c_str(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    return std::string(target, static_cast<std::size_t>(length));
}

namespace {

// Takes over `fd`, whose status `st` is.
Result<DirectoryRef> adopt_directory(int fd, const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) {
        close(fd);
        return path_not_found(ENOTDIR);
    }
    return DirectoryRef(std::make_shared<const HostDirectory>(fd, st.st_dev, st.st_ino));
}

}  // namespace

Result<DirectoryRef> adopt_directory(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return open_error(error);
    }
    return adopt_directory(fd, st);
}

namespace {

// The root `drive` has in the open batch; none outside a batch, or before
// the batch has opened it.
DirectoryRef batch_root(int drive) {
    const BatchHold& batch = services().batch;
    if (batch.depth == 0 || drive < 0 || drive >= 26)
        return {};
    return batch.roots[static_cast<std::size_t>(drive)];
}

}  // namespace

bool batch_holds_root(int drive) { return batch_root(drive) != nullptr; }

Result<DirectoryRef> open_drive_root(int drive) {
    if (DirectoryRef held = batch_root(drive))
        return held;
    // Opened through the drive's link, which the kernel follows as
    // drive_root() resolves it: one call, where finding the root's path
    // first would take more.
    auto link = drive_link(drive);
    if (!link)
        return path_not_found();
    const int fd = open(link->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return open_error(errno);
    auto root = adopt_directory(fd);
    BatchHold& batch = services().batch;
    if (root && batch.depth > 0)
        batch.roots[static_cast<std::size_t>(drive)] = *root;
    return root;
}

Result<DirectoryRef> open_subdirectory(const HostDirectory& parent, const std::string& name, Links links,
                                       bool* wasLink) {
    if (wasLink)
        *wasLink = false;
    const int fd = openat(parent.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return open_error(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return open_error(error);
    }
    if (!S_ISLNK(st.st_mode))
        return adopt_directory(fd, st);
    close(fd);
    if (links == Links::Never || (links == Links::Trusted && !owned_by_user_or_root(st)))
        return access_denied(ELOOP);
    const int target = openat(parent.fd(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (target < 0)
        return open_error(errno);
    // The link followed must be the one whose owner was checked: a name
    // swapped between the two opens is refused.
    struct stat again {};
    if (fstatat(parent.fd(), name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 || again.st_dev != st.st_dev
        || again.st_ino != st.st_ino) {
        close(target);
        return access_denied(ELOOP);
    }
    if (wasLink)
        *wasLink = true;
    return adopt_directory(target);
}

Result<HeldDirectory> enter_directory(int drive, const std::vector<std::string>& names, NameMode mode) {
    auto root = open_drive_root(drive);
    if (!root)
        return root.error();
    HeldDirectory held;
    held.names = names;
    held.way.push_back(WayStep{{}, (*root)->device(), (*root)->inode(), false, *root});
    DirectoryRef current = *root;
    for (std::size_t level = 0; level < names.size(); ++level) {
        auto table = directory_table_at(*current, TableUse::Lookup);
        if (!table)
            return open_error(table.error().host);
        auto entry = find_entry(**table, names[level], mode);
        if (!entry)
            return path_not_found(ENOENT);
        if (mode == NameMode::Long)
            held.names[level] = long_component(*entry);
        std::string host(entry->host);
        bool link = false;
        auto next = open_subdirectory(*current, host, Links::Any, &link);
        if (!next)
            return next.error();
        current = *next;
        held.way.push_back(WayStep{std::move(host), current->device(), current->inode(), link, current});
    }
    held.directory = current;
    return held;
}

namespace {

// The status of what the drive's link leads to now.
Result<struct stat> drive_root_status(int drive) {
    auto link = drive_link(drive);
    if (!link)
        return path_not_found();
    struct stat st {};
    if (stat(link->c_str(), &st) != 0)
        return open_error(errno);
    if (!S_ISDIR(st.st_mode))
        return path_not_found(ENOTDIR);
    return st;
}

// Checks that `step.host` in `parent` still leads to the directory of
// `step`: a name that was no link when it was entered must be none now.
Status check_step(const HostDirectory& parent, const WayStep& step) {
    struct stat st {};
    if (fstatat(parent.fd(), step.host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return open_error(errno);
    if (S_ISLNK(st.st_mode)) {
        if (!step.link)
            return access_denied(ELOOP);
        if (fstatat(parent.fd(), step.host.c_str(), &st, 0) != 0)
            return open_error(errno);
    }
    if (!S_ISDIR(st.st_mode))
        return path_not_found(ENOTDIR);
    if (st.st_dev != step.device || st.st_ino != step.inode)
        return access_denied();
    return ok_status();
}

// Whether the root `drive` leads to now is the first directory of `way`; in
// a batch, the root the batch holds.
Status check_root(int drive, const std::vector<WayStep>& way) {
    if (way.empty() || !way[0].opened)
        return access_denied();
    if (DirectoryRef held = batch_root(drive))
        return held->same_as(way[0].device, way[0].inode) ? ok_status() : Status(access_denied());
    auto root = drive_root_status(drive);
    if (!root)
        return root.error();
    if (root->st_dev != way[0].device || root->st_ino != way[0].inode)
        return access_denied();
    return ok_status();
}

// The directories the open scope's call has checked (see WayCheckScope);
// held, so that no other directory can take an address among them.
struct WayChecks {
    int depth = 0;
    std::vector<DirectoryRef> checked;
};

WayChecks& way_checks() {
    thread_local WayChecks checks;
    return checks;
}

bool checked_this_call(const DirectoryRef& directory) {
    const auto& checked = way_checks().checked;
    return directory && std::find(checked.begin(), checked.end(), directory) != checked.end();
}

}  // namespace

void begin_way_checks() { ++way_checks().depth; }

void end_way_checks() {
    WayChecks& checks = way_checks();
    if (checks.depth > 0 && --checks.depth == 0)
        checks.checked.clear();
}

WayCheckScope::WayCheckScope() { begin_way_checks(); }

WayCheckScope::~WayCheckScope() { end_way_checks(); }

void note_checked(const DirectoryRef& directory) {
    WayChecks& checks = way_checks();
    if (checks.depth > 0 && directory && !checked_this_call(directory))
        checks.checked.push_back(directory);
}

Result<DirectoryRef> verified_step(const HostDirectory& current, const HeldDirectory& held, std::size_t level) {
    const WayStep& step = held.way[level];
    // Only a name that was a link when it was entered may be one now, and
    // then only to the same directory as before.
    auto next = open_subdirectory(current, step.host, step.link ? Links::Any : Links::Never);
    if (!next)
        return next.error();
    if (!(*next)->same_as(step.device, step.inode))
        return access_denied();
    return next;
}

Result<DirectoryRef> verified_level(int drive, const HeldDirectory& held, std::size_t levels) {
    if (held.way.empty() || !held.way[0].opened)
        return access_denied();
    const std::size_t last = std::min(levels, held.way.size() - 1);
    // A way shares its directories with the ways it was copied from, so
    // the deepest one this call has checked vouches for the steps above it.
    std::size_t level = last;
    while (level > 0 && !checked_this_call(held.way[level].opened))
        --level;
    if (level == 0 && !checked_this_call(held.way[0].opened)) {
        if (auto root = check_root(drive, held.way); !root)
            return root.error();
        note_checked(held.way[0].opened);
    }
    for (++level; level <= last; ++level) {
        if (auto checked = check_step(*held.way[level - 1].opened, held.way[level]); !checked)
            return checked.error();
        note_checked(held.way[level].opened);
    }
    return held.way[last].opened;
}

}  // namespace platform::dos
