#include "filepanel/list_line.h"

#include <algorithm>
#include <cstdio>

#include "platform/api.h"
#include "platform/text_case.h"

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char At(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Where the columns after the name column start: position 13 of a line of
// 50 characters or fewer, else as far from the end as there.
std::size_t TailStart(std::string_view line) {
    return line.size() > ENTRY_LINE_LENGTH ? line.size() - ENTRY_TAIL_LENGTH : 1 + SHORT_NAME_COLUMN;
}

// The character at `position` of the columns after the name column, counted
// as in a 50-character line.
char TailAt(std::string_view line, std::size_t position) {
    return At(line, TailStart(line) + position - (1 + SHORT_NAME_COLUMN));
}

int CompareBytes(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The list sorts with the letters folded to lower case, so that "_" and the
// other marks between the two cases come before the letters.
int CompareNoCase(std::string_view a, std::string_view b) {
    return platform::text::compareNoCase(a, b, platform::text::FoldTo::Lower);
}

// The name and extension fields of an entry line as the sort reads them.
struct SortKeys {
    std::string_view name;
    std::string_view extension;
};

SortKeys ReadSortKeys(std::string_view line) {
    SortKeys keys;
    std::size_t i = 1;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '.')
        ++i;
    keys.name = line.substr(std::min(start, line.size()), i - std::min(start, i));
    if (i < line.size() && line[i] == '.') {
        std::size_t extStart = ++i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        keys.extension = line.substr(extStart, i - extStart);
    }
    return keys;
}

// Year, month, day, the a/p letter, hour, minute and second, with the year
// preceded by its century: the column shows two digits, and 80-99 stand for
// 1980-1999 while 00-79 stand for 2000-2079.
std::string DateKey(std::string_view line) {
    static const std::size_t kPositions[] = {30, 31, 24, 25, 27, 28, 42, 34, 35, 37, 38, 40, 41};
    std::string key;
    key.reserve(14);
    char y0 = TailAt(line, 30);
    bool nineteenth = y0 >= '8' && y0 <= '9';
    key.push_back(nineteenth ? '0' : '1');
    for (std::size_t p : kPositions)
        key.push_back(TailAt(line, p));
    return key;
}

unsigned AttributeLetters(BYTE attribute, char* out) {
    out[0] = (attribute & ATTR_READONLY) ? 'R' : '.';
    out[1] = (attribute & ATTR_HIDDEN) ? 'H' : '.';
    out[2] = (attribute & ATTR_SYSTEM) ? 'S' : '.';
    out[3] = (attribute & ATTR_DIRECTORY) ? 'D' : '.';
    out[4] = (attribute & ATTR_ARCHIVE) ? 'A' : '.';
    out[5] = '\0';
    return 5;
}

// The 12-character name field can hold no more; a longer name would push the
// attribute columns out of place, so the line carries its first 12.
std::string NameField(const std::string& name) { return name.size() > 12 ? name.substr(0, 12) : name; }

}  // namespace

bool IsVolumeLine(std::string_view line) {
    // A directory line holds its name's first character at position 1, so
    // only the volume line has a blank there; a directory named like "DEV"
    // also has a "V" at position 3.
    // A long name may begin with a blank, but its line is never as short.
    return At(line, 0) == ' ' && At(line, 1) == ' ' && At(line, 3) == 'V' && line.size() < ENTRY_LINE_LENGTH;
}

bool IsDirectoryLine(std::string_view line) {
    return At(line, 0) == ' ' && TailAt(line, 48) == 'D' && !IsVolumeLine(line);
}

char FileLineMark() { return GetACP() == CP_UTF8 ? ' ' : '\xA0'; }

char DriveLineMark() { return GetACP() == CP_UTF8 ? '-' : '\xAD'; }

bool IsDriveLine(std::string_view line) { return At(line, 0) == DriveLineMark() && At(line, 1) == '['; }

