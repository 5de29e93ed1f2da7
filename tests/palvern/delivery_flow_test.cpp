// Picking up the tagged files and delivering them elsewhere, in a running
// Palvern: by the keywords, by the right mouse button, and the caption that
// counts what waits.
#include "fileops/delivery.h"

#include <gtest/gtest.h>

#include <strings.h>

#include "menus/keywords.h"
#include "tests/palvern/file_flow_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;
using platform::headless::Unexpected;

class Delivery : public FileFlow {
protected:
    void SetUp() override {
        FileFlow::SetUp();
        fs::create_directories(disk / "one");
        fs::create_directories(disk / "two");
        TestPrefix::write(work / "notes.txt", "the notes");
        TestPrefix::write(work / "readme", "the readme");
        TestPrefix::write(work / "other.dat", "left alone");
    }

    void Start() { StartWith("", "ITEM {&File}\n{E&xit}{}{}{}{EXIT}\n", Unexpected::PressDefault); }

    void GoTo(const char* directory) {
        run.call([&] { ChangeDirectory(Shell.CurrentDirectory, directory, Shell.MainWindow); });
    }

    std::string Caption() {
        std::string caption;
        run.call([&] {
            char text[256] = {};
            GetWindowText(Shell.MainWindow, text, sizeof text);
            caption = text;
        });
        return caption;
    }

    std::string NormalCaption() {
        std::string caption;
        run.call([&] { caption = Shell.CaptionText; });
        return caption;
    }
};

TEST(DeliveryCaption, CountsTheFilesWithThePluralOnlyAboveOne) {
    EXPECT_EQ(DeliveryCaption(1), " 1 File Ready for Delivery . . . ");
    EXPECT_EQ(DeliveryCaption(2), " 2 Files Ready for Delivery . . . ");
    EXPECT_EQ(DeliveryCaption(12), " 12 Files Ready for Delivery . . . ");
}

// The whole round: pick up two files (a tagged directory is untagged but not
// listed), deliver them twice, move them on, and forget them.
TEST_F(Delivery, PickUpDeliverMoveHereAndTheCaption) {
    Start();
    const std::string normal = NormalCaption();
    EXPECT_EQ(Caption(), normal);

    TagOnly({"notes.txt", "readme", "sub"});
    Keyword("PICKUP");
    EXPECT_EQ(Caption(), " 2 Files Ready for Delivery . . . ");
    EXPECT_EQ(TagCount(), 0u);

    run.script().whenBox("Packing List of Files: ", "OK");
    Keyword("PACKING");
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text, "D:\\WORK\\notes.txt\nD:\\WORK\\readme\n");

    GoTo("D:\\ONE");
    Keyword("DELIVER");
    EXPECT_EQ(TestPrefix::read(disk / "one" / "notes.txt"), "the notes");
    EXPECT_EQ(TestPrefix::read(disk / "one" / "readme"), "the readme");
    EXPECT_FALSE(fs::exists(disk / "one" / "other.dat"));
    EXPECT_GE(Index("notes.txt"), 0) << "the list shows what was delivered";
    EXPECT_EQ(Caption(), " 2 Files Ready for Delivery . . . ") << "delivery keeps the list";

    GoTo("D:\\TWO");
    Keyword("MOVEHERE");
    EXPECT_EQ(TestPrefix::read(disk / "two" / "notes.txt"), "the notes");
    EXPECT_EQ(TestPrefix::read(disk / "two" / "readme"), "the readme");
    EXPECT_FALSE(fs::exists(work / "notes.txt"));
    EXPECT_FALSE(fs::exists(work / "readme"));
    EXPECT_TRUE(fs::exists(work / "other.dat"));
    EXPECT_EQ(Caption(), normal);

    // Nothing left to deliver: the keywords do nothing.
    Keyword("DELIVER");
    Keyword("LOSE");
    Keyword("PACKING");
    ASSERT_EQ(run.script().seen().size(), 2u);
    EXPECT_EQ(run.script().seen()[1].text, "No files to deliver.");
    EXPECT_EQ(run.script().seen()[1].caption, "Packing List of Files: ");
}

