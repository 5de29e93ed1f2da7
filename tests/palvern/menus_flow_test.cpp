// The menu configuration of a running Palvern: the menu bar of [ITEMS], the
// boxes that report bad lines, the function-key labels and the alarm slots.
#include <gtest/gtest.h>

#include "tests/palvern/filepanel_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;
using Icon = platform::dialogs::BoxIcon;

// One menu item as a test sees it. The defaulted comparison lets EXPECT_EQ check a whole vector of
// rows at once, so order and count are tested along with the contents.
struct Row {
    std::string text;
    UINT id;
    UINT state;
    friend bool operator==(const Row&, const Row&) = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison of rows fails. The stream
// goes back to decimal after the state, or the id of the next row would print in hex.
void PrintTo(const Row& r, std::ostream* os) {
    *os << "{\"" << r.text << "\", " << r.id << ", 0x" << std::hex << r.state << std::dec << "}";
}

// Walks the menu by position, because separators and column breaks have no id of their own to look
// them up by.
std::vector<Row> Rows(HMENU menu) {
    std::vector<Row> rows;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Zero-filled so that an item without text, such as a separator, reads as an empty string.
        char text[128] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // Other flags, such as a check mark, are masked out so that the expected rows need only
        // these four.
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION)
                     & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_MENUBARBREAK);
        rows.push_back({text, GetMenuItemID(menu, i), state});
    }
    return rows;
}

// The boxes are compared with the whole text, so the double spaces and line breaks count too. Only
// the line number varies.
std::string FewFieldsText(int line) {
    return "Your configuration file: \n\n     C:\\WINDOWS\\PALVERN.INI\n\ncontains an error at line "
           + std::to_string(line)
           + ".  Palvern found the end of that line while it was expecting more fields of data.  Be sure that each "
             "entry contains five sets of braces { }, even if some of them may be empty.\n\nPV will continue to run "
             "with what it has, but you should check your configuration as soon as possible.";
}

std::string NoItemNameText(int line) {
    return "Your configuration file: \n\n     C:\\WINDOWS\\PALVERN.INI\n\ncontains an error at line "
           + std::to_string(line)
           + ".  Palvern found the end of that line while looking for the item name.  Be sure that each item line "
             "contains a set of braces { } containing the item name.\n\nPV will continue to run without this item, "
             "but you should check your configuration as soon as possible.";
}

class MenusFlow : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one gets its own prefix. The drive
    // has to exist before run.start receives its directory.
    void SetUp() override { start = prefix.addDrive('d', "disk"); }

    DrivePrefix prefix;
    fs::path start;
};

const char* const kSettings = "[OPTIONS]\n"                                        // 1
                              "WinClose=0\n"                                       // 2
                              "\n"                                                 // 3
                              "[ITEMS]\n"                                          // 4
                              "; programs first\n"                                 // 5
                              "ITEM {&Programs}\n"                                 // 6
                              "{&Editor}{C:\\WINDOWS}{NOTEPAD.EXE}{}{MAXIMIZE}\n"  // 7, id 1
                              "\n"                                                 // 8
                              "{$Tools}\n"                                         // 9, id 2
                              "{Three groups}{D:\\}{X.EXE}\n"                      // 10, id 3
                              "{}{}{NOBODY.EXE}{}{}\n"                             // 11, id 4
                              "   ; an indented comment\n"                         // 12
                              "{-E&xit}{}{}{}{EXIT}\n"                             // 13, id 5
                              "{+&Next column}{}{}{}{icon}\n"                      // 14, id 6
                              "ITEM {&Session}\n"                                  // 15
                              "{Res&tart}{}{}{}{restart}\n"                        // 16, id 7
                              "[AUTOEXEC]\n"                                       // 17
                              "{Later}{}{}\n";                                     // 18

