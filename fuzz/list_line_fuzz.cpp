// The file list's lines read back: any text where an entry line is expected.
#include <cstdint>
#include <string>
#include <string_view>

#include "filepanel/list_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first half is one line and the rest another, to compare them.
    const std::string_view a = text.substr(0, size / 2);
    const std::string_view b = text.substr(size / 2);
    for (std::string_view line : {text, a, b}) {
        (void)IsVolumeLine(line);
        (void)IsDirectoryLine(line);
        (void)IsDriveLine(line);
        ListLineFields fields = ParseListLine(line);
        (void)ListEntryName(fields);
        (void)ListLineName(line);
        (void)ReadSizeColumn(line);
        (void)HostNameNote(line, b);
    }
    // The order is a strict one, except between two volume lines, which a
    // listing never holds (each puts itself first).
    const bool twoVolumes = IsVolumeLine(a) && IsVolumeLine(b);
    for (int sort = 0; sort <= 4; ++sort) {
        const int ab = CompareListLines(a, b, sort);
        const int ba = CompareListLines(b, a, sort);
        if (!twoVolumes && (ab != -ba || (!IsVolumeLine(a) && CompareListLines(a, a, sort) != 0)))
            __builtin_trap();
        (void)CompareListEntries(a, b, b, a, sort);
    }
    return 0;
}
