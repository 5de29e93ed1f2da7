#include "platform/kernel/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <system_error>

#include "platform/dos/dos.h"
#include "platform/dos/host_error.h"
#include "platform/unique_fd.h"

namespace platform::kernel {

namespace fs = std::filesystem;

Status makePrivateDirectory(const fs::path& directory) {
    std::error_code ec;
    fs::create_directories(directory.parent_path(), ec);
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return dos::host_error(errno);
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0)
        return dos::host_error(errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return Error{DOS_ERROR_ACCESS_DENIED, 0};
    if ((info.st_mode & 077) != 0 && ::chmod(directory.c_str(), 0700) != 0)
        return dos::host_error(errno);
    return ok_status();
}

Status writeNewFile(const fs::path& path, std::string_view text) {
    ::unlink(path.c_str());
    platform::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0)
        return dos::host_error(errno);
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t count = ::write(file.get(), text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int error = count < 0 ? errno : ENOSPC;
            ::unlink(path.c_str());
            return dos::host_error(error);
        }
        written += static_cast<std::size_t>(count);
    }
    if (!file.close()) {
        const int error = errno;
        ::unlink(path.c_str());
        return dos::host_error(error);
    }
    return ok_status();
}

std::optional<OwnFile> readOwnFile(const fs::path& path, std::size_t limit) {
    platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return std::nullopt;
    OwnFile own;
    if (static_cast<std::size_t>(info.st_size) > limit)
        return std::nullopt;
    own.text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        own.text.append(buffer, static_cast<std::size_t>(count));
        // Anything larger than the caller's files grow is none of them.
        if (own.text.size() > limit)
            return std::nullopt;
    }
    std::time_t now = std::time(nullptr);
    own.age = std::chrono::seconds(now > info.st_mtime ? now - info.st_mtime : 0);
    return own;
}

}  // namespace platform::kernel
