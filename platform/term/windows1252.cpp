#include "platform/term/windows1252.h"

#include "platform/user/code_pages.h"

namespace platform::term {

char32_t windows1252ToDisplay(std::uint8_t byte) {
    if (byte < 0x20 || byte == 0x7F)
        return U' ';
    if (byte == 0xA0)
        return U' ';
    if (byte == 0xAD)
        return U'-';
    char32_t mapped = user::unicodeOf(byte, user::CodePage::Ansi);
    return mapped ? mapped : U' ';
}

std::optional<std::uint8_t> unicodeToWindows1252(char32_t codePoint) {
    // C1 controls are not characters a person types, and 0x80-0x9F hold other
    // characters in this code page.
    if (codePoint >= 0x80 && codePoint < 0xA0)
        return std::nullopt;
    return user::byteOf(codePoint, user::CodePage::Ansi);
}

void appendUtf8(std::string& out, char32_t cp) { user::appendUtf8(out, cp); }

}  // namespace platform::term
