// Open files: handles, text and binary mode, share modes, and the date and
// time set on a handle.
//
// Share modes hold between every open of the layer, in this process and in
// the other tasks of the session, through open-file-description locks on a
// few bytes far past the end of the file: each open takes a shared lock on
// the byte of each access it has and each access it denies, and an open
// fails when the byte of an access it wants is denied, or the byte of an
// access it denies is held, by another open. Locks that far out never meet
// the locks a program takes on the file's contents.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/dos/attributes.h"
#include "platform/dos/dates.h"
#include "platform/dos/dos.h"
#include "platform/dos/open_files.h"
#include "platform/dos/paths.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"
#include "platform/dos/temporaries.h"
#include "platform/text_case.h"

namespace platform::dos {

namespace {

constexpr int kFirstHandle = 5;
constexpr int kLastHandle = 254;

struct OpenFile {
    int fd = -1;
    int lockFd = -1;
    bool text = false;
    bool canRead = false;
    bool canWrite = false;
    bool archived = false;
    bool endOfText = false;  // Ctrl-Z seen in text mode
    std::optional<PackedTime> pendingTime;
    // The range of the file last found to hold data, for a copy from it.
    std::optional<std::pair<off_t, off_t>> knownData;
};

std::map<int, OpenFile>& handles() {
    static std::map<int, OpenFile> open;
    return open;
}

OpenFile* find_handle(int handle) {
    auto& open = handles();
    auto it = open.find(handle);
    return it == open.end() ? nullptr : &it->second;
}

// The bytes whose locks stand for the accesses and denials of the opens.
constexpr off_t kLockBase = LLONG_MAX - 16;
enum LockByte : off_t { AccessRead = 0, AccessWrite = 1, DenyRead = 2, DenyWrite = 3 };

bool held_by_another(int lockFd, LockByte byte) {
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = kLockBase + byte;
    query.l_len = 1;
    if (fcntl(lockFd, F_OFD_GETLK, &query) != 0)
        return false;
    return query.l_type != F_UNLCK;
}

bool take(int lockFd, LockByte byte) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockBase + byte;
    lock.l_len = 1;
    return fcntl(lockFd, F_OFD_SETLK, &lock) == 0;
}

// Takes the share locks of an open, or fails with a sharing violation.
bool share(int lockFd, bool read, bool write, bool denyRead, bool denyWrite) {
    if ((read && held_by_another(lockFd, DenyRead)) || (write && held_by_another(lockFd, DenyWrite))
        || (denyRead && held_by_another(lockFd, AccessRead)) || (denyWrite && held_by_another(lockFd, AccessWrite)))
        return false;
    return (!read || take(lockFd, AccessRead)) && (!write || take(lockFd, AccessWrite))
           && (!denyRead || take(lockFd, DenyRead)) && (!denyWrite || take(lockFd, DenyWrite));
}

// What an open of an existing entry must have reached: a regular file
// (what the entry holds may have changed since it was looked at), writable
// by its owner when it is opened for writing. The file then reads and
// writes as any other, waiting where the disk makes it wait.
Status check_opened_file(int fd, bool forWriting) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return host_error(errno);
    if (!S_ISREG(st.st_mode))
        return Error{DOS_ERROR_ACCESS_DENIED, 0};
    if (forWriting && !(st.st_mode & S_IWUSR))
        return Error{DOS_ERROR_ACCESS_DENIED, 0};
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return host_error(errno);
    return ok_status();
}

// A second, read-only open of the file behind `fd` for the share locks,
// which need a descriptor open for reading. It goes through the open file
// itself rather than its name, so that it meets the same file even when the
// name has been given to another one since; without /proc it goes through
// the name of `entry` and is kept only when it met the same file. -1 when
// none can be had: the open then takes no share locks.
int reopen_for_locks(int fd, const HostEntry& entry) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int viaSelf = open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (viaSelf >= 0 || errno != ENOENT)
        return viaSelf;
    const int viaName = open(entry.host_path().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat opened {};
    struct stat again {};
    if (viaName >= 0 && fstat(fd, &opened) == 0 && fstat(viaName, &again) == 0 && opened.st_dev == again.st_dev
        && opened.st_ino == again.st_ino)
        return viaName;
    if (viaName >= 0)
        close(viaName);
    return -1;
}

