#include "platform/user/dialogs/message_box_layout.h"

#include <gtest/gtest.h>

#include "platform/kernel/display_text.h"

using namespace platform::dialogs;

namespace {
const std::vector<ButtonSpec> kOk{{1, "OK"}};
const std::vector<ButtonSpec> kYesNo{{6, "&Yes"}, {7, "&No"}};
}  // namespace

TEST(MessageBoxLayout, ShortTextWithIconAndTwoButtons) {
    auto l = layoutMessageBox("DELDIR", "Are you really, REALLY sure?", BoxIcon::Exclamation, kYesNo, 80, 30);
    EXPECT_TRUE(l.hasIcon);
    EXPECT_EQ(l.lines, std::vector<std::string>{"Are you really, REALLY sure?"});
    EXPECT_EQ(l.textCol, l.iconCol + 5);
    EXPECT_GE(l.cols, l.textCol + l.textWidth + 2);
    ASSERT_EQ(l.buttons.size(), 2u);
    EXPECT_EQ(l.buttons[0].row, l.buttons[1].row);
    EXPECT_GT(l.buttons[0].row, l.textRow);
    // Centred: equal room at both sides, give or take the odd cell.
    int left = l.buttons[0].col;
    int right = l.cols - (l.buttons[1].col + l.buttons[1].width);
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_EQ(iconMark(BoxIcon::Exclamation), "(!)");
}

TEST(MessageBoxLayout, LongTextWrapsInsideTheScreen) {
    std::string text =
        "Your log file:\n\n     C:\\PV.LOG\n\n has grown beyond 50K bytes in size.  This is not something to be "
        "alarmed about, but something to be aware of.  You may prefer to delete it if you have no need for its "
        "current contents.";
    for (int screen : {80, 40}) {
        SCOPED_TRACE(screen);
        auto l = layoutMessageBox("Log File Advisory...", text, BoxIcon::Information, kOk, screen, 30);
        EXPECT_LE(l.cols + 2, screen);
        EXPECT_GT(l.lines.size(), 5u);
        EXPECT_EQ(l.lines[2], "     C:\\PV.LOG");
        for (const auto& line : l.lines)
            EXPECT_LE(static_cast<int>(line.size()), l.textWidth);
        EXPECT_LE(l.textCol + l.textWidth, l.cols);
    }
}

TEST(MessageBoxLayout, TextTallerThanTheScreenIsCutToFit) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "C:\\WORK\\FILE" + std::to_string(i) + ".TXT\n";
    auto l = layoutMessageBox("Packing List of Files: ", text, BoxIcon::None, kOk, 80, 25);
    EXPECT_FALSE(l.hasIcon);
    EXPECT_EQ(l.textCol, 2);
    EXPECT_LE(l.rows + 2, 25);
    EXPECT_EQ(l.lines.front(), "C:\\WORK\\FILE0.TXT");
}

TEST(MessageBoxLayout, WideCaptionWidensTheBox) {
    auto l =
        layoutMessageBox("Enter a program or a command of the shell: a long caption", "x", BoxIcon::None, kOk, 80, 30);
    EXPECT_GE(l.cols, 56);
}

TEST(MessageBoxLayout, Utf8TextWrapsByCellsAndNeverSplitsACharacter) {
    platform::kernel::ScopedAnsiCodePage utf8(platform::kernel::AnsiCodePage::Utf8);
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "日本語のファイル名 résumé Привет 🙂 ";
    auto l = layoutMessageBox("Ελληνικά", text, BoxIcon::None, kOk, 40, 30);
    EXPECT_GT(l.lines.size(), 3u);
    for (const auto& line : l.lines) {
        SCOPED_TRACE(line);
        EXPECT_LE(platform::kernel::textCells(line), l.textWidth);
        EXPECT_EQ(platform::kernel::boundaryAtOrBefore(line, line.size()), line.size());
        EXPECT_EQ(line.find("\xef\xbf\xbd"), std::string::npos);
    }
    std::string joined;
    for (const auto& line : l.lines)
        joined += line + " ";
    EXPECT_NE(joined.find("日本語のファイル名 résumé Привет 🙂"), std::string::npos);
    EXPECT_LE(l.cols + 2, 40);
}
