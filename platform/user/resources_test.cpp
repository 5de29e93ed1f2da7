// Resource lookup by name and number, and what USER builds from the tables.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/object_tables.h"
#include "platform/user/resources.h"
#include "platform/user/user.h"
#include "platform/user/window_support.h"

namespace {

const platform::ResourceTable& Table() {
    static const platform::ResourceTable table = [] {
        platform::ResourceTable t;
        t.dialogs.push_back({"CMDLINE", "Command Line", WS_POPUP | WS_CAPTION, 10, 10, 200, 60, "Helv", 8, {}});
        t.dialogs.push_back({"#12", "By number", WS_POPUP, 0, 0, 10, 10, "", 0, {}});
        t.menus.push_back({"Main",
                           {{"&File",
                             0,
                             MF_POPUP,
                             {{"&Open", 10, MF_STRING, {}}, {"", 0, MF_SEPARATOR, {}}, {"E&xit", 11, MF_GRAYED, {}}}},
                            {"&Help", 20, MF_STRING, {}}}});
        t.strings.push_back({5, "Five"});
        return t;
    }();
    return table;
}

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetWindowSystem();
        instance = platform::createInstance(Table(), "TEST");
    }
    void TearDown() override {
        platform::destroyInstance(instance);
        platform::resetWindowSystem();
    }
    HINSTANCE instance = 0;
};

TEST_F(Resources, FoundByNameWithoutRegardToCaseAndByNumber) {
    const platform::ResourceTable* t = platform::instanceResources(instance);
    ASSERT_EQ(t, &Table());
    ASSERT_NE(t->findDialog("cmdline"), nullptr);
    EXPECT_EQ(t->findDialog("cmdline")->caption, "Command Line");
    ASSERT_NE(t->findDialog(MAKEINTRESOURCE(12)), nullptr);
    EXPECT_EQ(t->findDialog(MAKEINTRESOURCE(12))->caption, "By number");
    EXPECT_EQ(t->findDialog("NOSUCH"), nullptr);
    EXPECT_EQ(t->findDialog(nullptr), nullptr);
    EXPECT_EQ(platform::instanceResources(0), nullptr);
    EXPECT_EQ(platform::instanceModuleName(instance), "TEST");

    char buffer[8];
    EXPECT_EQ(LoadString(instance, 5, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "Five");
    EXPECT_EQ(LoadString(instance, 5, buffer, 3), 2) << "held to the buffer";
    EXPECT_STREQ(buffer, "Fi");
    EXPECT_EQ(LoadString(instance, 6, buffer, sizeof buffer), 0);
    EXPECT_FALSE(LoadAccelerators(instance, "None"));
}

TEST_F(Resources, LoadMenuBuildsTheBarWithItsPopups) {
    HMENU bar = LoadMenu(instance, "MAIN");
    ASSERT_TRUE(IsMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_TRUE(IsMenu(file));
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 10u);
    EXPECT_TRUE(GetMenuState(file, 11, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(bar, 1), 20u);
    char text[16];
    GetMenuString(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&File");
    // Changes by command reach into the pop-ups.
    EnableMenuItem(bar, 11, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_FALSE(GetMenuState(file, 11, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file)) << "the pop-ups go with their bar";
    EXPECT_FALSE(DestroyMenu(bar));
}

TEST_F(Resources, ObjectTablesShrinkAsObjectsAreMade) {
    platform::HeapSpace user = platform::userHeapSpace();
    platform::HeapSpace gdi = platform::gdiHeapSpace();
    EXPECT_EQ(user.total, 65536u);
    EXPECT_EQ(gdi.total, 65536u);
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Counted";
    RegisterClass(&wc);
    for (int i = 0; i < 10; ++i)
        CreateWindow("Counted", "", WS_OVERLAPPED, 0, 0, 80, 80, 0, 0, instance, nullptr);
    CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_LT(platform::userHeapSpace().free, user.free);
    EXPECT_LT(platform::gdiHeapSpace().free, gdi.free);
}

}  // namespace
