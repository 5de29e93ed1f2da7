#include "menus/items_reader.h"

#include <gtest/gtest.h>

namespace {

ItemsReadResult Read(const std::string& text) { return ReadItemsSection(SplitSettingsLines(text)); }

TEST(SplitSettingsLines, CutsLongLinesInto511CharacterPieces) {
    std::string text = "short\n" + std::string(600, 'a') + "\nlast";
    auto lines = SplitSettingsLines(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "short\n");
    EXPECT_EQ(lines[1], std::string(511, 'a'));
    EXPECT_EQ(lines[2], std::string(89, 'a') + '\n');
    EXPECT_EQ(lines[3], "last");
    EXPECT_TRUE(SplitSettingsLines("").empty());
}

TEST(ClassifySettingsLine, ByFirstNonBlankCharacter) {
    const struct {
        const char* line;
        SettingsLineKind kind;
    } cases[] = {
        {"[ITEMS]\n", SettingsLineKind::ItemsHeading},
        {"  [items] trailing", SettingsLineKind::ItemsHeading},
        {"[ITEM]", SettingsLineKind::Heading},
        {"[OPTIONS]", SettingsLineKind::Heading},
        {"\t; comment {x}", SettingsLineKind::Comment},
        {"ITEM {&Programs}", SettingsLineKind::Item},
        {"items {x}", SettingsLineKind::Item},
        {"Itemize=1", SettingsLineKind::Item},
        {"  {a}{b}", SettingsLineKind::Entry},
        {"User1={a}", SettingsLineKind::Other},
        {"\r\n", SettingsLineKind::Other},
        {"", SettingsLineKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ClassifySettingsLine(c.line), c.kind);
    }
}

// Line numbers below count from 1 at the top of the text.
const char* const kSettings = "[OPTIONS]\n"                                         // 1
                              "User1={Edit}{}{EDIT.EXE}{}{}\n"                      // 2
                              "[ITEMS]\n"                                           // 3
                              "; the programs\n"                                    // 4
                              "ITEM {&Programs}\n"                                  // 5
                              "{&Notepad}{C:\\WINDOWS}{NOTEPAD.EXE}{}{MAXIMIZE}\n"  // 6
                              "\n"                                                  // 7
                              "{$Tools}\n"                                          // 8
                              "{}{}{HIDDEN.EXE}{}{}\n"                              // 9
                              "{-&About}{}{}{}{ABOUT}\n"                            // 10
                              "{+Second}{}{}{}{icon}\n"                             // 11
                              "ITEM {&Files}\n"                                     // 12
                              "{Three}{D}{X.EXE}\n"                                 // 13
                              "   ; indented comment\n"                             // 14
                              "{Reboot}{}{}{}{reboot}\n"                            // 15
                              "[AUTOEXEC]\n"                                        // 16
                              "{Later}{}{}\n"                                       // 17
                              "ITEM\n";                                             // 18

TEST(ReadItemsSection, BuildsTablesFromTheSection) {
    ItemsReadResult r = Read(kSettings);
    ASSERT_TRUE(r.FoundItems);
    const MenuTables& t = r.Tables;
    EXPECT_EQ(t.ItemCount, 2);
    EXPECT_EQ(t.EntryCount, 7);
    EXPECT_EQ(t.ItemNames, (std::vector<std::string>{"&Programs", "&Files"}));
    EXPECT_EQ(t.EntryCounts, (std::vector<int>{5, 2}));
    EXPECT_EQ(t.LeadingEntries(), 0);
    ASSERT_EQ(t.Entries.size(), 7u);

    const MenuEntry& notepad = t.Entries[0];
    EXPECT_EQ(notepad.Name, "&Notepad");
    EXPECT_EQ(notepad.DirPath, "C:\\WINDOWS");
    EXPECT_EQ(notepad.ExePath, "NOTEPAD.EXE");
    EXPECT_FALSE(notepad.Switches);
    EXPECT_FALSE(notepad.Keyword);
    EXPECT_EQ(notepad.RunMode, 3);

    // A heading reads nothing after its name and keeps RunMode 0.
    const MenuEntry& tools = t.Entries[1];
    EXPECT_EQ(tools.Name, "$Tools");
    EXPECT_FALSE(tools.DirPath || tools.ExePath || tools.Switches || tools.Keyword);
    EXPECT_EQ(tools.RunMode, 0);

    // An empty name still takes its place (and so its command id).
    EXPECT_FALSE(t.Entries[2].Name);
    EXPECT_EQ(t.Entries[2].ExePath, "HIDDEN.EXE");
    EXPECT_EQ(t.Entries[3].Name, "-&About");
    EXPECT_EQ(t.Entries[3].Keyword, "ABOUT");
    EXPECT_EQ(t.Entries[3].RunMode, 1);
    EXPECT_EQ(t.Entries[4].RunMode, 2);
    EXPECT_FALSE(t.Entries[4].Keyword);

    // Three groups: the fields read so far, RunMode 1.
    const MenuEntry& three = t.Entries[5];
    EXPECT_EQ(three.Name, "Three");
    EXPECT_EQ(three.ExePath, "X.EXE");
    EXPECT_FALSE(three.Switches);
    EXPECT_EQ(three.RunMode, 1);
    EXPECT_EQ(t.Entries[6].Keyword, "reboot");
}

TEST(ReadItemsSection, ChecksToTheEndOfTheFile) {
    ItemsReadResult r = Read(kSettings);
    // Line 13 has three groups; the [AUTOEXEC] line 17 and the nameless item
    // line 18 come after another heading but are checked all the same.
    ASSERT_EQ(r.Problems.size(), 3u);
    EXPECT_EQ(r.Problems[0].Kind, MenuProblemKind::MissingEntryFields);
    EXPECT_EQ(r.Problems[0].Line, 13);
    EXPECT_EQ(r.Problems[1].Kind, MenuProblemKind::MissingEntryFields);
    EXPECT_EQ(r.Problems[1].Line, 17);
    EXPECT_EQ(r.Problems[2].Kind, MenuProblemKind::MissingItemName);
    EXPECT_EQ(r.Problems[2].Line, 18);
}

TEST(ReadItemsSection, WithoutItemsSection) {
    EXPECT_FALSE(Read("").FoundItems);
    EXPECT_FALSE(Read("[OPTIONS]\nUser1={a}\n; [ITEMS]\n").FoundItems);
    // A comment line is skipped while searching, an indented heading is not.
    EXPECT_TRUE(Read("  [Items]\nITEM {x}\n").FoundItems);
}

TEST(ReadItemsSection, BadLinesAreReportedAndReadAsFarAsPossible) {
    std::string longLine = std::string("{").append(600, 'n') + "}{}{}{}{}\n";
    std::string longField = std::string("{").append(300, 'f') + "}{}{}{}{ABOUT}\n";
    std::string text = "[ITEMS]\n"                   // 1
                       "ITEM no braces\n"            // 2
                       "{Broken\n"                   // 3
                       "{a}{b{c}{d}{e}\n"            // 4
                       + longLine                    // 5 and 6
                       + longField                   // 7
                       + "ITEM { }\n"                // 8
                         "{$Head without fields\n";  // 9
    ItemsReadResult r = Read(text);

    std::vector<std::pair<MenuProblemKind, int>> problems;
    for (const auto& p : r.Problems)
        problems.emplace_back(p.Kind, p.Line);
    using K = MenuProblemKind;
    // The 600-character line is read in two pieces: the first piece has an
    // unclosed group, the second begins with no "{" and is ignored.
    EXPECT_EQ(problems, (std::vector<std::pair<K, int>>{
                            {K::MissingItemName, 2},
                            {K::MissingEntryFields, 3},
                            {K::MissingEntryFields, 4},
                            {K::MissingEntryFields, 5},
                            {K::MissingItemName, 8},
                        }));

    const MenuTables& t = r.Tables;
    EXPECT_EQ(t.ItemNames, (std::vector<std::string>{"", ""}));
    ASSERT_EQ(t.Entries.size(), 5u);
    EXPECT_FALSE(t.Entries[0].Name);
    EXPECT_EQ(t.Entries[1].Name, "a");
    EXPECT_FALSE(t.Entries[1].DirPath);  // {b{c} fails; the next read finds {c}
    EXPECT_EQ(t.Entries[1].ExePath, "c");
    EXPECT_FALSE(t.Entries[2].Name);
    EXPECT_EQ(t.Entries[3].Name, std::string(255, 'f'));
    EXPECT_EQ(t.Entries[3].Keyword, "ABOUT");
    EXPECT_FALSE(t.Entries[4].Name);  // "{$Head..." is never closed
}

TEST(ReadItemsSection, EntriesBeforeTheFirstItemTakeIdsButNoMenu) {
    ItemsReadResult r = Read("[ITEMS]\n{Loose}{}{}{}{}\nITEM {M}\n{In}{}{}{}{}\n");
    EXPECT_TRUE(r.Problems.empty());
    EXPECT_EQ(r.Tables.EntryCount, 2);
    EXPECT_EQ(r.Tables.EntryCounts, std::vector<int>{1});
    EXPECT_EQ(r.Tables.LeadingEntries(), 1);
    EXPECT_EQ(r.Tables.Entries[1].Name, "In");
}

TEST(ReadItemsSection, HeadingMarkAnywhereSkipsTheFieldCheck) {
    // "$" anywhere on the line skips the check; only a "$" in the name makes
    // a heading.
    ItemsReadResult r = Read("[ITEMS]\nITEM {M}\n{Cost}{}{}{$5}\n");
    EXPECT_TRUE(r.Problems.empty());
    ASSERT_EQ(r.Tables.Entries.size(), 1u);
    EXPECT_EQ(r.Tables.Entries[0].Switches, "$5");
    EXPECT_EQ(r.Tables.Entries[0].RunMode, 1);
}

}  // namespace
