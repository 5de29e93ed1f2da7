/*
 * Runs a table of inputs through visibleText and compares whole strings, covering text that must
 * pass unchanged and bytes that must be escaped.
 */
#include "platform/kernel/visible_text.h"

#include <gtest/gtest.h>

namespace platform::kernel {
namespace {

TEST(VisibleText, ControlsC1AndInvalidBytesBecomeEscapes) {
    struct Case {
        // A std::string, so that the last case can carry a NUL and the byte after it. Some
        // literals below are split because a hex escape would otherwise take in the digits that
        // follow.
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"less README.TXT", "less README.TXT"},
        {"C:\\WORK\\A~B.TXT", "C:\\WORK\\A~B.TXT"},
        {"Grüße 日本 🙂", "Grüße 日本 🙂"},
        {"\x1b]2;owned\x07name", "\\x1B]2;owned\\x07name"},
        {"tab\there\r\n\x7f", "tab\\x09here\\x0D\\x0A\\x7F"},
        {"c1 \xc2\x9b"
         "31m",
         "c1 \\xC2\\x9B31m"},  // U+009B, the one-byte CSI
        {"raw \x9b"
         "2J",
         "raw \\x9B2J"},                         // the same as a lone byte
        {"ansi \xe9t\xe9", "ansi \\xE9t\\xE9"},  // Windows-1252 text, no UTF-8
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"cut \xe6\x97", "cut \\xE6\\x97"},
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visibleText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace platform::kernel
