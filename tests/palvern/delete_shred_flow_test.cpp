// Deleting a listed file, the tagged files and directory trees, shredding a
// file and measuring a tree, in a running Palvern, by the keywords and by the
// keys.
#include "fileops/delete_shred.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "menus/delete_commands.h"
#include "menus/keywords.h"
#include "tests/palvern/file_flow_fixture.h"
#include "tests/support/directory_chain.h"
#include "tests/support/open_hooks.h"
#include "tests/support/without_root_powers.h"

namespace {

// The most heap in use at any open of a directory entry while sampled: a
// walk of a tree opens one at every level it goes down.
struct HeapWatch {
    std::atomic<std::size_t> peak{0};

    static std::size_t inUse() {
        const struct mallinfo2 now = mallinfo2();
        return now.uordblks + now.hblkhd;
    }
    void sample() {
        const std::size_t now = inUse();
        std::size_t seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
};

HeapWatch g_heap;

}  // namespace

namespace {

namespace fs = std::filesystem;
using platform::ModAlt;
using platform::headless::SeenBox;

const char* const kCannotShred =
    "Cannot open this file for shredding.  If it exists, it may be in use by another program.";

class DeleteShred : public FileFlow {
protected:
    void SetUp() override {
        FileFlow::SetUp();
        TestPrefix::write(work / "readme", "the readme");
        TestPrefix::write(work / "notes.txt", "notes");
    }

    void Start() { StartWith("", "ITEM {&File}\n{E&xit}{}{}{}{EXIT}\n{&Shred}{}{}{}{SHRED}\n"); }

    // Walks to the line of `name` with the keys.
    void GoTo(const std::string& name) {
        const int line = Index(name);
        ASSERT_GE(line, 0) << name;
        run.harness().key(VK_HOME);
        for (int i = 0; i < line; ++i)
            run.harness().key(VK_DOWN);
    }

    std::vector<std::string> TaggedNames() {
        std::vector<std::string> names;
        const std::vector<std::string> lines = run.listLines();
        for (int i : run.harness().listSelection(Shell.FileListBox))
            names.push_back(ListLineName(lines[static_cast<std::size_t>(i)]));
        return names;
    }

