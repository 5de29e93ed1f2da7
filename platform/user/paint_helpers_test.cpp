/*
 * Checks parseMnemonic and mnemonicOf against one table of marked strings, among them a doubled
 * mark, a mark at the end and an empty string.
 */
#include "platform/user/paint_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(Mnemonics, MarksAreReadAndRemoved) {
    struct Case {
        const char* marked;
        const char* text;
        int index;
        char key;
    };
    const Case cases[] = {
        {"&Open", "Open", 0, 'O'},
        {"Save &as", "Save as", 5, 'A'},
        {"R&&D", "R&D", -1, 0},
        {"&&Both &Here", "&Both Here", 6, 'H'},
        {"No mark", "No mark", -1, 0},
        {"Trailing&", "Trailing&", -1, 0},
        {"", "", -1, 0},
    };
    for (const Case& c : cases) {
        // Puts the marked string into any failure message, since the cases share the same
        // expectations.
        SCOPED_TRACE(c.marked);
        platform::MnemonicText m = platform::parseMnemonic(c.marked);
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.mnemonicIndex, c.index);
        EXPECT_EQ(platform::mnemonicOf(c.marked), c.key);
    }
}

}  // namespace
