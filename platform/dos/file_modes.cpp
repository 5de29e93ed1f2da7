// The permissions of open files: what a copy or a moved file takes from
// its source. Everything here goes through descriptors, so that a name
// swapped for another file (a link among them) between the open and the
// change is never what is changed or read.
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "platform/dos/open_files.h"
#include "platform/dos/state.h"

namespace platform::dos {

namespace {

constexpr mode_t kPermissions = 0777;

// The umask of the process, read where the kernel shows it. Without that,
// it is read by setting another and putting it back: the one set meanwhile
// is the narrowest, so a file another thread creates in between is never
// more open than it would have been.
mode_t read_umask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask) & kPermissions;
    }
    const mode_t mask = umask(kPermissions);
    umask(mask);
    return mask;
}

// The umask, read once a batch of calls (dos_beginbatch): the program
// changes it only for a moment within a call, so a batch's copies all take
// the one it had when the first of them asked.
mode_t process_umask() {
    BatchHold& batch = services().batch;
    if (batch.depth == 0)
        return read_umask();
    if (!batch.umask)
        batch.umask = static_cast<unsigned>(read_umask());
    return static_cast<mode_t>(*batch.umask);
}

}  // namespace

}  // namespace platform::dos

using namespace platform::dos;

int dos_copymode(int fromHandle, int toHandle, int limitHandle, unsigned flags) {
    const int from = descriptor_of(fromHandle);
    const int to = descriptor_of(toHandle);
    const int limit = limitHandle == -1 ? -1 : descriptor_of(limitHandle);
    if (from < 0 || to < 0 || (limitHandle != -1 && limit < 0))
        return fail(DOS_ERROR_INVALID_HANDLE);
    struct stat source {};
    struct stat target {};
    struct stat limiting {};
    if (fstat(from, &source) != 0 || fstat(to, &target) != 0 || (limit >= 0 && fstat(limit, &limiting) != 0))
        return fail(host_error(errno));
    mode_t mode = source.st_mode & kPermissions;
    if (flags & DOS_MODE_UMASK)
        mode &= ~process_umask();
    if (limit >= 0)
        mode &= limiting.st_mode;
    if ((target.st_mode & 07777) != mode && fchmod(to, mode) != 0)
        return fail(host_error(errno));
    return 0;
}
