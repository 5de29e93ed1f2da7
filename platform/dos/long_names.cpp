/*
 * Finds the directory entry a written name stands for, and matches wildcard patterns against
 * names. Lookup tries the host spelling first and then the 8.3 one, or the 8.3 one alone, as the
 * mode asks. The free functions keep no state, and a LongPattern fixes its text and two flags when
 * built, so one object can match many names.
 */
#include "platform/dos/long_names.h"

#include "platform/text_case.h"

namespace platform::dos {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the character that starts at `at`: a lead byte and the
// continuation bytes after it; any other byte alone.
std::size_t character_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t wanted = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t length = 1;
    // Stops at the end of the text and at a byte that does not continue, so a C3 cut off at the
    // end has length 1.
    while (length < wanted && at + length < text.size() && is_continuation(text[at + length]))
        ++length;
    return length;
}

}  // namespace

std::optional<NameEntry> find_entry(const NameTable& table, std::string_view name, NameMode mode) {
    if (mode == NameMode::Short)
        return table.find_dos(name);
    if (auto exact = table.find_host(name))
        return exact;
    // The 8.3 name counts only in the spelling the table shows: README.TXT can fall back to its
    // entry, readme.txt cannot.
    auto shown = table.find_dos(name);
    if (shown && shown->dos != name)
        return std::nullopt;
    return shown;
}

std::string long_component(const NameEntry& entry) {
    if (entry.host.find('\\') != std::string_view::npos)
        return std::string(entry.dos);
    return std::string(entry.host);
}

// A zero byte would cut the name short once it is passed on as a C string.
bool is_creatable_long_name(std::string_view name) {
    return !name.empty() && name.size() <= kMaxLongName && name != "." && name != ".."
           && name.find_first_of("*?/") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

LongPattern::LongPattern(std::string_view text)
    : m_text(text), m_all(text == "*" || text == "*.*"), m_wild(text.find_first_of("*?") != std::string_view::npos) {}

bool LongPattern::matches(std::string_view name) const {
    if (m_all)
        return true;
    const std::string_view pattern = m_text;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;  // the pattern after the last '*'
    std::size_t starName = 0;                     // where that '*' stopped in the name
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = ++p;
            starName = n;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += character_length(name, n);
            continue;
        }
        if (p < pattern.size() && text::upperAscii(pattern[p]) == text::upperAscii(name[n])) {
            ++p;
            ++n;
            continue;
        }
        // With "*b" on "abb" the star grows to "a"; the first b then matches but leaves one over,
        // so the star grows to "ab" and pattern and name end together.
        if (starAt == std::string_view::npos)
            return false;
        // The last '*' takes one character more.
        starName += character_length(name, starName);
        n = starName;
        p = starAt;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace platform::dos