    // Walks to the line of `name` with the keys and chooses File, Shred.
    void ShredWithTheKeys(const std::string& name) {
        const int line = Index(name);
        ASSERT_GE(line, 0) << name;
        run.harness().key(VK_HOME);
        for (int i = 0; i < line; ++i)
            run.harness().key(VK_DOWN);
        run.harness().key('F', ModAlt);
        run.harness().key('S');
    }
};

// The data is overwritten where it lies: a second name of the same file
// still reaches it afterwards, and holds nothing but the pattern.
TEST_F(DeleteShred, ShredOverwritesTheFileThatASecondLinkStillShows) {
    const std::string contents(100000, 's');
    TestPrefix::write(work / "secret.dat", contents);
    fs::create_directories(prefix.root() / "elsewhere");
    const fs::path twin = prefix.root() / "elsewhere" / "twin";
    ASSERT_EQ(link((work / "secret.dat").c_str(), twin.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(twin.c_str(), &before), 0);

    Start();
    run.script().whenBox("Shred?", "OK");
    KeywordOn("secret.dat", "SHRED");

    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text, "Please confirm shredding of secret.dat:");
    EXPECT_FALSE(fs::exists(work / "secret.dat"));
    EXPECT_EQ(Index("secret.dat"), -1);
    EXPECT_EQ(TestPrefix::read(twin), std::string(contents.size(), '\xF0'));
    struct stat after {};
    ASSERT_EQ(stat(twin.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(DeleteShred, ShredOfAFileWithoutExtensionAndOfAnEmptyFile) {
    TestPrefix::write(work / "empty", "");
    Start();
    run.call([] {
        ShredFile("readme.");
        ShredFile("EMPTY");
    });
    EXPECT_FALSE(fs::exists(work / "readme"));
    EXPECT_FALSE(fs::exists(work / "empty"));
    EXPECT_TRUE(run.script().seen().empty());
}

TEST_F(DeleteShred, ShredRefusesWhatItCannotOpen) {
    TestPrefix::write(work / "locked.txt", "keep me");
    chmod((work / "locked.txt").c_str(), 0444);
    TestPrefix::write(work / "held.txt", "in use");
    Start();
    run.script().whenBox("locked.txt", "OK");
    run.script().whenBox("GONE.TXT", "OK");
    run.script().whenBox("held.txt", "OK");
    const int beeps = run.harness().beeps();
    run.call([] {
        ShredFile("locked.txt");
        ShredFile("GONE.TXT");
        // Another program has it open and lets nobody write to it.
        const int holder = dos_sopen("held.txt", DOS_O_RDONLY, DOS_SH_DENYWR);
        EXPECT_GE(holder, 0);
        ShredFile("held.txt");
        dos_close(holder);
    });
    EXPECT_EQ(TestPrefix::read(work / "held.txt"), "in use");
    ASSERT_EQ(run.script().seen().size(), 3u);
    for (const SeenBox& box : run.script().seen()) {
        EXPECT_EQ(box.text, kCannotShred);
        EXPECT_EQ(box.icon, platform::dialogs::BoxIcon::Exclamation);
        EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    }
    EXPECT_GE(run.harness().beeps(), beeps + 3);
    EXPECT_EQ(TestPrefix::read(work / "locked.txt"), "keep me");
}

// A symbolic link is refused: shredding through it would wipe a file that
// may lie anywhere and then delete only the link.
TEST_F(DeleteShred, ShredRefusesALink) {
    const fs::path target = prefix.root() / "target.txt";
    TestPrefix::write(target, "precious");
    fs::create_symlink(target, work / "link.txt");
    Start();
    run.script().whenBox("link.txt", "OK");
    run.call([] { ShredFile("link.txt"); });
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text, kCannotShred);
    EXPECT_EQ(TestPrefix::read(target), "precious");
    EXPECT_TRUE(fs::is_symlink(work / "link.txt"));
}

// The name is a plain file when SHRED looks at it and a link to a file
// elsewhere by the time it is opened: the file behind the link keeps every
// byte, and the link stays.
TEST_F(DeleteShred, ShredNeverWritesThroughALinkSwappedInAtTheOpen) {
    const fs::path target = prefix.root() / "elsewhere.txt";
    TestPrefix::write(target, "another user's file");
    TestPrefix::write(work / "swap.txt", "mine");
    Start();
    run.script().whenBox("Shred?", "OK").whenBox("swap.txt", "OK");
    // Another user's move at the worst moment: when the file is opened, it
    // is first replaced by a link, as a rename over it would do after any
    // check the program made on the name.
    const std::string swapped = (fs::canonical(work) / "swap.txt").string();
    auto done = std::make_shared<bool>(false);
    testing_support::setOpenHook([&, done](const std::string& opened, testing_support::Call call) {
        if (*done || call != testing_support::Call::Open || opened != swapped)
            return;
        *done = true;
        fs::create_symlink(target, swapped + ".swap");
        fs::rename(swapped + ".swap", swapped);
    });
    KeywordOn("swap.txt", "SHRED");
    testing_support::setOpenHook({});

    EXPECT_EQ(TestPrefix::read(target), "another user's file");
    EXPECT_TRUE(fs::is_symlink(work / "swap.txt"));
    ASSERT_EQ(run.script().seen().size(), 2u);
    EXPECT_EQ(run.script().seen()[1].caption, "swap.txt");
    EXPECT_EQ(run.script().seen()[1].text, kCannotShred);
}

// A named pipe that nobody writes used to hold the program in its open
// until something wrote into the pipe; the harness's guard stops a run that
// hangs like that.
TEST_F(DeleteShred, APipeIsRefusedWithTheBoxAndStaysListed) {
    ASSERT_EQ(mkfifo((work / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((work / "queue.dat").c_str(), 0644), 0);
    Start();
    for (const char* name : {"pipe", "queue.dat"}) {
        SCOPED_TRACE(name);
        run.script().clear();
        run.script().whenBox("Shred?", "OK").whenBox(std::string(name) + (std::strchr(name, '.') ? "" : "."), "OK");
        ShredWithTheKeys(name);

        const std::vector<SeenBox>& seen = run.script().seen();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].caption, "Shred?");
        EXPECT_EQ(seen[1].text, kCannotShred);
        EXPECT_EQ(seen[1].icon, platform::dialogs::BoxIcon::Exclamation);
        EXPECT_TRUE(fs::is_fifo(work / name));
        // Still a file line of the list, after the rebuild.
        const int line = Index(name);
        ASSERT_GE(line, 0);
        const std::string shown = run.entryLines()[static_cast<std::size_t>(line)];
        EXPECT_EQ(shown.rfind("\xA0", 0), 0u) << shown;
        EXPECT_EQ(ParseListLine(shown).Directory, 0) << shown;
    }
    EXPECT_TRUE(run.harness().programRunning());
    EXPECT_EQ(TestPrefix::read(work / "notes.txt"), "notes");
}

// DELETE opens nothing: a link goes as a link, whatever it leads to, and a
// named pipe goes without anything waiting on it.
TEST_F(DeleteShred, DeleteRemovesLinksAndPipesThemselves) {
    const fs::path target = prefix.root() / "kept.txt";
    TestPrefix::write(target, "kept");
    fs::create_symlink(target, work / "link.txt");
    ASSERT_EQ(mkfifo((work / "pipe.dat").c_str(), 0644), 0);
    Start();
    run.script().whenBox("Delete?", "OK", 2);
    KeywordOn("link.txt", "DELETE");
    KeywordOn("pipe.dat", "DELETE");
    EXPECT_EQ(run.script().seen().size(), 2u);
    EXPECT_FALSE(fs::is_symlink(work / "link.txt"));
    EXPECT_FALSE(fs::exists(work / "pipe.dat"));
    EXPECT_EQ(TestPrefix::read(target), "kept");
}

TEST_F(DeleteShred, DeleteNamesAFileWithoutExtensionWithATrailingPeriod) {
    Start();
    run.script().whenBox("Delete?", "OK");
    KeywordOn("readme", "DELETE");
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text, "Please confirm deletion of readme.:");
    EXPECT_FALSE(fs::exists(work / "readme"));
    EXPECT_EQ(Index("readme"), -1);
    EXPECT_TRUE(fs::exists(work / "notes.txt"));
}

TEST_F(DeleteShred, DeleteListedFileKeepsReadOnlyFilesAndDirectories) {
    TestPrefix::write(work / "ro.dat", "read only");
    chmod((work / "ro.dat").c_str(), 0444);
    Start();
    run.script().whenBox("Read/Only File", "OK");
    const int ro = Index("ro.dat");
    const int sub = Index("SUB");
    const std::size_t lines = run.listLines().size();
    run.call([&] {
        DeleteListedFile(Shell.MainWindow, ro, 1, 1, 0, "ro.dat");  // warned
        DeleteListedFile(Shell.MainWindow, ro, 0, 1, 0, "ro.dat");  // silently kept
        DeleteListedFile(Shell.MainWindow, sub, 1, 0, 1, "SUB.");
    });
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text,
              "File is READ ONLY.  You must change that attribute first, then you can delete it.");
    EXPECT_EQ(run.script().seen()[0].icon, platform::dialogs::BoxIcon::Exclamation);
    EXPECT_TRUE(fs::exists(work / "ro.dat"));
    EXPECT_TRUE(fs::is_directory(work / "sub"));
    EXPECT_EQ(run.listLines().size(), lines);

    // A file that may go loses its line at once, before any rebuild.
    const int notes = Index("notes.txt");
    run.call([&] { DeleteListedFile(Shell.MainWindow, notes, 1, 0, 0, "notes.txt"); });
    EXPECT_FALSE(fs::exists(work / "notes.txt"));
    EXPECT_EQ(run.listLines().size(), lines - 1);
    EXPECT_EQ(Index("notes.txt"), -1);
}

// ---- The tagged files -------------------------------------------------------------

const char* const kDeleteHead = "Please confirm deletion of:  ";

TEST_F(DeleteShred, TheDeleteKeyAsksOnceAndDeletesTheTaggedFilesOnly) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "ro.txt"})
        TestPrefix::write(work / name, name);
    chmod((work / "ro.txt").c_str(), 0444);
    Start();
    // Home selects the first line (SUB) alone, Down the next one (a.txt)
    // alone, and Shift+Down draws the range on.
    GoTo("SUB");
    run.harness().key(VK_DOWN);
    run.harness().key(VK_DOWN, platform::ModShift);
    run.harness().key(VK_DOWN, platform::ModShift);

    // No: nothing changes, the tags included.
    run.script().whenBox("Batch Delete", "No");
    run.harness().key(VK_DELETE);
    ASSERT_EQ(run.script().seen().size(), 1u);
    const SeenBox asked = run.script().seen()[0];
    EXPECT_EQ(asked.text, std::string(kDeleteHead) + "a.txt b.txt c.txt");
    EXPECT_EQ(std::string(kDeleteHead).size(), 29u);
    EXPECT_EQ(asked.icon, platform::dialogs::BoxIcon::Question);
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(TaggedNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_TRUE(fs::exists(work / name)) << name;

    // A tagged read-only file and a tagged directory stay, without a word.
    KeywordOn("ro.txt", "TOGGLE");
    KeywordOn("SUB", "TOGGLE");
    EXPECT_EQ(TaggedNames(), (std::vector<std::string>{"SUB", "a.txt", "b.txt", "c.txt", "ro.txt"}));
    run.script().clear();
    run.script().whenBox("Batch Delete", "Yes");
    run.harness().key(VK_DELETE);
    ASSERT_EQ(run.script().seen().size(), 1u) << run.script().seen().back().caption;
    EXPECT_EQ(run.script().seen()[0].text, std::string(kDeleteHead) + "a.txt b.txt c.txt ro.txt");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        EXPECT_FALSE(fs::exists(work / name)) << name;
        EXPECT_EQ(Index(name), -1) << name;
    }
    EXPECT_EQ(TestPrefix::read(work / "ro.txt"), "ro.txt");
    EXPECT_TRUE(fs::is_directory(work / "sub"));
    EXPECT_EQ(TestPrefix::read(work / "notes.txt"), "notes");
    EXPECT_EQ(TestPrefix::read(work / "readme"), "the readme");
    EXPECT_GE(Index("ro.txt"), 0);
}

