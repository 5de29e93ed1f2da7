// USER's text helpers for the two code pages programs meet: Windows-1252
// (ANSI) and code page 437 (OEM).
#include <cstdint>
#include <cstring>

#include "platform/text_case.h"
#include "platform/user/user.h"

namespace {

constexpr char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kAnsiC1[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The plain letter for each Latin-1 letter 0xC0..0xFF, for characters that
// code page 437 lacks.
constexpr char kLatinBase[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";

char16_t ansiToUnicode(std::uint8_t c) {
    if (c < 0x80)
        return c;
    if (c < 0xA0)
        return kAnsiC1[c - 0x80];
    return c;
}

std::uint8_t toOem(std::uint8_t c) {
    if (c < 0x80)
        return c;
    char16_t u = ansiToUnicode(c);
    for (int i = 0; i < 128; ++i)
        if (kOemHigh[i] == u)
            return static_cast<std::uint8_t>(0x80 + i);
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
    char16_t u = kOemHigh[c - 0x80];
    if (u >= 0xA0 && u <= 0xFF)
        return static_cast<std::uint8_t>(u);
    for (int i = 0; i < 32; ++i)
        if (kAnsiC1[i] == u)
            return static_cast<std::uint8_t>(0x80 + i);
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
