// The command line's split of a typed command.
#include <cstdint>
#include <string>
#include <string_view>

#include "cmdline/command_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TypedCommand command = SplitTypedCommand(text);
    for (const std::string& name : CommandNames(command))
        if (name.empty())
            __builtin_trap();
    for (const std::string& name : RestNames(command))
        if (name.empty())
            __builtin_trap();
    return 0;
}