// ", etc... " depends on the length of the text alone.
TEST(DeleteConfirmation, EtcFollowsOnceTheTextPasses142Characters) {
    const struct {
        std::size_t namesLength;
        bool etc;
    } cases[] = {{0, false}, {17, false}, {113, false}, {114, true}, {127, true}};
    for (const auto& c : cases) {
        const std::string names(c.namesLength, 'n');
        const std::string text = DeleteConfirmationText(names);
        SCOPED_TRACE(c.namesLength);
        EXPECT_EQ(text.rfind(kDeleteHead + names, 0), 0u);
        EXPECT_EQ(text.size(), 29 + c.namesLength + (c.etc ? 9 : 0));
        EXPECT_EQ(text.size() >= 9 && text.substr(text.size() - 9) == ", etc... ", c.etc);
    }
}

TEST_F(DeleteShred, ManyTaggedFilesFillTheQuestionUpToItsRoom) {
    for (int i = 0; i < 40; ++i)
        TestPrefix::write(work / ("file" + std::to_string(10 + i) + ".txt"), "x");
    Start();
    run.call([] { RunKeyword(Shell.MainWindow, "TAGALL"); });
    run.script().whenBox("Batch Delete", "Yes");
    run.harness().key(VK_DELETE);
    ASSERT_EQ(run.script().seen().size(), 1u);
    const std::string text = run.script().seen()[0].text;
    EXPECT_LE(text.size(), 165u);
    EXPECT_GT(text.size(), 142u);
    EXPECT_EQ(text.substr(text.size() - 9), ", etc... ");
    // Every tagged file went, those the question had no room for too.
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(fs::exists(work / ("file" + std::to_string(10 + i) + ".txt"))) << i;
    EXPECT_TRUE(fs::is_directory(work / "sub"));
}

