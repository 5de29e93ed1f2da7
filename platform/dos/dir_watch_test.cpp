#include "platform/dos/dir_watch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/dos/prefix.h"
#include "tests/support/test_prefix.h"

namespace {

namespace fs = std::filesystem;

// A private prefix with drive C and a drive D on a scratch directory.
class DirWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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

    void TearDown() override
    {
        prefix.reset();
    }

    static void Write(const fs::path& path, const char* text)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::optional<TestPrefix> prefix;
    fs::path root;
    fs::path dir;
};

TEST_F(DirWatchTest, QuietDirectoryStaysUnchanged)
{
    int watch = dos_watchdir("D:\\DIR");
    ASSERT_GT(watch, 0);
    EXPECT_EQ(dos_dirchanged(watch), 0);
    // Reading the directory and its files changes nothing.
    for (const auto& e : fs::directory_iterator(dir))
        std::ifstream(e.path()).get();
    EXPECT_EQ(dos_dirchanged(watch), 0);
    dos_unwatchdir(watch);
    EXPECT_EQ(dos_dirchanged(watch), -1);
}

TEST_F(DirWatchTest, EveryKindOfChangeIsSeenAndStaysSeen)
{
    const struct {
        const char* what;
        std::function<void(const fs::path&)> change;
    } cases[] = {
        {"create", [](const fs::path& d) { Write(d / "b.txt", "x"); }},
        {"delete", [](const fs::path& d) { fs::remove(d / "a.txt"); }},
        {"rename", [](const fs::path& d) { fs::rename(d / "a.txt", d / "c.txt"); }},
        {"write", [](const fs::path& d) { std::ofstream(d / "a.txt", std::ios::app) << "more"; }},
        {"mode", [](const fs::path& d) { chmod((d / "a.txt").c_str(), 0444); }},
        {"times", [](const fs::path& d) { fs::last_write_time(d / "a.txt", fs::file_time_type{}); }},
        {"attributes", [](const fs::path&) { ASSERT_EQ(dos_setfileattr("D:\\DIR\\A.TXT", DOS_A_HIDDEN), 0); }},
        {"subdirectory", [](const fs::path& d) { fs::create_directory(d / "sub"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write(dir / "a.txt", "one");
        int watch = dos_watchdir("D:\\DIR");
        ASSERT_GT(watch, 0);
        ASSERT_EQ(dos_dirchanged(watch), 0);
        c.change(dir);
        EXPECT_EQ(dos_dirchanged(watch), 1);
        EXPECT_EQ(dos_dirchanged(watch), 1);
        dos_unwatchdir(watch);
    }
}

TEST_F(DirWatchTest, UncertainCasesCountAsChanged)
{
    // A directory that holds a link: its target may change unseen.
    fs::create_symlink(root / "other", dir / "link");
    int watch = dos_watchdir("D:\\DIR");
    ASSERT_GT(watch, 0);
    EXPECT_EQ(dos_dirchanged(watch), 1);
    dos_unwatchdir(watch);
    fs::remove(dir / "link");

    // The drive now leads to another directory.
    fs::create_directories(root / "other" / "dir");
    watch = dos_watchdir("D:\\DIR");
    ASSERT_EQ(dos_dirchanged(watch), 0);
    fs::remove(root / "prefix" / "dosdevices" / "d:");
    fs::create_symlink(root / "other", root / "prefix" / "dosdevices" / "d:");
    EXPECT_EQ(dos_dirchanged(watch), 1);
    dos_unwatchdir(watch);
}

TEST_F(DirWatchTest, WatchedDirectoryRemoved)
{
    int watch = dos_watchdir("D:\\DIR");
    ASSERT_GT(watch, 0);
    fs::remove_all(dir);
    EXPECT_EQ(dos_dirchanged(watch), 1);
    dos_unwatchdir(watch);
}

TEST_F(DirWatchTest, BadPathsAndNumbers)
{
    EXPECT_EQ(dos_watchdir("D:\\NOSUCH"), -1);
    EXPECT_EQ(dos_watchdir("Q:\\"), -1);
    EXPECT_EQ(dos_watchdir(nullptr), -1);
    EXPECT_EQ(dos_watchdir("D:\\DIR\\A.TXT"), -1);
    EXPECT_EQ(dos_dirchanged(0), -1);
    EXPECT_EQ(dos_dirchanged(123456), -1);
    dos_unwatchdir(123456);
}

}  // namespace
