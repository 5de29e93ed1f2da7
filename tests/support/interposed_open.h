// The test binary's own open and openat. Every open that the program's code
// in the binary makes comes through them and then goes to the kernel as it
// would have; a test may set a hook that acts inside the call, so that
// another user's move happens at the worst moment: just before the kernel
// opens the name, or just after a file is made under it.
#pragma once

namespace interposed {

class OpenHook {
public:
    virtual ~OpenHook() = default;
    // Before the kernel opens `path` (relative to `directory`, as openat
    // takes it).
    virtual void before(int directory, const char* path, int flags) = 0;
    // After it opened it, `fd` being what it gave (-1 on failure).
    virtual void after(int directory, const char* path, int flags, int fd) = 0;
};

// The hook of every open from now on; nullptr for none. It must live until
// it is replaced.
void setOpenHook(OpenHook* hook);

}  // namespace interposed
