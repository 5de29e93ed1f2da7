// The copy and move dialogs in a running Palvern: the current file copied or
// moved (COPY, MOVE) and the tagged files (TCOPY, TMOVE), each dialog filled
// and answered by the box script, the files checked on the host afterwards.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fileops/file_dialogs.h"
#include "menus/keywords.h"
#include "resources/PALVERN.H"
#include "tests/palvern/file_flow_fixture.h"
#include "tests/support/local_time.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;

const char* const kSafeCopy = "Palvern SAFE File Copy";
const char* const kFastCopy = "Palvern FAST File Copy";
const char* const kMoveTagged = "Palvern Move Tagged Files";
const char* const kMoveOne = "Palvern Move One File";

class CopyDialogsFlow : public FileFlow {
protected:
    void SetUp() override {
        FileFlow::SetUp();
        other = prefix.addDrive('e', "other");
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            DrivePrefix::file(work / name, 3, 2001, 5, 6, 7, 8, 10);
        TestPrefix::write(work / "Quarterly Report.txt", "the report");
    }

    void Start(int shareTime = 1) {
        StartWith("ShareTime=" + std::to_string(shareTime) + "\n", "ITEM {&Files}\n{&About}{}{}{}{ABOUT}\n");
    }

    fs::path other;
};

TEST_F(CopyDialogsFlow, CopyOneFileToAnotherDriveAndToANewName) {
    Start();
    // To another drive: the file keeps its name and its date.
    run.script().whenDialog(kSafeCopy, {{IDC_ONEFILECOPY_DEST, std::string("E:"), {}}}, IDC_ONEFILECOPY_OK);
    KeywordOn("a.txt", "COPY");
    EXPECT_EQ(TestPrefix::read(other / "a.txt"), "xxx");
    EXPECT_EQ(ModifiedAt(other / "a.txt"), ModifiedAt(work / "a.txt"));
    EXPECT_EQ(TestPrefix::read(work / "a.txt"), "xxx");

    // To a name that is no directory: a copy under that name, as typed in
    // lower case, beside it in the list; and to two destinations at once.
    run.script().whenDialog(kSafeCopy, {{IDC_ONEFILECOPY_DEST, std::string("NEW.TXT;SUB"), {}}}, IDC_ONEFILECOPY_OK);
    KeywordOn("b.txt", "COPY");
    EXPECT_EQ(TestPrefix::read(work / "new.txt"), "xxx");
    EXPECT_EQ(TestPrefix::read(work / "sub" / "b.txt"), "xxx");
    EXPECT_FALSE(fs::exists(work / "NEW.TXT"));

    // A file shown by its alias keeps its host name in another directory.
    const std::string alias = run.shownName("Quarterly Report.txt");
    ASSERT_FALSE(alias.empty());
    run.script().whenDialog(kSafeCopy, {{IDC_ONEFILECOPY_DEST, std::string("E:\\"), {}}}, IDC_ONEFILECOPY_OK);
    KeywordOn(alias, "COPY");
    EXPECT_EQ(TestPrefix::read(other / "Quarterly Report.txt"), "the report");
    EXPECT_EQ(TestPrefix::read(work / "Quarterly Report.txt"), "the report");

    // A directory line copies nothing.
    run.script().whenDialog(kSafeCopy, {{IDC_ONEFILECOPY_DEST, std::string("E:"), {}}}, IDC_ONEFILECOPY_OK);
    KeywordOn("SUB", "COPY");
    EXPECT_FALSE(fs::exists(other / "sub"));
    EXPECT_TRUE(run.script().unanswered().empty());
    for (const SeenBox& box : Boxes())
        EXPECT_EQ(box.kind, platform::headless::BoxKind::Dialog) << box.caption << ": " << box.text;
}

