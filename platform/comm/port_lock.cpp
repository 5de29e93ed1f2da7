#include "platform/comm/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/unique_fd.h"

namespace platform::comm {

namespace {

// A pid as ten characters and a newline is eleven bytes; a little more room
// takes the forms other programs write, and anything bigger is no lock.
constexpr off_t LongestLock = 32;

enum class Entry { Missing, Living, Stale, Foreign };

struct Judged {
    Entry entry = Entry::Foreign;
    dev_t device = 0;
    ino_t inode = 0;
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The pid of a lock's text: blanks, the digits, then nothing but blanks and
// line ends. Nothing for any other text.
std::optional<pid_t> pidOf(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    long long pid = 0;
    const std::size_t digits = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        pid = pid * 10 + (text[at] - '0');
        if (pid > INT_MAX)
            return std::nullopt;
    }
    if (at == digits || pid <= 0)
        return std::nullopt;
    for (; at < text.size(); ++at)
        if (text[at] != ' ' && text[at] != '\t' && text[at] != '\n' && text[at] != '\r')
            return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool processAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// What the entry `name` is: looked at without following it, and opened only
// once it is known to be a small regular file, without blocking, and checked
// again on the descriptor in case it was changed in between.
Judged judge(int directory, const std::string& name) {
    struct stat seen {};
    if (fstatat(directory, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return {errno == ENOENT ? Entry::Missing : Entry::Foreign};
    if (!S_ISREG(seen.st_mode) || seen.st_size > LongestLock)
        return {Entry::Foreign};
    const platform::UniqueFd fd(
        openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return {errno == ENOENT ? Entry::Missing : Entry::Foreign};
    struct stat opened {};
    if (fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || !sameFile(seen, opened))
        return {Entry::Foreign};
    char text[LongestLock + 1];
    const ssize_t got = pread(fd.get(), text, sizeof text, 0);
    if (got < 0 || got > LongestLock)
        return {Entry::Foreign};
    const std::optional<pid_t> pid = pidOf(std::string_view(text, static_cast<std::size_t>(got)));
    if (!pid)
        return {Entry::Foreign};
    return {processAlive(*pid) ? Entry::Living : Entry::Stale, opened.st_dev, opened.st_ino};
}

// Removes `name` if it is still the file with this device and inode.
bool unlinkIfStill(int directory, const std::string& name, dev_t device, ino_t inode) {
    struct stat now {};
    if (fstatat(directory, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (now.st_dev != device || now.st_ino != inode)
        return false;
    return unlinkat(directory, name.c_str(), 0) == 0;
}

bool writePid(int fd) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
    // Other users' programs read the lock, whatever the umask made of it.
    return fchmod(fd, 0644) == 0 && write(fd, text, static_cast<std::size_t>(length)) == length;
}

}  // namespace

PortLock::PortLock(PortLock&& other) noexcept
    : m_directory(std::exchange(other.m_directory, -1)), m_name(std::move(other.m_name)), m_device(other.m_device),
      m_inode(other.m_inode) {}

PortLock& PortLock::operator=(PortLock&& other) noexcept {
    if (this != &other) {
        release();
        m_directory = std::exchange(other.m_directory, -1);
        m_name = std::move(other.m_name);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

std::optional<PortLock> PortLock::take(const std::string& directory, const std::string& name) {
    platform::UniqueFd dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return PortLock();
    // A second try after a stale lock is removed; another program that takes
    // the port in between wins it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const platform::UniqueFd fd(
            openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
        if (fd.get() >= 0) {
            struct stat made {};
            if (fstat(fd.get(), &made) != 0)
                return PortLock();
            if (!writePid(fd.get())) {
                unlinkIfStill(dir.get(), name, made.st_dev, made.st_ino);
                return PortLock();
            }
            return PortLock(dir.release(), name, made.st_dev, made.st_ino);
        }
        if (errno != EEXIST)
            return PortLock();
        const Judged found = judge(dir.get(), name);
        switch (found.entry) {
        case Entry::Missing: continue;
        case Entry::Living:
        case Entry::Foreign: return std::nullopt;
        case Entry::Stale:
            if (!unlinkIfStill(dir.get(), name, found.device, found.inode))
                return std::nullopt;
            continue;
        }
    }
    return std::nullopt;
}

void PortLock::release() {
    if (m_directory < 0)
        return;
    unlinkIfStill(m_directory, m_name, m_device, m_inode);
    ::close(std::exchange(m_directory, -1));
}

}  // namespace platform::comm