// The list is rebuilt while the question waits (which drops every tag): the
// files asked about are the ones deleted, and no other.
TEST_F(DeleteShred, ARebuildWhileTheQuestionWaitsLosesNoTaggedFile) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        TestPrefix::write(work / name, name);
    Start();
    TagOnly({"b.txt", "d.txt"});
    ASSERT_EQ(TaggedNames(), (std::vector<std::string>{"b.txt", "d.txt"}));
    run.script().setUnexpected(platform::headless::Unexpected::Leave);
    run.harness().key(VK_DELETE);
    ASSERT_EQ(run.script().seen().size(), 1u);
    // A new file sorts before the tagged ones, moving every line down.
    TestPrefix::write(work / "a0.txt", "new");
    run.call([] { RefreshFileList(1); });
    EXPECT_TRUE(TaggedNames().empty());
    run.harness().key(VK_RETURN);  // Yes, the default
    EXPECT_FALSE(fs::exists(work / "b.txt"));
    EXPECT_FALSE(fs::exists(work / "d.txt"));
    for (const char* name : {"a.txt", "a0.txt", "c.txt", "notes.txt", "readme"})
        EXPECT_TRUE(fs::exists(work / name)) << name;
}

// ---- Directory trees ----------------------------------------------------------------

class DeleteTree : public DeleteShred {
protected:
    void SetUp() override {
        DeleteShred::SetUp();
        outside = prefix.root() / "outside";
        fs::create_directories(outside / "deep");
        TestPrefix::write(outside / "keep.dat", "outside the tree");
        TestPrefix::write(outside / "deep" / "more.dat", "more");
        tree = work / "tree";
        fs::create_directories(tree / "sub" / "inner");
        TestPrefix::write(tree / "ro.dat", "read only");
        chmod((tree / "ro.dat").c_str(), 0444);
        TestPrefix::write(tree / ".hidden", "hidden");
        TestPrefix::write(tree / "sub" / "Long Name.text", "aliased");
        TestPrefix::write(tree / "sub" / "inner" / "x.bin", std::string(2048, 'x'));
        fs::create_directory_symlink(outside, tree / "sub" / "elsewhere");
        fs::create_symlink(outside / "keep.dat", tree / "file.lnk");
    }

