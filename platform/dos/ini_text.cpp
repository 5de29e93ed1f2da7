/*
 * Looks up and edits INI text while leaving the bytes an edit does not touch as they were. The
 * text stays one string, and split() lays a table of line offsets over it; lookups go through
 * find_section and then find_key. Each edit changes the string and splits it again, so line
 * indexes, Line references and views taken before an edit may no longer fit after it.
 * read_ini_file loads a file's raw bytes, and system_ini_value looks up one value in SYSTEM.INI.
 */
#include "platform/dos/ini_text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/settings_files.h"
#include "platform/text_case.h"

namespace platform::dos {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
    // A carriage return can still be here, since split() takes off only the one right before a
    // newline: "a\r\r\n" leaves "a\r".
    while (!text.empty() && (is_blank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool same_name(std::string_view a, std::string_view b) { return text::equalsNoCase(trim(a), trim(b)); }

// The name of a section header line, or none for another line.
std::optional<std::string_view> section_name(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    // Text after the first "]" is ignored and a missing "]" is tolerated, so "[ boot ] x" and
    // "[boot" both name "boot".
    const std::size_t close = line.find(']');
    if (close != std::string_view::npos)
        line = line.substr(0, close);
    return trim(line);
}

// The key of a key line, or none for a comment or a line without "=".
std::optional<std::string_view> key_name(std::string_view line) {
    const std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return std::nullopt;
    // The first "=" ends the key, so "a=b=c" has the key "a". A line "=x" gives an empty key, not
    // none.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(0, equals));
}

}  // namespace

IniText::IniText(std::string bytes) : m_bytes(std::move(bytes)) { split(); }

// The lines cover m_bytes without gaps; a line's length leaves out its ending, whose size in bytes
// is the terminator. "a=1\r\nb" gives start 0, length 3, terminator 2, then start 5, length 1,
// terminator 0. A newline at the very end adds no empty line after it.
void IniText::split() {
    m_lines.clear();
    std::size_t start = 0;
    while (start < m_bytes.size()) {
        const std::size_t newline = m_bytes.find('\n', start);
        Line line;
        line.start = start;
        if (newline == std::string::npos) {
            line.length = m_bytes.size() - start;
            line.terminator = 0;
            start = m_bytes.size();
        } else {
            const bool crlf = newline > start && m_bytes[newline - 1] == '\r';
            line.length = newline - start - (crlf ? 1 : 0);
            line.terminator = crlf ? 2 : 1;
            start = newline + 1;
        }
        m_lines.push_back(line);
    }
}

// Gives the index of the header and the index one past the section's last line. The search stops
// at the first section of that name, so a later duplicate is neither read nor edited.
std::optional<std::pair<std::size_t, std::size_t>> IniText::find_section(std::string_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        auto name = section_name(content(m_lines[i]));
        if (!name || !same_name(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < m_lines.size() && !section_name(content(m_lines[end])))
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> IniText::find_key(std::size_t first, std::size_t last, std::string_view key) const {
    for (std::size_t i = first + 1; i < last; ++i) {
        auto name = key_name(content(m_lines[i]));
        if (name && same_name(*name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniText::value(std::string_view section, std::string_view key) const {
    auto range = find_section(section);
    if (!range)
        return std::nullopt;
    auto index = find_key(range->first, range->second, key);
    if (!index)
        return std::nullopt;
    const std::string_view line = content(m_lines[*index]);
    std::string_view text = trim(line.substr(line.find('=') + 1));
    // One matching pair of quotes comes off. The size test keeps a lone quote from being taken for
    // both ends.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

std::vector<std::string> IniText::keys(std::string_view section) const {
    std::vector<std::string> result;
    auto range = find_section(section);
    if (!range)
        return result;
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        auto name = key_name(content(m_lines[i]));
        // A key written twice is listed twice, though value() reads only the first.
        if (name && !name->empty())
            result.emplace_back(*name);
    }
    return result;
}

std::vector<std::string> IniText::sections() const {
    std::vector<std::string> result;
    for (const Line& line : m_lines) {
        if (auto name = section_name(content(line)))
            result.emplace_back(*name);
    }
    return result;
}

std::string IniText::line_end() const {
    for (const Line& line : m_lines) {
        if (line.terminator)
            return line.terminator == 2 ? "\r\n" : "\n";
    }
    // Text with no line ending yet, empty text included, gets the DOS one.
    return "\r\n";
}

// Replaces the lines from `first` up to, but not including, `last`. Equal indexes insert before
// that line, and an index past the table stands for the end of the text.
void IniText::replace_lines(std::size_t first, std::size_t last, const std::string& text) {
    const std::size_t from = first < m_lines.size() ? m_lines[first].start : m_bytes.size();
    const std::size_t to = last < m_lines.size() ? m_lines[last].start : m_bytes.size();
    m_bytes.replace(from, to - from, text);
    split();
}

// A null `value` deletes the key, while an empty string keeps it as "key=".
void IniText::set(std::string_view section, std::string_view key, const std::string* value) {
    const std::string end = line_end();
    const std::string line = std::string(trim(key)) + "=" + (value ? *value : std::string()) + end;
    auto range = find_section(section);
    if (!range) {
        if (!value)
            return;
        std::string added;
        // A blank line sets the new section apart. Adding y=2 in [b] to "[a]\nx=1" first ends the
        // open line, then adds an empty one: "[a]\nx=1\n\n[b]\ny=2\n".
        if (!m_bytes.empty()) {
            if (m_lines.back().terminator == 0)
                added += end;
            if (!trim(content(m_lines.back())).empty())
                added += end;
        }
        added.push_back('[');
        added.append(trim(section));
        added.push_back(']');
        added.append(end);
        added.append(line);
        m_bytes += added;
        split();
        return;
    }
    if (auto index = find_key(range->first, range->second, key)) {
        if (!value) {
            replace_lines(*index, *index + 1, std::string());
            return;
        }
        // The line's own end stays as it was.
        const Line& old = m_lines[*index];
        std::string replacement = line.substr(0, line.size() - end.size());
        replacement += old.terminator == 2 ? "\r\n" : old.terminator == 1 ? "\n" : "";
        replace_lines(*index, *index + 1, replacement);
        return;
    }
    if (!value)
        return;
    // After the section's last line that is not blank.
    std::size_t after = range->first;
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        if (!trim(content(m_lines[i])).empty())
            after = i;
    }
    std::string text = line;
    // Only the text's last line can lack an ending, and the new key would run on from it. Adding
    // one creates no further line, so `after` still holds.
    if (m_lines[after].terminator == 0) {
        m_bytes += end;
        split();
    }
    replace_lines(after + 1, after + 1, text);
}

// Comments and blank lines up to the next header go with the section.
void IniText::remove_section(std::string_view section) {
    if (auto range = find_section(section))
        replace_lines(range->first, range->second, std::string());
}

std::optional<std::string> read_ini_file(const std::string& path, struct stat* state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    // Taken from the open descriptor, so it describes the file being read even if the path is
    // replaced meanwhile. It is filled in before reading, so a failed read leaves it set.
    if (state)
        *state = st;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return bytes;
}

std::optional<std::string> system_ini_value(std::string_view section, std::string_view key) {
    auto text = settings_file("SYSTEM.INI");
    if (!text)
        return std::nullopt;
    return text->value(section, key);
}

}  // namespace platform::dos
