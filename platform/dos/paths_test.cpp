#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::testing::read_bytes;
using platform::dos::testing::write_bytes;

class DosPaths : public platform::dos::testing::PrefixTest {
protected:
    // A refused path becomes the text "<fails>", so good and bad cases can share one table.
    static std::string full(const char* path) {
        char buffer[128];
        return dos_fullpath(buffer, path, sizeof buffer) ? buffer : "<fails>";
    }

    // Drive 0 is the current drive and 1 is A, so C is 3 and D is 4, unlike DosPath::drive, where
    // A is 0.
    static std::string cwd(int drive = 0) {
        char buffer[128];
        return dos_getdcwd(drive, buffer, sizeof buffer) ? buffer : "<fails>";
    }

    // A search that fails at once gives an empty list, just like one that matches nothing.
    static std::vector<std::string> names(const char* pattern) {
        std::vector<std::string> found;
        dos_find_t entry;
        for (int r = dos_findfirst(pattern, DOS_A_SUBDIR | DOS_A_HIDDEN, &entry); r == 0; r = dos_findnext(&entry))
            found.push_back(entry.name);
        return found;
    }
};

TEST_F(DosPaths, FullPaths) {
    add_drive('d', root() / "ddrive");
    fs::create_directories(root() / "ddrive" / "work");
    ASSERT_EQ(dos_chdir("C:\\WINDOWS"), 0);
    ASSERT_EQ(dos_chdir("D:\\WORK"), 0);
    // Relative cases start from C:\WINDOWS, or from D:\WORK when they name D. The refused ones
    // differ in cause: no text, a drive that is not there, a drive that is no letter, a name of
    // periods only, and a control character. The escape \x01 ends before Z, which is no hex digit.
    const std::pair<const char*, const char*> cases[] = {
        {"file.txt", "C:\\WINDOWS\\FILE.TXT"},
        {"..\\a", "C:\\A"},
        {"\\a\\.\\b\\..\\c", "C:\\A\\C"},
        {"c:x", "C:\\WINDOWS\\X"},
        {"d:x", "D:\\WORK\\X"},
        {"D:", "D:\\WORK"},
        {"d:\\", "D:\\"},
        {"..\\..\\..\\..", "C:\\"},
        {"C:\\..\\..\\WINDOWS", "C:\\WINDOWS"},
        {"file.", "C:\\WINDOWS\\FILE"},
        {"/a/b", "C:\\A\\B"},
        {"C:\\A\\\\B\\", "C:\\A\\B"},
        {"", "<fails>"},
        {"Q:\\X", "<fails>"},
        {"1:\\X", "<fails>"},
        {"C:\\...\\X", "<fails>"},
        {"C:\\A\x01Z", "<fails>"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(full(path), expected) << path;
    // The result needs ten characters and a terminating null, and the buffer holds four.
    char small[4];
    EXPECT_EQ(dos_fullpath(small, "C:\\WINDOWS", sizeof small), nullptr) << "does not fit";
}

TEST_F(DosPaths, CurrentDriveAndDirectories) {
    add_drive('d', root() / "ddrive");
    fs::create_directories(root() / "ddrive" / "sub");
    unsigned drive = 0;
    dos_getdrive(&drive);
    EXPECT_EQ(drive, 3u);
    EXPECT_EQ(cwd(), "C:\\");

    ASSERT_EQ(dos_chdir("D:\\SUB"), 0);
    dos_getdrive(&drive);
    EXPECT_EQ(drive, 3u) << "changing D's directory leaves the current drive";
    EXPECT_EQ(cwd(4), "D:\\SUB");
    EXPECT_EQ(cwd(3), "C:\\");

    unsigned count = 0;
    dos_setdrive(4, &count);
    EXPECT_EQ(count, 26u);
    EXPECT_EQ(cwd(), "D:\\SUB");
    EXPECT_TRUE(fs::equivalent(fs::current_path(), root() / "ddrive" / "sub")) << "the host directory follows";
    // D is the current drive by now, so ".." goes from D:\SUB to its root.
    ASSERT_EQ(dos_chdir(".."), 0);
    EXPECT_EQ(cwd(), "D:\\");

    // Drive 17 is Q, which this test has not added.
    EXPECT_EQ(dos_chdrive(17), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_DRIVE);
    EXPECT_EQ(dos_chdir("C:\\NOPE"), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_PATH_NOT_FOUND);
    write_bytes(drive_c() / "file.txt", "f");
    EXPECT_EQ(dos_chdir("C:\\FILE.TXT"), -1) << "a file is no directory";
    // A refused change must leave the old directory in place.
    EXPECT_EQ(cwd(3), "C:\\");
    EXPECT_EQ(cwd(17), "<fails>");
}

TEST_F(DosPaths, PathsLongerThan66AreRefused) {
    // C:\ and seven names of eight: 65 characters.
    std::string path = "C:";
    // Each directory is made before the next one down, since dos_mkdir needs an existing parent.
    for (char c = 'A'; c < 'A' + 7; ++c) {
        path.push_back('\\');
        path.append(8, c);
        ASSERT_EQ(dos_mkdir(path.c_str()), 0) << path;
    }
    ASSERT_EQ(path.size(), 65u);
    ASSERT_EQ(dos_chdir(path.c_str()), 0);
    EXPECT_EQ(dos_mkdir((path + "\\H").c_str()), -1) << "67 characters";
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_mkdir("H"), -1) << "relative to the current directory as well";

    // A file name may follow a directory of the longest length.
    const int handle = dos_creat((path + "\\12345678.123").c_str(), DOS_A_NORMAL);
    // The text has 65 + 1 + 12 = 78 characters, below the 79 allowed for a file, and its directory
    // stays within 66.
    EXPECT_GE(handle, 0);
    dos_close(handle);

    // A directory made on the host below the limit cannot be entered.
    fs::path host = drive_c();
    for (char c = 'a'; c < 'a' + 7; ++c)
        host /= std::string(8, c);
    // The host knows no DOS limit, so the directory can be made here. Its DOS text would have 65 +
    // 7 = 72 characters.
    fs::create_directories(host / "deeper");
    EXPECT_EQ(dos_chdir("DEEPER"), -1);
    EXPECT_EQ(cwd(), path);
    EXPECT_EQ(full("DEEPER\\FILE.TXT"), "<fails>");
}

TEST_F(DosPaths, DotDotNeverLeavesTheDrive) {
    // The file lies in the host parent of D's root, so a ".." that reached the host would really
    // find it.
    write_bytes(root() / "outer" / "secret.txt", "secret");
    add_drive('d', root() / "outer" / "inner");
    write_bytes(root() / "outer" / "inner" / "mine.txt", "mine");
    // The path comes down to D:\*.*, and the listing of a root has no "." or ".." entries.
    EXPECT_EQ(names("D:\\..\\*.*"), std::vector<std::string>{"MINE.TXT"});
    EXPECT_EQ(dos_open("D:\\..\\SECRET.TXT", DOS_O_RDONLY), -1);
    EXPECT_EQ(dos_open("D:\\..\\..\\..\\SECRET.TXT", DOS_O_RDONLY), -1);
    // Surplus ".." steps are dropped at the root, so the call succeeds and does not report an
    // error.
    ASSERT_EQ(dos_chdir("D:\\..\\.."), 0);
    EXPECT_EQ(cwd(4), "D:\\");
    EXPECT_EQ(full("D:..\\..\\X"), "D:\\X");
}

TEST_F(DosPaths, SymbolicLinks) {
    add_drive('d', root() / "ddrive");
    const fs::path d = root() / "ddrive";
    write_bytes(root() / "elsewhere" / "target.txt", "outside");
    write_bytes(root() / "elsewhere" / "sibling.txt", "s");
    fs::create_directory_symlink(root() / "elsewhere", d / "outside");
    // This link points to itself and the next one to nothing, so neither can be followed; both are
    // still expected in the listing, as empty files.
    fs::create_symlink("loop", d / "loop");
    fs::create_symlink("missing", d / "dangling");
    write_bytes(d / "real.txt", "real");
    fs::create_symlink("real.txt", d / "alias.txt");

    std::map<std::string, dos_find_t> listed;
    dos_find_t entry;
    for (int r = dos_findfirst("D:\\*.*", DOS_A_SUBDIR, &entry); r == 0; r = dos_findnext(&entry))
        listed[entry.name] = entry;
    // Checked first because listed[...] would quietly add a blank entry for a missing name.
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed["OUTSIDE"].attrib & DOS_A_SUBDIR, DOS_A_SUBDIR);
    EXPECT_TRUE(listed["OUTSIDE"].is_link);
    for (const char* name : {"LOOP", "DANGLING"}) {
        EXPECT_EQ(listed[name].attrib & DOS_A_SUBDIR, 0u) << name;
        EXPECT_EQ(listed[name].size, 0u) << name;
        EXPECT_TRUE(listed[name].is_link) << name;
        EXPECT_EQ(dos_open((std::string("D:\\") + name).c_str(), DOS_O_RDONLY), -1) << name;
    }
    // Four bytes is the content "real"; the link's own size would be eight, the length of
    // "real.txt".
    EXPECT_EQ(listed["ALIAS.TXT"].size, 4u) << "a link to a file shows the file";
    EXPECT_FALSE(listed["REAL.TXT"].is_link);

    // A linked directory can be entered, and ".." comes back through the link.
    ASSERT_EQ(dos_chdir("D:\\OUTSIDE"), 0);
    // With no separator after the colon the search runs in D's current directory, the linked one.
    EXPECT_EQ(names("D:*.*"), (std::vector<std::string>{".", "..", "SIBLING.TXT", "TARGET.TXT"}));
    ASSERT_EQ(dos_chdir("D:.."), 0);
    EXPECT_EQ(cwd(4), "D:\\");
    EXPECT_EQ(names("D:\\OUTSIDE\\..\\*.*").size(), 5u) << "the drive, not the link target's parent";

    // Attributes of a link stay with the link.
    ASSERT_EQ(dos_setfileattr("D:\\ALIAS.TXT", DOS_A_HIDDEN | DOS_A_RDONLY), 0);
    unsigned attrib = 0;
    ASSERT_EQ(dos_getfileattr("D:\\ALIAS.TXT", &attrib), 0);
    EXPECT_EQ(attrib, DOS_A_HIDDEN | DOS_A_RDONLY);
    ASSERT_EQ(dos_getfileattr("D:\\REAL.TXT", &attrib), 0);
    EXPECT_EQ(attrib, DOS_A_ARCH);
    struct stat st {};
    // A read-only mark set through the link must not take the write permission from the target.
    ASSERT_EQ(stat((d / "real.txt").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);

    // Removing a link removes only the link.
    ASSERT_EQ(dos_rmdir("D:\\OUTSIDE"), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(d / "outside")));
    EXPECT_EQ(read_bytes(root() / "elsewhere" / "target.txt"), "outside");
    ASSERT_EQ(dos_unlink("D:\\LOOP"), 0);
    ASSERT_EQ(dos_unlink("D:\\ALIAS.TXT"), 0);
    EXPECT_EQ(read_bytes(d / "real.txt"), "real");
}

