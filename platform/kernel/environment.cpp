#include "platform/kernel/environment.h"

#include <cstdlib>
#include <cstring>

#include "platform/kernel/command_line.h"
#include "platform/kernel/display_text.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/program_lookup.h"
#include "platform/text_case.h"

extern char** environ;

namespace platform::kernel {

namespace {

std::string hostTemporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

std::vector<std::string> hostEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

bool hasName(const std::vector<std::string>& entries, std::string_view name) {
    for (const auto& entry : entries) {
        auto equals = entry.find('=');
        if (equals != std::string::npos && text::equalsNoCase(std::string_view(entry).substr(0, equals), name))
            return true;
    }
    return false;
}

// Whether the host's locale, as the C library takes it from the
// environment, is a UTF-8 one.
bool utf8Locale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        const std::string upper = text::upperAscii(value);
        return upper.find("UTF-8") != std::string::npos || upper.find("UTF8") != std::string::npos;
    }
    return false;
}

}  // namespace

std::vector<std::string> dosEnvironment() {
    std::vector<std::string> entries = hostEnvironment();
    // The programs started and the shell lines run look their words up in
    // the absolute directories only, as the program itself does.
    for (std::string& entry : entries)
        if (entry.rfind("PATH=", 0) == 0)
            entry = "PATH=" + absoluteSearchPath(std::string_view(entry).substr(5));
    if (!hasName(entries, "COMSPEC"))
        entries.push_back("COMSPEC=C:\\COMMAND.COM");
    if (!hasName(entries, "TEMP"))
        entries.push_back("TEMP=" + dosPathOfHost(hostTemporaryDirectory()));
    // In UTF-8 the pager a file is viewed with would show the text's
    // characters as escapes when neither the locale nor its own setting
    // says the text is UTF-8.
    if (utf8Text() && !hasName(entries, "LESSCHARSET") && !utf8Locale())
        entries.push_back("LESSCHARSET=utf-8");
    return entries;
}

std::optional<std::string> dosVariable(std::string_view name) {
    std::vector<std::string> entries = dosEnvironment();
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& entry : entries) {
            auto equals = entry.find('=');
            if (equals == std::string::npos)
                continue;
            std::string_view entryName = std::string_view(entry).substr(0, equals);
            if (pass == 0 ? entryName == name : text::equalsNoCase(entryName, name))
                return entry.substr(equals + 1);
        }
    }
    return std::nullopt;
}

}  // namespace platform::kernel

LPSTR GetDOSEnvironment() {
    static std::string block;
    block.clear();
    for (const auto& entry : platform::kernel::dosEnvironment()) {
        block += entry;
        block += '\0';
    }
    block += '\0';
    return block.data();
}

UINT GetEnvironmentVariable(LPCSTR name, LPSTR buffer, UINT size) {
    if (!name)
        return 0;
    auto value = platform::kernel::dosVariable(name);
    if (!value)
        return 0;
    if (buffer && size > 0) {
        std::size_t count = std::min<std::size_t>(value->size(), size - 1);
        std::memcpy(buffer, value->data(), count);
        buffer[count] = '\0';
    }
    return static_cast<UINT>(value->size());
}
