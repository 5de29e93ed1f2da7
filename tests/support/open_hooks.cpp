#include "tests/support/open_hooks.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

#include "tests/support/interposed_open.h"

namespace testing_support {

namespace {

std::mutex g_mutex;
OpenHook g_hook;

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

void run_hook(int dir, const char* path, Call call) {
    OpenHook hook;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        hook = g_hook;
    }
    if (hook)
        hook(joined(dir, path), call);
}

class Adapter : public interposed::OpenHook {
public:
    void before(int directory, const char* path, int) override { run_hook(directory, path, Call::Open); }
    void after(int, const char*, int, int) override {}
};

Adapter g_adapter;

}  // namespace

void setOpenHook(OpenHook hook) {
    const bool set = static_cast<bool>(hook);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_hook = std::move(hook);
    }
    interposed::setOpenHook(set ? &g_adapter : nullptr);
}

}  // namespace testing_support

// ATTRIB's change of mode: the moment between looking at a file and
// changing it.
extern "C" int chmod(const char* path, mode_t mode) noexcept {
    testing_support::run_hook(AT_FDCWD, path, testing_support::Call::Chmod);
    return static_cast<int>(syscall(SYS_fchmodat, AT_FDCWD, path, mode));
}