    void ExpectOutsideUntouched() {
        EXPECT_EQ(TestPrefix::read(outside / "keep.dat"), "outside the tree");
        EXPECT_EQ(TestPrefix::read(outside / "deep" / "more.dat"), "more");
    }

    fs::path outside;
    fs::path tree;
};

TEST_F(DeleteTree, DeldirOnAFileLineSaysItIsNoDirectory) {
    Start();
    run.script().whenBox("DELDIR", "OK");
    KeywordOn("notes.txt", "DELDIR");
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text, "Current selection is not a directory.");
    EXPECT_EQ(run.script().seen()[0].icon, platform::dialogs::BoxIcon::Information);
    EXPECT_TRUE(fs::exists(work / "notes.txt"));
}

// Enter answers No to either question, and either No keeps the tree.
TEST_F(DeleteTree, DeldirAsksTwiceWithNoTheDefaultBothTimes) {
    Start();
    run.script().setUnexpected(platform::headless::Unexpected::PressDefault);
    KeywordOn("TREE", "DELDIR");
    ASSERT_EQ(run.script().seen().size(), 1u);
    const SeenBox first = run.script().seen()[0];
    EXPECT_EQ(first.caption, "DELDIR");
    EXPECT_EQ(first.text,
              "The directory TREE is about to become a piece of history.  Are you prepared to deal with that?");
    EXPECT_EQ(first.icon, platform::dialogs::BoxIcon::Question);
    EXPECT_EQ(first.buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(first.pressed, "No (default)");

    run.script().clear();
    run.script().whenBox("DELDIR", "Yes");
    KeywordOn("TREE", "DELDIR");
    ASSERT_EQ(run.script().seen().size(), 2u);
    const SeenBox second = run.script().seen()[1];
    EXPECT_EQ(second.text, "Are you really, REALLY sure?");
    EXPECT_EQ(second.icon, platform::dialogs::BoxIcon::Exclamation);
    EXPECT_EQ(second.pressed, "No (default)");
    EXPECT_TRUE(fs::exists(tree / "ro.dat"));
    EXPECT_TRUE(fs::exists(tree / "sub" / "inner" / "x.bin"));
}

TEST_F(DeleteTree, DeldirRemovesTheTreeAndNothingALinkInItLeadsTo) {
    Start();
    run.script().whenBox("DELDIR", "Yes", 2);
    std::string current;
    run.call([&] { current = ReadCurrentDirectory(); });
    KeywordOn("TREE", "DELDIR");
    EXPECT_EQ(run.script().seen().size(), 2u);  // no report: everything went
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(Index("TREE"), -1);
    ExpectOutsideUntouched();
    EXPECT_TRUE(fs::is_directory(work / "sub"));
    EXPECT_EQ(TestPrefix::read(work / "notes.txt"), "notes");
    std::string now;
    run.call([&] { now = ReadCurrentDirectory(); });
    EXPECT_EQ(now, current);
}

// DELDIR on the line of a link to a directory deletes the link alone.
TEST_F(DeleteTree, DeldirOnALinkedDirectoryDeletesTheLink) {
    fs::create_directory_symlink(outside, work / "linked");
    Start();
    run.script().whenBox("DELDIR", "Yes", 2);
    KeywordOn("LINKED", "DELDIR");
    EXPECT_EQ(run.script().seen().size(), 2u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(work / "linked")));
    ExpectOutsideUntouched();
}

