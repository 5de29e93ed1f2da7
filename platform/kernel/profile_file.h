// The text of an INI file and the edits that the profile services make to
// it. Kept apart from the file access so that the rules can be tested on
// text alone.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel {

class ProfileText {
public:
    explicit ProfileText(std::string bytes);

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
    std::string_view content(const Line& line) const { return std::string_view(m_bytes).substr(line.start, line.length); }
    // The range of lines [first, last) of the first matching section,
    // header included.
    std::optional<std::pair<std::size_t, std::size_t>> find_section(std::string_view section) const;
    std::optional<std::size_t> find_key(std::size_t first, std::size_t last, std::string_view key) const;
    std::string line_end() const;
    void replace_lines(std::size_t first, std::size_t last, const std::string& text);

    std::string m_bytes;
    std::vector<Line> m_lines;
};

// The rename that replaces a settings file; tests put a failing one in its
// place. Returns the previous one.
using RenameFunction = int (*)(const char* from, const char* to);
RenameFunction set_profile_rename(RenameFunction rename);

// How long a write waits for another task holding the file's directory
// before it fails; tests shorten it. Returns the previous wait.
std::chrono::milliseconds set_profile_lock_wait(std::chrono::milliseconds wait);

}  // namespace platform::kernel
