/*
 * Runs the directory watch calls against a scratch host directory that the DOS path D:\DIR reaches
 * through a drive link. Changes are mostly made straight through the host file system, and the
 * tests then check what dos_dirchanged and dos_dirchange answer. The cases separate entries
 * changed in place, which can be taken by name until the watch is quiet again, from changes that
 * leave the watch spent. Watch numbers live in one process-wide table, so the tests end the
 * watches they start.
 */
#include "platform/dos/dir_watch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/prefix.h"
#include "platform/dos/short_names.h"
#include "tests/support/test_prefix.h"

namespace {

namespace fs = std::filesystem;

// A private prefix with drive C and a drive D on a scratch directory.
class DirWatchTest : public ::testing::Test {
protected:
    // The file system under `root` must be one for which changes_are_reported holds: otherwise a
    // new watch counts as changed at once and the quiet checks fail.
    void SetUp() override {
        prefix.emplace("dirwatch");
        root = prefix->root();
        fs::create_directories(root / "prefix" / "dosdevices");
        fs::create_directories(root / "prefix" / "drive_c" / "WINDOWS");
        fs::create_directories(root / "disk" / "dir");
        fs::create_directories(root / "other");
        fs::create_symlink("../drive_c", root / "prefix" / "dosdevices" / "c:");
        fs::create_symlink(root / "disk", root / "prefix" / "dosdevices" / "d:");
        dir = root / "disk" / "dir";
        Write(dir / "a.txt", "one");
    }

    void TearDown() override { prefix.reset(); }

