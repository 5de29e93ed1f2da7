#include "platform/kernel/profile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/host_error.h"
#include "platform/dos/ini_text.h"
#include "platform/dos/settings_files.h"
#include "platform/dos/temporaries.h"
#include "platform/kernel/profile_file.h"
#include "platform/result.h"
#include "platform/text_case.h"

namespace platform::kernel {

using dos::IniText;

namespace {

RenameFunction g_rename = &std::rename;
// How long a write waits for another task that holds the settings
// directory.
std::chrono::milliseconds g_lockWait{5000};

}  // namespace

std::chrono::milliseconds set_profile_lock_wait(std::chrono::milliseconds wait) {
    return std::exchange(g_lockWait, wait);
}

RenameFunction set_profile_rename(RenameFunction rename) {
    RenameFunction previous = g_rename;
    g_rename = rename ? rename : &std::rename;
    return previous;
}

namespace {

std::shared_ptr<const IniText> read_profile(LPCSTR file) { return file ? dos::settings_file(file) : nullptr; }

int copy_text(const std::string& text, LPSTR buffer, int size) {
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

// Names, each with its terminator, and one more at the end.
int copy_list(const std::vector<std::string>& names, LPSTR buffer, int size) {
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    if (list.size() + 1 <= static_cast<std::size_t>(size)) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<int>(list.size());
    }
    std::memcpy(buffer, list.data(), static_cast<std::size_t>(size - 2));
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

bool holds_line_break(LPCSTR text) { return text && std::strpbrk(text, "\r\n") != nullptr; }

// Holds the directory of a settings file while one write reads, changes and
// replaces the file, so that two tasks writing at once both keep their
// change. A holder that keeps it for longer than the wait is not waited for
// any longer: the write fails and the file stays as it was.
class DirectoryLock {
public:
    static Result<DirectoryLock> take(const std::string& file) {
        const std::size_t slash = file.rfind('/');
        const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
        DirectoryLock lock(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (lock.m_fd < 0)
            return dos::host_error(errno);
        const auto deadline = std::chrono::steady_clock::now() + g_lockWait;
        for (;;) {
            if (flock(lock.m_fd, LOCK_EX | LOCK_NB) == 0)
                return lock;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return dos::host_error(errno);
            if (std::chrono::steady_clock::now() >= deadline)
                return Error{DOS_ERROR_SHARING_VIOLATION, EWOULDBLOCK};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~DirectoryLock() {
        if (m_fd >= 0)
            close(m_fd);
    }
    DirectoryLock(DirectoryLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    explicit DirectoryLock(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

// A new settings file is written beside the old one under the old one's
// name with this and six more characters.
constexpr const char* kTemporaryMark = ".pv~";

// Removes the new files that writers killed before their rename left
// beside `path`. Called under the directory's lock, where no other writer
// can be between making its file and renaming it.
void remove_stale_temporaries(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string stem = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporaryMark;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == stem.size() + 6 && name.compare(0, stem.size(), stem) == 0 && entry.is_regular_file(ec)
            && !entry.is_symlink(ec))
            (void)unlink(entry.path().c_str());
    }
}

// Writes `bytes` to a sibling temporary file and renames it over `path`.
Status replace_file(const std::string& path, const std::string& bytes, const struct stat* old) {
    std::string temporary = path + kTemporaryMark + "XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return dos::host_error(errno);
    // Until the rename, a signal that ends the program takes it away.
    const int ticket = dos::hold_temporary(temporary);
    int failure = 0;
    std::size_t done = 0;
    while (!failure && done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            failure = put < 0 ? errno : ENOSPC;
        else
            done += static_cast<std::size_t>(put);
    }
    if (!failure) {
        mode_t mode;
        if (old) {
            mode = old->st_mode & 07777;
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(fd, mode) != 0)
            failure = errno;
    }
    if (!failure && old) {
        // The DOS attributes of the file go with it; a file system without
        // extended attributes has none to carry.
        char attributes[64];
        const ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", attributes, sizeof attributes);
        if (length > 0)
            (void)fsetxattr(fd, "user.DOSATTRIB", attributes, static_cast<std::size_t>(length), 0);
    }
    if (!failure && fsync(fd) != 0)
        failure = errno;
    if (close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && g_rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    if (failure)
        unlink(temporary.c_str());
    dos::release_temporary(ticket);
    if (failure)
        return dos::host_error(failure);
    return ok_status();
}

// Sets or deletes `key` (or the whole section for a null key) in the host
// file `path`, under the directory's lock.
Status write_profile(const std::string& path, LPCSTR section, LPCSTR key, LPCSTR value) {
    std::error_code ec;
    // A link to the settings file stays a link: the file it names is
    // replaced.
    std::string target = path;
    if (std::filesystem::is_symlink(target, ec)) {
        auto resolved = std::filesystem::canonical(target, ec);
        if (ec)
            return dos::host_error(ec.value());
        target = resolved.string();
    }
    auto lock = DirectoryLock::take(target);
    if (!lock)
        return lock.error();
    remove_stale_temporaries(target);
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    std::string bytes;
    if (exists) {
        // Read-only in the DOS sense: no owner write permission.
        if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
            return Error{DOS_ERROR_ACCESS_DENIED, 0};
        auto old = dos::read_ini_file(target);
        if (!old)
            return Error{DOS_ERROR_ACCESS_DENIED, 0};
        bytes = std::move(*old);
    } else if (errno != ENOENT) {
        return dos::host_error(errno);
    }
    IniText text(bytes);
    if (!key) {
        text.remove_section(section);
    } else {
        std::string newValue = value ? value : "";
        text.set(section, key, value ? &newValue : nullptr);
    }
    if (exists && text.bytes() == bytes)
        return ok_status();
    return replace_file(target, text.bytes(), exists ? &st : nullptr);
}

}  // namespace

}  // namespace platform::kernel

using platform::dos::IniText;

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size, LPCSTR file) {
    if (!buffer || size <= 0)
        return 0;
    auto profile = platform::kernel::read_profile(file);
    if (!section)
        return platform::kernel::copy_list(profile ? profile->sections() : std::vector<std::string>(), buffer, size);
    if (!key)
        return platform::kernel::copy_list(profile ? profile->keys(section) : std::vector<std::string>(), buffer, size);
    if (profile) {
        if (auto value = profile->value(section, key))
            return platform::kernel::copy_text(*value, buffer, size);
    }
    std::string fallback = def ? def : "";
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t'))
        fallback.pop_back();
    return platform::kernel::copy_text(fallback, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
    if (!section || !key)
        return static_cast<UINT>(def);
    auto profile = platform::kernel::read_profile(file);
    if (!profile)
        return static_cast<UINT>(def);
    auto value = profile->value(section, key);
    if (!value || value->empty())
        return static_cast<UINT>(def);
    std::size_t at = 0;
    bool negative = false;
    if (at < value->size() && ((*value)[at] == '-' || (*value)[at] == '+')) {
        negative = (*value)[at] == '-';
        ++at;
    }
    unsigned number = 0;
    for (; at < value->size() && (*value)[at] >= '0' && (*value)[at] <= '9'; ++at)
        number = (number * 10 + static_cast<unsigned>((*value)[at] - '0')) & 0xFFFF;
    if (negative)
        number = (0x10000 - number) & 0xFFFF;
    // A 16-bit value, widened with its sign.
    return static_cast<UINT>(static_cast<int>(static_cast<std::int16_t>(number)));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section)
        return (!key && !value) ? TRUE : FALSE;
    using platform::kernel::holds_line_break;
    if (holds_line_break(section) || holds_line_break(key) || holds_line_break(value))
        return FALSE;
    if (std::strchr(section, ']') || (key && std::strchr(key, '=')))
        return FALSE;
    auto path = file ? platform::dos::settings_host_path(file) : std::nullopt;
    if (!path)
        return FALSE;
    const bool written = platform::kernel::write_profile(*path, section, key, value).ok();
    // Kept texts are forgotten whether or not the write got through: a
    // failed one may still have found the file other than it was kept.
    platform::dos::forget_settings_files();
    return written ? TRUE : FALSE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, def, buffer, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) { return GetPrivateProfileInt(section, key, def, "WIN.INI"); }

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
