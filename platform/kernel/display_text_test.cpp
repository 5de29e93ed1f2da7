#include "platform/kernel/display_text.h"

#include <gtest/gtest.h>

#include "platform/kernel/kernel.h"

namespace platform::kernel {
namespace {

struct CellCase {
    const char* what;
    std::string text;
    int cells;
};

TEST(DisplayText, Utf8TextTakesCellsByItsCharacters) {
    ScopedAnsiCodePage utf8(AnsiCodePage::Utf8);
    const CellCase cases[] = {
        {"ascii", "README.TXT", 10},
        {"latin with diacritics", "résumé", 6},
        {"decomposed e acute", "re\xcc\x81sume\xcc\x81", 6},
        {"two marks on one letter", "a\xcc\x81\xcc\xa3", 1},
        {"greek", "Ελληνικά", 8},
        {"cyrillic", "Привет", 6},
        {"cjk", "日本語", 6},
        {"hangul and fullwidth", "한글ＡＢ", 8},
        {"emoji", "🙂🎉", 4},
        {"emoji with skin tone", "👍🏽", 2},
        {"mark at the start shows on a blank", "\xcc\x81x", 2},
        {"invalid bytes escaped", "a\xff\xc3", 9},
        {"overlong slash escaped byte by byte", "\xc0\xaf", 8},
        {"c1 control escaped", "\xc2\x9b", 8},
        {"bidi override escaped", "\xe2\x80\xae", 12},
        {"controls are blanks", "a\tb", 3},
        {"zero-width joiner takes nothing",
         "a\xe2\x80\x8d"
         "b",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textCells(c.text), c.cells);
        EXPECT_EQ(GetTextCells(c.text.c_str(), -1), c.cells);
    }
}

TEST(DisplayText, Windows1252TakesACellABytes) {
    ScopedAnsiCodePage ansi(AnsiCodePage::Windows1252);
    EXPECT_EQ(textCells("r\xe9sum\xe9"), 6);
    EXPECT_EQ(textCells("résumé"), 8);  // UTF-8 bytes read as 1252
    EXPECT_EQ(fitToCells("abcdef", 3), "abc");
    EXPECT_EQ(fitToCells("ab", 4), "ab  ");
    EXPECT_EQ(nextBoundary("\xc3\xa9x", 0), 1u);
    EXPECT_EQ(previousBoundary("\xc3\xa9x", 2), 1u);
}

TEST(DisplayText, CutsAndPadsWithoutSplittingACharacter) {
    ScopedAnsiCodePage utf8(AnsiCodePage::Utf8);
    struct Case {
        std::string text;
        int cells;
        std::string fitted;
    };
    const Case cases[] = {
        {"abcdef", 4, "abcd"},
        {"ab", 4, "ab  "},
        {"日本語", 5, "日本 "},  // the third would need a sixth cell
        {"日本語", 1, " "},
        {"e\xcc\x81"
         "abc",
         1, "e\xcc\x81"},  // the mark stays with its letter
        {"Привет", 3, "При"},
        {"🙂x", 2, "🙂"},
        {"a\xff"
         "b",
         3, "a  "},  // an escape is never cut
        {"a\xff"
         "b",
         5, "a\xff"},
        {"", 2, "  "},
        {"abc", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.cells));
        EXPECT_EQ(fitToCells(c.text, c.cells), c.fitted);
        char buffer[32];
        EXPECT_EQ(FitTextToCells(c.text.c_str(), -1, c.cells, buffer, sizeof buffer),
                  static_cast<int>(c.fitted.size()));
        EXPECT_EQ(std::string(buffer), c.fitted);
    }
    // A buffer too small keeps whole characters.
    char small[4];
    EXPECT_EQ(FitTextToCells("日本", -1, 4, small, sizeof small), 3);
    EXPECT_STREQ(small, "日");
    EXPECT_EQ(GetTextBytesInCells("日本語", -1, 5), 6);
}

TEST(DisplayText, BoundariesStepOverWholeCharacters) {
    ScopedAnsiCodePage utf8(AnsiCodePage::Utf8);
    const std::string text = "ae\xcc\x81日\xff🙂\nb";
    // a | e+mark | 日 | \xff | 🙂 | \n | b
    const std::size_t stops[] = {0, 1, 4, 7, 8, 12, 13, 14};
    std::size_t at = 0;
    for (std::size_t i = 1; i < std::size(stops); ++i) {
        at = nextBoundary(text, at);
        EXPECT_EQ(at, stops[i]);
    }
    for (std::size_t i = std::size(stops) - 1; i > 0; --i) {
        EXPECT_EQ(previousBoundary(text, stops[i]), stops[i - 1]);
    }
    EXPECT_EQ(boundaryAtOrBefore(text, 3), 1u);   // inside e and its mark
    EXPECT_EQ(boundaryAtOrBefore(text, 10), 8u);  // inside the emoji
    EXPECT_EQ(nextBoundary(text, text.size()), text.size());
}

TEST(DisplayText, CodePageSwitchTakesOnlyItsTwoPages) {
    ScopedAnsiCodePage restore(AnsiCodePage::Windows1252);
    EXPECT_EQ(GetACP(), CP_WINDOWS1252);
    EXPECT_TRUE(SetAnsiCodePage(CP_UTF8));
    EXPECT_EQ(GetACP(), CP_UTF8);
    EXPECT_FALSE(SetAnsiCodePage(437));
    EXPECT_EQ(GetACP(), CP_UTF8);
    EXPECT_TRUE(SetAnsiCodePage(CP_WINDOWS1252));
    EXPECT_EQ(GetACP(), CP_WINDOWS1252);
}

}  // namespace
}  // namespace platform::kernel
