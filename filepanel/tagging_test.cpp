#include "filepanel/tagging.h"

#include <gtest/gtest.h>

namespace {

TEST(MatchWildcard, Rules) {
    const struct {
        const char* name;
        const char* pattern;
        int match;
    } cases[] = {
        // "*" stops at the next period, so "*" and "*." take names without
        // an extension and "*.*" names with one.
        {"README", "*", 1},
        {"README", "*.", 1},
        {"README.TXT", "*.", 0},
        {"README.TXT", "*", 0},
        {"README.TXT", "*.*", 1},
        {"README", "*.*", 0},
        {"readme.txt", "*.TXT", 1},
        {"README.TXT", "*.txt", 1},
        // "*" may take nothing; what follows it before the next period never
        // matches.
        {"A", "A*", 1},
        {"ABC", "A*", 1},
        {"ABC.DOC", "A*", 0},
        {"AXB", "A*B", 0},
        {"ABC.DOC", "A*.D*", 1},
        // "?" is any one character, the period included, never a missing one.
        {"AB", "AB?", 0},
        {"ABC", "AB?", 1},
        {"AB.C", "AB??", 1},
        {"AB.C", "AB?C", 1},
        // Letters match in either case; nothing else is folded.
        {"\xE9T\xC9", "\xC9T\xE9", 0},
        {"A-B", "a-b", 1},
        {"AB", "ABC", 0},
        {"ABC", "AB", 0},
        // An empty pattern, or a lone period, matches no file.
        {"A", "", 0},
        {"A", ".", 0},
        // A trailing period only is dropped.
        {"A.B", "A.B.", 1},
        {"A", "A..", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(MatchWildcard, ThePatternIsNotAltered) {
    char pattern[] = "*.";
    EXPECT_EQ(MatchWildcard("A", pattern), 1);
    EXPECT_EQ(MatchWildcard("B", pattern), 1);
    EXPECT_STREQ(pattern, "*.");
    EXPECT_EQ(MatchWildcard(nullptr, pattern), 0);
    EXPECT_EQ(MatchWildcard("A", nullptr), 0);
}

TEST(TaggedTotal, TextForCountsAndTotalsPastFourGigabytes) {
    EXPECT_EQ(TaggedTotalText(1, 0), "1 file tagged for\n0 total bytes.");
    EXPECT_EQ(TaggedTotalText(2, 5000000000ULL), "2 files tagged for\n5000000000 total bytes.");
}

}  // namespace

TEST(MatchLongWildcard, Rules) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"Quarterly Report 2026.txt", "*.txt", true},
        {"my.file.txt", "*.txt", true},  // "*" takes periods too
        {"my.file.txt", "my.*", true},
        {"readme", "readme.*", true},         // the final ".*" may match nothing
        {"README.TXT", "readme.txt", true},   // ASCII letters in either case
        {"RÉSUMÉ.pdf", "résumé.pdf", false},  // other letters as they are
        {"Makefile", "*.", true},             // "*." the names without an extension
        {"notes.txt", "*.", false},
        {".bashrc", "*.", false},
        {"a", "?", true},
        {"ab", "?", false},
        {"anything at all", "*.*", true},
        {"x.tar.gz", "*.t?r.*", true},
        {"x.tar", "*.gz", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchLongWildcard(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
}