namespace {

// Writes `value` right-aligned in `width` characters, as "%*llu" would.
void PutRightAligned(std::string& out, std::uint64_t value, std::size_t width) {
    char digits[24];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (n < width)
        out.append(width - n, ' ');
    while (n > 0)
        out.push_back(digits[--n]);
}

// "%02d" for the small non-negative fields of a date or time.
void PutTwoDigits(std::string& out, int value) {
    if (value < 0 || value > 99) {
        out += std::to_string(value);
        return;
    }
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

std::string FormatSizeColumn(std::uint64_t size) {
    std::string text;
    text.reserve(8);
    if (size < 100000000ULL) {
        PutRightAligned(text, size, 8);
    } else if (size / 1024 < 10000000ULL) {
        PutRightAligned(text, size / 1024, 7);
        text.push_back('K');
    } else {
        std::uint64_t mb = size / 1048576;
        if (mb > 9999999ULL)
            mb = 9999999ULL;
        PutRightAligned(text, mb, 7);
        text.push_back('M');
    }
    return text;
}

std::uint64_t ReadSizeColumn(std::string_view column) {
    std::uint64_t value = 0;
    std::size_t i = 0;
    while (i < column.size() && column[i] == ' ')
        ++i;
    while (i < column.size() && column[i] >= '0' && column[i] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(column[i] - '0');
        ++i;
    }
    char unit = At(column, i);
    if (unit == 'K')
        value *= 1024;
    else if (unit == 'M')
        value *= 1048576;
    return value;
}

namespace {

std::string VolumeLine(const ListEntry& entry) {
    char text[64];
    std::snprintf(text, sizeof text, "  <Volume> %-12s ", NameField(entry.Name).c_str());
    return text;
}

// Appends a directory or file line around its name column, which nameField
// and `padding` blanks after it fill.
void AppendEntryLine(std::string& line, const ListEntry& entry, std::string_view nameField, std::size_t padding) {
    int hour24 = entry.Time >> 11;
    int minute = (entry.Time >> 5) & 0x3F;
    int second = (entry.Time & 0x1F) * 2;
    int day = entry.Date & 0x1F;
    int month = (entry.Date >> 5) & 0x0F;
    int year = (entry.Date >> 9) + 80;  // years since 1900
    int hour = hour24 <= 12 ? hour24 : hour24 - 12;
    char letter = hour24 <= 12 ? 'a' : 'p';
    char attrs[6];
    AttributeLetters(entry.Attribute, attrs);
    const bool directory = (entry.Attribute & ATTR_DIRECTORY) != 0;

    // " %-12s    <Dir>  " for a directory, "\xA0%-12s %8s  " for a file,
    // then "%02d/%02d/%02d  %02d:%02d.%02d%c  %s".
    line.push_back(directory ? ' ' : FileLineMark());
    line += nameField;
    line.append(padding, ' ');
    if (directory) {
        line += "    <Dir>";
    } else {
        line.push_back(' ');
        line += FormatSizeColumn(entry.TrueSize);
    }
    line += "  ";
    PutTwoDigits(line, month);
    line.push_back('/');
    PutTwoDigits(line, day);
    line.push_back('/');
    PutTwoDigits(line, year % 100);
    line += "  ";
    PutTwoDigits(line, hour);
    line.push_back(':');
    PutTwoDigits(line, minute);
    line.push_back('.');
    PutTwoDigits(line, second);
    line.push_back(letter);
    line += "  ";
    line += attrs;
}

}  // namespace

namespace {

// "…": one byte of Windows-1252, three of UTF-8.
std::string_view Ellipsis() { return GetACP() == CP_UTF8 ? std::string_view("\xE2\x80\xA6") : "\x85"; }

// A byte below 0x80 is a character of one cell in either code page, so a
// text of such bytes alone (most names) is measured without the layer.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int Cells(std::string_view text) {
    if (IsAscii(text))
        return static_cast<int>(text.size());
    return GetTextCells(text.data(), static_cast<int>(text.size()));
}

// The bytes of the longest start of `text` that fits in `cells` cells.
std::size_t BytesInCells(std::string_view text, std::size_t cells) {
    if (IsAscii(text))
        return std::min(text.size(), cells);
    return static_cast<std::size_t>(
        std::max(GetTextBytesInCells(text.data(), static_cast<int>(text.size()), static_cast<int>(cells)), 0));
}

// Whether the byte continues a character: only in UTF-8, where a character
// may take several.
bool IsContinuationByte(char c) { return GetACP() == CP_UTF8 && (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string FormatListLine(const ListEntry& entry) {
    std::string line;
    AppendListLine(line, entry);
    return line;
}

void AppendListLine(std::string& out, const ListEntry& entry) {
    if (entry.Attribute & ATTR_VOLUME) {
        out += VolumeLine(entry);
        return;
    }
    const bool directory = (entry.Attribute & ATTR_DIRECTORY) != 0;
    char field[SHORT_NAME_COLUMN];
    const std::size_t length = std::min(entry.Name.size(), SHORT_NAME_COLUMN);
    for (std::size_t i = 0; i < length; ++i) {
        const char c = entry.Name[i];
        field[i] = !directory && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    AppendEntryLine(out, entry, std::string_view(field, length), SHORT_NAME_COLUMN - length);
}

std::size_t DisplayWidth(std::string_view text) { return static_cast<std::size_t>(std::max(Cells(text), 0)); }

namespace {

// Where the end of `text` that fits in tailCells cells starts, after
// headEnd: the tail starts at a character and grows by whole characters
// from the end while it fits.
std::size_t CutTailStart(std::string_view text, std::size_t headEnd, std::size_t tailCells) {
    if (IsAscii(text.substr(headEnd)))
        return text.size() - std::min(tailCells, text.size() - headEnd);
    std::size_t tailStart = text.size();
    for (std::size_t at = text.size(); at > headEnd;) {
        --at;
        while (at > headEnd && IsContinuationByte(text[at]))
            --at;
        if (DisplayWidth(text.substr(at)) > tailCells)
            break;
        tailStart = at;
    }
    return tailStart;
}

}  // namespace

std::string CutInTheMiddle(std::string_view text, std::size_t cells) {
    if (DisplayWidth(text) <= cells)
        return std::string(text);
    const std::string_view ellipsis = Ellipsis();
    if (cells < DisplayWidth(ellipsis))
        return std::string(cells, ' ');
    const std::size_t room = cells - DisplayWidth(ellipsis);
    const std::size_t tailCells = room / 2;
    const std::size_t headEnd = BytesInCells(text, room - tailCells);
    std::string cut(text.substr(0, headEnd));
    cut += ellipsis;
    cut += text.substr(CutTailStart(text, headEnd, tailCells));
    return cut;
}

std::string FormatLongListLine(const ListEntry& entry, std::string_view hostName, std::size_t nameWidth) {
    std::string line;
    AppendLongListLine(line, entry, hostName, nameWidth);
    return line;
}

void AppendLongListLine(std::string& out, const ListEntry& entry, std::string_view hostName, std::size_t nameWidth) {
    if (entry.Attribute & ATTR_VOLUME) {
        out += VolumeLine(entry);
        return;
    }
    nameWidth = std::max(nameWidth, SHORT_NAME_COLUMN);
    // A name that fits (most) goes in as it is; only a longer one is cut.
    const std::size_t cells = DisplayWidth(hostName);
    if (cells <= nameWidth) {
        AppendEntryLine(out, entry, hostName, nameWidth - cells);
        return;
    }
    const std::string field = CutInTheMiddle(hostName, nameWidth);
    AppendEntryLine(out, entry, field, nameWidth - std::min(nameWidth, DisplayWidth(field)));
}

std::string WithWholeName(std::string_view line, std::string_view hostName, std::size_t nameWidth) {
    if (line.empty() || IsVolumeLine(line) || IsDriveLine(line))
        return std::string(line);
    std::string whole(line.substr(0, 1));
    whole += hostName;
    whole.append(nameWidth - std::min(nameWidth, DisplayWidth(hostName)), ' ');
    whole += line.substr(std::min(TailStart(line), line.size()));
    return whole;
}

std::size_t NameColumnWidth(int clientCells) {
    const int extra = clientCells - DEFAULT_LIST_CLIENT_CELLS;
    return SHORT_NAME_COLUMN + static_cast<std::size_t>(std::max(extra, 0));
}

namespace {

// The order of the kinds of lines, whatever the sort: the volume line
// first, then directories, then files; 0 for two lines of one kind.
int CompareKinds(std::string_view a, std::string_view b) {
    const int ka = LineKind(a);
    const int kb = LineKind(b);
    return ka == kb ? 0 : ka < kb ? -1 : 1;
}

}  // namespace

int LineKind(std::string_view line) {
    if (IsVolumeLine(line))
        return 0;
    return IsDirectoryLine(line) ? 1 : 2;
}

namespace {

// CompareListLines for two lines of one kind.
int CompareLinesOfKind(std::string_view a, std::string_view b, int sortMethod) {
    switch (sortMethod) {
    case 2: {
        SortKeys ka = ReadSortKeys(a);
        SortKeys kb = ReadSortKeys(b);
        int r = CompareNoCase(ka.extension, kb.extension);
        if (r != 0)
            return Sign(r);
        return Sign(CompareNoCase(ka.name, kb.name));
    }
    case 3: {
        int r = CompareNoCase(DateKey(a), DateKey(b));
        if (r != 0)
            return r > 0 ? -1 : 1;
        return Sign(CompareNoCase(ReadSortKeys(a).name, ReadSortKeys(b).name));
    }
    default: return Sign(CompareBytes(a, b));
    }
}

}  // namespace

int CompareListLines(std::string_view a, std::string_view b, int sortMethod) {
    if (const int kinds = CompareKinds(a, b))
        return kinds;
    return CompareLinesOfKind(a, b, sortMethod);
}

namespace {

bool IsNameOrder(int sortMethod) { return sortMethod != 2 && sortMethod != 3; }

// The name field of an entry line without its filling blanks.
std::string_view NameFieldOf(std::string_view line) {
    std::string_view field = line.substr(std::min<std::size_t>(1, line.size()), 12);
    std::size_t end = field.find(' ');
    return end == std::string_view::npos ? field : field.substr(0, end);
}

// The characters Windows-1252 holds at 0x80-0x9F, in the order of their
// bytes; 0 where the code page has none.
constexpr char16_t kAnsiHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte of the screen's code page that shows `code`, or '?'.
char AnsiByteOf(char32_t code) {
    if (code >= 0xA0 && code <= 0xFF)
        return static_cast<char>(code);
    for (std::size_t i = 0; i < std::size(kAnsiHighControls); ++i) {
        if (kAnsiHighControls[i] != 0 && kAnsiHighControls[i] == code)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// A host name in the screen's characters: UTF-8 sequences of the characters
// of Windows-1252 become their bytes, every other sequence, stray byte or
// control character one "?".
std::string ScreenText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead < 0x20 || lead == 0x7F ? '?' : static_cast<char>(lead));
            ++i;
            continue;
        }
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t code = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        bool valid = length > 1 && lead < 0xF8 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(valid ? AnsiByteOf(code) : '?');
        i += valid ? length : 1;
    }
    return out;
}

}  // namespace

int CompareListEntries(std::string_view a, std::string_view hostA, std::string_view b, std::string_view hostB,
                       int sortMethod) {
    if (const int kinds = CompareKinds(a, b))
        return kinds;
    return CompareListEntriesOfKind(a, hostA, b, hostB, sortMethod);
}

int CompareListEntriesOfKind(std::string_view a, std::string_view hostA, std::string_view b, std::string_view hostB,
                             int sortMethod) {
    // Two volume lines (which a reading never gives) go by their bytes.
    if (!IsNameOrder(sortMethod) || IsVolumeLine(a))
        return CompareLinesOfKind(a, b, sortMethod);
    int r = CompareNoCase(hostA.empty() ? NameFieldOf(a) : hostA, hostB.empty() ? NameFieldOf(b) : hostB);
    return r != 0 ? Sign(r) : CompareLinesOfKind(a, b, sortMethod);
}

std::string_view LongNameExtension(std::string_view hostName) {
    const std::size_t period = hostName.rfind('.');
    return period == std::string_view::npos ? std::string_view() : hostName.substr(period + 1);
}

namespace {

int CompareHostNames(std::string_view a, std::string_view b) {
    int r = CompareNoCase(a, b);
    return r != 0 ? Sign(r) : CompareBytes(a, b);
}

}  // namespace

int CompareLongListEntries(std::string_view a, std::string_view hostA, std::string_view b, std::string_view hostB,
                           int sortMethod) {
    if (const int kinds = CompareKinds(a, b))
        return kinds;
    return CompareLongListEntriesOfKind(a, hostA, b, hostB, sortMethod);
}

int CompareLongListEntriesOfKind(std::string_view a, std::string_view hostA, std::string_view b, std::string_view hostB,
                                 int sortMethod) {
    switch (sortMethod) {
    case 2: {
        int r = CompareNoCase(LongNameExtension(hostA), LongNameExtension(hostB));
        return r != 0 ? Sign(r) : CompareHostNames(hostA, hostB);
    }
    case 3: {
        int r = CompareNoCase(DateKey(a), DateKey(b));
        return r != 0 ? (r > 0 ? -1 : 1) : CompareHostNames(hostA, hostB);
    }
    default: return CompareHostNames(hostA, hostB);
    }
}

std::string ListLineName(std::string_view line) {
    if (IsVolumeLine(line) || IsDriveLine(line))
        return {};
    return ListEntryName(ParseListLine(line));
}

std::string ListEntryName(const ListLineFields& fields) {
    return fields.Extension.empty() ? fields.Name : fields.Name + "." + fields.Extension;
}

std::string HostNameNote(std::string_view line, std::string_view hostName) {
    std::string name = ListLineName(line);
    if (name.empty() || hostName.empty() || CompareNoCase(name, hostName) == 0)
        return {};
    return "  " + name + ": " + ScreenText(hostName);
}

ListLineFields ParseListLine(std::string_view line) {
    ListLineFields fields;
    if (IsVolumeLine(line)) {
        fields.Volume = 1;
        return fields;
    }
    std::size_t i = 1;
    while (i < line.size() && !IsWhite(line[i]) && line[i] != '.')
        fields.Name.push_back(line[i++]);
    if (i < line.size())
        ++i;  // the period or blank that ended the name
    while (i < line.size() && !IsWhite(line[i]))
        fields.Extension.push_back(line[i++]);

    fields.ReadOnly = TailAt(line, 45) == 'R';
    fields.Hidden = TailAt(line, 46) == 'H';
    fields.System = TailAt(line, 47) == 'S';
    fields.Directory = TailAt(line, 48) == 'D';
    fields.Archive = TailAt(line, 49) == 'A';
    return fields;
}

std::string FormatDriveLine(char letter, DriveKind kind, std::uint64_t freeBytes) {
    char text[64];
    if (kind == DriveKind::Removable) {
        std::snprintf(text, sizeof text, "%c%s%c%s Floppy", DriveLineMark(), "[-", letter, "-]");
        return text;
    }
    unsigned long long whole = freeBytes / 1048576;
    unsigned long long hundredths = ((freeBytes % 1048576) * 100) / 1048576;
    std::snprintf(text, sizeof text, "%c%s%c%s %-7s  %3llu.%02llu", DriveLineMark(), "[=", letter, "=]",
                  kind == DriveKind::Fixed ? "Fixed" : "Network", whole, hundredths);
    return text;
}

std::string FormatListSummary(int subdirectories, int files, std::uint64_t totalBytes) {
    unsigned long long whole;
    unsigned long long hundredths;
    const char* unit;
    if (totalBytes > 1048576) {
        whole = totalBytes / 1048576;
        hundredths = ((totalBytes % 1048576) * 100) / 1048576;
        unit = "MB";
    } else {
        whole = totalBytes / 1024;
        hundredths = ((totalBytes % 1024) * 100) / 1024;
        unit = "KB";
    }
    char text[160];
    std::snprintf(text, sizeof text, "  Contains:  %d subdirector%s and %d file%s totalling %llu.%02llu %s",
                  subdirectories, subdirectories == 1 ? "y" : "ies", files, files == 1 ? "" : "s", whole, hundredths,
                  unit);
    return text;
}

std::uint32_t EntrySignature(const ListEntry& entry) {
    std::uint32_t sum =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(entry.Attribute)));
    sum += entry.Date;
    sum += entry.Time;
    sum += entry.Size;
    for (char c : entry.Name)
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(c)));
    return sum;
}