TEST_F(DosPaths, UnreadableDirectoryIsRefusedCleanly) {
    // Permissions bind only a user without privileges: the check runs in a
    // child that becomes "nobody".
    for (const fs::path& dir : {root(), prefix(), prefix() / "dosdevices", drive_c()})
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                 | fs::perms::others_read | fs::perms::others_exec);
    write_bytes(drive_c() / "locked" / "inside.txt", "x");
    fs::permissions(drive_c() / "locked", fs::perms::owner_all);
    fs::create_directories(drive_c() / "open");

    // Giving up the user id cannot be undone, so a child does it and the parent keeps its rights
    // for the cleanup.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, because after setuid the process may no longer do so. The
        // test needs the privilege for both calls; without it the child leaves with 10 and the
        // test fails.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        // Each check owns one bit, so an exit status of 5 means that the first and the third
        // failed.
        int failures = 0;
        dos_find_t entry;
        if (dos_findfirst("C:\\LOCKED\\*.*", DOS_A_NORMAL, &entry) != -1 || dos_lasterror() != DOS_ERROR_ACCESS_DENIED)
            failures |= 1;
        if (dos_chdir("C:\\LOCKED") != -1 || dos_lasterror() != DOS_ERROR_ACCESS_DENIED)
            failures |= 2;
        if (dos_open("C:\\LOCKED\\INSIDE.TXT", DOS_O_RDONLY) != -1)
            failures |= 4;
        // The root and the open directory must still work, which shows that the refusals come from
        // the locked one alone.
        if (dos_findfirst("C:\\*.*", DOS_A_SUBDIR, &entry) != 0)
            failures |= 8;
        if (dos_chdir("C:\\OPEN") != 0)
            failures |= 16;
        // _exit skips the fixture's teardown and the exit handlers, which belong to the parent.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks, as bits";
}

}  // namespace

