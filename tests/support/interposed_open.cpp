#include "tests/support/interposed_open.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<interposed::OpenHook*> g_hook{nullptr};

mode_t modeArgument(int flags, va_list args) {
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE)
        return static_cast<mode_t>(va_arg(args, unsigned));
    return 0;
}

int openThroughHook(int directory, const char* path, int flags, mode_t mode) {
    interposed::OpenHook* hook = g_hook.load();
    if (hook)
        hook->before(directory, path, flags);
    const int fd = static_cast<int>(syscall(SYS_openat, directory, path, flags, mode));
    const int error = errno;
    if (hook)
        hook->after(directory, path, flags, fd);
    errno = error;
    return fd;
}

}  // namespace

namespace interposed {

void setOpenHook(OpenHook* hook) { g_hook.store(hook); }

}  // namespace interposed

extern "C" int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openThroughHook(AT_FDCWD, path, flags, mode);
}

extern "C" int openat(int directory, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openThroughHook(directory, path, flags, mode);
}