bool runs_by_name(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string extension = text::lowerAscii(path.substr(dot + 1));
    return extension == "exe" || extension == "com" || extension == "bat";
}

// The permissions a file is created with, before the umask.
mode_t creation_mode(const std::string& path, int oflag) {
    if (oflag & DOS_O_PRIVATE)
        return 0600;
    return runs_by_name(path) ? 0777 : 0666;
}

int allocate_handle() {
    auto& open = handles();
    for (int handle = kFirstHandle; handle <= kLastHandle; ++handle) {
        if (!open.count(handle))
            return handle;
    }
    return -1;
}

void release(OpenFile& file) {
    if (file.fd >= 0)
        close(file.fd);
    if (file.lockFd >= 0)
        close(file.lockFd);
    file.fd = file.lockFd = -1;
}

// Reads raw bytes, retrying when a signal interrupts.
ssize_t read_raw(int fd, char* buffer, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, count);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool write_all(int fd, const char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(fd, data, count);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

int read_text(OpenFile& file, char* out, unsigned count) {
    if (file.endOfText || count == 0)
        return 0;
    // The raw bytes are read straight into `out` and converted in place: the
    // text is never longer than the bytes it came from, and a file without a
    // CR or a Ctrl-Z is left as it was read.
    const ssize_t got = read_raw(file.fd, out, count);
    if (got < 0)
        return fail(host_error(errno));
    std::size_t length = static_cast<std::size_t>(got);
    if (const void* stop = std::memchr(out, 0x1A, length)) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(stop) - out);
        file.endOfText = true;
        // The file position stays at the Ctrl-Z, as DOS leaves it.
        lseek(file.fd, static_cast<off_t>(at) - static_cast<off_t>(length), SEEK_CUR);
        length = at;
    }
    const void* first = std::memchr(out, '\r', length);
    if (!first)
        return static_cast<int>(length);
    std::size_t produced = static_cast<std::size_t>(static_cast<const char*>(first) - out);
    for (std::size_t i = produced; i < length; ++i) {
        const char c = out[i];
        if (c == '\r') {
            if (i + 1 < length) {
                if (out[i + 1] == '\n')
                    continue;  // the LF comes next
            } else if (!file.endOfText) {
                // The CR ends the raw bytes: look at the byte after it.
                char after = 0;
                const ssize_t more = read_raw(file.fd, &after, 1);
                if (more == 1) {
                    if (after == '\n') {
                        out[produced++] = '\n';
                        continue;
                    }
                    lseek(file.fd, -1, SEEK_CUR);
                }
            }
        }
        out[produced++] = c;
    }
    return static_cast<int>(produced);
}

