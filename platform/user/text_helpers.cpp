// USER's text helpers for the two code pages programs meet: Windows-1252
// (ANSI) and code page 437 (OEM).
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/display_text.h"
#include "platform/text_case.h"
#include "platform/user/code_pages.h"
#include "platform/user/user.h"

namespace {

// The plain letter for each Latin-1 letter 0xC0..0xFF, for characters that
// code page 437 lacks.
constexpr char kLatinBase[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";

using platform::user::appendUtf8;
using platform::user::byteOf;
using platform::user::CodePage;
using platform::user::decodeUtf8;
using platform::user::unicodeOf;
using platform::user::Utf8Step;
namespace kernel = platform::kernel;
namespace text = platform::text;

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

enum class Case { Upper, Lower };

// The other case of a UTF-8 letter whose pair takes as many bytes: the
// Latin-1 letters, basic Greek and Cyrillic. Others stay as they are.
char32_t foldUtf8(char32_t c, Case to) {
    const bool latinLower = c >= 0xE0 && c <= 0xFE && c != 0xF7, latinUpper = c >= 0xC0 && c <= 0xDE && c != 0xD7;
    const bool greekLower = c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2, greekUpper = c >= 0x391 && c <= 0x3A9 && c != 0x3A2;
    if (to == Case::Upper) {
        if (c < 0x80)
            return static_cast<unsigned char>(text::upperAscii(static_cast<char>(c)));
        if (latinLower || greekLower || (c >= 0x430 && c <= 0x44F))
            return c - 0x20;
        return c >= 0x450 && c <= 0x45F ? c - 0x50 : c;
    }
    if (c < 0x80)
        return static_cast<unsigned char>(text::lowerAscii(static_cast<char>(c)));
    if (latinUpper || greekUpper || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    return c >= 0x400 && c <= 0x40F ? c + 0x50 : c;
}

// Folds UTF-8 text in place; bytes that are no UTF-8 stay as they are.
void foldUtf8Text(char* text, Case to) {
    const std::string_view all(text);
    for (std::size_t at = 0; at < all.size();) {
        const Utf8Step step = decodeUtf8(all, at);
        if (step.codePoint) {
            std::string folded;
            appendUtf8(folded, foldUtf8(*step.codePoint, to));
            if (folded.size() == step.length)
                folded.copy(text + at, step.length);
        }
        at += step.length;
    }
}

// A text pointer whose high part is 0 carries one character in its low byte.
template <class F>
LPSTR mapText(LPSTR text, F f, Case to) {
    const bool utf8 = kernel::utf8Text();
    if (IS_INTRESOURCE(text)) {
        auto c = static_cast<std::uint8_t>(reinterpret_cast<std::uintptr_t>(text) & 0xFF);
        const auto folded = utf8 ? (c < 0x80 ? static_cast<std::uint8_t>(foldUtf8(c, to)) : c) : f(c);
        return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(folded));
    }
    if (utf8) {
        foldUtf8Text(text, to);
        return text;
    }
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(f(static_cast<std::uint8_t>(*p)));
    return text;
}

// The code page 437 byte of a UTF-8 character: its own, else the one of its
// Windows-1252 form, else "?".
std::uint8_t oemOfUtf8(std::optional<char32_t> codePoint) {
    if (!codePoint)
        return '?';
    if (auto own = byteOf(*codePoint, CodePage::Oem))
        return *own;
    if (auto ansi = byteOf(*codePoint, CodePage::Ansi))
        return toOem(*ansi);
    return '?';
}

}  // namespace

LPSTR AnsiUpper(LPSTR text) { return mapText(text, upper, Case::Upper); }

LPSTR AnsiLower(LPSTR text) { return mapText(text, lower, Case::Lower); }

LPSTR AnsiNext(LPCSTR current) {
    if (!current || !*current)
        return const_cast<LPSTR>(current);
    return const_cast<LPSTR>(current + kernel::nextBoundary(current, 0));
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
    if (!start || !current || current <= start)
        return const_cast<LPSTR>(start);
    const std::string_view text(start, static_cast<std::size_t>(current - start));
    return const_cast<LPSTR>(start + kernel::previousBoundary(text, text.size()));
}

void AnsiToOem(LPCSTR ansi, LPSTR oem) {
    if (!ansi || !oem)
        return;
    if (kernel::utf8Text()) {
        // One byte for each character: never longer than the UTF-8 text.
        const std::string_view text(ansi);
        std::size_t out = 0;
        for (std::size_t at = 0; at < text.size();) {
            const Utf8Step step = decodeUtf8(text, at);
            oem[out++] = static_cast<char>(oemOfUtf8(step.codePoint));
            at += step.length;
        }
        oem[out] = '\0';
        return;
    }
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
