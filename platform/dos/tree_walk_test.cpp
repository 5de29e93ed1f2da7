// The directory handles of tree walks: what they list, and that no call on
// an entry ever goes through a link, also one put in the entry's place after
// the directory was opened.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/text_case.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::testing::read_bytes;
using platform::dos::testing::write_bytes;

class DosTreeWalk : public platform::dos::testing::PrefixTest {
protected:
    void SetUp() override {
        PrefixTest::SetUp();
        dir = drive_c() / "walk";
        outside = root() / "outside";
        write_bytes(outside / "keep.dat", "outside");
        write_bytes(dir / "plain.txt", "12345");
        write_bytes(dir / "Mixed Case.text", "aliased");
        write_bytes(dir / "ro.dat", "ro");
        chmod((dir / "ro.dat").c_str(), 0444);
        fs::create_directories(dir / "sub");
        fs::create_directory_symlink(outside, dir / "link");
    }

    struct Listed {
        std::string name;
        std::string host;
        unsigned attrib;
        bool link;
        std::uint64_t size;
    };

    static std::vector<Listed> list(int handle) {
        std::vector<Listed> all;
        dos_find_t entry;
        while (dos_readdir(handle, &entry) == 0)
            all.push_back({entry.name, entry.host_name, entry.attrib, entry.is_link != 0, entry.size64});
        EXPECT_EQ(dos_lasterror(), DOS_ERROR_NO_MORE_FILES);
        return all;
    }

    fs::path dir;
    fs::path outside;
};

TEST_F(DosTreeWalk, ListsEveryEntryByItsShortNameAndNeverAsTheLinkTarget) {
    const int handle = dos_opendir("C:\\WALK", DOS_DIR_STAT);
    ASSERT_GT(handle, 0) << dos_lasterror();
    const std::vector<Listed> all = list(handle);
    ASSERT_EQ(all.size(), 5u);
    for (const Listed& e : all) {
        SCOPED_TRACE(e.host);
        if (e.host == "link") {
            EXPECT_TRUE(e.link);
            EXPECT_EQ(e.attrib & DOS_A_SUBDIR, 0u);
        } else if (e.host == "sub") {
            EXPECT_EQ(e.attrib, DOS_A_SUBDIR);
        } else if (e.host == "ro.dat") {
            EXPECT_EQ(e.attrib, DOS_A_RDONLY);
        } else if (e.host == "plain.txt") {
            EXPECT_EQ(e.name, "PLAIN.TXT");
            EXPECT_EQ(e.size, 5u);
        } else {
            EXPECT_EQ(e.host, "Mixed Case.text");
            EXPECT_NE(e.name, e.host);
            EXPECT_EQ(e.size, 7u);
        }
    }
    dos_closedir(handle);
}

