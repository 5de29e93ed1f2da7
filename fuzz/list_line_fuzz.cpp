// The file list's lines read back: any text where an entry line is expected.
#include <cstdint>
#include <string>
#include <string_view>

#include "filepanel/list_line.h"
#include "platform/dos/short_names.h"
#include "platform/text_case.h"

namespace {

// An entry line made from the input's first bytes reads back as the entry:
// its name (in the case the line shows it) and its attribute letters.
void RoundTrip(const std::uint8_t* data, std::size_t size) {
    if (size < 10)
        return;
    ListEntry entry;
    entry.Attribute = data[0] & (ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY | ATTR_ARCHIVE);
    entry.Time = static_cast<WORD>(data[1] | data[2] << 8);
    entry.Date = static_cast<WORD>(data[3] | data[4] << 8);
    entry.TrueSize = static_cast<std::uint64_t>(data[5]) << (data[6] & 0x3f);
    entry.Size = static_cast<DWORD>(entry.TrueSize);
    entry.Name.assign(reinterpret_cast<const char*>(data + 7), std::min<std::size_t>(size - 7, 12));
    if (!platform::dos::is_legal_short_name(entry.Name))
        return;
    const std::string line = FormatListLine(entry);
    const ListLineFields fields = ParseListLine(line);
    const bool directory = entry.Attribute & ATTR_DIRECTORY;
    if (line.size() != ENTRY_LINE_LENGTH || IsDirectoryLine(line) != directory
        || platform::text::upperAscii(ListEntryName(fields)) != platform::text::upperAscii(entry.Name)
        || fields.ReadOnly != ((entry.Attribute & ATTR_READONLY) != 0)
        || fields.Hidden != ((entry.Attribute & ATTR_HIDDEN) != 0)
        || fields.System != ((entry.Attribute & ATTR_SYSTEM) != 0) || fields.Directory != directory
        || fields.Archive != ((entry.Attribute & ATTR_ARCHIVE) != 0))
        __builtin_trap();
}

}  // namespace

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
    RoundTrip(data, size);
    return 0;
}