TEST_F(CopyDialogsFlow, CopyTaggedFilesKeepsTheirDates) {
    Start(0);
    DrivePrefix::file(work / "b.txt", 5, 1995, 12, 24, 18, 30, 0);
    run.call([] { RefreshFileList(0); });
    Tag({"a.txt", "b.txt", "SUB"});
    run.script().whenDialog(kFastCopy, {{IDC_FILECOPY_DEST, std::string("E:"), {}}}, IDC_FILECOPY_OK);
    Keyword("TCOPY");
    EXPECT_EQ((std::set<std::string>{"a.txt", "b.txt"}), [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(other))
            names.insert(entry.path().filename().string());
        return names;
    }());
    for (const char* name : {"a.txt", "b.txt"}) {
        EXPECT_EQ(TestPrefix::read(other / name), TestPrefix::read(work / name)) << name;
        EXPECT_EQ(ModifiedAt(other / name), ModifiedAt(work / name)) << name;
    }
    // Copied away from the listed directory: the list and its tags stay.
    EXPECT_EQ(TagCount(), 3u);

    // Update only, onto copies that are as new: nothing copied, and the box
    // says why.
    run.script().clear();
    TestPrefix::write(other / "a.txt", "changed there");
    DrivePrefix::stamp(other / "a.txt", 2020, 1, 1, 0, 0, 0);
    DrivePrefix::stamp(other / "b.txt", 2020, 1, 1, 0, 0, 0);
    run.script().whenDialog(kFastCopy, {{IDC_FILECOPY_DEST, std::string("E:"), {}}, {IDC_FILECOPY_UPDATE, {}, 1u}},
                            IDC_FILECOPY_OK);
    run.script().whenBox("Palvern Update", "OK");
    Keyword("TCOPY");
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text,
              "No files were updated.  All files in the destination directory are newer than their counterparts "
              "that were tagged in this directory.");
    EXPECT_EQ(TestPrefix::read(other / "a.txt"), "changed there");

    // Onto an existing file: refused before anything is copied, here or to
    // the destinations after it.
    run.script().clear();
    run.script().whenDialog(kFastCopy, {{IDC_FILECOPY_DEST, std::string("C.TXT SUB"), {}}}, IDC_FILECOPY_OK);
    run.script().whenBox("Bad Destination", "OK");
    Keyword("TCOPY");
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "Destination for multiple file copy must be a directory.");
    EXPECT_EQ(TestPrefix::read(work / "c.txt"), "xxx");
    EXPECT_TRUE(fs::is_empty(work / "sub"));

    // Into a subdirectory, then into the listed directory itself: each file
    // refused there as a copy onto itself, then the list rebuilt.
    run.script().clear();
    run.script().whenDialog(kFastCopy, {{IDC_FILECOPY_DEST, std::string("SUB,."), {}}}, IDC_FILECOPY_OK);
    run.script().whenBox("Bad Destination", "OK", 2);
    run.script().setUnexpected(platform::headless::Unexpected::PressDefault);
    Keyword("TCOPY");
    EXPECT_EQ(TestPrefix::read(work / "sub" / "a.txt"), "xxx");
    EXPECT_EQ(TagCount(), 0u);
}

TEST_F(CopyDialogsFlow, MoveTaggedAndMoveOne) {
    Start();
    Tag({"a.txt", "b.txt"});
    run.script().whenDialog(kMoveTagged, {{IDC_FILEMOVE_DEST, std::string("E:"), {}}}, IDC_FILEMOVE_OK);
    Keyword("TMOVE");
    for (const char* name : {"a.txt", "b.txt"}) {
        EXPECT_FALSE(fs::exists(work / name)) << name;
        EXPECT_EQ(TestPrefix::read(other / name), "xxx") << name;
    }
    EXPECT_EQ(Index("a.txt"), -1);
    EXPECT_EQ(TagCount(), 0u);
    EXPECT_TRUE(run.script().unanswered().empty());

    // One file, by its alias, into a directory: its host name kept.
    const std::string alias = run.shownName("Quarterly Report.txt");
    ASSERT_FALSE(alias.empty());
    run.script().whenDialog(kMoveOne, {{IDC_ONEFILEMOVE_DEST, std::string("SUB"), {}}}, IDC_ONEFILEMOVE_OK);
    KeywordOn(alias, "MOVE");
    EXPECT_EQ(TestPrefix::read(work / "sub" / "Quarterly Report.txt"), "the report");
    EXPECT_FALSE(fs::exists(work / "Quarterly Report.txt"));

    // To a new name on another drive.
    run.script().whenDialog(kMoveOne, {{IDC_ONEFILEMOVE_DEST, std::string("E:\\C2.TXT"), {}}}, IDC_ONEFILEMOVE_OK);
    KeywordOn("c.txt", "MOVE");
    EXPECT_EQ(TestPrefix::read(other / "c2.txt"), "xxx");
    EXPECT_FALSE(fs::exists(work / "c.txt"));

    // A tagged move into a file is refused, the files left where they are.
    DrivePrefix::file(work / "d.txt", 3, 2001, 5, 6, 7, 8, 10);
    run.call([] { RefreshFileList(0); });
    Tag({"d.txt"});
    run.script().clear();
    run.script().whenDialog(kMoveTagged, {{IDC_FILEMOVE_DEST, std::string("E:\\C2.TXT"), {}}}, IDC_FILEMOVE_OK);
    run.script().whenBox("Bad Destination", "OK");
    Keyword("TMOVE");
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "Destination for multiple file move must be a directory.");
    EXPECT_EQ(TestPrefix::read(work / "d.txt"), "xxx");
    EXPECT_EQ(TagCount(), 1u);
}