TEST_F(DosTreeWalk, RemovalsRefuseWhatDosWouldAndNeverReachThroughALink) {
    const int handle = dos_opendir("C:\\WALK", 0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(dos_unlinkat(handle, "RO.DAT", 0), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(dos_setreadonlyat(handle, "RO.DAT", 0), 0);
    EXPECT_EQ(dos_unlinkat(handle, "RO.DAT", 0), 0);
    write_bytes(dir / "ro2.dat", "ro");
    chmod((dir / "ro2.dat").c_str(), 0444);
    EXPECT_EQ(dos_unlinkat(handle, "SUB", 0), -1);
    EXPECT_EQ(dos_unlinkat(handle, "SUB", DOS_UNLINK_READONLY), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(dos_opendirat(handle, "LINK", 0), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(dos_rmdirat(handle, "LINK"), -1);
    EXPECT_EQ(dos_setreadonlyat(handle, "LINK", 1), -1);
    EXPECT_EQ(dos_unlinkat(handle, "LINK", DOS_UNLINK_READONLY), 0);
    EXPECT_EQ(dos_rmdirat(handle, "SUB"), 0);
    EXPECT_EQ(dos_unlinkat(handle, "NOSUCH.TXT", 0), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_FILE_NOT_FOUND);
    dos_closedir(handle);
    // A handle lists what was there when it was opened.
    const int again = dos_opendir("C:\\WALK", 0);
    ASSERT_GT(again, 0);
    EXPECT_EQ(dos_unlinkat(again, "RO2.DAT", DOS_UNLINK_READONLY), 0);
    dos_closedir(again);
    EXPECT_FALSE(fs::exists(dir / "ro2.dat"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
    EXPECT_FALSE(fs::exists(dir / "ro.dat"));
    EXPECT_EQ(read_bytes(outside / "keep.dat"), "outside");
    EXPECT_EQ(fs::status(outside / "keep.dat").permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

// Another user swaps the subdirectory and the file for links after the
// listing: entering the one and clearing the read-only bit of the other
// refuse the links, and the files behind them keep everything.
TEST_F(DosTreeWalk, AnEntrySwappedForALinkAfterTheListingIsRefused) {
    chmod((outside / "keep.dat").c_str(), 0444);
    const int handle = dos_opendir("C:\\WALK", 0);
    ASSERT_GT(handle, 0);
    fs::remove(dir / "sub");
    fs::create_directory_symlink(outside, dir / "sub");
    fs::remove(dir / "ro.dat");
    fs::create_symlink(outside / "keep.dat", dir / "ro.dat");

    EXPECT_EQ(dos_opendirat(handle, "SUB", 0), -1);
    EXPECT_EQ(dos_rmdirat(handle, "SUB"), -1);
    EXPECT_EQ(dos_setreadonlyat(handle, "RO.DAT", 0), -1);
    dos_closedir(handle);
    EXPECT_EQ(read_bytes(outside / "keep.dat"), "outside");
    EXPECT_EQ(fs::status(outside / "keep.dat").permissions() & fs::perms::owner_write, fs::perms::none);
    chmod((outside / "keep.dat").c_str(), 0644);
}

TEST_F(DosTreeWalk, OpeningRefusesALinkWhenAskedAndBadHandles) {
    EXPECT_EQ(dos_opendir("C:\\WALK\\LINK", DOS_DIR_NOFOLLOW), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    const int followed = dos_opendir("C:\\WALK\\LINK", 0);
    ASSERT_GT(followed, 0);
    EXPECT_EQ(list(followed).size(), 1u);
    EXPECT_EQ(dos_closedir(followed), 0);
    EXPECT_EQ(dos_closedir(followed), -1);
    dos_find_t entry;
    EXPECT_EQ(dos_readdir(followed, &entry), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(dos_opendir("C:\\NOWHERE", 0), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_PATH_NOT_FOUND);
}

// A walk asked to keep to one file system does not enter a mount point, and
// enters a directory of its own file system as before.
TEST_F(DosTreeWalk, KeepingToOneDeviceRefusesAMountPoint) {
    struct stat top {
    }, proc{};
    if (stat("/", &top) != 0 || stat("/proc", &proc) != 0 || proc.st_dev == top.st_dev)
        GTEST_SKIP() << "no separate /proc here";
    // Drive Z: is the host's whole tree, as a new prefix makes it.
    const int root = dos_opendir("Z:\\", DOS_DIR_NOFOLLOW);
    ASSERT_GT(root, 0);
    EXPECT_EQ(dos_opendirat(root, "PROC", DOS_DIR_SAMEDEVICE), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    const int proc_anyway = dos_opendirat(root, "PROC", 0);
    EXPECT_GT(proc_anyway, 0);
    dos_closedir(proc_anyway);
    bool entered = false;
    for (const char* name : {"ETC", "USR", "TMP", "HOME", "VAR"}) {
        struct stat st {};
        const std::string host = std::string("/") + platform::text::lowerAscii(std::string(name));
        if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != top.st_dev)
            continue;
        const int same = dos_opendirat(root, name, DOS_DIR_SAMEDEVICE);
        EXPECT_GT(same, 0) << name;
        dos_closedir(same);
        entered = true;
        break;
    }
    EXPECT_TRUE(entered) << "no directory of the root's own file system to enter";
    dos_closedir(root);
}

// What dos_statat says of an entry of an open directory is what the find
// services say of it by its path.
TEST_F(DosTreeWalk, StatAtReportsWhatFindReports) {
    write_bytes(dir / ".hidden", "h");
    fs::create_symlink(dir / "plain.txt", dir / "tofile");
    fs::create_symlink(dir / "gone", dir / "dangling");
    const int handle = dos_opendir("C:\\WALK", DOS_DIR_NOFOLLOW);
    ASSERT_GT(handle, 0);
    int compared = 0;
    dos_find_t listed;
    while (dos_readdir(handle, &listed) == 0) {
        dos_find_t at, found;
        ASSERT_EQ(dos_statat(handle, listed.name, &at), 0) << listed.name;
        const std::string path = std::string("C:\\WALK\\") + listed.name;
        ASSERT_EQ(dos_findfirst(path.c_str(), DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_SUBDIR, &found), 0) << path;
        dos_findclose(&found);
        EXPECT_STREQ(at.name, found.name);
        EXPECT_STREQ(at.host_name, found.host_name) << listed.name;
        EXPECT_EQ(at.attrib, found.attrib) << listed.name;
        EXPECT_EQ(at.wr_date, found.wr_date) << listed.name;
        EXPECT_EQ(at.wr_time, found.wr_time) << listed.name;
        EXPECT_EQ(at.size64, found.size64) << listed.name;
        EXPECT_EQ(at.is_link, found.is_link) << listed.name;
        ++compared;
    }
    EXPECT_EQ(compared, 8);
    dos_find_t none;
    EXPECT_EQ(dos_statat(handle, "NOSUCH.TXT", &none), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_FILE_NOT_FOUND);
    dos_closedir(handle);
}

// ---- Walks deeper than the descriptors the handles hold -----------------------------

class DosDeepWalk : public DosTreeWalk {
protected:
    static constexpr int kLevels = 40;

    // Levels 1 to kLevels below C:\WALK\SUB, each a directory C with the
    // file F.DAT beside it.
    void MakeChain() {
        fs::path at = dir / "sub";
        for (int level = 1; level <= kLevels; ++level) {
            write_bytes(at / "f.dat", "f");
            at /= "c";
        }
        fs::create_directories(at);
    }

    // The chain's handles, opened down it, in `levels` (0 being SUB).
    void OpenChain() {
        MakeChain();
        levels.push_back(dos_opendir("C:\\WALK\\SUB", 0));
        ASSERT_GT(levels.back(), 0);
        for (int level = 1; level <= kLevels; ++level) {
            levels.push_back(dos_opendirat(levels.back(), "C", 0));
            ASSERT_GT(levels.back(), 0) << level << ": " << dos_lasterror();
        }
    }

    static fs::path Level(fs::path top, int level) {
        for (int i = 0; i < level; ++i)
            top /= "c";
        return top;
    }

    static long OpenDescriptors() {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    }

    std::vector<int> levels;
};

// Every level keeps its listing and its place in it while the walk is
// below it, and the walk holds a few descriptors at its deepest.
TEST_F(DosDeepWalk, EveryLevelGoesOnWhereItWasWithFewDescriptorsHeld) {
    MakeChain();
    levels.push_back(dos_opendir("C:\\WALK\\SUB", 0));
    const long before = OpenDescriptors();
    dos_find_t entry;
    for (int level = 1; level <= kLevels; ++level) {
        ASSERT_EQ(dos_readdir(levels.back(), &entry), 0);
        ASSERT_STREQ(entry.name, "C");
        levels.push_back(dos_opendirat(levels.back(), "C", 0));
        ASSERT_GT(levels.back(), 0) << level << ": " << dos_lasterror();
    }
    EXPECT_LE(OpenDescriptors() - before, 16);
    dos_closedir(levels.back());
    levels.pop_back();
    while (!levels.empty()) {
        SCOPED_TRACE(levels.size());
        ASSERT_EQ(dos_readdir(levels.back(), &entry), 0);
        EXPECT_STREQ(entry.name, "F.DAT");
        EXPECT_EQ(dos_readdir(levels.back(), &entry), -1);
        EXPECT_EQ(dos_lasterror(), DOS_ERROR_NO_MORE_FILES);
        EXPECT_EQ(dos_unlinkat(levels.back(), "F.DAT", 0), 0);
        EXPECT_EQ(dos_closedir(levels.back()), 0);
        levels.pop_back();
    }
    EXPECT_EQ(OpenDescriptors(), before - 1);
    EXPECT_FALSE(fs::exists(dir / "sub" / "f.dat"));
    EXPECT_FALSE(fs::exists(Level(dir / "sub", kLevels - 1) / "f.dat"));
}

// Another user moves a level of the tree, with everything below it, out of
// the tree while the walk is down there, and puts a file of the name the
// level above listed beside it. Coming back up, the walk finds that ".."
// is no longer the directory it left: that level refuses, and so do those
// above it, and nothing outside the tree is touched.
TEST_F(DosDeepWalk, ALevelMovedOutOfTheTreeUnderTheWalkIsNotFollowedOut) {
    OpenChain();
    const int moved = 10;
    fs::rename(Level(dir / "sub", moved), outside / "moved");
    write_bytes(outside / "f.dat", "outside");

    for (int level = kLevels; level >= moved; --level) {
        EXPECT_EQ(dos_closedir(levels[static_cast<std::size_t>(level)]), 0) << level;
        dos_find_t entry;
        const int above = levels[static_cast<std::size_t>(level - 1)];
        if (level > moved) {
            // Still the directory that was opened, wherever it is now.
            EXPECT_EQ(dos_readdir(above, &entry), 0) << level;
            continue;
        }
        EXPECT_EQ(dos_readdir(above, &entry), -1);
        EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
        EXPECT_EQ(dos_unlinkat(above, "F.DAT", 0), -1);
        EXPECT_EQ(dos_rmdirat(above, "C"), -1);
        EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    }
    dos_find_t entry;
    EXPECT_EQ(dos_readdir(levels[0], &entry), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    for (int level = moved - 1; level >= 0; --level)
        EXPECT_EQ(dos_closedir(levels[static_cast<std::size_t>(level)]), 0);
    EXPECT_EQ(read_bytes(outside / "f.dat"), "outside");
    EXPECT_TRUE(fs::is_directory(outside / "moved"));
    EXPECT_EQ(read_bytes(Level(dir / "sub", moved - 1) / "f.dat"), "f");
}

}  // namespace
