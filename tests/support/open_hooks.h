// A hook with the full path of what the code in a test binary is about to
// open or change the mode of, for tests that must act at the worst moment:
// inside the call, after every check the program made on the name. Opens
// come through the binary's interposed open and openat (interposed_open.h),
// a name relative to a directory descriptor joined to that directory's
// path; open_hooks.cpp defines chmod for the changes of mode.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

enum class Call { Open, Chmod };

using OpenHook = std::function<void(const std::string& path, Call call)>;

// Sets the hook (an empty one removes it).
void setOpenHook(OpenHook hook);

}  // namespace testing_support
