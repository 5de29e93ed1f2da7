// The brace-field readers of the settings file on any line.
#include <cstdint>
#include <string>

#include "core/brace_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A C string: the line ends at its first NUL, as it does when read.
    const std::string line(reinterpret_cast<const char*>(data), size);
    const char* text = line.c_str();

    std::string field;
    // Each successful call consumes at least its two braces.
    for (BOOL more = NextBraceField(field, text); more && field.size() <= MAX_BRACE_FIELD;
         more = NextBraceField(field, nullptr)) {
    }
    if (field.size() > MAX_BRACE_FIELD)
        __builtin_trap();

    for (std::string user = NextUserField(text); !user.empty(); user = NextUserField(nullptr)) {
    }

    MenuEntry entry;
    ParseEntryFields(entry, text);
    if (entry.Name && entry.Name->size() > MAX_ENTRY_NAME)
        __builtin_trap();
    ParseEntryFields(entry, text);
    (void)NamePrefixFlags(text);
    (void)ApplyShowWord(entry, line);
    return 0;
}
