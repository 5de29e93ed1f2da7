#include "platform/help/viewer/viewer_model.h"

#include <gtest/gtest.h>

namespace platform::help {
namespace {

HelpFile sample() {
    ParseResult result = parseHelpFile("@help Sample\n"
                                       "@topic intro Introduction\n"
                                       "First see [[keys]], then [[mouse|the mouse]].\n"
                                       "line 2\nline 3\nline 4\nline 5\n"
                                       "Last: [[mouse]]\n"
                                       "@topic keys Keys\n"
                                       "Back to [[intro]].\n"
                                       "@topic mouse Mouse\n"
                                       "Nothing to follow.\n");
    EXPECT_TRUE(std::holds_alternative<HelpFile>(result));
    return std::get<HelpFile>(std::move(result));
}

TEST(HelpViewerModel, WrapsLinesAtBlanks) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::pair<int, int>> rows;  // column, length
    };
    const Case cases[] = {
        {"", 10, {{0, 0}}},
        {"short", 10, {{0, 5}}},
        {"exactly ten", 11, {{0, 11}}},
        {"one two three", 8, {{0, 7}, {8, 5}}},
        {"a   b", 2, {{0, 1}, {4, 1}}},
        {"abcdefghij", 4, {{0, 4}, {4, 4}, {8, 2}}},
        {"x abcdefghij", 5, {{0, 1}, {2, 5}, {7, 5}}},
    };
    for (const Case& c : cases) {
        std::vector<Row> rows = wrapLine(c.text, 3, c.width);
        std::vector<std::pair<int, int>> got;
        for (const Row& row : rows) {
            EXPECT_EQ(row.line, 3);
            got.emplace_back(row.column, row.length);
        }
        EXPECT_EQ(got, c.rows) << "\"" << c.text << "\" in " << c.width;
    }
}

TEST(HelpViewerModel, OpensTopicsFollowsLinksAndGoesBack) {
    ViewerModel model(sample());
    model.setViewSize(40, 3);
    EXPECT_EQ(model.page(), ViewerModel::Page::Index);
    EXPECT_FALSE(model.canGoBack());

    model.openTopic(0);
    ASSERT_EQ(model.page(), ViewerModel::Page::Topic);
    EXPECT_EQ(model.selectedLink(), -1);

    // Tab order runs through the links and wraps; the last one scrolls into view.
    model.nextLink();
    model.nextLink();
    model.nextLink();
    EXPECT_EQ(model.selectedLink(), 2);
    EXPECT_EQ(model.topRow(), 3);
    model.nextLink();
    EXPECT_EQ(model.selectedLink(), 0);
    EXPECT_EQ(model.topRow(), 0);
    model.previousLink();
    EXPECT_EQ(model.selectedLink(), 2);

    ASSERT_TRUE(model.followSelected());
    EXPECT_EQ(model.topic(), 2);

    // Back returns to the same place in the topic one came from.
    ASSERT_TRUE(model.back());
    EXPECT_EQ(model.topic(), 0);
    EXPECT_EQ(model.selectedLink(), 2);
    EXPECT_EQ(model.topRow(), 3);

    model.showIndex();
    EXPECT_EQ(model.page(), ViewerModel::Page::Index);
    EXPECT_EQ(model.indexSelection(), 0);
    ASSERT_TRUE(model.back());
    EXPECT_EQ(model.topic(), 0);
    ASSERT_TRUE(model.back());
    EXPECT_EQ(model.page(), ViewerModel::Page::Index);
    EXPECT_FALSE(model.back());
}

TEST(HelpViewerModel, FollowsTheLinkUnderAClickAcrossWrappedRows) {
    ViewerModel model(sample());
    model.openTopic(0);
    // "First see Keys, then the mouse." wrapped at 24 columns puts
    // "the mouse" on two rows: "First see Keys, then the" / "mouse.".
    model.setViewSize(24, 10);
    std::vector<LinkSpan> spans = model.linkSpans();
    ASSERT_GE(spans.size(), 3u);
    EXPECT_EQ(spans[0].row, 0);
    EXPECT_EQ(spans[0].column, 10);
    EXPECT_EQ(spans[1].link, 1);
    EXPECT_EQ(spans[2].link, 1);
    EXPECT_EQ(spans[2].row, 1);

    EXPECT_FALSE(model.followAt(2, 0));  // plain text
    ASSERT_TRUE(model.followAt(2, 1));   // "mouse" on the second row
    EXPECT_EQ(model.topic(), 2);
    model.back();
    ASSERT_TRUE(model.followAt(11, 0));
    EXPECT_EQ(model.topic(), 1);
}

}  // namespace
}  // namespace platform::help
