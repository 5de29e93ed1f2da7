/*
 * Turns arbitrary bytes into text that carries no terminal commands, in one pass from left to
 * right. ASCII is settled byte by byte; at any higher byte the UTF-8 decoder is asked for a
 * sequence and its code point. A valid sequence outside U+0080 to U+009F is copied unchanged, and
 * the rest is written as hex escapes. A backslash already in the input is not doubled, so the
 * result cannot be turned back into the original bytes.
 */
#include "platform/kernel/visible_text.h"

namespace platform::kernel {

namespace {

void appendEscape(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

// The length of the valid UTF-8 sequence at `at`, 0 when there is none.
// Overlong forms, surrogates and values past U+10FFFF are not valid.
std::size_t sequenceLength(std::string_view bytes, std::size_t at, char32_t& value) {
    unsigned char lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values past
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: E6 97 A5 goes from 0x6 to 0x197 to 0x65E5.
        value = (value << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0, below the three-byte minimum of 0x800, and ED A0 80 to the surrogate
    // 0xD800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string visibleText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        unsigned char byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F)
                appendEscape(out, byte);
            else
                out += static_cast<char>(byte);
            ++at;
            continue;
        }
        char32_t value = 0;
        std::size_t length = sequenceLength(bytes, at, value);
        if (length == 0 || (value >= 0x80 && value <= 0x9F)) {
            // A C1 control is escaped byte by byte, as invalid bytes are.
            std::size_t count = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < count; ++i)
                appendEscape(out, static_cast<unsigned char>(bytes[at + i]));
            at += count;
            continue;
        }
        out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace platform::kernel
