// A hook on every open that the code in a test binary makes, for tests that
// must act at the worst moment: inside the open itself, after every check
// the program made on the name. The binary links open_hooks.cpp, which
// defines open, openat and chmod; each calls the hook with the full path of
// what it is about to open or change (a name relative to a directory
// descriptor is joined to the directory's path) and then goes to the kernel
// as it would have.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

enum class Call { Open, Chmod };

using OpenHook = std::function<void(const std::string& path, Call call)>;

// Sets the hook (an empty one removes it); returns the one before.
OpenHook setOpenHook(OpenHook hook);

// Another user's move on the host file `path`: at its next open it is first
// replaced by a symbolic link to `target`, as a rename over it would do.
// The hook removes itself once it has swapped.
void swapForLinkAtNextOpen(const std::string& path, const std::string& target);

}  // namespace testing_support
