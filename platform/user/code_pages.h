// The two code pages of the programs' text, Windows-1252 (ANSI) and code
// page 437 (OEM), against Unicode, and UTF-8, the host's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/display_text.h"

namespace platform::user {

enum class CodePage { Ansi, Oem };

// The character a byte stands for; 0 where the code page has none (five
// bytes of Windows-1252). Bytes below 0x80 are ASCII, controls included: in
// text, 437's 0x0A is a line feed, not the glyph the screen font drew.
char32_t unicodeOf(std::uint8_t byte, CodePage page);

// The byte that holds the character, nullopt when the code page has none.
std::optional<std::uint8_t> byteOf(char32_t codePoint, CodePage page);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

// UTF-8 text is read by the kernel's decoder.
using platform::kernel::decodeUtf8;
using platform::kernel::Utf8Step;

}  // namespace platform::user