TEST_F(DeleteTree, ADirectoryThatCannotBeReadIsLeftWholeAndNamed) {
    fs::create_directories(tree / "locked");
    TestPrefix::write(tree / "locked" / "inside.dat", "locked in");
    chmod((tree / "locked").c_str(), 0);
    fs::create_directories(tree / "listonly");
    TestPrefix::write(tree / "listonly" / "seen.dat", "listed, not reachable");
    chmod((tree / "listonly").c_str(), 0600);
    Start();
    bool lowered = false;
    std::unique_ptr<WithoutRootsPowers> powers;
    run.call([&] {
        powers = std::make_unique<WithoutRootsPowers>();
        lowered = powers->ok();
    });
    if (!lowered) {
        run.call([&] { powers.reset(); });
        chmod((tree / "locked").c_str(), 0755);
        chmod((tree / "listonly").c_str(), 0755);
        GTEST_SKIP() << "running as root, and the capabilities that let root read any directory could not be "
                        "given up";
    }

    run.script().whenBox("Palvern DirSize", "OK");
    KeywordOn("TREE", "DIRSIZE");
    ASSERT_EQ(run.script().seen().size(), 1u);
    const std::string size = run.script().seen()[0].text;
    EXPECT_NE(size.find("\n\n2 directories could not be read."), std::string::npos) << size;

    run.script().clear();
    run.script().whenBox("DELDIR", "Yes", 2).whenBox("DELDIR", "OK");
    KeywordOn("TREE", "DELDIR");
    run.call([&] { powers.reset(); });
    ASSERT_EQ(run.script().seen().size(), 3u);
    EXPECT_EQ(run.script().seen()[2].text,
              "Directory TREE was not removed whole: 0 files and 3 directories are left (2 directories could not "
              "be read).");
    EXPECT_EQ(run.script().seen()[2].icon, platform::dialogs::BoxIcon::Exclamation);
    chmod((tree / "locked").c_str(), 0755);
    chmod((tree / "listonly").c_str(), 0755);
    EXPECT_EQ(TestPrefix::read(tree / "locked" / "inside.dat"), "locked in");
    EXPECT_EQ(TestPrefix::read(tree / "listonly" / "seen.dat"), "listed, not reachable");
    // The rest of the tree went.
    EXPECT_FALSE(fs::exists(tree / "ro.dat"));
    EXPECT_FALSE(fs::exists(tree / "sub"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree / "file.lnk")));
    ExpectOutsideUntouched();
}

