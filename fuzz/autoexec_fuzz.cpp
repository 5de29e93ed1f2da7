// The [AUTOEXEC] reader on any lines of a settings file.
#include <cstdint>
#include <string>

#include "shell/startup_programs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        (void)IsAutoexecHeading(line);
        MenuEntry entry;
        (void)ReadAutoexecEntry(line, entry);
        start = end + 1;
    }
    (void)SplitProgramList(text);
    return 0;
}