namespace {

// A typed path that passes through a link: the user's own link (or root's)
// is followed, since nobody else can make one with that owner; a link of
// another user is refused, so that a directory swapped for such a link on
// the way to a copy's destination cannot send the copy elsewhere.
TEST_F(DosPaths, ALinkOnTheWayIsFollowedOnlyWhenTheUserOrRootOwnsIt) {
    add_drive('d', root() / "ddrive");
    fs::create_directories(root() / "ddrive" / "mine");
    fs::create_directories(root() / "elsewhere");
    fs::create_directory_symlink(root() / "elsewhere", root() / "ddrive" / "mine" / "linked");
    ASSERT_EQ(dos_chdrive(3), 0);

    const int made = dos_creat("D:\\MINE\\LINKED\\OWN.TXT", DOS_A_NORMAL);
    ASSERT_GE(made, 0) << dos_lasterror();
    dos_close(made);
    EXPECT_TRUE(fs::exists(root() / "elsewhere" / "own.txt"));

    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user can only be made by root (lchown)";
    ASSERT_EQ(lchown((root() / "ddrive" / "mine" / "linked").c_str(), 4242, 4242), 0);
    EXPECT_EQ(dos_creat("D:\\MINE\\LINKED\\THEIRS.TXT", DOS_A_NORMAL), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    EXPECT_FALSE(fs::exists(root() / "elsewhere" / "theirs.txt"));
    // Entering it is the user's choice, and shows where it leads.
    EXPECT_EQ(dos_chdir("D:\\MINE\\LINKED"), 0);
}

// The current directory is held as it was entered: moved away and replaced
// by another of the same name, or swapped for a link, it is refused rather
// than the call going to what now has its name; gone, it is not found.
TEST_F(DosPaths, TheCurrentDirectoryIsReachedOnlyWhileItsWayLeadsWhereItDid) {
    add_drive('d', root() / "ddrive");
    const fs::path shared = root() / "ddrive" / "shared";
    for (const char* swap : {"another", "link", "gone"}) {
        SCOPED_TRACE(swap);
        fs::remove_all(shared);
        fs::remove_all(root() / "moved");
        fs::create_directories(shared);
        write_bytes(shared / "a.txt", "listed");
        ASSERT_EQ(dos_chdir("D:\\SHARED"), 0);
        fs::rename(shared, root() / "moved");
        if (std::string(swap) == "another") {
            fs::create_directories(shared);
            write_bytes(shared / "a.txt", "another");
        } else if (std::string(swap) == "link") {
            fs::create_directory_symlink(root() / "moved", shared);
        }
        EXPECT_EQ(dos_unlink("D:A.TXT"), -1);
        EXPECT_EQ(dos_lasterror(), std::string(swap) == "gone" ? DOS_ERROR_PATH_NOT_FOUND : DOS_ERROR_ACCESS_DENIED);
        EXPECT_EQ(read_bytes(root() / "moved" / "a.txt"), "listed");
        ASSERT_EQ(dos_chdir("D:\\"), 0);
    }
}

// A batch holds the directory its walk reached outside the current one as
// the current one is held: moved away and replaced by another of the same
// name, or swapped for a link (the user's own, which a walk outside a batch
// follows), it is refused for any name in it for the rest of the batch;
// gone, it is not found. A step of the batch that looked at the way before
// the swap vouches for nothing after its end.
TEST_F(DosPaths, ABatchReachesTheDirectoryItWalkedOnlyWhileItsWayLeadsWhereItDid) {
    add_drive('d', root() / "ddrive");
    const fs::path shared = root() / "ddrive" / "out" / "shared";
    for (const bool inStep : {false, true})
        for (const char* swap : {"another", "link", "gone"}) {
            SCOPED_TRACE(std::string(swap) + (inStep ? " after a step" : ""));
            fs::remove_all(shared);
            fs::remove_all(root() / "moved");
            fs::create_directories(shared);
            write_bytes(shared / "a.txt", "listed");
            write_bytes(shared / "b.txt", "listed");
            const DosBatch batch;
            unsigned attributes = 0;
            {
                std::optional<DosStep> step;
                if (inStep)
                    step.emplace();
                ASSERT_EQ(dos_getfileattr("D:\\OUT\\SHARED\\A.TXT", &attributes), 0);
                ASSERT_EQ(dos_samefile("D:\\OUT\\SHARED\\A.TXT", "D:\\OUT\\SHARED\\A.TXT"), 1);
            }
            fs::rename(shared, root() / "moved");
            if (std::string(swap) == "another") {
                fs::create_directories(shared);
                write_bytes(shared / "a.txt", "another");
            } else if (std::string(swap) == "link") {
                fs::create_directory_symlink(root() / "moved", shared);
            }
            EXPECT_EQ(dos_unlink("D:\\OUT\\SHARED\\A.TXT"), -1);
            EXPECT_EQ(dos_lasterror(),
                      std::string(swap) == "gone" ? DOS_ERROR_PATH_NOT_FOUND : DOS_ERROR_ACCESS_DENIED);
            EXPECT_EQ(dos_open("D:\\OUT\\SHARED\\B.TXT", DOS_O_RDONLY), -1);
            EXPECT_EQ(read_bytes(root() / "moved" / "a.txt"), "listed");
            if (std::string(swap) == "another") {
                EXPECT_EQ(read_bytes(shared / "a.txt"), "another");
            }
        }
}

// A batch opens each drive's root once; batches nest, and only the
// outermost end lets go of it, so that a drive link pointed elsewhere is
// followed from then on.
TEST_F(DosPaths, ABatchKeepsTheDriveRootItOpenedUntilItsOutermostEnd) {
    add_drive('d', root() / "first");
    const fs::path link = prefix() / "dosdevices" / "d:";
    auto create = [](const char* path) {
        const int handle = dos_creat(path, DOS_A_NORMAL);
        if (handle >= 0)
            dos_close(handle);
        return handle >= 0;
    };
    dos_beginbatch();
    dos_beginbatch();
    ASSERT_TRUE(create("D:\\A.TXT"));
    fs::remove(link);
    add_drive('d', root() / "second");
    dos_endbatch();
    EXPECT_TRUE(create("D:\\B.TXT"));
    dos_endbatch();
    EXPECT_TRUE(create("D:\\C.TXT"));
    EXPECT_TRUE(fs::exists(root() / "first" / "a.txt"));
    EXPECT_TRUE(fs::exists(root() / "first" / "b.txt"));
    EXPECT_TRUE(fs::exists(root() / "second" / "c.txt"));
    EXPECT_FALSE(fs::exists(root() / "second" / "b.txt"));
    // An end without a beginning is no batch's end.
    dos_endbatch();
    EXPECT_TRUE(create("D:\\D.TXT"));
    EXPECT_TRUE(fs::exists(root() / "second" / "d.txt"));
}

}  // namespace