TEST_F(DeleteTree, DirsizeCountsTheTreeBelowWithoutFollowingLinks) {
    fs::create_directories(work / "small" / "empty");
    TestPrefix::write(work / "small" / "two.kb", std::string(2048, 'k'));
    Start();
    run.script().whenBox("Palvern DirSize", "OK", 3);
    KeywordOn("SMALL", "DIRSIZE");
    KeywordOn("TREE", "DIRSIZE");
    KeywordOn("notes.txt", "DIRSIZE");
    ASSERT_EQ(run.script().seen().size(), 3u);
    EXPECT_EQ(run.script().seen()[0].text,
              "Directory SMALL contains 1 subdirectories and 1 files for a total of 2.00 KB (or 0.00 MB).");
    EXPECT_EQ(run.script().seen()[0].icon, platform::dialogs::BoxIcon::Information);

    // The links count as files of their own size; what they lead to is not
    // counted.
    const std::uint64_t links = fs::read_symlink(tree / "sub" / "elsewhere").string().size()
                                + fs::read_symlink(tree / "file.lnk").string().size();
    const std::uint64_t bytes = 9 + 6 + 7 + 2048 + links;
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "Directory TREE contains 2 subdirectories and 6 files for a total of %llu.%02llu KB (or 0.00 MB).",
                  static_cast<unsigned long long>(bytes / 1024),
                  static_cast<unsigned long long>((bytes % 1024) * 100 / 1024));
    EXPECT_EQ(run.script().seen()[1].text, expected);

    EXPECT_EQ(run.script().seen()[2].text, "Current selection is not a directory.");
    EXPECT_EQ(run.script().seen()[2].icon, platform::dialogs::BoxIcon::Exclamation);
}

// A tree deeper than a DOS path can name is measured and removed whole: the
// walks go from directory to directory, not by paths.
TEST_F(DeleteTree, ATreeDeeperThanAPathCanNameIsMeasuredAndRemovedWhole) {
    fs::path deepest = work / "deep";
    for (int level = 0; level < 20; ++level)
        deepest /= "level" + std::to_string(10 + level);
    fs::create_directories(deepest);
    TestPrefix::write(deepest / "bottom.txt", std::string(1024, 'b'));
    ASSERT_GT(deepest.string().size() - work.string().size(), 66u);
    Start();
    run.script().whenBox("Palvern DirSize", "OK").whenBox("DELDIR", "Yes", 2);
    KeywordOn("DEEP", "DIRSIZE");
    ASSERT_EQ(run.script().seen().size(), 1u);
    EXPECT_EQ(run.script().seen()[0].text,
              "Directory DEEP contains 20 subdirectories and 1 files for a total of 1.00 KB (or 0.00 MB).");
    KeywordOn("DEEP", "DELDIR");
    EXPECT_EQ(run.script().seen().size(), 3u);
    EXPECT_FALSE(fs::exists(work / "deep"));
}

