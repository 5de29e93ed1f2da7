// Tagging in a running Palvern: the bulk commands, the tagged total, tagging
// by wildcard through the TAGFILES dialog, and the tagged names.
#include <gtest/gtest.h>

#include <unistd.h>

#include "filepanel/tagging.h"
#include "resources/PALVERN.H"
#include "tests/palvern/filepanel_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;

class TaggingFlow : public ::testing::Test {
protected:
    void SetUp() override {
        work = prefix.addDrive('d', "disk") / "work";
        fs::create_directories(work);
    }

    // Starts Palvern in the work directory with only drive D listed.
    void Start(PalvernRun& run) {
        run.settings("[OPTIONS]\nIgnoreDrives=c\n[ITEMS]\nITEM {&Files}\n{&About}{}{}{}{ABOUT}\n");
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    }

    // The name of each entry line as the list shows it, with its extension.
    static std::string LineName(const std::string& line) { return ListEntryName(ParseListLine(line)); }

    int Index(PalvernRun& run, const std::string& name) {
        const std::vector<std::string> lines = run.entryLines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (LineName(lines[i]) == name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no line " << name;
        return -1;
    }

    std::vector<std::string> Tagged(PalvernRun& run) {
        const std::vector<std::string> lines = run.listLines();
        std::vector<std::string> names;
        for (int i : run.harness().listSelection(Shell.FileListBox))
            names.push_back(LineName(lines[static_cast<std::size_t>(i)]));
        return names;
    }

    void Tag(PalvernRun& run, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const int i = Index(run, name);
            run.call([i] { SendMessage(Shell.FileListBox, LB_SELITEMRANGE, TRUE, MAKELPARAM(i, i)); });
        }
    }

    void File(const char* name, std::size_t size) { TestPrefix::write(work / name, std::string(size, 'x')); }

    // The directory SUB and the files a, b and c of a byte each.
    void SubAndThreeFiles() {
        fs::create_directories(work / "sub");
        File("a", 1);
        File("b", 1);
        File("c", 1);
    }

    DrivePrefix prefix;
    fs::path work;
};

using Names = std::vector<std::string>;

TEST_F(TaggingFlow, TagAllLeavesDirectoriesAsTheyWere) {
    fs::create_directories(work / "kept");
    fs::create_directories(work / "other");
    File("one.txt", 1);
    File("two", 2);
    PalvernRun run(prefix);
    Start(run);
    Tag(run, {"KEPT"});

    run.call([] { TagAll(); });
    EXPECT_EQ(Tagged(run), (Names{"KEPT", "one.txt", "two"}));

    run.call([] { UntagAll(); });
    EXPECT_EQ(Tagged(run), Names{});
}

TEST_F(TaggingFlow, InvertTwiceRestoresTheFileTags) {
    SubAndThreeFiles();
    PalvernRun run(prefix);
    Start(run);
    Tag(run, {"SUB", "b"});

    run.call([] { InvertTags(); });
    EXPECT_EQ(Tagged(run), (Names{"SUB", "a", "c"}));
    run.call([] { InvertTags(); });
    EXPECT_EQ(Tagged(run), (Names{"SUB", "b"}));
}

TEST_F(TaggingFlow, ToggleFlipsTheCurrentLineOfAnyKind) {
    fs::create_directories(work / "sub");
    File("a", 1);
    PalvernRun run(prefix);
    Start(run);
    const int sub = Index(run, "SUB");
    run.call([sub] { SendMessage(Shell.FileListBox, LB_SETCARETINDEX, static_cast<WPARAM>(sub), 0); });
    run.call([] { ToggleTag(); });
    EXPECT_EQ(Tagged(run), Names{"SUB"});
    run.call([] { ToggleTag(); });
    EXPECT_EQ(Tagged(run), Names{});
}

// Space flips the current line's tag; Insert flips it and moves on to the
// next line, leaving the tags as they are; with Ctrl or Shift the keys keep
// the list's own meaning.
TEST_F(TaggingFlow, SpaceAndInsertToggleTheCurrentLine) {
    SubAndThreeFiles();
    PalvernRun run(prefix);
    Start(run);
    auto& h = run.harness();
    auto caret = [&] {
        LRESULT line = LB_ERR;
        run.call([&] { line = SendMessage(Shell.FileListBox, LB_GETCURSEL, 0, 0); });
        return static_cast<int>(line);
    };
    h.key(VK_HOME);  // the first line alone is selected: SUB
    EXPECT_EQ(Tagged(run), Names{"SUB"});
    h.key(VK_SPACE);
    EXPECT_EQ(Tagged(run), Names{});
    h.key(VK_INSERT);
    EXPECT_EQ(Tagged(run), Names{"SUB"});
    EXPECT_EQ(caret(), Index(run, "a"));
    h.key(VK_INSERT);
    h.key(VK_INSERT);
    EXPECT_EQ(Tagged(run), (Names{"SUB", "a", "b"}));
    EXPECT_EQ(caret(), Index(run, "c"));
    h.key(VK_SPACE);
    h.key(VK_SPACE);
    h.key(VK_SPACE);
    EXPECT_EQ(Tagged(run), (Names{"SUB", "a", "b", "c"}));
    EXPECT_EQ(caret(), Index(run, "c"));
    h.key(VK_INSERT);  // on c: untags it and moves on to the drive line
    EXPECT_EQ(Tagged(run), (Names{"SUB", "a", "b"}));
    EXPECT_EQ(caret(), Index(run, "c") + 1);
    h.key(VK_INSERT);  // the last line: tagged, and the caret stays
    EXPECT_EQ(caret(), Index(run, "c") + 1);
    EXPECT_EQ(run.harness().listSelection(Shell.FileListBox).size(), 4u);
    h.key(VK_HOME);
    h.key(VK_SPACE, platform::ModShift);  // the list's own: the range from the anchor
    EXPECT_EQ(Tagged(run), Names{"SUB"});
}

