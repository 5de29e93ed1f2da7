#include "core/brace_fields.h"

#include <gtest/gtest.h>

namespace {

struct BraceCase {
    const char* line;
    std::vector<std::pair<BOOL, std::string>> reads;  // successive calls
};

TEST(NextBraceField, ReadsGroupsOfALine) {
    const BraceCase cases[] = {
        {"{&Notepad}{C:\\WINDOWS}{NOTEPAD.EXE}{}{MAXIMIZE}\n",
         {{TRUE, "&Notepad"},
          {TRUE, "C:\\WINDOWS"},
          {TRUE, "NOTEPAD.EXE"},
          {TRUE, ""},
          {TRUE, "MAXIMIZE"},
          {FALSE, ""},
          {FALSE, ""}}},
        // A group of blanks is empty; blanks inside a group with text stay.
        {"{   }{ a b }", {{TRUE, ""}, {TRUE, " a b "}, {FALSE, ""}}},
        // A carriage return ends the line, also inside a group.
        {"{one}\r{two}", {{TRUE, "one"}, {FALSE, ""}, {FALSE, ""}}},
        {"{on\re}", {{FALSE, ""}, {FALSE, ""}}},
        // A "{" inside a group fails it; the next call starts at that "{".
        {"{abc{def}", {{FALSE, ""}, {TRUE, "def"}, {FALSE, ""}}},
        // An unclosed group at the end of the line.
        {"{abc", {{FALSE, ""}, {FALSE, ""}}},
        {"no braces here", {{FALSE, ""}}},
        {"", {{FALSE, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string out = "stale";
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE(i);
            BOOL ok = NextBraceField(out, i == 0 ? c.line : nullptr);
            EXPECT_EQ(ok, c.reads[i].first);
            EXPECT_EQ(out, c.reads[i].second);
        }
    }
}

TEST(NextBraceField, KeepsTheFirst255CharactersOfALongGroup) {
    std::string line = "{" + std::string(300, 'x') + "}{next}";
    std::string out;
    ASSERT_TRUE(NextBraceField(out, line.c_str()));
    EXPECT_EQ(out, std::string(255, 'x'));
    ASSERT_TRUE(NextBraceField(out, nullptr));
    EXPECT_EQ(out, "next");
}

TEST(NextBraceField, OwnsItsCopyOfTheLine) {
    std::string out;
    {
        std::string line = "{a}{b}";
        ASSERT_TRUE(NextBraceField(out, line.c_str()));
        line.assign(100, '?');
    }
    ASSERT_TRUE(NextBraceField(out, nullptr));
    EXPECT_EQ(out, "b");
}

TEST(NextUserField, TakesGroupsUnchanged) {
    EXPECT_EQ(NextUserField("{ }{a{b}{c"), " ");
    EXPECT_EQ(NextUserField(nullptr), "a{b");
    EXPECT_EQ(NextUserField(nullptr), "");  // "{c" is never closed
    EXPECT_EQ(NextUserField(nullptr), "");
    EXPECT_EQ(NextUserField("plain text"), "");
}

struct EntryCase {
    const char* text;
    std::optional<std::string> name, dir, exe, switches, keyword;
    WORD runMode;
};

TEST(ParseEntryFields, FillsAllFiveFields) {
    using std::nullopt;
    const EntryCase cases[] = {
        {"{Edit}{C:\\}{EDIT.EXE}{-x !}{MAXIMIZE}", "Edit", "C:\\", "EDIT.EXE", "-x !", nullopt, 3},
        {"{Mini}{}{A.EXE}{}{icon}", "Mini", nullopt, "A.EXE", nullopt, nullopt, 2},
        {"{Fs}{}{A.EXE}{}{FullScreen}", "Fs", nullopt, "A.EXE", nullopt, nullopt, 3},
        {"{L}{}{}{}{LOAD}", "L", nullopt, nullopt, nullopt, nullopt, 2},
        {"{N}{}{}{}{normal}", "N", nullopt, nullopt, nullopt, nullopt, 1},
        {"{R}{}{}{}{Run}", "R", nullopt, nullopt, nullopt, nullopt, 1},
        {"{H}{}{}{}{hide}", "H", nullopt, nullopt, nullopt, nullopt, 0},
        {"{About}{}{}{}{ABOUT}", "About", nullopt, nullopt, nullopt, "ABOUT", 1},
        // A blank group is kept in key texts: one blank is a label.
        {"{ }{}{}{}{}", " ", nullopt, nullopt, nullopt, nullopt, 1},
        // Names are cut to 18 characters.
        {"{A name that is far too long}{}{}{}{}", "A name that is far", nullopt, nullopt, nullopt, nullopt, 1},
        // Fewer groups: the rest are absent.
        {"{Only}{D}", "Only", "D", nullopt, nullopt, nullopt, 1},
        {"", nullopt, nullopt, nullopt, nullopt, nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MenuEntry e;
        e.Keyword = "OLD";
        e.DirPath = "OLD";
        ParseEntryFields(e, c.text);
        EXPECT_EQ(e.Name, c.name);
        EXPECT_EQ(e.DirPath, c.dir);
        EXPECT_EQ(e.ExePath, c.exe);
        EXPECT_EQ(e.Switches, c.switches);
        EXPECT_EQ(e.Keyword, c.keyword);
        EXPECT_EQ(e.RunMode, c.runMode);
    }
}

TEST(ParseEntryFields, NullTextGivesAnEmptyEntry) {
    MenuEntry e;
    e.Name = "x";
    ParseEntryFields(e, nullptr);
    EXPECT_FALSE(e.Name);
    EXPECT_EQ(e.RunMode, 1);
}

TEST(NamePrefixFlags, CountsAndFlags) {
    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {nullptr, 0},          {"Plain", 0},          {"-Exit", 256 + 1}, {"+Col", 256 + 2}, {"$Tools", 256 + 4},
        {"-+$x", 3 * 256 + 7}, {"$-$-", 4 * 256 + 5}, {"a-b", 0},         {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        EXPECT_EQ(NamePrefixFlags(c.name), c.expected);
    }
}

}  // namespace