// D:\WORK\MNT is another file system mounted inside the drive's target, so
// that a rename from the work directory into it fails as the host allows
// no rename across file systems.
class MoveAcrossFileSystems : public CopyDialogsFlow {
protected:
    void SetUp() override {
        CopyDialogsFlow::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a second file system below the drive needs root";
        mountPoint = work / "mnt";
        fs::create_directories(mountPoint);
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = true;
    }

    void TearDown() override {
        if (mounted && umount(mountPoint.c_str()) != 0)
            umount2(mountPoint.c_str(), MNT_DETACH);
        CopyDialogsFlow::TearDown();
    }

    fs::path mountPoint;
    bool mounted = false;
};

// A move that the host cannot rename goes as a move to another drive does:
// the copy whole and dated, then the original gone, and no box.
TEST_F(MoveAcrossFileSystems, FilesAreCopiedThenDeleted) {
    DrivePrefix::file(work / "b.txt", 5, 1995, 12, 24, 18, 30, 0);
    Start();
    const std::time_t aDate = ModifiedAt(work / "a.txt");
    run.script().whenDialog(kMoveOne, {{IDC_ONEFILEMOVE_DEST, std::string("MNT"), {}}}, IDC_ONEFILEMOVE_OK);
    KeywordOn("a.txt", "MOVE");
    EXPECT_EQ(TestPrefix::read(mountPoint / "a.txt"), "xxx");
    EXPECT_EQ(ModifiedAt(mountPoint / "a.txt"), aDate);
    EXPECT_FALSE(fs::exists(work / "a.txt"));

    run.call([] { RefreshFileList(0); });
    Tag({"b.txt", "c.txt"});
    run.script().whenDialog(kMoveTagged, {{IDC_FILEMOVE_DEST, std::string("D:\\WORK\\MNT"), {}}}, IDC_FILEMOVE_OK);
    Keyword("TMOVE");
    EXPECT_EQ(TestPrefix::read(mountPoint / "b.txt"), "xxxxx");
    EXPECT_EQ(ModifiedAt(mountPoint / "b.txt"), LocalTime(1995, 12, 24, 18, 30, 0));
    EXPECT_EQ(TestPrefix::read(mountPoint / "c.txt"), "xxx");
    EXPECT_FALSE(fs::exists(work / "b.txt"));
    EXPECT_FALSE(fs::exists(work / "c.txt"));
    EXPECT_TRUE(run.script().unanswered().empty());
    for (const SeenBox& box : Boxes())
        EXPECT_EQ(box.kind, platform::headless::BoxKind::Dialog) << box.caption << ": " << box.text;
}

// A directory cannot follow: the box says so, and the tree stays whole.
TEST_F(MoveAcrossFileSystems, ADirectoryStaysWithABoxThatSaysWhy) {
    TestPrefix::write(work / "sub" / "in.txt", "inside");
    Start();
    run.script().whenDialog("Palvern File Rename", {{IDC_RENAME_NAME, std::string("MNT\\SUB"), {}}}, IDC_RENAME_OK);
    run.script().whenBox("Can't Move", "OK");
    KeywordOn("SUB", "RENAME");
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text,
              "The directory D:\\WORK\\SUB cannot be moved to another file system; it is left where it is.");
    EXPECT_EQ(TestPrefix::read(work / "sub" / "in.txt"), "inside");
    EXPECT_TRUE(fs::is_empty(mountPoint));
}

// Cancel, and id 2, end each dialog with nothing done and the tags kept.
TEST_F(CopyDialogsFlow, CancelDoesNothing) {
    Start();
    struct {
        const char* keyword;
        const char* caption;
        int field;
        int cancel;
    } const cases[] = {
        {"TCOPY", kSafeCopy, IDC_FILECOPY_DEST, IDC_FILECOPY_CANCEL},
        {"TMOVE", kMoveTagged, IDC_FILEMOVE_DEST, IDC_FILEMOVE_CANCEL},
        {"COPY", kSafeCopy, IDC_ONEFILECOPY_DEST, IDC_ONEFILECOPY_CANCEL},
        {"MOVE", kMoveOne, IDC_ONEFILEMOVE_DEST, IDC_ONEFILEMOVE_CANCEL},
    };
    Tag({"a.txt", "b.txt"});
    for (const auto& c : cases) {
        for (const int button : {c.cancel, static_cast<int>(IDCANCEL)}) {
            SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(button));
            run.script().clear();
            run.script().whenDialog(c.caption, {{c.field, std::string("E:"), {}}}, button);
            KeywordOn("a.txt", c.keyword);
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_TRUE(fs::is_empty(other));
            EXPECT_EQ(TestPrefix::read(work / "a.txt"), "xxx");
            EXPECT_EQ(TagCount(), 2u);
        }
    }
}

}  // namespace
