// The DOS environment: the host's, with COMSPEC and TEMP added where they
// are not set, and in the UTF-8 code page LESSCHARSET=utf-8 where neither it
// nor a UTF-8 locale is set.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel {

// "NAME=value" strings, the host's in their order and then the additions.
std::vector<std::string> dosEnvironment();

// A variable of that environment: the exact name first, then the name
// without regard to case, as DOS programs write names in upper case.
std::optional<std::string> dosVariable(std::string_view name);

}  // namespace platform::kernel
