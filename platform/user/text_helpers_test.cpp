/*
 * Checks USER's text helpers for letter case, ANSI/OEM conversion and stepping by character, first
 * in Windows-1252 and then in UTF-8. The helpers write through raw pointers, so each test gives
 * them a writable std::string and compares the whole result. The active ANSI code page is shared
 * state: the first two tests expect 1252, and the last one selects UTF-8 before its first call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/kernel/display_text.h"
#include "platform/user/user.h"

namespace {

TEST(TextHelpers, CaseFollowsWindows1252) {
    struct Case {
        const char* in;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"abc XYZ 09", "ABC XYZ 09", "abc xyz 09"},
        {"\xE9t\xE9 \xFF \x9A", "\xC9T\xC9 \x9F \x8A", "\xE9t\xE9 \xFF \x9A"},
        {"\xF7\xD7", "\xF7\xD7", "\xF7\xD7"},  // division and multiplication signs have no case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Both calls convert in place, so each needs its own copy of the input.
        std::string u = c.in, l = c.in;
        AnsiUpper(u.data());
        AnsiLower(l.data());
        EXPECT_EQ(u, c.upper);
        EXPECT_EQ(l, std::string(c.lower));
    }
    // A "pointer" with a zero high part carries one character.
    auto one = reinterpret_cast<std::uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(std::uintptr_t{'q'})));
    EXPECT_EQ(one, std::uintptr_t{'Q'});
}

TEST(TextHelpers, AnsiAndOemRoundTripWhereBothHaveTheCharacter) {
    std::string ansi = "Gr\xFC\xDF \xA3 \xB0";
    // One byte per character in both code pages, so the input's length is enough.
    std::string oem(ansi.size(), '\0');
    AnsiToOem(ansi.c_str(), oem.data());
    EXPECT_EQ(oem, "Gr\x81\xE1 \x9C \xF8");
    std::string back(oem.size(), '\0');
    OemToAnsi(oem.c_str(), back.data());
    EXPECT_EQ(back, ansi);
    // Without an OEM form, accented letters lose their accent.
    std::string lossy(2, '\0');
    AnsiToOem("\xC3\xF5", lossy.data());
    EXPECT_EQ(lossy, "Ao");
}

TEST(TextHelpers, Utf8CaseKeepsEveryCharacterWhole) {
    // Must come before the helper calls, as the same bytes would be read as 1252 otherwise.
    platform::kernel::ScopedAnsiCodePage utf8(platform::kernel::AnsiCodePage::Utf8);
    struct Case {
        const char* in;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"résumé.pdf", "RÉSUMÉ.PDF", "résumé.pdf"},
        {"Ελληνικά", "ΕΛΛΗΝΙΚά", "ελληνικά"},  // the accented alpha has no plain pair here
        {"Привет ёж", "ПРИВЕТ ЁЖ", "привет ёж"},
        {"日本 🙂 x", "日本 🙂 X", "日本 🙂 x"},
        {"bad\xff\xe9", "BAD\xff\xe9", "bad\xff\xe9"},  // bytes that are no UTF-8 stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string u = c.in, l = c.in;
        AnsiUpper(u.data());
        AnsiLower(l.data());
        EXPECT_EQ(u, c.upper);
        EXPECT_EQ(l, c.lower);
    }
    // Seven characters give seven bytes, and the zeros after them are why the check below compares
    // C strings.
    std::string oem(16, '\0');
    AnsiToOem("Grüß 日€", oem.data());
    EXPECT_STREQ(oem.c_str(), "Gr\x81\xE1 ??");

    // Byte offsets: a at 0, e at 1 with its combining accent at 2 and 3, the ideograph at 4 to 6,
    // the terminator at 7.
    const char text[] = "ae\xcc\x81日";
    EXPECT_EQ(AnsiNext(text), text + 1);
    EXPECT_EQ(AnsiNext(text + 1), text + 4);
    // At the terminator AnsiNext stays put.
    EXPECT_EQ(AnsiNext(text + 7), text + 7);
    EXPECT_EQ(AnsiPrev(text, text + 7), text + 4);
    EXPECT_EQ(AnsiPrev(text, text + 4), text + 1);
    EXPECT_EQ(AnsiPrev(text, text), text);
}

}  // namespace