TEST_F(MenusFlow, ItemsSectionBecomesTheMenuBar) {
    PalvernRun run(prefix);
    run.settings(kSettings);
    // Set before the start, since the bad lines are reported while the program is starting and
    // each box needs its answer.
    run.script().whenBox("Config Error", "OK", 0);
    run.start(start);
    ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();

    // One box per bad line, with its number counted from the top of the
    // file; the [AUTOEXEC] line after [ITEMS] is checked too.
    const std::vector<SeenBox>& seen = run.script().seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, "Config Error");
    EXPECT_EQ(seen[0].text, FewFieldsText(10));
    EXPECT_EQ(seen[0].icon, Icon::Information);
    EXPECT_EQ(seen[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(seen[1].text, FewFieldsText(18));

    HMENU bar = 0;
    std::vector<Row> top, programs, session;
    // The rows are gathered inside run.call and compared after it returns; the captured variables
    // must outlive the call.
    run.call([&] {
        bar = GetMenu(Shell.MainWindow);
        top = Rows(bar);
        programs = Rows(GetSubMenu(bar, 0));
        session = Rows(GetSubMenu(bar, 1));
    });
    ASSERT_EQ(bar, Menus.MenuBar);
    ASSERT_EQ(top.size(), 2u);
    // Only the texts are checked here. For an item that opens a submenu, GetMenuState returns the
    // submenu's item count in the high byte, so eight items would look like MF_SEPARATOR.
    EXPECT_EQ(top[0].text, "&Programs");
    EXPECT_EQ(top[1].text, "&Session");
    // The leading $, - or + is dropped from the text: $ disables the item, - puts a separator
    // before it and + a column break, each as a row with id 0. The nameless item has no row but
    // keeps id 4, so E&xit is 5.
    EXPECT_EQ(programs, (std::vector<Row>{
                            {"&Editor", 1, 0},
                            {"Tools", 2, MF_DISABLED},
                            {"Three groups", 3, 0},
                            {"", 0, MF_SEPARATOR},
                            {"E&xit", 5, 0},
                            {"", 0, MF_MENUBARBREAK},
                            {"&Next column", 6, 0},
                        }));
    // Restarting is available only in the root instance, so the expected state depends on how this
    // run started.
    UINT restartState = Shell.IsRoot ? 0 : MF_GRAYED | MF_DISABLED;
    EXPECT_EQ(session, (std::vector<Row>{{"Res&tart", 7, restartState}}));

    // The entries behind the ids, the nameless one included.
    ASSERT_EQ(Menus.Entries.size(), 7u);
    // An entry's index is its id minus one: index 2 is "Three groups", id 3. Its missing groups
    // leave Switches unset and RunMode at 1.
    EXPECT_EQ(Menus.Entries[2].ExePath, "X.EXE");
    EXPECT_FALSE(Menus.Entries[2].Switches);
    EXPECT_EQ(Menus.Entries[2].RunMode, 1);
    EXPECT_FALSE(Menus.Entries[3].Name);
    EXPECT_EQ(Menus.Entries[3].ExePath, "NOBODY.EXE");
    EXPECT_EQ(Menus.Entries[4].Keyword, "EXIT");
    EXPECT_EQ(Menus.Entries[5].RunMode, 2);
}

TEST_F(MenusFlow, BadLinesOfEveryKindKeepTheProgramRunning) {
    std::string text = "[ITEMS]\n"              // 1
                       "ITEM without braces\n"  // 2
                       "{"
                       + std::string(600, 'n')
                       + "}{}{}{}{}\n"  // 3 and 4
                         "ITEM {"
                       + std::string(300, 'T')
                       + "}\n"  // 5
                         "{"
                       + std::string(300, 'f')
                       + "}{}{}{}{ABOUT}\n"         // 6
                         "{unclosed{x}{y}{z}{w}\n"  // 7
                         "ITEM {Last}\n"            // 8
                         "{Fine}{}{}{}{}\n";        // 9
    PalvernRun run(prefix);
    run.settings(text);
    run.script().whenBox("Config Error", "OK", 0);
    run.start(start);
    ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();

    std::vector<std::string> texts;
    for (const SeenBox& box : run.script().seen())
        texts.push_back(box.text);
    // A first group that fails is not reported when the four after it are
    // there (line 7).
    EXPECT_EQ(texts, (std::vector<std::string>{NoItemNameText(2), FewFieldsText(3)}));

    ASSERT_EQ(Menus.ItemNames.size(), 3u);
    // The ITEM line without braces still adds a menu, with an empty name, so the lines below it
    // have one to belong to.
    EXPECT_EQ(Menus.ItemNames[0], "");
    // Names are cut to 255 characters without a box, for menus and items alike.
    EXPECT_EQ(Menus.ItemNames[1], std::string(255, 'T'));
    ASSERT_EQ(Menus.Entries.size(), 4u);
    EXPECT_FALSE(Menus.Entries[0].Name);
    EXPECT_EQ(Menus.Entries[1].Name, std::string(255, 'f'));
    EXPECT_EQ(Menus.Entries[1].Keyword, "ABOUT");
    EXPECT_FALSE(Menus.Entries[2].Name);
    // The unclosed first group costs only the name: {x} is still read as the second group and {w}
    // as the fifth.
    EXPECT_EQ(Menus.Entries[2].DirPath, "x");
    EXPECT_EQ(Menus.Entries[2].Keyword, "w");
    EXPECT_EQ(Menus.Entries[3].Name, "Fine");
    int count = 0;
    run.call([&] { count = GetMenuItemCount(GetMenu(Shell.MainWindow)); });
    EXPECT_EQ(count, 3);
}

TEST_F(MenusFlow, FunctionKeyLabels) {
    PalvernRun run(prefix);
    run.settings("[OPTIONS]\n"
                 "User1={Editor}{C:\\}{NOTEPAD.EXE}{}{}\n"
                 "User2={ }{}{}{}{}\n"
                 "User3={A name far too long for a label}{}{X.EXE}{}{}\n"
                 "User4={}{}{Y.EXE}{}{}\n"
                 "User12={Last key}{}{}{}{ABOUT}\n"
                 "[ITEMS]\nITEM {&Files}\n{&About}{}{}{}{ABOUT}\n");
    run.start(start);
    ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();

    // UserN fills index N - 1. A blank name stays a blank, while User4, which has a program but no
    // name, gets an empty label just like the keys not set at all.
    const char* expected[FUNCTION_KEY_COUNT] = {"Editor", " ",       "A name far too lon", "", "", "", "", "", "", "",
                                                "",       "Last key"};
    for (int i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(KeyTable[i].Label, expected[i]);
    }
    EXPECT_STREQ(KeyTable[9].KeyName, "F10");
    EXPECT_STREQ(KeyTable[0].KeyName, "F1 ");
    EXPECT_EQ(KeyTable[12].Label, "Parent Directory  ");
    // The name is already cut to 18 characters in the settings, not just in the label.
    EXPECT_EQ(UserSettings.FunctionKeys[2].Name, "A name far too lon");
    EXPECT_EQ(UserSettings.FunctionKeys[2].ExePath, "X.EXE");
    EXPECT_EQ(UserSettings.FunctionKeys[11].Keyword, "ABOUT");
    EXPECT_FALSE(UserSettings.FunctionKeys[4].Name);
    EXPECT_EQ(UserSettings.FunctionKeys[4].RunMode, 1);

    // The labels are painted beside their keys, in one column, each whole
    // up to its 18 characters.
    auto editor = run.harness().find("Editor");
    auto longName = run.harness().find("A name far too lon");
    auto last = run.harness().find("Last key");
    ASSERT_TRUE(editor && longName && last) << run.harness().text();
    // An equal first value means the same column, and a growing second value means F1 stands above
    // F3 and F3 above F12.
    EXPECT_EQ(editor->first, longName->first);
    EXPECT_EQ(editor->first, last->first);
    EXPECT_LT(editor->second, longName->second);
    EXPECT_LT(longName->second, last->second);
    EXPECT_FALSE(run.harness().contains("A name far too long"));
}

TEST_F(MenusFlow, AlarmSlotsAndCaption) {
    PalvernRun run(prefix);
    run.settings("[OPTIONS]\nPVCaption=Office\n"
                 "[ALARM]\nEnabled1=1\nTime1=07:30\nMessage1=Stand up\nEvent1={Clock}{}{}{}{ABOUT}\n"
                 "Enabled2=0\nTime2=7:30\n"
                 "Enabled3=1\nTime3=23:5\n"
                 "[ITEMS]\nITEM {&Files}\n{&About}{}{}{}{ABOUT}\n");
    run.start(start);
    ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    const auto& slots = UserSettings.AlarmSlots;
    EXPECT_EQ(slots[0].Enabled, 1);
    EXPECT_EQ(slots[0].Armed, 1);
    EXPECT_EQ(slots[0].Hour, 7);
    EXPECT_EQ(slots[0].Minute, 30);
    EXPECT_EQ(slots[0].Message, "Stand up");
    // The event is kept as written, braces included, rather than split into fields.
    EXPECT_EQ(slots[0].Event, "{Clock}{}{}{}{ABOUT}");
    // The minute is read from the fourth character on.
    EXPECT_EQ(slots[1].Enabled, 0);
    EXPECT_EQ(slots[1].Armed, 0);
    EXPECT_EQ(slots[1].Hour, 7);
    // In "7:30" the fourth character is the final 0, so the minute is 0 and not 30. In "23:5" it
    // is the 5, giving minute 5.
    EXPECT_EQ(slots[1].Minute, 0);
    EXPECT_EQ(slots[2].Hour, 23);
    EXPECT_EQ(slots[2].Minute, 5);
    EXPECT_EQ(slots[4].Event, "");

    // PVCaption is appended after the role word, which is taken from the running shell because it
    // can differ between runs.
    EXPECT_EQ(Shell.CaptionText, std::string(" Palvern 2.10a [") + RoleWord(Shell) + "] - Office");
}

}  // namespace
