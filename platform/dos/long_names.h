// Long names: how a name the program gives reaches an entry when the
// process works with long names, and how such names are matched by a
// search pattern.
//
// In long-name mode a name is first the exact host name of an entry (its
// bytes as they are, case included, so two names that differ only in case
// each reach their own entry). A name that is no entry's host name falls
// back to the short names, written exactly as listings show them (upper
// case), so that paths written in 8.3 form (settings, paths the 8.3 mode
// gave out) still reach their entries. There is no case-blind match: a
// copy of "readme.txt" into a directory holding only "ReadMe.TXT" must make
// a new entry, not land on the other one. A caller that must not reach
// another entry through the short names either (a copy that keeps its
// source's host name) gives that name to dos_renameas.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/short_names.h"

namespace platform::dos {

// How the names of a DOS path are written.
enum class NameMode {
    Short,  // 8.3 names, in upper case
    Long,   // host names as they are (or short names, any case)
};

// The longest name of one entry in long-name mode, and the longest path.
inline constexpr std::size_t kMaxLongName = 255;
inline constexpr std::size_t kMaxLongPath = 259;

// The entry of `table` that `name`, written as `mode` writes names, stands
// for.
std::optional<NameEntry> find_entry(const NameTable& table, std::string_view name, NameMode mode);

// How a long-name path writes the entry: its host name, or its short name
// where the host name holds a backslash, which a path would split.
std::string long_component(const NameEntry& entry);

// Whether `name` can be made as a new host name from a long-name path:
// 1 to 255 bytes, not "." or "..", no wildcard.
bool is_creatable_long_name(std::string_view name);

// A search pattern of long-name mode, matched against host names.
class LongPattern {
public:
    explicit LongPattern(std::string_view text);

    // "*" and "*.*" match every name.
    bool matches_all() const { return m_all; }
    bool has_wildcards() const { return m_wild; }
    // `*` any run of characters, `?` exactly one character (a UTF-8
    // sequence, or one byte that is none), ASCII letters without regard to
    // case, every other byte as itself.
    bool matches(std::string_view name) const;

private:
    std::string m_text;
    bool m_all = false;
    bool m_wild = false;
};

}  // namespace platform::dos