// Whether copy_file_range's failure means only that the kernel cannot copy
// between these two files that way.
bool range_copy_refused(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

// Moves up to `count` bytes from offset `in` of `from` to offset `out` of
// `to` inside the kernel: copy_file_range where the two files allow it,
// else sendfile, which takes any two regular files. The number moved, 0 at
// the end of `from`, or -1 with errno (EOPNOTSUPP when the kernel can do
// neither). Neither file position is kept.
ssize_t kernel_move(int from, off_t in, int to, off_t out, std::size_t count, bool& rangeRefused) {
    for (;;) {
        if (!rangeRefused) {
            off_t inAt = in;
            off_t outAt = out;
            const ssize_t moved = copy_file_range(from, &inAt, to, &outAt, count, 0);
            if (moved >= 0)
                return moved;
            if (errno == EINTR)
                continue;
            if (!range_copy_refused(errno))
                return -1;
            rangeRefused = true;
        }
        if (lseek(to, out, SEEK_SET) < 0)
            return -1;
        off_t inAt = in;
        const ssize_t moved = sendfile(to, from, &inAt, count);
        if (moved >= 0)
            return moved;
        if (errno == EINTR)
            continue;
        if (errno == EINVAL || errno == ENOSYS)
            errno = EOPNOTSUPP;
        return -1;
    }
}

// What of `file` lies at `at` (before `end`, its length): data or a hole,
// and up to where. A host that cannot tell the two apart has only data.
// The last data found is kept on the handle, because on some file systems
// the search for a hole walks every cached page between `at` and the hole:
// asked again at every step, it would cost more than the copy. What is kept
// can only be out of date by naming as data what has become a hole since,
// which copies as the zeros it reads.
struct Extent {
    bool data = true;
    off_t until = 0;
};

Extent extent_at(OpenFile& file, off_t at, off_t end) {
    if (file.knownData && at >= file.knownData->first && at < file.knownData->second)
        return {true, file.knownData->second};
    const off_t data = lseek(file.fd, at, SEEK_DATA);
    if (data < 0)
        return {errno != ENXIO, end};  // ENXIO: nothing but a hole up to the end
    if (data > at)
        return {false, std::min(data, end)};
    const off_t hole = lseek(file.fd, at, SEEK_HOLE);
    const off_t until = hole > at ? std::min(hole, end) : end;
    file.knownData = std::make_pair(at, until);
    return {true, until};
}

enum class Sparse { KeepHoles, FillHoles };

struct CopyStep {
    std::size_t passed = 0;  // bytes of the source passed over, holes included
    int error = 0;           // errno of a failure that ended the step early
};

// One step of dos_copydata: up to `count` bytes of `source` from offset
// `in` to offset `out` of `to`. With KeepHoles, a hole of the source is
// passed over and left a hole in the destination, which a step that ends
// in one extends to its length (a file that ends in a hole gets its whole
// length that way).
CopyStep copy_step(OpenFile& source, off_t in, int to, off_t out, std::size_t count, Sparse sparse) {
    CopyStep step;
    struct stat st {};
    if (fstat(source.fd, &st) != 0) {
        step.error = errno;
        return step;
    }
    const off_t end = st.st_size;
    // A file with as many blocks as bytes has no holes to look for, which
    // spares the search for the first one.
    if (static_cast<off_t>(st.st_blocks) * 512 >= end)
        sparse = Sparse::FillHoles;
    bool rangeRefused = false;
    std::size_t dataPassed = 0;  // `passed` where the last data ended
    while (step.passed < count && in + static_cast<off_t>(step.passed) < end) {
        const off_t at = in + static_cast<off_t>(step.passed);
        std::size_t piece = count - step.passed;
        if (sparse == Sparse::KeepHoles) {
            const Extent extent = extent_at(source, at, end);
            const std::size_t length = std::min(piece, static_cast<std::size_t>(extent.until - at));
            if (!extent.data) {
                step.passed += length;
                continue;
            }
            piece = length;
        }
        const ssize_t moved =
            kernel_move(source.fd, at, to, out + static_cast<off_t>(step.passed), piece, rangeRefused);
        if (moved <= 0) {
            if (moved < 0)
                step.error = errno;
            break;
        }
        step.passed += static_cast<std::size_t>(moved);
        dataPassed = step.passed;
    }
    if (step.passed > dataPassed && ftruncate(to, out + static_cast<off_t>(step.passed)) != 0) {
        // The hole that ends the step cannot be made: the step ends where
        // its data did, and the next one meets the failure again.
        step.error = errno;
        step.passed = dataPassed;
    }
    return step;
}

}  // namespace

int adopt_new_file(int fd, const HostEntry& entry) {
    const int handle = allocate_handle();
    if (handle < 0)
        return fail(DOS_ERROR_TOO_MANY_OPEN_FILES);
    OpenFile file;
    file.canRead = file.canWrite = true;
    file.lockFd = reopen_for_locks(fd, entry);
    if (file.lockFd >= 0 && !share(file.lockFd, true, true, false, true)) {
        release(file);
        return fail(DOS_ERROR_SHARING_VIOLATION);
    }
    file.fd = fd;
    (void)mark_archived(fd);
    file.archived = true;
    handles().emplace(handle, std::move(file));
    return handle;
}

int descriptor_of(int handle) {
    const OpenFile* file = find_handle(handle);
    return file ? file->fd : -1;
}

}  // namespace platform::dos

using namespace platform::dos;