// ---- Trees deeper than a host path can be ------------------------------------------

// The program may open no more than `limit` descriptors in all while the
// scope lasts.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit) {
        m_ok = getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
        struct rlimit lowered = m_saved;
        lowered.rlim_cur = std::min(limit, m_saved.rlim_cur);
        m_ok = m_ok && setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() {
        if (m_ok)
            setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    struct rlimit m_saved {};
    bool m_ok = false;
};

// How many descriptors are open now.
long OpenDescriptors() { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}); }

class DeepTree : public DeleteTree {
protected:
    void TearDown() override {
        // What a failed walk left: too deep for the prefix's own clean-up.
        EXPECT_TRUE(RemoveDirectoryChain((work / "deep").string()));
    }

    // DIRSIZE and DELDIR on DEEP, a chain of `levels` directories `name`
    // with a file of 1,024 bytes at the bottom; both boxes' texts.
    void MeasureAndRemove(const std::string& name, int levels) {
        ASSERT_TRUE(MakeDirectoryChain((work / "deep").string(), name, levels, "bottom.txt", std::string(1024, 'b')));
        Start();
        run.script().whenBox("Palvern DirSize", "OK").whenBox("DELDIR", "Yes", 2).whenBox("DELDIR", "OK");
        KeywordOn("DEEP", "DIRSIZE");
        KeywordOn("DEEP", "DELDIR");
        ASSERT_GE(run.script().seen().size(), 1u);
        EXPECT_EQ(run.script().seen()[0].text,
                  "Directory DEEP contains " + std::to_string(levels)
                      + " subdirectories and 1 files for a total of 1.00 KB (or 0.00 MB).");
        EXPECT_EQ(run.script().seen().size(), 3u);  // no report of what was left
        EXPECT_FALSE(fs::exists(work / "deep"));
        EXPECT_EQ(Index("DEEP"), -1);
    }
};

// Thousands of levels, with the program allowed 64 descriptors in all: the
// walks hold a few of them however deep they go, and come back up through
// each level's parent. (The sanitized build walks fewer, within the
// harness's time; bench_deep_tree walks 100,000.)
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDeepLevels = 1500;
#else
constexpr int kDeepLevels = 5000;
#endif

TEST_F(DeepTree, ThousandsOfLevelsAreMeasuredAndRemovedWithFewDescriptors) {
    ASSERT_LT(OpenDescriptors(), 32) << "the test's own descriptors leave the walks no room";
    const DescriptorLimit limit(64);
    ASSERT_TRUE(limit.ok());
    MeasureAndRemove("d", kDeepLevels);
}

// Three thousand levels of 255-character names: what the walks keep grows
// with the depth, not with the length of the path down to it.
TEST_F(DeepTree, MemoryForLongNamesGrowsWithTheDepthAlone) {
    const std::size_t before = HeapWatch::inUse();
    g_heap.peak = before;
    testing_support::setOpenHook([](const std::string&, testing_support::Call) { g_heap.sample(); });
    MeasureAndRemove(std::string(255, 'n'), 3000);
    testing_support::setOpenHook({});
    // The paths of all the levels together would be over a gigabyte.
    EXPECT_LT(g_heap.peak.load() - before, std::size_t{24} << 20);
}

TEST_F(DeleteTree, RemoveTakesAnEmptyDirectoryOnlyAndSaysNothing) {
    fs::create_directories(work / "empty");
    Start();
    KeywordOn("TREE", "REMOVE");
    KeywordOn("notes.txt", "REMOVE");
    KeywordOn("EMPTY", "REMOVE");
    EXPECT_TRUE(run.script().seen().empty());
    EXPECT_TRUE(fs::exists(tree / "sub" / "inner" / "x.bin"));
    EXPECT_TRUE(fs::exists(work / "notes.txt"));
    EXPECT_FALSE(fs::exists(work / "empty"));
    EXPECT_EQ(Index("EMPTY"), -1);
}

}  // namespace
