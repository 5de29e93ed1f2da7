#include "platform/dos/attributes.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

#include "platform/dos/dos.h"

namespace platform::dos {

namespace {

constexpr const char* kAttributeName = "user.DOSATTRIB";
constexpr unsigned kStoredBits = DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_ARCH;

using FileKey = std::pair<dev_t, ino_t>;

std::map<FileKey, unsigned>& session_attributes() {
    static std::map<FileKey, unsigned> attributes;
    return attributes;
}

// The stored value, when there is one in the text form: "0x" and hex
// digits, perhaps with terminators after them.
bool parse_stored(const char* data, ssize_t length, unsigned* value) {
    while (length > 0 && data[length - 1] == '\0')
        --length;
    if (length < 3 || length > 10 || data[0] != '0' || (data[1] != 'x' && data[1] != 'X'))
        return false;
    unsigned result = 0;
    for (ssize_t i = 2; i < length; ++i) {
        const char c = data[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        result = result * 16 + digit;
    }
    *value = result;
    return true;
}

bool refuses_attributes(int error) { return error == ENOTSUP || error == EPERM || error == EOPNOTSUPP; }

// getxattrat (Linux 6.13) reads an entry's attribute by its directory's
// descriptor and its name: one component looked up, where a path through
// /proc walks five and takes the descriptor table's lock on every call.
// The C library may not wrap it yet; new system calls have one number on
// every architecture but alpha.
#if defined(SYS_getxattrat)
constexpr long kGetXattrAt = SYS_getxattrat;
#elif defined(__x86_64__) || defined(__aarch64__) || defined(__i386__) || defined(__riscv) || defined(__arm__)
constexpr long kGetXattrAt = 464;
#else
constexpr long kGetXattrAt = -1;
#endif

struct XattrArgs {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

std::atomic<bool> g_noGetXattrAt{kGetXattrAt < 0};

ssize_t read_stored_by_path(int directoryFd, const char* name, char* data, std::size_t size) {
    const std::string path = "/proc/self/fd/" + std::to_string(directoryFd) + "/" + name;
    return lgetxattr(path.c_str(), kAttributeName, data, size);
}

// The stored value of the entry `name` of the directory open as
// `directoryFd` (a link itself, never its target), as getxattr answers.
ssize_t read_stored_at(int directoryFd, const char* name, char* data, std::size_t size) {
    if (!g_noGetXattrAt.load(std::memory_order_relaxed)) {
        XattrArgs args{reinterpret_cast<std::uintptr_t>(data), static_cast<std::uint32_t>(size), 0};
        const long length =
            syscall(kGetXattrAt, directoryFd, name, AT_SYMLINK_NOFOLLOW, kAttributeName, &args, sizeof args);
        if (length >= 0 || (errno != ENOSYS && errno != EPERM))
            return length;
        if (errno == EPERM) {
            // A special file refuses the attribute either way; a system-call
            // filter that answers EPERM for a call it does not know refuses
            // only this one, and the path is asked from then on.
            const ssize_t byPath = read_stored_by_path(directoryFd, name, data, size);
            if (byPath >= 0 || errno != EPERM)
                g_noGetXattrAt.store(true, std::memory_order_relaxed);
            return byPath;
        }
        g_noGetXattrAt.store(true, std::memory_order_relaxed);
    }
    return read_stored_by_path(directoryFd, name, data, size);
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace {

// The attributes of an entry from its stats and, unless it is a link, the
// stored value that `readStored(data, size)` reads as getxattr would.
template <class ReadStored>
unsigned attributes_of(std::string_view name, const struct stat& linkStat, const struct stat& targetStat, bool targetOk,
                       ReadStored&& readStored) {
    const bool isLink = S_ISLNK(linkStat.st_mode);
    const bool isDirectory = targetOk && S_ISDIR(targetStat.st_mode);
    unsigned defaults = 0;
    if (!name.empty() && name.front() == '.')
        defaults |= DOS_A_HIDDEN;
    if (!isDirectory)
        defaults |= DOS_A_ARCH;
    const unsigned readOnly = (targetOk && !isDirectory && !(targetStat.st_mode & S_IWUSR)) ? DOS_A_RDONLY : 0;
    const unsigned kind = isDirectory ? DOS_A_SUBDIR : 0;

    auto& session = session_attributes();
    if (isLink) {
        // Links carry no extended attributes; what is set on one is kept
        // for the session and never reaches the file it points to.
        auto it = session.find({linkStat.st_dev, linkStat.st_ino});
        if (it != session.end())
            return (it->second & (kStoredBits | DOS_A_RDONLY)) | kind;
        return defaults | readOnly | kind;
    }

    char data[64];
    const ssize_t length = readStored(data, sizeof data);
    unsigned stored = 0;
    if (length >= 0 && parse_stored(data, length, &stored)) {
        unsigned result = (stored & kStoredBits) | readOnly | kind;
        if (isDirectory)
            result |= stored & DOS_A_RDONLY;
        return result;
    }
    if (length < 0 && refuses_attributes(errno)) {
        auto it = session.find({linkStat.st_dev, linkStat.st_ino});
        if (it != session.end()) {
            unsigned result = (it->second & kStoredBits) | readOnly | kind;
            if (isDirectory)
                result |= it->second & DOS_A_RDONLY;
            return result;
        }
    }
    return defaults | readOnly | kind;
}

}  // namespace

unsigned read_attributes(int directoryFd, const char* name, const struct stat& linkStat, const struct stat& targetStat,
                         bool targetOk) {
    const std::string_view shown = std::string_view(name) == "." ? std::string_view() : std::string_view(name);
    return attributes_of(shown, linkStat, targetStat, targetOk,
                         [&](char* data, std::size_t size) { return read_stored_at(directoryFd, name, data, size); });
}

unsigned read_attributes(const std::string& hostPath) {
    struct stat linkStat {};
    struct stat targetStat {};
    if (lstat(hostPath.c_str(), &linkStat) != 0)
        return 0;
    bool targetOk = true;
    if (S_ISLNK(linkStat.st_mode))
        targetOk = stat(hostPath.c_str(), &targetStat) == 0;
    else
        targetStat = linkStat;
    return attributes_of(base_name(hostPath), linkStat, targetStat, targetOk, [&](char* data, std::size_t size) {
        return getxattr(hostPath.c_str(), kAttributeName, data, size);
    });
}

namespace {

// The permission bits a file gets for `attrib`: read-only clears every
// write bit, clearing it gives the owner write. Nothing else changes, so a
// set-id or sticky bit is never added.
mode_t mode_for(mode_t current, unsigned attrib) {
    mode_t mode = current & 07777;
    if (attrib & DOS_A_RDONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    return mode;
}

// Sets the attributes of the entry open as `fd` (O_PATH, not following a
// link), whose fstat is `st`. The mode and the extended attribute are set
// through the descriptor, by /proc's name for it, so they reach the inode
// that was looked at and never a file a name leads to by now.
Status write_attributes_of(int fd, const struct stat& st, unsigned attrib) {
    const unsigned wanted = attrib & (kStoredBits | DOS_A_RDONLY);
    if (S_ISLNK(st.st_mode)) {
        session_attributes()[{st.st_dev, st.st_ino}] = wanted;
        return ok_status();
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const bool isDirectory = S_ISDIR(st.st_mode);
    if (!isDirectory) {
        const mode_t mode = mode_for(st.st_mode, attrib);
        if (mode != (st.st_mode & 07777) && chmod(self.c_str(), mode) != 0)
            return host_error(errno);
    }
    unsigned stored = attrib & kStoredBits;
    if (isDirectory)
        stored |= (attrib & DOS_A_RDONLY) | DOS_A_SUBDIR;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "0x%x", stored);
    if (setxattr(self.c_str(), kAttributeName, text, static_cast<std::size_t>(length), 0) != 0) {
        if (!refuses_attributes(errno))
            return host_error(errno);
        session_attributes()[{st.st_dev, st.st_ino}] = wanted;
    }
    return ok_status();
}

}  // namespace

Status write_attributes_at(int directoryFd, const char* name, unsigned attrib) {
    const int fd = openat(directoryFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return host_error(errno);
    struct stat st {};
    Status done = fstat(fd, &st) == 0 ? write_attributes_of(fd, st, attrib) : Status(host_error(errno));
    close(fd);
    return done;
}

Status write_attributes(int fd, unsigned attrib) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return host_error(errno);
    return write_attributes_of(fd, st, attrib);
}

unsigned read_attributes_at(int directoryFd, const char* name) {
    struct stat linkStat {};
    struct stat targetStat {};
    if (fstatat(directoryFd, name, &linkStat, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    bool targetOk = true;
    if (S_ISLNK(linkStat.st_mode))
        targetOk = fstatat(directoryFd, name, &targetStat, 0) == 0;
    else
        targetStat = linkStat;
    return read_attributes(directoryFd, name, linkStat, targetStat, targetOk);
}

Status mark_archived(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return host_error(errno);
    char data[64];
    const ssize_t length = fgetxattr(fd, kAttributeName, data, sizeof data);
    unsigned stored = 0;
    bool known = length >= 0 && parse_stored(data, length, &stored);
    const bool refused = length < 0 && refuses_attributes(errno);
    if (!known && refused) {
        auto it = session_attributes().find({st.st_dev, st.st_ino});
        known = it != session_attributes().end();
        if (known)
            stored = it->second;
    }
    // Without a stored value a file counts as archived already.
    if (!known || (stored & DOS_A_ARCH))
        return ok_status();
    const unsigned bits = (stored & kStoredBits) | DOS_A_ARCH;
    char text[16];
    const int written = std::snprintf(text, sizeof text, "0x%x", bits);
    if (!refused && fsetxattr(fd, kAttributeName, text, static_cast<std::size_t>(written), 0) == 0)
        return ok_status();
    if (!refused && !refuses_attributes(errno))
        return host_error(errno);
    session_attributes()[{st.st_dev, st.st_ino}] = bits | ((st.st_mode & S_IWUSR) ? 0 : DOS_A_RDONLY);
    return ok_status();
}

void clear_session_attributes() { session_attributes().clear(); }

}  // namespace platform::dos
