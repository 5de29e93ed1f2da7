// Palvern on the screen of a terminal of 80 x 24: the screen is 80 x 30 and
// the person sees 24 rows of it at a time. A position saved on a larger
// screen leaves no part of the main window out of reach, and every entry of
// the default menus can be highlighted and is then in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/palvern/filepanel_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr platform::CellSize kScreen{80, 30};
constexpr platform::CellSize kView{80, 24};

std::string DefaultSettings() {
    std::ifstream in(fs::path(PALVERN_SOURCE_DIR) / "resources" / "defaults" / "PALVERN.INI", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string WithoutMnemonics(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

bool Inside(const platform::CellRect& inner, const platform::CellRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
           && inner.bottom <= outer.bottom;
}

class ScreenReachFlow : public ::testing::Test {
protected:
    void SetUp() override { start = prefix.addDrive('d', "disk"); }

    DrivePrefix prefix;
    fs::path start;
};

// StartX and StartY as POSITION saved them on a 100 x 35 terminal: the
// window is moved in so that it fits, each of its controls is on the
// screen, and the settings file keeps the saved place.
TEST_F(ScreenReachFlow, PositionSavedOnALargerScreenIsMovedInAndKept) {
    PalvernRun run(prefix, kScreen);
    run.harness().setViewSize(kView);
    const std::string settings = "[OPTIONS]\nWinClose=0\nStartX=96\nStartY=64\n[ITEMS]\nITEM {&File}\n"
                                 "{&Save window position}{}{}{}{POSITION}\n";
    run.settings(settings);
    run.start(start);
    ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();

    const RECT screen{0, 0, kScreen.cols * 8, kScreen.rows * 16};
    RECT window{};
    std::vector<RECT> controls;
    run.call([&] {
        GetWindowRect(Shell.MainWindow, &window);
        for (HWND c = GetWindow(Shell.MainWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(c, &r);
            controls.push_back(r);
        }
    });
    EXPECT_GE(window.left, screen.left);
    EXPECT_GE(window.top, screen.top);
    EXPECT_LE(window.right, screen.right);
    EXPECT_LE(window.bottom, screen.bottom);
    ASSERT_FALSE(controls.empty());
    for (const RECT& r : controls)
        EXPECT_TRUE(r.left >= screen.left && r.top >= screen.top && r.right <= screen.right
                    && r.bottom <= screen.bottom)
            << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
    EXPECT_EQ(TestPrefix::read(run.windows() / "PALVERN.INI"), settings);
}

// Every entry of the default menus that can be chosen is highlighted in
// turn by Down, and each time the pull-down (with the bar above it) fits in
// the 24 rows a person sees, the highlighted entry inside it; headings are
// passed by and drawn as entries are, not grey; Right and Left move between
// the columns of a menu with a column break.
TEST_F(ScreenReachFlow, EveryEntryOfTheDefaultMenusIsHighlightedInView) {
    PalvernRun run(prefix, kScreen);
    run.harness().setViewSize(kView);
    run.settings(DefaultSettings());
    run.start(start);
    auto& h = run.harness();
    ASSERT_TRUE(h.programRunning()) << h.text();

    struct Menu {
        std::string title;
        std::vector<std::string> choosable;
        bool columns = false;
    };
    std::vector<Menu> menus;
    run.call([&] {
        HMENU bar = GetMenu(Shell.MainWindow);
        for (int i = 0; i < GetMenuItemCount(bar); ++i) {
            char title[128] = {};
            GetMenuString(bar, static_cast<UINT>(i), title, sizeof title, MF_BYPOSITION);
            Menu menu{WithoutMnemonics(title), {}};
            HMENU popup = GetSubMenu(bar, i);
            for (int k = 0; k < GetMenuItemCount(popup); ++k) {
                UINT state = GetMenuState(popup, static_cast<UINT>(k), MF_BYPOSITION);
                char text[128] = {};
                GetMenuString(popup, static_cast<UINT>(k), text, sizeof text, MF_BYPOSITION);
                if (!(state & (MF_SEPARATOR | MF_DISABLED | MF_GRAYED)) && text[0])
                    menu.choosable.push_back(WithoutMnemonics(text));
                if (state & MF_MENUBARBREAK)
                    menu.columns = true;
            }
            menus.push_back(menu);
        }
    });
    ASSERT_GE(menus.size(), 2u);

    h.key('P', platform::ModAlt);  // the first menu
    for (std::size_t m = 0; m < menus.size(); ++m) {
        SCOPED_TRACE(menus[m].title);
        if (m > 0) {
            h.key(VK_ESCAPE);  // back to the bar, then to its next item, open
            h.key(VK_RIGHT);
            h.key(VK_DOWN);
        }
        std::vector<std::string> seen;
        for (std::size_t step = 0; step < menus[m].choosable.size(); ++step) {
            seen.push_back(h.highlightedText());
            auto area = h.focusWindow();
            auto entry = h.focusControl();
            ASSERT_TRUE(area && entry);
            EXPECT_LE(area->bottom - area->top, kView.rows) << seen.back() << "\n" << h.text();
            EXPECT_LE(area->right - area->left, kView.cols) << seen.back();
            EXPECT_TRUE(Inside(*entry, *area)) << seen.back();
            h.key(VK_DOWN);
        }
        EXPECT_EQ(h.highlightedText(), seen.front()) << "round to the first";
        std::vector<std::string> expected = menus[m].choosable;
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected) << h.text();
    }
    h.key(VK_ESCAPE);
    h.key(VK_ESCAPE);

    // The first menu's heading is drawn as its entries are; its column break
    // takes Right to the next column, not to the next menu.
    ASSERT_TRUE(menus[0].columns);
    h.key('P', platform::ModAlt);
    const std::string first = h.highlightedText();
    h.key(VK_RIGHT);
    const std::string beside = h.highlightedText();
    EXPECT_NE(beside, first);
    EXPECT_NE(std::find(menus[0].choosable.begin(), menus[0].choosable.end(), beside), menus[0].choosable.end())
        << beside;
    h.key(VK_LEFT);
    EXPECT_EQ(h.highlightedText(), first);
    auto heading = h.find("Editors and shells");
    auto entry = h.find("Shell here");
    ASSERT_TRUE(heading && entry) << h.text();
    EXPECT_EQ(h.cell(heading->first, heading->second).fg, h.cell(entry->first + 1, entry->second).fg);
    platform::Cell cell = h.cell(heading->first, heading->second);
    EXPECT_EQ(RGB(cell.fg.r, cell.fg.g, cell.fg.b), GetSysColor(COLOR_MENUTEXT));
    h.key(VK_ESCAPE);
    h.key(VK_ESCAPE);
}

}  // namespace
