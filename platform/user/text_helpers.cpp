// USER's text helpers for the two code pages programs meet: Windows-1252
// (ANSI) and code page 437 (OEM).
#include <cstdint>
#include <cstring>

#include "platform/text_case.h"
#include "platform/user/code_pages.h"
#include "platform/user/user.h"

namespace {

// The plain letter for each Latin-1 letter 0xC0..0xFF, for characters that
// code page 437 lacks.
constexpr char kLatinBase[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";

using platform::user::byteOf;
using platform::user::CodePage;
using platform::user::unicodeOf;

std::uint8_t toOem(std::uint8_t c) {
    if (c < 0x80)
        return c;
    char32_t u = unicodeOf(c, CodePage::Ansi);
    if (auto oem = byteOf(u, CodePage::Oem); oem && u != 0)
        return *oem;
    if (c >= 0xC0)
        return static_cast<std::uint8_t>(kLatinBase[c - 0xC0]);
    switch (u) {
    case 0x2018:
    case 0x2019:
    case 0x201A: return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E: return '"';
    case 0x2013:
    case 0x2014: return '-';
    case 0x2022: return 0xF9;
    case 0x0160: return 'S';
    case 0x0161: return 's';
    case 0x017D: return 'Z';
    case 0x017E: return 'z';
    case 0x0178: return 'Y';
    default: return '?';
    }
}

std::uint8_t toAnsi(std::uint8_t c) {
    if (c < 0x80)
        return c;
    char32_t u = unicodeOf(c, CodePage::Oem);
    if (auto ansi = byteOf(u, CodePage::Ansi))
        return *ansi;
    if (u == 0x2500 || u == 0x2550)
        return '-';
    if (u == 0x2502 || u == 0x2551)
        return '|';
    if (u >= 0x2500 && u <= 0x257F)
        return '+';
    if (u >= 0x2580 && u <= 0x25A0)
        return '#';
    return '?';
}

std::uint8_t upper(std::uint8_t c) {
    if (c < 0x80)
        return static_cast<std::uint8_t>(platform::text::upperAscii(static_cast<char>(c)));
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<std::uint8_t>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
    }
}

std::uint8_t lower(std::uint8_t c) {
    if (c < 0x80)
        return static_cast<std::uint8_t>(platform::text::lowerAscii(static_cast<char>(c)));
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<std::uint8_t>(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

// A text pointer whose high part is 0 carries one character in its low byte.
template <class F>
LPSTR mapText(LPSTR text, F f) {
    if (IS_INTRESOURCE(text)) {
        auto c = static_cast<std::uint8_t>(reinterpret_cast<std::uintptr_t>(text) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(f(c)));
    }
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(f(static_cast<std::uint8_t>(*p)));
    return text;
}

}  // namespace

LPSTR AnsiUpper(LPSTR text) { return mapText(text, upper); }

LPSTR AnsiLower(LPSTR text) { return mapText(text, lower); }

void AnsiToOem(LPCSTR ansi, LPSTR oem) {
    if (!ansi || !oem)
        return;
    std::size_t n = std::strlen(ansi);
    for (std::size_t i = 0; i <= n; ++i)
        oem[i] = static_cast<char>(toOem(static_cast<std::uint8_t>(ansi[i])));
}

void OemToAnsi(LPCSTR oem, LPSTR ansi) {
    if (!oem || !ansi)
        return;
    std::size_t n = std::strlen(oem);
    for (std::size_t i = 0; i <= n; ++i)
        ansi[i] = static_cast<char>(toAnsi(static_cast<std::uint8_t>(oem[i])));
}
