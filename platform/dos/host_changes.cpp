/*
 * Judges from a file system's type number whether inotify can be relied on, drains an inotify
 * descriptor, and supplies the real-time clock moved on by a process-wide shift.
 * set_file_clock_ahead replaces that shift, and file_clock_now adds it at each call.
 */
#include "platform/dos/host_changes.h"

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::dos {

bool changes_are_reported(const std::filesystem::path& dir) {
    struct statfs info {};
    if (statfs(dir.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE
    case 0x01021997UL:  // 9P
    case 0x00C36400UL:  // Ceph
    case 0x5346414FUL:  // AFS
    case 0x73757245UL:  // Coda
    case 0x564CUL:      // NCP
        return false;
    // A type not listed above counts as reporting its changes.
    default: return true;
    }
}

namespace {

std::chrono::seconds g_fileClockAhead{0};

}  // namespace

struct timespec file_clock_now() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += static_cast<time_t>(g_fileClockAhead.count());
    return now;
}

std::chrono::seconds set_file_clock_ahead(std::chrono::seconds ahead) { return std::exchange(g_fileClockAhead, ahead); }

bool read_waiting_events(int fd) {
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        // The events' contents are dropped. A non-blocking descriptor ends the loop with EAGAIN
        // once drained; a blocking one would wait here.
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            any = true;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return any;
    }
}

}  // namespace platform::dos
