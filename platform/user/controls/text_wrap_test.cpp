/*
 * Checks the wrapping rules with a table of exact results, then with one long generated text for
 * which only the width limit is checked.
 */
#include "platform/user/controls/text_wrap.h"

#include <gtest/gtest.h>

using namespace platform::controls;
using Lines = std::vector<std::string>;

TEST(TextWrap, LayoutTable) {
    struct Case {
        const char* text;
        std::size_t width;
        WordWrap wrap;
        Lines lines;
    };
    const Case cases[] = {
        {"", 10, WordWrap::Yes, {""}},
        {"short", 10, WordWrap::Yes, {"short"}},
        {"one two three four", 9, WordWrap::Yes, {"one two", "three", "four"}},
        {"exactly ten and more", 10, WordWrap::Yes, {"exactly", "ten and", "more"}},
        {"abcdefghijklmno", 6, WordWrap::Yes, {"abcdef", "ghijkl", "mno"}},
        {"line one\nline two\r\n\nend", 20, WordWrap::Yes, {"line one", "line two", "", "end"}},
        {"Name\t{x}\nDirPath\t{y}", 40, WordWrap::Yes, {"Name    {x}", "DirPath {y}"}},
        {"ab\tc", 0, WordWrap::Yes, {"ab      c"}},
        {"12345678 x", 8, WordWrap::Yes, {"12345678", "x"}},
        {"a very long line with no wrap", 5, WordWrap::No, {"a very long line with no wrap"}},
        {"\n\n  Unable to open\n\n    C:\\LOG", 12, WordWrap::Yes, {"", "", "  Unable to", "open", "", "    C:\\LOG"}},
    };
    for (const auto& c : cases) {
        // Names the failing row, since the rows share one expectation.
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" width " << c.width);
        EXPECT_EQ(layoutText(c.text, c.width, c.wrap), c.lines);
    }
}

TEST(TextWrap, NoLineIsWiderThanTheWidth) {
    std::string text;
    // Word lengths run from 0 to 12, which gives runs of blanks as well as words longer than the
    // small widths; every seventh separator is a tab.
    for (int i = 0; i < 200; ++i)
        text += std::string(static_cast<std::size_t>(i % 13), 'x') + (i % 7 == 0 ? "\t" : " ");
    // The widths lie on both sides of the tab stop at 8: at 7 no tab fits, at 8 one does if the
    // line is not yet full.
    for (std::size_t width : {1u, 7u, 8u, 9u, 33u}) {
        auto lines = layoutText(text, width, WordWrap::Yes);
        EXPECT_LE(widestLine(lines), width) << width;
    }
}
