// Deleting a listed file and shredding a file, in a running Palvern, by the
// keywords and by the menu with the keys.
#include "fileops/delete_shred.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstring>

#include "menus/keywords.h"
#include "tests/palvern/filepanel_fixture.h"

namespace {

// Another user's move, made at the worst moment: when the host file `path`
// is opened next, it is first replaced by a symbolic link to `target`, as a
// rename over it would do after any check the program made on the name.
struct SwapOnOpen {
    std::string path;
    std::string target;
    std::atomic<bool> armed{false};
};

SwapOnOpen g_swap;

}  // namespace

// Every open of the program's code in this test binary comes here, so that
// the swap happens inside the open itself; the open then goes to the kernel
// as it would have.
extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, unsigned));
        va_end(args);
    }
    if (g_swap.armed.load() && g_swap.path == path) {
        g_swap.armed = false;
        const std::string swapped = g_swap.path + ".swap";
        if (symlink(g_swap.target.c_str(), swapped.c_str()) == 0)
            (void)rename(swapped.c_str(), g_swap.path.c_str());
    }
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

namespace {

namespace fs = std::filesystem;
using platform::ModAlt;
using platform::headless::SeenBox;

const char* const kCannotShred =
    "Cannot open this file for shredding.  If it exists, it may be in use by another program.";

class DeleteShred : public ::testing::Test {
protected:
    void SetUp() override {
        work = prefix.addDrive('d', "disk") / "work";
        fs::create_directories(work / "sub");
        TestPrefix::write(work / "readme", "the readme");
        TestPrefix::write(work / "notes.txt", "notes");
    }

    void Start() {
        run.settings("[OPTIONS]\nIgnoreDrives=c\n[ITEMS]\nITEM {&File}\n{E&xit}{}{}{}{EXIT}\n{&Shred}{}{}{}{SHRED}\n");
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    }

    int Index(const std::string& name) {
        const std::vector<std::string> lines = run.entryLines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const ListLineFields f = ParseListLine(lines[i]);
            if ((f.Extension.empty() ? f.Name : f.Name + "." + f.Extension) == name)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Makes the line of `name` the current line and runs a keyword on it.
    void KeywordOn(const std::string& name, const char* keyword) {
        const int i = Index(name);
        ASSERT_GE(i, 0) << name;
        run.call([&] {
            SendMessage(Shell.FileListBox, LB_SETCARETINDEX, static_cast<WPARAM>(i), 0);
            RunKeyword(Shell.MainWindow, keyword);
        });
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

    DrivePrefix prefix;
    fs::path work;
    PalvernRun run{prefix};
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
    g_swap.path = (work / "swap.txt").string();
    g_swap.target = target.string();
    g_swap.armed = true;
    KeywordOn("swap.txt", "SHRED");
    g_swap.armed = false;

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

}  // namespace
