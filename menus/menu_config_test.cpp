#include "menus/menu_config.h"

#include <gtest/gtest.h>

#include "core/shell_state.h"
#include "platform/api.h"

namespace {

struct MenuRow {
    std::string text;
    UINT id;
    UINT state;  // the flags GetMenuState reports, masked below
};

constexpr UINT kStateMask = MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_MENUBARBREAK;

std::vector<MenuRow> Rows(HMENU popup) {
    std::vector<MenuRow> rows;
    int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        GetMenuString(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        rows.push_back(
            {text, GetMenuItemID(popup, i), GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & kStateMask});
    }
    return rows;
}

bool operator==(const MenuRow& a, const MenuRow& b) { return a.text == b.text && a.id == b.id && a.state == b.state; }

void PrintTo(const MenuRow& r, std::ostream* os) {
    *os << "{\"" << r.text << "\", " << r.id << ", 0x" << std::hex << r.state << std::dec << "}";
}

MenuTables Tables(const char* text) { return ReadItemsSection(SplitSettingsLines(text)).Tables; }

const char* const kItems = "[ITEMS]\n"
                           "ITEM {&Programs}\n"
                           "{&Notepad}{C:\\WINDOWS}{NOTEPAD.EXE}{}{MAXIMIZE}\n"
                           "{$Tools}\n"
                           "{}{}{HIDDEN.EXE}{}{}\n"
                           "{-&About}{}{}{}{ABOUT}\n"
                           "{+Second}{}{}{}{}\n"
                           "{-+Both}{}{}{}{}\n"
                           "ITEM {&Session}\n"
                           "{Restart}{}{}{}{restart}\n"
                           "{Reboot}{}{}{}{REBOOT}\n"
                           "{$-Heading}\n";

TEST(BuildMenuBar, SeparatorsBreaksHeadingsAndIds) {
    MenuTables t = Tables(kItems);
    HMENU bar = BuildMenuBar(t, true);
    ASSERT_TRUE(bar);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    char title[64] = {};
    GetMenuString(bar, 1, title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(title, "&Session");

    // The nameless entry (id 3) shows nowhere, and ids after it keep their
    // place in the file.
    std::vector<MenuRow> programs = {
        {"&Notepad", 1, 0},       {"Tools", 2, MF_DISABLED}, {"", 0, MF_SEPARATOR}, {"&About", 4, 0},
        {"", 0, MF_MENUBARBREAK}, {"Second", 5, 0},          {"", 0, MF_SEPARATOR}, {"Both", 6, 0},
    };
    EXPECT_EQ(Rows(GetSubMenu(bar, 0)), programs);
    std::vector<MenuRow> session = {
        {"Restart", 7, 0},
        {"Reboot", 8, 0},
        {"", 0, MF_SEPARATOR},
        {"Heading", 9, MF_DISABLED},
    };
    EXPECT_EQ(Rows(GetSubMenu(bar, 1)), session);
    DestroyMenu(bar);
}

TEST(BuildMenuBar, RestartAndRebootAreGreyedOutsideTheRootCopy) {
    MenuTables t = Tables(kItems);
    HMENU bar = BuildMenuBar(t, false);
    std::vector<MenuRow> rows = Rows(GetSubMenu(bar, 1));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].state, MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(rows[1].state, MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(rows[3].state, MF_DISABLED);
    DestroyMenu(bar);
}

TEST(BuildMenuBar, EntriesBeforeTheFirstItemAndEmptyItems) {
    MenuTables t = Tables("[ITEMS]\n{Loose}{}{}{}{}\nITEM {A}\n{One}{}{}{}{}\nITEM {}\n{Two}{}{}{}{}\n");
    HMENU bar = BuildMenuBar(t, true);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(Rows(GetSubMenu(bar, 0)), (std::vector<MenuRow>{{"One", 2, 0}}));
    EXPECT_EQ(Rows(GetSubMenu(bar, 1)), (std::vector<MenuRow>{{"Two", 3, 0}}));
    DestroyMenu(bar);
}

TEST(BuildCaptionText, RoleWordAndOptionalCaption) {
    EXPECT_EQ(BuildCaptionText("ROOT", ""), " Palvern 2.10a [ROOT]");
    EXPECT_EQ(BuildCaptionText("ADDL", "Office"), " Palvern 2.10a [ADDL] - Office");
}

}  // namespace
