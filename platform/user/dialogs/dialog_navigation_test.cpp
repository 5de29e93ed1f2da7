#include "platform/user/dialogs/dialog_navigation.h"

#include <gtest/gtest.h>

using namespace platform::dialogs;

namespace {

// A dialog like the command line's: a group box, a group of three radio
// buttons, push buttons, a second radio group, an edit field with a label.
std::vector<NavControl> sampleDialog() {
    std::vector<NavControl> c(11);
    c[0] = {false, true, true, true, "Cleanup Options"};  // group box (never focused)
    c[1] = {true, true, true, false, "Delete &Upwards"};
    c[2] = {false, false, true, false, "Delete D&ownwards"};
    c[3] = {false, false, true, false, "Delete Cu&rrent"};
    c[4] = {true, true, true, false, "&Delete"};
    c[5] = {true, false, false, false, "&Cancel"};  // disabled
    c[6] = {true, false, true, false, "&OK"};
    c[7] = {true, true, true, false, "Load as icon"};
    c[8] = {false, false, true, false, "Run &full screen"};
    c[9] = {false, true, true, true, "&Name:"};  // label
    c[10] = {true, true, true, false, ""};       // edit
    return c;
}

}  // namespace

TEST(DialogNavigation, MnemonicOf) {
    EXPECT_EQ(mnemonicOf("&OK"), 'O');
    EXPECT_EQ(mnemonicOf("Delete Cu&rrent"), 'R');
    EXPECT_EQ(mnemonicOf("Fish && &Chips"), 'C');
    EXPECT_EQ(mnemonicOf("No mnemonic"), 0);
    EXPECT_EQ(mnemonicOf("trailing&"), 0);
}

TEST(DialogNavigation, TabSkipsDisabledAndNonStopsAndWraps) {
    auto c = sampleDialog();
    struct Case {
        std::optional<std::size_t> from;
        Direction dir;
        std::optional<std::size_t> to;
    };
    const Case cases[] = {
        {std::nullopt, Direction::Forward, 1},
        {1, Direction::Forward, 4},
        {4, Direction::Forward, 6},  // Cancel is disabled
        {6, Direction::Forward, 7},
        {7, Direction::Forward, 10},  // the label takes no focus
        {10, Direction::Forward, 1},  // wraps
        {1, Direction::Backward, 10},
        {6, Direction::Backward, 4},
        {2, Direction::Forward, 4},  // from a non-stop inside a group
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.from ? static_cast<int>(*t.from) : -1);
        EXPECT_EQ(nextTabItem(c, t.from, t.dir), t.to);
    }
}

TEST(DialogNavigation, ArrowsStayInTheGroup) {
    auto c = sampleDialog();
    EXPECT_EQ(groupRange(c, 2), (std::pair<std::size_t, std::size_t>{1, 4}));
    EXPECT_EQ(nextGroupItem(c, 1, Direction::Forward), 2u);
    EXPECT_EQ(nextGroupItem(c, 3, Direction::Forward), 1u);
    EXPECT_EQ(nextGroupItem(c, 1, Direction::Backward), 3u);
    EXPECT_EQ(nextGroupItem(c, 4, Direction::Forward), 6u);  // skips the disabled Cancel
    EXPECT_EQ(nextGroupItem(c, 8, Direction::Forward), 7u);
    EXPECT_EQ(nextGroupItem(c, 10, Direction::Forward), std::nullopt);  // alone in its group
}

TEST(DialogNavigation, MnemonicTargets) {
    auto c = sampleDialog();
    struct Case {
        char ch;
        std::optional<std::size_t> from;
        std::optional<std::size_t> to;
    };
    const Case cases[] = {
        {'o', std::nullopt, 2},  // "D&ownwards" comes before "&OK"
        {'o', 2, 6},             // pressed again, the next one
        {'R', std::nullopt, 3},
        {'c', std::nullopt, std::nullopt},  // only the disabled Cancel has it
        {'n', std::nullopt, 10},            // the label gives the edit after it
        {'f', 10, 8},
        {'z', std::nullopt, std::nullopt},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.ch);
        EXPECT_EQ(mnemonicTarget(c, t.ch, t.from), t.to);
    }
}