TEST_F(TaggingFlow, TaggedTotalCountsDirectoriesAndReadsSizeLetters) {
    fs::create_directories(work / "sub");
    File("small", 100);
    File("medium", 250);
    File("left.out", 7);
    // A sparse file of 200,000,000 bytes: its size column reads "195312K".
    {
        const fs::path big = work / "big.img";
        TestPrefix::write(big, "");
        ASSERT_EQ(truncate(big.c_str(), 200000000), 0);
    }
    PalvernRun run(prefix);
    Start(run);
    run.script().whenBox("Tagged Files", "OK", 0);

    const struct {
        std::initializer_list<const char*> tags;
        const char* text;
    } cases[] = {
        {{"small", "medium", "SUB"}, "3 files tagged for\n350 total bytes."},
        {{"medium"}, "1 file tagged for\n250 total bytes."},
        {{}, "0 files tagged for\n0 total bytes."},
        {{"big.img", "small"}, "2 files tagged for\n199999588 total bytes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        run.call([] { UntagAll(); });
        Tag(run, c.tags);
        run.script().clear();
        run.script().whenBox("Tagged Files", "OK");
        run.call([] { ShowTaggedTotal(Shell.MainWindow); });
        ASSERT_EQ(run.script().seen().size(), 1u);
        const SeenBox& box = run.script().seen()[0];
        EXPECT_EQ(box.caption, "Tagged Files");
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, platform::dialogs::BoxIcon::Information);
        EXPECT_EQ(box.buttons, Names{"OK"});
    }
}

TEST_F(TaggingFlow, ByNameTagsTheMatchingFiles) {
    fs::create_directories(work / "docs");
    for (const char* name : {"readme", "makefile", "readme.txt", "a", "abc", "abc.doc"})
        File(name, 1);
    const struct {
        const char* pattern;  // nullptr: Cancel
        Names tagged;
    } cases[] = {
        {"*.", {"a", "abc", "makefile", "readme"}},
        {"*.TXT", {"readme.txt"}},
        {"A*", {"a", "abc"}},
        {"", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern ? c.pattern : "(cancel)");
        PalvernRun run(prefix);
        Start(run);
        if (c.pattern)
            run.script().whenDialog("Palvern Wildcard File Selection", {{IDC_TAGFILES_PATTERN, c.pattern, {}}},
                                    IDC_TAGFILES_OK);
        else
            run.script().whenBoxId("Palvern Wildcard File Selection", IDC_TAGFILES_CANCEL);
        run.call([] { TagByName(); });
        EXPECT_EQ(Tagged(run), c.tagged);
        EXPECT_TRUE(run.script().unanswered().empty());
        EXPECT_TRUE(run.script().unusedRules().empty());
    }
}

TEST_F(TaggingFlow, ByNameOpensWithTheDefaultPatternAndAddsToTags) {
    File("readme", 1);
    File("notes.txt", 1);
    PalvernRun run(prefix);
    Start(run);
    Tag(run, {"notes.txt"});
    // Pressing OK on the dialog as it opens uses its "*." pattern.
    run.script().whenBoxId("Palvern Wildcard File Selection", IDC_TAGFILES_OK);
    run.call([] { TagByName(); });
    EXPECT_EQ(Tagged(run), (Names{"notes.txt", "readme"}));
}

TEST_F(TaggingFlow, ListTaggedNamesKeepsToTheRoom) {
    fs::create_directories(work / "sub");
    File("a.bat", 1);
    File("b.bat", 1);
    File("c", 1);
    PalvernRun run(prefix);
    Start(run);
    Tag(run, {"SUB", "a.bat", "b.bat", "c"});
    const struct {
        WORD room;
        const char* names;
    } cases[] = {{10, "a.bat"}, {12, "a.bat b.bat"}, {14, "a.bat b.bat c"}, {5, ""}, {128, "a.bat b.bat c"}};
    for (const auto& c : cases) {
        std::string out = "stale";
        run.call([&] { ListTaggedNames(out, c.room); });
        EXPECT_EQ(out, c.names) << "room " << c.room;
    }
}

// More lines than the 16-bit words of LB_SELITEMRANGE can number: every tag
// lands on its own line.
TEST_F(TaggingFlow, ListsPastSixtyFiveThousandLines) {
    PalvernRun run(prefix);
    Start(run);
    constexpr int kLines = 70000;
    run.call([] {
        SendMessage(Shell.FileListBox, WM_SETREDRAW, FALSE, 0);
        SendMessage(Shell.FileListBox, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < kLines; ++i) {
            ListEntry entry;
            entry.Attribute = ATTR_ARCHIVE;
            entry.Size = 1;
            entry.TrueSize = 1;
            entry.Name = std::string("F").append(std::to_string(i));
            SendMessage(Shell.FileListBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatListLine(entry).c_str()));
        }
        DriveLineCount = 0;
    });
    LRESULT count = 0;
    run.call([&] {
        TagAll();
        count = SendMessage(Shell.FileListBox, LB_GETSELCOUNT, 0, 0);
    });
    EXPECT_EQ(count, kLines);
    run.call([&] {
        UntagAll();
        count = SendMessage(Shell.FileListBox, LB_GETSELCOUNT, 0, 0);
    });
    EXPECT_EQ(count, 0);
    run.call([] {
        SendMessage(Shell.FileListBox, LB_SETCARETINDEX, 65537, 0);
        ToggleTag();
    });
    EXPECT_EQ(run.harness().listSelection(Shell.FileListBox), std::vector<int>{65537});
}

}  // namespace