TEST_F(Delivery, SurrenderCopiesAndForgetsAndLoseTouchesNothing) {
    Start();
    const std::string normal = NormalCaption();
    TagOnly({"readme"});
    Keyword("PICKUP");
    EXPECT_EQ(Caption(), " 1 File Ready for Delivery . . . ");

    GoTo("D:\\ONE");
    Keyword("SURRENDER");
    EXPECT_EQ(TestPrefix::read(disk / "one" / "readme"), "the readme");
    EXPECT_EQ(TestPrefix::read(work / "readme"), "the readme");
    EXPECT_EQ(Caption(), normal);

    GoTo("D:\\WORK");
    TagOnly({"notes.txt"});
    Keyword("PICKUP");
    Keyword("PICKUP");  // nothing tagged any more: the list stays as it was
    EXPECT_EQ(Caption(), " 1 File Ready for Delivery . . . ");
    Keyword("LOSE");
    EXPECT_EQ(Caption(), normal);
    GoTo("D:\\TWO");
    Keyword("DELIVER");
    EXPECT_FALSE(fs::exists(disk / "two" / "notes.txt"));
    EXPECT_TRUE(fs::exists(work / "notes.txt"));
    EXPECT_TRUE(run.script().seen().empty());
}

// A file shown by an alias is delivered under its own host name.
TEST_F(Delivery, AnAliasedFileKeepsItsHostName) {
    TestPrefix::write(work / "Quarterly Report.txt", "figures");
    Start();
    std::string shown;
    for (const std::string& line : run.entryLines())
        if (line.find('~') != std::string::npos)
            shown = line;
    ASSERT_FALSE(shown.empty());
    TagOnly({ListLineName(shown)});
    Keyword("PICKUP");
    GoTo("D:\\ONE");
    Keyword("DELIVER");
    EXPECT_EQ(TestPrefix::read(disk / "one" / "Quarterly Report.txt"), "figures");
}

// A name aliased only because another name beside it differs in case is
// delivered under its host name, also where the destination holds a name
// that clashes with it.
TEST_F(Delivery, ANameAliasedForAClashKeepsItsHostName) {
    TestPrefix::write(work / "ReadMe.TXT", "upper");
    TestPrefix::write(work / "readme.txt", "lower");
    TestPrefix::write(disk / "two" / "ReadMe.TXT", "already there");
    Start();
    const std::string alias = run.shownName("readme.txt");
    ASSERT_FALSE(alias.empty());
    ASSERT_FALSE(platform::text::equalsNoCase(alias, "README.TXT"));
    TagOnly({alias});
    Keyword("PICKUP");
    GoTo("D:\\ONE");
    Keyword("DELIVER");
    GoTo("D:\\TWO");
    Keyword("DELIVER");
    EXPECT_EQ(TestPrefix::read(disk / "one" / "readme.txt"), "lower");
    EXPECT_EQ(TestPrefix::read(disk / "two" / "readme.txt"), "lower");
    EXPECT_EQ(TestPrefix::read(disk / "two" / "ReadMe.TXT"), "already there");
    for (const char* directory : {"one", "two"})
        for (const auto& entry : fs::directory_iterator(disk / directory))
            EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
    EXPECT_TRUE(run.script().seen().empty());
}

// Releasing the right button over the file list picks up the tagged files.
TEST_F(Delivery, TheRightButtonPicksUp) {
    Start();
    TagOnly({"notes.txt", "other.dat"});
    int row = -1, col = -1;
    const std::vector<std::string> rows = run.harness().rows();
    for (std::size_t r = 0; r < rows.size() && row < 0; ++r) {
        const std::size_t at = rows[r].find("readme");
        if (at != std::string::npos) {
            row = static_cast<int>(r);
            col = static_cast<int>(at);
        }
    }
    ASSERT_GE(row, 0) << run.harness().text();
    run.harness().click(col, row, platform::MouseButton::Right);
    EXPECT_EQ(Caption(), " 2 Files Ready for Delivery . . . ");
    EXPECT_EQ(TagCount(), 0u);
}

}  // namespace
