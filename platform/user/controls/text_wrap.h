// Laying a text out in lines of cells, as static controls and message boxes
// show it: "\n" breaks a line (a "\r" before it is dropped), "\t" advances to
// the next multiple of eight columns, and with word wrap a line breaks at the
// last blank that fits; a word longer than the whole width is cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {

enum class WordWrap : std::uint8_t { No, Yes };

constexpr std::size_t kTabColumns = 8;

// Returns the lines, tabs already turned into blanks. A width of 0 with word
// wrap means no wrapping. The result always has at least one line.
std::vector<std::string> layoutText(std::string_view text, std::size_t width, WordWrap wrap);

// The width of the widest line.
std::size_t widestLine(const std::vector<std::string>& lines);

}  // namespace platform::controls