int dos_sopen(const char* path, int oflag, int shflag) {
    if (!path)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    const int access = oflag & 3;
    if (access == 3)
        return fail(DOS_ERROR_INVALID_FUNCTION);
    const bool read = access == DOS_O_RDONLY || access == DOS_O_RDWR;
    const bool write = access == DOS_O_WRONLY || access == DOS_O_RDWR;
    bool denyRead = false;
    bool denyWrite = false;
    switch (shflag) {
    case DOS_SH_COMPAT:
    case DOS_SH_DENYNO: break;
    case DOS_SH_DENYRW: denyRead = denyWrite = true; break;
    case DOS_SH_DENYWR: denyWrite = true; break;
    case DOS_SH_DENYRD: denyRead = true; break;
    default: return fail(DOS_ERROR_INVALID_FUNCTION);
    }

    auto host = host_entry(path, PathKind::File);
    if (!host) {
        if (host.error().code == DOS_ERROR_FILE_NOT_FOUND && (oflag & DOS_O_CREAT))
            return fail(DOS_ERROR_ACCESS_DENIED);
        return fail(host.error());
    }
    if (host->is_root())
        return fail(DOS_ERROR_ACCESS_DENIED);
    const int handle = allocate_handle();
    if (handle < 0)
        return fail(DOS_ERROR_TOO_MANY_OPEN_FILES);

    const bool noFollow = (oflag & DOS_O_NOFOLLOW) != 0;
    // O_NONBLOCK: an open of a pipe that nobody writes must not wait; what
    // is opened is checked to be a regular file before anything uses it.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    if (oflag & DOS_O_APPEND)
        flags |= O_APPEND;
    if (noFollow)
        flags |= O_NOFOLLOW;
    bool created = false;
    int fd = -1;
    if (host->exists) {
        // Looked at before the open as well, so that a device is never
        // opened at all; the check on the open file below is the one that
        // holds when the entry changes in between.
        struct stat st {};
        if (fstatat(host->fd(), host->at(), &st, noFollow ? AT_SYMLINK_NOFOLLOW : 0) != 0)
            return fail(host_error(errno));
        if (!S_ISREG(st.st_mode))
            return fail(DOS_ERROR_ACCESS_DENIED);
        if ((oflag & DOS_O_CREAT) && (oflag & DOS_O_EXCL))
            return fail(DOS_ERROR_FILE_EXISTS);
        fd = openat(host->fd(), host->at(), flags);
        if (fd < 0)
            return fail(errno == ELOOP || errno == ENXIO || errno == EISDIR ? Error{DOS_ERROR_ACCESS_DENIED, errno}
                                                                            : host_error(errno));
        const Status opened = check_opened_file(fd, write || (oflag & DOS_O_TRUNC));
        if (!opened) {
            close(fd);
            return fail(opened.error());
        }
    } else {
        if (!(oflag & DOS_O_CREAT))
            return fail(DOS_ERROR_FILE_NOT_FOUND);
        // O_EXCL: a name that something took since the lookup, a link
        // included, is never written through.
        fd = openat(host->fd(), host->at(), flags | O_CREAT | O_EXCL, creation_mode(host->name, oflag));
        if (fd < 0)
            return fail(host_error(errno));
        created = true;
        follow_own_changes(host->fd(), {{NameChange::Added, host->name}});
        (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }

    OpenFile file;
    file.fd = fd;
    file.text = !(oflag & DOS_O_BINARY);
    file.canRead = read;
    file.canWrite = write;
    file.lockFd = reopen_for_locks(fd, *host);
    if (file.lockFd >= 0 && !share(file.lockFd, read, write, denyRead, denyWrite)) {
        release(file);
        if (created)
            unlinkat(host->fd(), host->at(), 0);
        return fail(DOS_ERROR_SHARING_VIOLATION);
    }
    if (!created && (oflag & DOS_O_TRUNC)) {
        if (ftruncate(fd, 0) != 0) {
            const int error = errno;
            release(file);
            return fail(host_error(error));
        }
    }
    if (created || (oflag & DOS_O_TRUNC)) {
        (void)mark_archived(fd);
        file.archived = true;
    }
    handles().emplace(handle, std::move(file));
    return handle;
}

int dos_open(const char* path, int oflag) { return dos_sopen(path, oflag, DOS_SH_COMPAT); }

int dos_creat(const char* path, unsigned attrib) {
    const int handle = dos_sopen(path, DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC | DOS_O_BINARY, DOS_SH_COMPAT);
    if (handle < 0)
        return -1;
    const unsigned wanted = (attrib & (DOS_A_RDONLY | DOS_A_HIDDEN | DOS_A_SYSTEM)) | DOS_A_ARCH;
    if (wanted != DOS_A_ARCH)
        (void)write_attributes(find_handle(handle)->fd, wanted);
    return handle;
}

int dos_setmode(int handle, int mode) {
    OpenFile* file = find_handle(handle);
    if (!file)
        return fail(DOS_ERROR_INVALID_HANDLE);
    if (mode != DOS_O_TEXT && mode != DOS_O_BINARY)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    const int before = file->text ? DOS_O_TEXT : DOS_O_BINARY;
    file->text = mode == DOS_O_TEXT;
    return before;
}

int dos_read(int handle, void* buffer, unsigned count) {
    OpenFile* file = find_handle(handle);
    if (!file)
        return fail(DOS_ERROR_INVALID_HANDLE);
    if (!file->canRead)
        return fail(DOS_ERROR_ACCESS_DENIED);
    if (!buffer && count)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    count = std::min(count, static_cast<unsigned>(INT_MAX));
    if (file->text)
        return read_text(*file, static_cast<char*>(buffer), count);
    const ssize_t got = read_raw(file->fd, static_cast<char*>(buffer), count);
    if (got < 0)
        return fail(host_error(errno));
    return static_cast<int>(got);
}

std::int64_t dos_skiphole(int handle) {
    OpenFile* file = find_handle(handle);
    if (!file)
        return fail(DOS_ERROR_INVALID_HANDLE);
    if (!file->canRead)
        return fail(DOS_ERROR_ACCESS_DENIED);
    const off_t at = lseek(file->fd, 0, SEEK_CUR);
    struct stat st {};
    if (at < 0 || fstat(file->fd, &st) != 0)
        return fail(host_error(errno));
    // A file with as many blocks as bytes has no holes to look for.
    if (file->endOfText || at >= st.st_size || static_cast<off_t>(st.st_blocks) * 512 >= st.st_size)
        return 0;
    const Extent extent = extent_at(*file, at, st.st_size);
    const off_t to = extent.data ? at : extent.until;
    if (lseek(file->fd, to, SEEK_SET) < 0)
        return fail(host_error(errno));
    return to - at;
}

int dos_write(int handle, const void* buffer, unsigned count) {
    OpenFile* file = find_handle(handle);
    if (!file)
        return fail(DOS_ERROR_INVALID_HANDLE);
    if (!file->canWrite)
        return fail(DOS_ERROR_ACCESS_DENIED);
    if (!buffer && count)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    count = std::min(count, static_cast<unsigned>(INT_MAX));
    const char* data = static_cast<const char*>(buffer);
    bool written;
    if (file->text) {
        std::string converted;
        converted.reserve(count + count / 8);
        for (unsigned i = 0; i < count; ++i) {
            if (data[i] == '\n')
                converted += '\r';
            converted += data[i];
        }
        written = write_all(file->fd, converted.data(), converted.size());
    } else {
        written = write_all(file->fd, data, count);
    }
    if (!written)
        return fail(host_error(errno));
    if (!file->archived && count > 0) {
        (void)mark_archived(file->fd);
        file->archived = true;
    }
    return static_cast<int>(count);
}

int dos_copydata(int from, int to, unsigned count) {
    OpenFile* source = find_handle(from);
    OpenFile* target = find_handle(to);
    if (!source || !target)
        return fail(DOS_ERROR_INVALID_HANDLE);
    if (!source->canRead || !target->canWrite)
        return fail(DOS_ERROR_ACCESS_DENIED);
    if (source->text || target->text)
        return fail(DOS_ERROR_INVALID_FUNCTION);
    count = std::min(count, static_cast<unsigned>(INT_MAX));
    const off_t in = lseek(source->fd, 0, SEEK_CUR);
    const off_t out = lseek(target->fd, 0, SEEK_CUR);
    struct stat written {};
    if (in < 0 || out < 0 || fstat(target->fd, &written) != 0)
        return fail(host_error(errno));
    // A hole is skipped only where the destination holds nothing yet, so
    // that what it reads there is the zeros the source reads.
    const Sparse sparse = out >= written.st_size ? Sparse::KeepHoles : Sparse::FillHoles;
    const CopyStep step = copy_step(*source, in, target->fd, out, count, sparse);
    if (lseek(source->fd, in + static_cast<off_t>(step.passed), SEEK_SET) < 0
        || lseek(target->fd, out + static_cast<off_t>(step.passed), SEEK_SET) < 0)
        return fail(host_error(errno));
    if (step.passed == 0 && step.error) {
        // The kernel cannot copy between these two files: the caller copies
        // through its own buffer.
        if (step.error == EOPNOTSUPP)
            return fail(Error{DOS_ERROR_INVALID_FUNCTION, step.error});
        return fail(host_error(step.error));
    }
    if (step.passed > 0 && !target->archived) {
        (void)mark_archived(target->fd);
        target->archived = true;
    }
    return static_cast<int>(step.passed);
}

LONG dos_lseek(int handle, LONG offset, int origin) {
    OpenFile* file = find_handle(handle);
    if (!file)
        return fail(DOS_ERROR_INVALID_HANDLE);
    int whence;
    switch (origin) {
    case DOS_SEEK_SET: whence = SEEK_SET; break;
    case DOS_SEEK_CUR: whence = SEEK_CUR; break;
    case DOS_SEEK_END: whence = SEEK_END; break;
    default: return fail(DOS_ERROR_INVALID_FUNCTION);
    }
    const off_t before = lseek(file->fd, 0, SEEK_CUR);
    const off_t position = lseek(file->fd, offset, whence);
    if (position < 0)
        return fail(host_error(errno));
    if (position > LONG_MAX || position > 0x7FFFFFFF) {
        lseek(file->fd, before, SEEK_SET);
        return fail(DOS_ERROR_INVALID_PARAMETER);
    }
    file->endOfText = false;
    return static_cast<LONG>(position);
}

std::int64_t dos_filelength64(int handle) {
    OpenFile* file = find_handle(handle);
    if (!file)
        return fail(DOS_ERROR_INVALID_HANDLE);
    struct stat st {};
    if (fstat(file->fd, &st) != 0)
        return fail(host_error(errno));
    return static_cast<std::int64_t>(st.st_size);
}

DWORD dos_filelength(int handle) {
    const std::int64_t length = dos_filelength64(handle);
    if (length < 0 || length > 0xFFFFFFFFll)
        return 0xFFFFFFFFu;
    return static_cast<DWORD>(length);
}

int dos_chsize64(int handle, std::int64_t size) {
    OpenFile* file = find_handle(handle);
    if (!file)
        return fail(DOS_ERROR_INVALID_HANDLE);
    if (!file->canWrite)
        return fail(DOS_ERROR_ACCESS_DENIED);
    if (size < 0)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    if (ftruncate(file->fd, static_cast<off_t>(size)) != 0)
        return fail(host_error(errno));
    if (!file->archived) {
        (void)mark_archived(file->fd);
        file->archived = true;
    }
    return 0;
}

int dos_chsize(int handle, LONG size) { return dos_chsize64(handle, size); }

int dos_commit(int handle) {
    OpenFile* file = find_handle(handle);
    if (!file)
        return fail(DOS_ERROR_INVALID_HANDLE);
    if (fsync(file->fd) != 0 && errno != EINVAL)
        return fail(host_error(errno));
    return 0;
}

int dos_close(int handle) {
    auto& open = handles();
    auto it = open.find(handle);
    if (it == open.end())
        return fail(DOS_ERROR_INVALID_HANDLE);
    OpenFile& file = it->second;
    int result = 0;
    if (file.pendingTime) {
        std::time_t t = 0;
        if (unpack_time(*file.pendingTime, &t)) {
            struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
            if (futimens(file.fd, times) != 0)
                result = fail(host_error(errno));
        }
    }
    release(file);
    open.erase(it);
    release_temporary_handle(handle);
    return result;
}

int dos_getftime(int handle, WORD* date, WORD* time) {
    OpenFile* file = find_handle(handle);
    if (!file)
        return fail(DOS_ERROR_INVALID_HANDLE);
    if (!date || !time)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    PackedTime packed;
    if (file->pendingTime) {
        packed = *file->pendingTime;
    } else {
        struct stat st {};
        if (fstat(file->fd, &st) != 0)
            return fail(host_error(errno));
        packed = pack_time(st.st_mtim.tv_sec);
    }
    *date = packed.date;
    *time = packed.time;
    return 0;
}

int dos_setftime(int handle, WORD date, WORD time) {
    OpenFile* file = find_handle(handle);
    if (!file)
        return fail(DOS_ERROR_INVALID_HANDLE);
    std::time_t t = 0;
    if (!unpack_time(PackedTime{date, time}, &t))
        return fail(DOS_ERROR_INVALID_DATA);
    file->pendingTime = PackedTime{date, time};
    return 0;
}
