/*
 * Checks ASCII-only case folding and case-blind comparison, byte by byte, on chosen pairs and
 * under a Turkish locale. The first test works out its expected values by arithmetic on the byte;
 * the second runs a table whose expected signs can differ between folding up and folding down. The
 * last test changes the locale of the whole process, so it saves the old one first and puts it
 * back at the end.
 */
#include "platform/text_case.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace platform::text;

TEST(TextCase, EveryByteFoldsOnlyIfItIsAnAsciiLetter) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        // The range test uses the int b, not c: char may be signed, and bytes from 0x80 would then
        // be negative. 97 ('a') gives 65 ('A'), while 0xE9 stays as it is.
        const char up = b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c;
        const char low = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : c;
        EXPECT_EQ(upperAscii(c), up) << "byte 0x" << std::hex << b;
        EXPECT_EQ(lowerAscii(c), low) << "byte 0x" << std::hex << b;
    }
}

struct CompareCase {
    const char* what;
    std::string a;
    std::string b;
    // The two signs differ where a byte lies between the letter ranges: '_' is 0x5F, above 'B'
    // (0x42) but below 'b' (0x62), so "_A" against "B" gives 1, then -1.
    int upper;  // sign of compareNoCase(a, b, FoldTo::Upper)
    int lower;  // sign of compareNoCase(a, b, FoldTo::Lower)
};

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(TextCase, ComparesWithOnlyTheLettersFolded) {
    const CompareCase cases[] = {
        {"letters in either case", "Palvern.Ini", "PALVERN.INI", 0, 0},
        {"empty texts", "", "", 0, 0},
        {"a prefix sorts first", "PAL", "palvern", -1, -1},
        {"a letter decides", "abc", "ABD", -1, -1},
        {"bytes from 0x80 do not fold", "\xE9t\xE9", "\xC9T\xC9", 1, 1},
        {"bytes from 0x80 sort above ASCII", "\x80", "z", 1, 1},
        {"'_' sorts after letters folded up", "_A", "B", 1, -1},
        {"'`' against 'A'", "`", "a", 1, -1},
        {"no dotted capital I", "i", "\xDD", -1, -1},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(sign(compareNoCase(c.a, c.b)), c.upper) << c.what << ": \"" << c.a << "\" against \"" << c.b << "\"";
        EXPECT_EQ(sign(compareNoCase(c.a, c.b, FoldTo::Lower)), c.lower) << c.what;
        EXPECT_EQ(sign(compareNoCase(c.b, c.a, FoldTo::Lower)), -c.lower) << c.what << " (swapped)";
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.upper == 0) << c.what;
    }
    EXPECT_TRUE(startsWithNoCase("[items] x", "[ITEMS]"));
    EXPECT_FALSE(startsWithNoCase("[ITEM", "[ITEMS]"));
    EXPECT_EQ(upperAscii(std::string_view("c:\\work\\\xE4t.txt")), "C:\\WORK\\\xE4T.TXT");
    EXPECT_EQ(lowerAscii(std::string_view("PALVERN.EXE")), "palvern.exe");
}

// Under a Turkish locale the C library folds 'i' to the dotted capital (or
// not at all); names compared here must still meet their upper-case forms.
TEST(TextCase, ALocaleDoesNotChangeTheFolding) {
    // Copied because a later setlocale call may overwrite the text behind the returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"tr_TR.ISO-8859-9", "tr_TR.UTF-8", "tr_TR.utf8", "tr_TR"})
        if ((chosen = std::setlocale(LC_ALL, name)))
            break;
    if (!chosen)
        GTEST_SKIP() << "no Turkish locale on this machine (locale -a); one can be made without installing it: "
                        "localedef -i tr_TR -f ISO-8859-9 DIR/tr_TR.ISO-8859-9, then run with LOCPATH=DIR";
    EXPECT_EQ(upperAscii(std::string_view("windir=c:\\windows")), "WINDIR=C:\\WINDOWS");
    EXPECT_EQ(lowerAscii(std::string_view("PROGMAN.INI")), "progman.ini");
    EXPECT_TRUE(equalsNoCase("winhelp.exe", "WINHELP.EXE"));
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
