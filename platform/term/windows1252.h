// Windows-1252, the ANSI code page of the programs' texts, at the terminal's
// edge: the cells the programs paint become Unicode for the terminal, and the
// characters a person types become bytes the programs can hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::term {

// The character a cell byte shows as. The system font drew the no-break
// space as a blank and the soft hyphen as a hyphen, and it had no glyphs for
// the control bytes or the five unassigned ones, which show as blanks.
char32_t windows1252ToDisplay(std::uint8_t byte);

// The byte that holds a typed character, or nullopt when the code page has
// none for it (the character is then refused).
std::optional<std::uint8_t> unicodeToWindows1252(char32_t codePoint);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform::term