    // The stream closes on return, so the events of the write are queued before the next watch
    // call drains them.
    static void Write(const fs::path& path, const char* text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::optional<TestPrefix> prefix;
    fs::path root;
    fs::path dir;
};

TEST_F(DirWatchTest, QuietDirectoryStaysUnchanged) {
    int watch = dos_watchdir("D:\\DIR");
    ASSERT_GT(watch, 0);
    EXPECT_EQ(dos_dirchanged(watch), 0);
    // Reading the directory and its files changes nothing.
    for (const auto& e : fs::directory_iterator(dir))
        std::ifstream(e.path()).get();
    // Still 0 because kWatchedEvents asks for no open, access or close-without-write events.
    EXPECT_EQ(dos_dirchanged(watch), 0);
    dos_unwatchdir(watch);
    EXPECT_EQ(dos_dirchanged(watch), -1);
}

// The names dos_dirchange gives until it ends; its last answer at the end.
std::vector<std::string> ChangesOf(int watch, int* last) {
    std::vector<std::string> names;
    char name[13];
    // Ends because a call that returns 1 has first erased that name from the watch's set.
    while ((*last = dos_dirchange(watch, name)) == 1)
        names.emplace_back(name);
    return names;
}

TEST_F(DirWatchTest, EveryKindOfChangeIsSeenAndStaysSeen) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> change;
        bool inPlace;  // entries changed, none came or went
    } cases[] = {
        {"create", [](const fs::path& d) { Write(d / "b.txt", "x"); }, false},
        {"delete", [](const fs::path& d) { fs::remove(d / "a.txt"); }, false},
        {"rename", [](const fs::path& d) { fs::rename(d / "a.txt", d / "c.txt"); }, false},
        {"write", [](const fs::path& d) { std::ofstream(d / "a.txt", std::ios::app) << "more"; }, true},
        {"mode", [](const fs::path& d) { chmod((d / "a.txt").c_str(), 0444); }, true},
        {"times", [](const fs::path& d) { fs::last_write_time(d / "a.txt", fs::file_time_type{}); }, true},
        {"attributes", [](const fs::path&) { ASSERT_EQ(dos_setfileattr("D:\\DIR\\A.TXT", DOS_A_HIDDEN), 0); }, true},
        {"subdirectory", [](const fs::path& d) { fs::create_directory(d / "sub"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilt before the watch starts, so neither the last case's leftovers nor the events of
        // this setup reach it.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write(dir / "a.txt", "one");
        Write(dir / "b file.txt", "two");
        int watch = dos_watchdir("D:\\DIR");
        ASSERT_GT(watch, 0);
        ASSERT_EQ(dos_dirchanged(watch), 0);
        int last = 1;
        EXPECT_TRUE(ChangesOf(watch, &last).empty());
        EXPECT_EQ(last, 0) << "a quiet directory has nothing to tell";
        c.change(dir);
        EXPECT_EQ(dos_dirchanged(watch), 1);
        // The first call drained the queue; this one answers from the sticky flag alone.
        EXPECT_EQ(dos_dirchanged(watch), 1);
        std::vector<std::string> names = ChangesOf(watch, &last);
        if (c.inPlace) {
            // One write can raise both IN_MODIFY and IN_CLOSE_WRITE, but the names are kept in a
            // set, so A.TXT is given once.
            EXPECT_EQ(names, std::vector<std::string>{"A.TXT"});
            EXPECT_EQ(last, 0);
            EXPECT_EQ(dos_dirchanged(watch), 0) << "every change was taken";
            // The same watch goes on after its changes were taken, and dos_dirchange drains the
            // new events itself, without dos_dirchanged before it.
            std::ofstream(dir / "b file.txt", std::ios::app) << "more";
            names = ChangesOf(watch, &last);
            ASSERT_EQ(names.size(), 1u);
            EXPECT_EQ(names[0], platform::dos::alias_of("b file.txt")) << "the alias of the long name";
            EXPECT_EQ(last, 0);
        } else {
            EXPECT_TRUE(names.empty());
            EXPECT_EQ(last, -1);
            EXPECT_EQ(dos_dirchanged(watch), 1) << "the directory must be read again";
            EXPECT_EQ(dos_dirchange(watch, nullptr), -1);
        }
        dos_unwatchdir(watch);
    }
}

TEST_F(DirWatchTest, UncertainCasesCountAsChanged) {
    // A directory that holds a link: its target may change unseen.
    fs::create_symlink(root / "other", dir / "link");
    int watch = dos_watchdir("D:\\DIR");
    ASSERT_GT(watch, 0);
    EXPECT_EQ(dos_dirchanged(watch), 1);
    char name[13];
    EXPECT_EQ(dos_dirchange(watch, name), -1);
    dos_unwatchdir(watch);
    // Left in place, the link would mark the next watch changed from its start.
    fs::remove(dir / "link");

    // The drive now leads to another directory.
    fs::create_directories(root / "other" / "dir");
    // D:\DIR exists under both targets, so after the switch the path still resolves and only the
    // comparison of the two host directories can tell them apart.
    watch = dos_watchdir("D:\\DIR");
    ASSERT_EQ(dos_dirchanged(watch), 0);
    fs::remove(root / "prefix" / "dosdevices" / "d:");
    fs::create_symlink(root / "other", root / "prefix" / "dosdevices" / "d:");
    EXPECT_EQ(dos_dirchange(watch, name), -1);
    EXPECT_EQ(dos_dirchanged(watch), 1);
    dos_unwatchdir(watch);
}

TEST_F(DirWatchTest, WatchedDirectoryRemoved) {
    int watch = dos_watchdir("D:\\DIR");
    ASSERT_GT(watch, 0);
    // Deleting a.txt on the way already queues an IN_DELETE, so the change shows even though the
    // watch holds the directory open.
    fs::remove_all(dir);
    EXPECT_EQ(dos_dirchanged(watch), 1);
    dos_unwatchdir(watch);
}

TEST_F(DirWatchTest, BadPathsAndNumbers) {
    EXPECT_EQ(dos_watchdir("D:\\NOSUCH"), -1);
    EXPECT_EQ(dos_watchdir("Q:\\"), -1);
    EXPECT_EQ(dos_watchdir(nullptr), -1);
    // A.TXT exists, so what is refused here is a path that is no directory.
    EXPECT_EQ(dos_watchdir("D:\\DIR\\A.TXT"), -1);
    // Numbering starts at 1 and returns to 1 on overflow, so 0 is never a watch.
    EXPECT_EQ(dos_dirchanged(0), -1);
    EXPECT_EQ(dos_dirchanged(123456), -1);
    char name[13];
    EXPECT_EQ(dos_dirchange(123456, name), -1);
    dos_unwatchdir(123456);
}

}  // namespace
