#include "tests/support/open_hooks.h"

#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

namespace testing_support {

namespace {

std::mutex g_mutex;
OpenHook g_hook;
std::atomic<bool> g_set{false};
thread_local bool t_inHook = false;

std::string joined(int dir, const char* path) {
    if (!path || path[0] == '/' || dir == AT_FDCWD)
        return path ? path : "";
    char target[PATH_MAX + 1];
    const std::string self = "/proc/self/fd/" + std::to_string(dir);
    const ssize_t length = readlink(self.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return path;
    return std::string(target, static_cast<std::size_t>(length)) + "/" + path;
}

void run_hook(int dir, const char* path, Call call = Call::Open) {
    if (!g_set.load() || t_inHook)
        return;
    OpenHook hook;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        hook = g_hook;
    }
    if (!hook)
        return;
    t_inHook = true;
    hook(joined(dir, path), call);
    t_inHook = false;
}

mode_t mode_argument(int flags, va_list args) {
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE)
        return static_cast<mode_t>(va_arg(args, unsigned));
    return 0;
}

}  // namespace

OpenHook setOpenHook(OpenHook hook) {
    std::lock_guard<std::mutex> lock(g_mutex);
    OpenHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    g_set = static_cast<bool>(g_hook);
    return previous;
}

void swapForLinkAtNextOpen(const std::string& named, const std::string& target) {
    // Opens are reported by the path the kernel gives their directory.
    std::error_code ec;
    const std::filesystem::path parent =
        std::filesystem::weakly_canonical(std::filesystem::path(named).parent_path(), ec);
    const std::string path = ec ? named : (parent / std::filesystem::path(named).filename()).string();
    auto done = std::make_shared<std::atomic<bool>>(false);
    setOpenHook([path, target, done](const std::string& opened, Call call) {
        if (call != Call::Open || opened != path || done->exchange(true))
            return;
        const std::string swapped = path + ".swap";
        if (symlink(target.c_str(), swapped.c_str()) == 0)
            (void)rename(swapped.c_str(), path.c_str());
    });
}

}  // namespace testing_support

extern "C" int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = testing_support::mode_argument(flags, args);
    va_end(args);
    testing_support::run_hook(AT_FDCWD, path);
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

extern "C" int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = testing_support::mode_argument(flags, args);
    va_end(args);
    testing_support::run_hook(dir, path);
    return static_cast<int>(syscall(SYS_openat, dir, path, flags, mode));
}

// ATTRIB's change of mode: the moment between looking at a file and
// changing it.
extern "C" int chmod(const char* path, mode_t mode) noexcept {
    testing_support::run_hook(AT_FDCWD, path, testing_support::Call::Chmod);
    return static_cast<int>(syscall(SYS_fchmodat, AT_FDCWD, path, mode));
}
