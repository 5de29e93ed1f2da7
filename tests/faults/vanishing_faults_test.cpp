// Entries that change under the list between listing and use: a directory
// removed while it is listed, a file replaced by a directory, a drive whose
// target goes while it is the current drive. Each time the program goes on,
// says what it found, and changes nothing on disk.
#include <gtest/gtest.h>

#include "filepanel/file_list.h"
#include "tests/faults/tree_snapshot.h"
#include "tests/palvern/file_flow_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::Unexpected;

class FaultsVanishing : public FileFlow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FileFlow::SetUp());
        TestPrefix::write(work / "a.txt", "alpha");
        TestPrefix::write(work / "keep.txt", "keep");
        TestPrefix::write(work / "sub" / "inner.txt", "inner");
        ASSERT_NO_FATAL_FAILURE(StartWith("", ""));
    }

    // Enter on the line of `name`, as a person opens it.
    void Open(const std::string& name) {
        const int i = Index(name);
        ASSERT_GE(i, 0) << name;
        run.call([i] { SendMessage(Shell.FileListBox, LB_SETCARETINDEX, static_cast<WPARAM>(i), 0); });
        run.harness().key(VK_RETURN);
    }

    // The captions of the boxes met so far.
    std::vector<std::string> Met() {
        std::vector<std::string> captions;
        for (const auto& box : Boxes())
            captions.push_back(box.caption);
        return captions;
    }
};

using Captions = std::vector<std::string>;

TEST_F(FaultsVanishing, DirectoryRemovedWhileListed) {
    fs::remove_all(work / "sub");
    const faults::Snapshot before = faults::snapshot(prefix.root());
    run.script().whenBox("Bad Directory", "OK");
    ASSERT_NO_FATAL_FAILURE(Open("SUB"));
    EXPECT_EQ(Met(), Captions{"Bad Directory"});
    EXPECT_TRUE(run.harness().programRunning());
    EXPECT_EQ(Index("SUB"), -1) << "the list is read again";
    EXPECT_EQ(faults::differences(before, faults::snapshot(prefix.root())), "");
}

TEST_F(FaultsVanishing, FileReplacedByADirectoryIsNotDeletedOrShredded) {
    fs::remove(work / "a.txt");
    fs::create_directories(work / "a.txt");
    TestPrefix::write(work / "a.txt" / "x", "x");
    const faults::Snapshot before = faults::snapshot(prefix.root());
    run.script().whenBox("Delete?", "OK").whenBox("Shred?", "OK").whenBox("A.TXT", "OK");
    KeywordOn("a.txt", "DELETE");
    EXPECT_EQ(Met(), Captions{"Delete?"});
    KeywordOn("a.txt", "SHRED");
    EXPECT_EQ(Met(), (Captions{"Delete?", "Shred?", "A.TXT"}));
    EXPECT_TRUE(run.harness().programRunning());
    EXPECT_EQ(faults::differences(before, faults::snapshot(prefix.root())), "");
}

TEST_F(FaultsVanishing, CurrentDriveWhoseTargetGoes) {
    fs::remove_all(disk);
    const faults::Snapshot before = faults::snapshot(prefix.root());
    run.call([] { RefreshFileList(1); });
    EXPECT_EQ(run.statusText(), "  Cannot read this directory: it is no longer there");
    EXPECT_EQ(Met(), Captions{});
    EXPECT_EQ(run.entryLines(), std::vector<std::string>{});
    run.harness().key(VK_RETURN);
    run.harness().key(VK_ESCAPE);
    EXPECT_TRUE(run.harness().programRunning());
    EXPECT_EQ(faults::differences(before, faults::snapshot(prefix.root())), "");
}

}  // namespace
