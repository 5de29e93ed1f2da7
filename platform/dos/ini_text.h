// The text of an INI file: sections ("[name]") of "key=value" lines, and
// the edits that change one key or drop one section.
//
// Section and key names are matched without regard to ASCII letter case and
// without the blanks around them; the first matching section and the first
// matching key in it win. The blanks around a value are dropped, and a value
// with the same quote character at both ends loses the quotes. An edit keeps
// every line it does not touch byte for byte.
//
// Kept apart from any file access, so that the rules are tested on text
// alone and serve both the DOS services (SYSTEM.INI's [Drives]) and KERNEL's
// profile services, which add the Windows directory, locking and the atomic
// replacement of the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace platform::dos {

class IniText {
public:
    explicit IniText(std::string bytes);

    const std::string& bytes() const { return m_bytes; }

    // The value of the first matching key of the first matching section,
    // its blanks and matching quotes removed; none when either is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The key names of the first matching section, in file order.
    std::vector<std::string> keys(std::string_view section) const;
    std::vector<std::string> sections() const;

    // The edits; every line they do not touch keeps its bytes. A null value
    // deletes the key.
    void set(std::string_view section, std::string_view key, const std::string* value);
    void remove_section(std::string_view section);

private:
    struct Line {
        std::size_t start = 0;
        std::size_t length = 0;      // without the line end
        std::size_t terminator = 0;  // 0, 1 (LF) or 2 (CR LF)
    };

    void split();
    std::string_view content(const Line& line) const {
        return std::string_view(m_bytes).substr(line.start, line.length);
    }
    // The range of lines [first, last) of the first matching section,
    // header included.
    std::optional<std::pair<std::size_t, std::size_t>> find_section(std::string_view section) const;
    std::optional<std::size_t> find_key(std::size_t first, std::size_t last, std::string_view key) const;
    std::string line_end() const;
    void replace_lines(std::size_t first, std::size_t last, const std::string& text);

    std::string m_bytes;
    std::vector<Line> m_lines;
};

// The whole of a regular host file, or none when it cannot be read; with
// `state`, the file's status as it was opened.
std::optional<std::string> read_ini_file(const std::string& path, struct stat* state = nullptr);

// A value of SYSTEM.INI in the Windows directory; none when the file, the
// section or the key is missing.
std::optional<std::string> system_ini_value(std::string_view section, std::string_view key);

}  // namespace platform::dos
