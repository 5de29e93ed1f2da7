#include "platform/user/clipboard_text.h"

#include <cstdint>

#include "platform/kernel/display_text.h"
#include "platform/user/user.h"

namespace platform::user {

namespace {

// The byte for a character in `page`: its own, else the nearest of the
// other code page's form of it, else "?".
char byteFor(char32_t codePoint, CodePage page) {
    if (codePoint == 0)
        return '?';
    if (auto own = byteOf(codePoint, page))
        return static_cast<char>(*own);
    const CodePage other = page == CodePage::Ansi ? CodePage::Oem : CodePage::Ansi;
    if (auto near = byteOf(codePoint, other)) {
        char from[2] = {static_cast<char>(*near), 0};
        char to[2] = {};
        if (page == CodePage::Oem)
            AnsiToOem(from, to);
        else
            OemToAnsi(from, to);
        return to[0] ? to[0] : '?';
    }
    return '?';
}

}  // namespace

// Whether text of `page` is UTF-8 itself: the ANSI page of a UTF-8 process.
bool isUtf8(CodePage page) { return page == CodePage::Ansi && kernel::utf8Text(); }

std::string hostTextOfClipboard(std::string_view block, CodePage page) {
    std::string text;
    text.reserve(block.size());
    block = block.substr(0, block.find('\0'));
    for (std::size_t i = 0; i < block.size();) {
        if (block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n') {
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        if (isUtf8(page)) {
            Utf8Step step = decodeUtf8(block, i);
            codePoint = step.codePoint.value_or(0);
            i += step.length;
        } else {
            codePoint = unicodeOf(static_cast<std::uint8_t>(block[i++]), page);
        }
        appendUtf8(text, codePoint ? codePoint : U'?');
    }
    return text;
}

std::string clipboardTextOfHost(std::string_view text, CodePage page) {
    std::string block;
    block.reserve(text.size() + text.size() / 16);
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        Utf8Step step = decodeUtf8(text, i);
        i += step.length;
        char32_t codePoint = step.codePoint.value_or(U'?');
        if (codePoint == U'\n' && previous != U'\r')
            block += '\r';
        if (isUtf8(page))
            appendUtf8(block, codePoint ? codePoint : U'?');
        else
            block += byteFor(codePoint, page);
        previous = codePoint;
    }
    return block;
}

}  // namespace platform::user
