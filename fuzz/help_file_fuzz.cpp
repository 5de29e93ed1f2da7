// The help-file reader on any text.
#include <cstdint>
#include <string_view>
#include <variant>

#include "platform/help/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::help::ParseResult result = platform::help::parseHelpFile(text);
    if (const auto* error = std::get_if<platform::help::HelpError>(&result)) {
        (void)platform::help::describeError(*error, "FUZZ.HLP");
        return 0;
    }
    const auto& file = std::get<platform::help::HelpFile>(result);
    // Every link leads to a topic of the file and covers text of its line.
    for (const platform::help::Topic& topic : file.topics) {
        if (file.find(topic.name) < 0)
            __builtin_trap();
        for (const platform::help::Link& link : topic.links) {
            if (link.target < 0 || static_cast<std::size_t>(link.target) >= file.topics.size())
                __builtin_trap();
            if (link.line < 0 || static_cast<std::size_t>(link.line) >= topic.lines.size() || link.column < 0
                || link.length < 0
                || static_cast<std::size_t>(link.column) + static_cast<std::size_t>(link.length)
                       > topic.lines[link.line].size())
                __builtin_trap();
        }
    }
    return 0;
}
