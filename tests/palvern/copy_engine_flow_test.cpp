// The copy and move engine in a running Palvern: the path helpers, the
// copies in both modes, every failure with its box, and the cases where a
// copy or move could lose a file (onto itself by another name, onto an
// existing name, onto a full disk), with names a shell would read.
#include "fileops/copy_engine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <set>

#include "tests/palvern/file_flow_fixture.h"
#include "tests/palvern/temporary_swap.h"
#include "tests/support/data_ranges.h"
#include "tests/support/open_hooks.h"

namespace {

// The permissions a copy's file had on its way, while a test watches: its
// mode each time data went into it, each mode set on it through a
// descriptor, and the name of every file whose mode was set by its name.
struct ModeWatch {
    std::mutex lock;
    bool armed = false;
    std::vector<mode_t> modes;
    std::vector<std::string> byName;
};

ModeWatch g_watch;

void WatchMode(mode_t mode) {
    std::lock_guard<std::mutex> hold(g_watch.lock);
    if (g_watch.armed)
        g_watch.modes.push_back(mode & 07777);
}

void WatchModeOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) == 0)
        WatchMode(st.st_mode);
}

}  // namespace

// The calls a copy writes its data and sets modes with, in this test
// binary: each notes what the watch wants, then goes to the kernel. A mode
// set by a name comes through the binary's chmod (open_hooks.h).
extern "C" ssize_t copy_file_range(int in, off64_t* inAt, int out, off64_t* outAt, size_t length, unsigned flags) {
    WatchModeOf(out);
    return syscall(SYS_copy_file_range, in, inAt, out, outAt, length, flags);
}

extern "C" ssize_t sendfile(int out, int in, off_t* offset, size_t count) noexcept {
    WatchModeOf(out);
    return syscall(SYS_sendfile, out, in, offset, count);
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
    WatchMode(mode);
    return static_cast<int>(syscall(SYS_fchmod, fd, mode));
}

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;
using platform::headless::Unexpected;

const char* const kShortCopy =
    "The destination file\n\n\t%s\n\nis not the same size as the original file\n\n\t%s\n\nprobably because "
    "there was insufficient room to copy it.  Please check the result of this copy operation carefully.  You "
    "will probably want to delete that partial file.";

std::string ShortCopyText(const std::string& destination, const std::string& source) {
    char text[1024];
    std::snprintf(text, sizeof text, kShortCopy, destination.c_str(), source.c_str());
    return text;
}

std::set<std::string> HostNames(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

class CopyEngine : public FileFlow {
protected:
    void SetUp() override {
        FileFlow::SetUp();
        dest = disk / "dest";
        other = prefix.addDrive('e', "other");
        fs::create_directories(dest);
        TestPrefix::write(work / "notes.txt", "the notes");
    }

    void Start(int shareTime = 1) {
        StartWith("ShareTime=" + std::to_string(shareTime) + "\n", "ITEM {&File}\n{E&xit}{}{}{}{EXIT}\n",
                  Unexpected::PressDefault);
    }

    // The short name the layer shows for a host name in the work directory.
    std::string ShownAs(const std::string& hostName) {
        std::string shown;
        run.call([&] {
            dos_find_t entry;
            for (int r = dos_findfirst("D:\\WORK\\*.*", DOS_A_HIDDEN | DOS_A_SYSTEM, &entry); r == 0;
                 r = dos_findnext(&entry)) {
                if (hostName == entry.host_name)
                    shown = entry.name;
            }
        });
        return shown;
    }

    void CopyAllSizes(int shareTime);

    // What `call`, run in Palvern under the umask `mask`, returned, with the
    // modes its copy's file had on the way and the names set by name.
    struct Watched {
        int result = -1;
        std::vector<mode_t> modes;
        std::vector<std::string> byName;
    };
    Watched RunWatched(mode_t mask, const std::function<int()>& call) {
        run.script().clear();
        run.script().setUnexpected(Unexpected::PressDefault);
        Watched watched;
        const mode_t before = umask(mask);
        {
            std::lock_guard<std::mutex> hold(g_watch.lock);
            g_watch.modes.clear();
            g_watch.byName.clear();
            g_watch.armed = true;
        }
        testing_support::setOpenHook([](const std::string& path, testing_support::Call call) {
            std::lock_guard<std::mutex> hold(g_watch.lock);
            if (call == testing_support::Call::Chmod && g_watch.armed)
                g_watch.byName.push_back(path);
        });
        run.call([&] { watched.result = call(); });
        testing_support::setOpenHook({});
        {
            std::lock_guard<std::mutex> hold(g_watch.lock);
            g_watch.armed = false;
            watched.modes.swap(g_watch.modes);
            watched.byName.swap(g_watch.byName);
        }
        umask(before);
        return watched;
    }

    static std::string Octal(mode_t mode) {
        char text[16];
        std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
        return text;
    }

    // The result must have exactly `expected`, and no mode on its way may
    // have given anyone but its owner more than that.
    static void ExpectModes(const fs::path& result, mode_t expected, const Watched& watched) {
        struct stat st {};
        ASSERT_EQ(lstat(result.c_str(), &st), 0) << result;
        EXPECT_EQ(Octal(st.st_mode & 07777), Octal(expected));
        EXPECT_FALSE(watched.modes.empty());
        for (const mode_t mode : watched.modes)
            EXPECT_EQ(Octal(mode & ~(expected | 0600)), Octal(0)) << "on the way: " << Octal(mode);
        EXPECT_TRUE(watched.byName.empty()) << "set by name: " << watched.byName.front();
    }

    fs::path dest, other;
};

TEST_F(CopyEngine, PathHelpers) {
    TestPrefix::write(disk / "root.txt", "r");
    Start();
    run.call([] {
        struct {
            const char* path;
            int isDirectory;
            const char* name;
            const char* directory;
        } const cases[] = {
            {"D:\\WORK\\SUB", 1, "", "D:\\WORK\\SUB"},
            {"D:\\WORK\\SUB\\", 1, "", "D:\\WORK\\SUB\\"},
            {"D:\\WORK\\NOTES.TXT", 0, "NOTES.TXT", "D:\\WORK"},
            {"D:\\WORK\\NEW.TXT", 0, "NEW.TXT", "D:\\WORK"},
            {"NOTES.TXT", 0, "NOTES.TXT", ""},
            {"D:\\ROOT.TXT", 0, "ROOT.TXT", "D:"},
            {"D:", 1, "", "D:"},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(IsDirectoryPath(c.path), c.isDirectory) << c.path;
            EXPECT_STREQ(FileNamePart(c.path), c.name) << c.path;
            EXPECT_STREQ(DirectoryPart(c.path), c.directory) << c.path;
        }

        struct {
            const char* spec;
            const char* directory;
            WORD isDirectory;
        } const destinations[] = {
            {"", "D:\\WORK\\", 1},
            {".", "D:\\WORK\\", 1},
            {"\\", "D:\\", 1},
            {"..", "D:\\", 1},
            {"SUB", "D:\\WORK\\SUB\\", 1},
            {"sub\\", "D:\\WORK\\SUB\\", 1},
            {"NEW.TXT", "D:\\WORK\\", 0},
            {"e:", "E:\\", 1},
            {"D:\\DEST", "D:\\DEST\\", 1},
            {"..\\DEST\\A.TXT", "D:\\DEST\\", 0},
        };
        for (const auto& c : destinations) {
            char directory[COPY_PATH_SIZE];
            WORD isDirectory = 7;
            ResolveDestination(c.spec, directory, &isDirectory);
            EXPECT_STREQ(directory, c.directory) << "'" << c.spec << "'";
            EXPECT_EQ(isDirectory, c.isDirectory) << "'" << c.spec << "'";
        }

        struct {
            const char* spec;
            const char* directory;
            WORD hasWildcards;
        } const sources[] = {
            {"*.TXT", "D:\\WORK\\", 1},
            {"SUB\\N?TES.*", "D:\\WORK\\SUB\\", 1},
            {"NOTES.TXT", "D:\\WORK\\", 0},
            {"SUB", "D:\\WORK\\SUB\\", 0},
        };
        for (const auto& c : sources) {
            char directory[COPY_PATH_SIZE];
            WORD hasWildcards = 0;
            SplitSourceSpec(c.spec, directory, &hasWildcards);
            EXPECT_STREQ(directory, c.directory) << c.spec;
            EXPECT_EQ(hasWildcards, c.hasWildcards) << c.spec;
        }

        // ".." in the root of a drive is the root itself; a drive alone is
        // that drive's current directory.
        ASSERT_EQ(dos_chdir("E:\\"), 0);
        ASSERT_EQ(dos_mkdir("E:\\DEEP"), 0);
        ASSERT_EQ(dos_chdir("E:\\DEEP"), 0);
        ASSERT_EQ(dos_chdrive(5), 0);
        ASSERT_EQ(dos_chdir("E:\\"), 0);
        char directory[COPY_PATH_SIZE];
        WORD isDirectory = 0;
        ResolveDestination("..", directory, &isDirectory);
        EXPECT_STREQ(directory, "E:\\");
        ASSERT_EQ(dos_chdir("E:\\DEEP"), 0);
        ASSERT_EQ(dos_chdrive(4), 0);
        ResolveDestination("E:", directory, &isDirectory);
        EXPECT_STREQ(directory, "E:\\DEEP\\");
    });
}

TEST_F(CopyEngine, SourceIsNewerComparesDateThenTime) {
    DrivePrefix::file(work / "march.txt", 1, 1991, 3, 1, 10, 0, 0);
    DrivePrefix::file(work / "feb.txt", 1, 1991, 2, 28, 11, 0, 0);
    DrivePrefix::file(work / "feb2.txt", 1, 1991, 2, 28, 11, 0, 0);
    Start();
    run.call([] {
        EXPECT_EQ(SourceIsNewer("MARCH.TXT", "FEB.TXT"), 1);
        EXPECT_EQ(SourceIsNewer("FEB.TXT", "MARCH.TXT"), 0);
        EXPECT_EQ(SourceIsNewer("FEB.TXT", "FEB2.TXT"), 0);
        EXPECT_EQ(SourceIsNewer("FEB.TXT", "NONE.TXT"), 1);
        EXPECT_EQ(SourceIsNewer("NONE.TXT", "FEB.TXT"), 0);
    });
}

// Both modes, at the sizes where a block ends: the copy has the bytes and
// the date of the source, and nothing else is left behind.
void CopyEngine::CopyAllSizes(int shareTime) {
    const std::size_t sizes[] = {0, 1, 8192, 8193, 57344, 57345, 300001};
    for (std::size_t size : sizes) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        TestPrefix::write(work / ("f" + std::to_string(size)), bytes);
        DrivePrefix::stamp(work / ("f" + std::to_string(size)), 1994, 6, 5, 4, 3, 2);
    }
    Start(shareTime);
    for (std::size_t size : sizes) {
        const std::string name = "F" + std::to_string(size);
        int result = -1;
        run.call([&] { result = CopyOneFile(Shell.MainWindow, name.c_str(), ("D:\\DEST\\" + name).c_str()); });
        EXPECT_EQ(result, 0) << size;
        const fs::path copy = dest / ("f" + std::to_string(size));
        EXPECT_EQ(TestPrefix::read(copy), TestPrefix::read(work / ("f" + std::to_string(size)))) << size;
        EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(work / ("f" + std::to_string(size)))) << size;
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(HostNames(dest).size(), std::size(sizes));
}

TEST_F(CopyEngine, FastCopiesKeepBytesAndDate) { CopyAllSizes(0); }
TEST_F(CopyEngine, SafeCopiesKeepBytesAndDate) { CopyAllSizes(1); }

// A sparse file copies as a sparse file in both modes: the holes stay holes
// (the copy takes no more room than the source), the data stays at its
// offsets and the length is whole, although the file ends in a hole.
TEST_F(CopyEngine, SparseFilesStaySparse) {
    constexpr off_t kMiB = 1 << 20;
    const fs::path source = work / "sparse.dat";
    const std::string head(8192, 'h');
    const std::string middle(100000, 'm');
    ASSERT_TRUE(MakeSparseFile(source, 64 * kMiB, {{0, head}, {40 * kMiB, middle}}));
    const auto sourceRanges = DataRanges(source);
    if (sourceRanges.size() != 2)
        GTEST_SKIP() << "the file system of " << source << " keeps no holes";
    DrivePrefix::stamp(source, 1994, 6, 5, 4, 3, 2);
    std::string expected(64 * kMiB, '\0');
    expected.replace(0, head.size(), head);
    expected.replace(40 * kMiB, middle.size(), middle);
    Start();
    for (const std::int16_t shareTime : {0, 1}) {
        SCOPED_TRACE(shareTime ? "SAFE" : "FAST");
        fs::remove(dest / "sparse.dat");
        int result = -1;
        run.call([&] {
            UserSettings.ShareTime = shareTime;
            result = CopyOneFile(Shell.MainWindow, "SPARSE.DAT", "D:\\DEST\\SPARSE.DAT");
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(Boxes().empty());
        const fs::path copy = dest / "sparse.dat";
        EXPECT_EQ(fs::file_size(copy), static_cast<std::uintmax_t>(64 * kMiB));
        EXPECT_EQ(DataRanges(copy), sourceRanges);
        EXPECT_TRUE(TestPrefix::read(copy) == expected);
        EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(source));
    }
}

// A copy over an existing file replaces its contents and keeps its
// permissions; a read-only one, or a directory, is left alone.
TEST_F(CopyEngine, CopyOverAnExistingFile) {
    TestPrefix::write(dest / "notes.txt", "old notes, longer than the new");
    chmod((dest / "notes.txt").c_str(), 0640);
    TestPrefix::write(dest / "locked.txt", "locked");
    chmod((dest / "locked.txt").c_str(), 0444);
    Start();
    int result = -1;
    run.call([&] { result = CopyOneFile(Shell.MainWindow, "NOTES.TXT", "D:\\DEST\\NOTES.TXT"); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TestPrefix::read(dest / "notes.txt"), "the notes");
    EXPECT_EQ(fs::status(dest / "notes.txt").permissions(), fs::perms(0640));
    run.call([&] { result = CopyOneFile(Shell.MainWindow, "NOTES.TXT", "D:\\DEST\\LOCKED.TXT"); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(TestPrefix::read(dest / "locked.txt"), "locked");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Bad Destination");
    EXPECT_EQ(Boxes()[0].text, "Unable to open destination D:\\DEST\\LOCKED.TXT");
    EXPECT_EQ((std::set<std::string>{"notes.txt", "locked.txt"}), HostNames(dest));
}

// The staging name of a copy is another entry right after the copy made
// it: a link to a file of the user's, or a file of another user's. Neither
// is renamed into place or has its permissions changed; the copy is
// refused, the destination keeps what it held, and the entry is left alone.
TEST_F(CopyEngine, AStagingFileWhoseNameIsTakenIsNeverPutInPlace) {
    const fs::path victim = disk / "victim.txt";
    const fs::path intruder = disk / "intruder";
    Start();
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "another user's file");
        TestPrefix::write(dest / "notes.txt", "old notes");
        chmod((dest / "notes.txt").c_str(), 0644);
        TestPrefix::write(victim, "the user's own data");
        chmod(victim.c_str(), 0600);
        if (link)
            fs::create_symlink(victim, intruder);
        else
            TestPrefix::write(intruder, "the intruder's data");
        int result = 0;
        std::string taken;
        {
            SwapNewTemporary swap(intruder);
            run.call([&] { result = CopyOneFile(Shell.MainWindow, "NOTES.TXT", "D:\\DEST\\NOTES.TXT"); });
            taken = swap.swappedName();
        }
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(fs::is_symlink(dest / "notes.txt"));
        EXPECT_EQ(TestPrefix::read(dest / "notes.txt"), "old notes");
        EXPECT_EQ(TestPrefix::read(victim), "the user's own data");
        EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0600));
        if (link)
            EXPECT_TRUE(fs::is_symlink(taken));
        else
            EXPECT_EQ(TestPrefix::read(taken), "the intruder's data");
        fs::remove(taken);
    }
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].caption, "Bad Destination");
    EXPECT_EQ((std::set<std::string>{"notes.txt"}), HostNames(dest));
}

// A new name gets the source's permissions less the umask, not the staging
// file's.
TEST_F(CopyEngine, ACopyUnderANewNameHasItsSourcesModeLessTheUmask) {
    chmod((work / "notes.txt").c_str(), 0664);
    Start();
    const mode_t mask = umask(022);
    int result = -1;
    run.call([&] { result = CopyOneFile(Shell.MainWindow, "NOTES.TXT", "D:\\DEST\\NEW.TXT"); });
    umask(mask);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TestPrefix::read(dest / "new.txt"), "the notes");
    EXPECT_EQ(fs::status(dest / "new.txt").permissions(), fs::perms(0644));
}

// The permissions of a copy and of a move across drives, in both modes and
// under two umasks: a copy has its source's less the umask, as a new file
// would; a move keeps its source's; neither has a set-id or sticky bit.
// Another user who may not read the source never gets to read its copy,
// not even while it is being written.
TEST_F(CopyEngine, CopiesAreNeverMoreOpenThanTheirSources) {
    Start();
    for (const mode_t mask : {022, 077}) {
        for (const std::int16_t shareTime : {0, 1}) {
            for (const bool move : {false, true}) {
                for (const mode_t source : {0600, 0640, 0755, 04755, 0444}) {
                    char trace[80];
                    std::snprintf(trace, sizeof trace, "umask %03o, %s %s of %04o", static_cast<unsigned>(mask),
                                  shareTime ? "SAFE" : "FAST", move ? "move" : "copy", static_cast<unsigned>(source));
                    SCOPED_TRACE(trace);
                    const fs::path from = work / "private.txt";
                    TestPrefix::write(from, "not for other users");
                    ASSERT_EQ(chmod(from.c_str(), source), 0);
                    const Watched watched = RunWatched(mask, [&] {
                        UserSettings.ShareTime = shareTime;
                        return move ? MoveOneFile(Shell.MainWindow, "D:\\WORK\\PRIVATE.TXT", "E:\\PRIVATE.TXT")
                                    : CopyOneFile(Shell.MainWindow, "D:\\WORK\\PRIVATE.TXT", "D:\\DEST\\PRIVATE.TXT");
                    });
                    // A read-only file moved across drives is copied but,
                    // as it cannot be deleted, also stays.
                    const bool readOnly = !(source & S_IWUSR);
                    EXPECT_EQ(watched.result, move && readOnly ? -1 : 0);
                    const fs::path to = (move ? other : dest) / "private.txt";
                    ExpectModes(to, source & 0777 & (move ? 0777 : ~mask), watched);
                    EXPECT_EQ(TestPrefix::read(to), "not for other users");
                    fs::remove(to);
                    fs::remove(from);
                }
            }
        }
    }
}

// A copy over an existing file is no more open than its source, nor than
// the file it replaces.
TEST_F(CopyEngine, ACopyOverAFileIsNoMoreOpenThanEither) {
    struct {
        mode_t source;
        mode_t replaced;
        mode_t expected;
    } const cases[] = {
        {0600, 0644, 0600},  // a private file over one that others read
        {0644, 0600, 0600},
        {0755, 0640, 0640},
        {0750, 0705, 0700},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(Octal(c.source) + " over " + Octal(c.replaced));
        TestPrefix::write(work / "private.txt", "the new contents");
        ASSERT_EQ(chmod((work / "private.txt").c_str(), c.source), 0);
        TestPrefix::write(dest / "private.txt", "the old contents");
        ASSERT_EQ(chmod((dest / "private.txt").c_str(), c.replaced), 0);
        const Watched watched = RunWatched(
            022, [] { return CopyOneFile(Shell.MainWindow, "D:\\WORK\\PRIVATE.TXT", "D:\\DEST\\PRIVATE.TXT"); });
        EXPECT_EQ(watched.result, 0);
        ExpectModes(dest / "private.txt", c.expected, watched);
        EXPECT_EQ(TestPrefix::read(dest / "private.txt"), "the new contents");
        EXPECT_EQ((std::set<std::string>{"private.txt"}), HostNames(dest));
    }
}

// The rows of the failure table that a fixture can bring about, each with
// its boxes and with the files it must leave as they were.
TEST_F(CopyEngine, FailureRows) {
    TestPrefix::write(work / "a.txt", "file a");
    TestPrefix::write(work / "b.txt", "file b");
    TestPrefix::write(other / "b.txt", "other b");
    TestPrefix::write(work / "sub" / "one.txt", "1");
    TestPrefix::write(work / "sub" / "two.txt", "2");
    struct Row {
        const char* what;
        std::function<int()> call;
        std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
    };
    const HWND* main = &Shell.MainWindow;
    const Row rows[] = {
        {"source missing",
         [&] { return CopyOneFile(*main, "D:\\WORK\\GONE.TXT", "D:\\DEST\\GONE.TXT"); },
         {{"Bad Source", "Unable to open source file D:\\WORK\\GONE.TXT"}}},
        {"destination directory missing",
         [&] { return CopyOneFile(*main, "D:\\WORK\\A.TXT", "D:\\NOWHERE\\A.TXT"); },
         {{"Bad Destination", "Unable to open destination D:\\NOWHERE\\A.TXT"}}},
        {"destination a directory",
         [&] { return CopyOneFile(*main, "D:\\WORK\\A.TXT", "D:\\WORK\\SUB"); },
         {{"Bad Destination", "Unable to open destination D:\\WORK\\SUB"}}},
        {"rename onto an existing name",
         [&] { return MoveOneFile(*main, "D:\\WORK\\A.TXT", "D:\\WORK\\B.TXT"); },
         {{"Can't Move", "Unable to move file, may already exist."}}},
        {"cross-drive destination exists",
         [&] { return MoveOneFile(*main, "D:\\WORK\\B.TXT", "E:\\B.TXT"); },
         {{"Can't Move", "Cannot move - file already exists.\nUse COPY command instead of MOVE."}}},
        {"cross-drive copy fails",
         [&] { return MoveOneFile(*main, "D:\\WORK\\A.TXT", "E:\\NOWHERE\\A.TXT"); },
         {{"Bad Destination", "Unable to open destination E:\\NOWHERE\\A.TXT"},
          {"Can't Move", "Cross-drive move not possible, original file retained."}}},
        {"several files into one",
         [&] {
             CopyOrMoveSpec(*main, "SUB\\*.TXT", "D:\\DEST\\ONE.TXT", COPY_SPEC_COPY, nullptr);
             return -1;
         },
         {{"COPY Error", "This COPY does not support multiple files copied into one."}}},
        {"wildcards that match nothing",
         [&] {
             CopyOrMoveSpec(*main, "SUB\\*.DOC", "D:\\DEST", COPY_SPEC_MOVE, nullptr);
             return -1;
         },
         {}},
    };
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        run.script().clear();
        run.script().setUnexpected(Unexpected::PressDefault);
        int result = 0;
        run.call([&] { result = row.call(); });
        EXPECT_EQ(result, -1);
        ASSERT_EQ(Boxes().size(), row.boxes.size());
        for (std::size_t i = 0; i < row.boxes.size(); ++i) {
            EXPECT_EQ(Boxes()[i].caption, row.boxes[i].first);
            EXPECT_EQ(Boxes()[i].text, row.boxes[i].second);
            EXPECT_EQ(Boxes()[i].icon, platform::dialogs::BoxIcon::Exclamation);
            EXPECT_EQ(Boxes()[i].buttons, std::vector<std::string>{"OK"});
        }
        EXPECT_EQ(TestPrefix::read(work / "a.txt"), "file a");
        EXPECT_EQ(TestPrefix::read(work / "b.txt"), "file b");
        EXPECT_EQ(TestPrefix::read(other / "b.txt"), "other b");
        EXPECT_TRUE(HostNames(dest).empty());
        EXPECT_EQ((std::set<std::string>{"b.txt"}), HostNames(other));
        EXPECT_EQ((std::set<std::string>{"a.txt", "b.txt", "notes.txt", "sub"}), HostNames(work));
    }
}

// The destination is the source itself, reached by another name: every copy
// and move is refused with a box that names the file, and every name still
// holds the file's bytes.
TEST_F(CopyEngine, OntoItselfByAnyNameIsRefused) {
    TestPrefix::write(work / "Quarterly Report.txt", "the report");
    fs::create_symlink("notes.txt", work / "link.txt");
    ASSERT_EQ(link((work / "notes.txt").c_str(), (work / "hard.txt").c_str()), 0);
    prefix.link('f', work.string());  // a second drive letter for the same directory
    Start();
    const std::string alias = ShownAs("Quarterly Report.txt");
    ASSERT_FALSE(alias.empty());
    ASSERT_NE(alias, "QUARTERLY REPORT.TXT");
    struct {
        const char* what;
        std::string source;
        std::string destination;
    } const cases[] = {
        {"the same name", "D:\\WORK\\NOTES.TXT", "D:\\WORK\\NOTES.TXT"},
        {"another spelling", "D:\\WORK\\NOTES.TXT", "d:\\work\\sub\\..\\notes.txt"},
        {"its alias", "D:\\WORK\\" + alias, "D:\\WORK\\" + alias},
        {"another drive letter", "D:\\WORK\\NOTES.TXT", "F:\\NOTES.TXT"},
        {"a symbolic link to it", "D:\\WORK\\NOTES.TXT", "D:\\WORK\\LINK.TXT"},
        {"the link onto its target", "D:\\WORK\\LINK.TXT", "D:\\WORK\\NOTES.TXT"},
        {"a hard link", "D:\\WORK\\HARD.TXT", "D:\\WORK\\NOTES.TXT"},
    };
    const std::set<std::string> names = HostNames(work);
    for (const auto& c : cases) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (move ? ", move" : ", copy"));
            run.script().clear();
            run.script().setUnexpected(Unexpected::PressDefault);
            int result = 0;
            run.call([&] {
                result = move ? MoveOneFile(Shell.MainWindow, c.source.c_str(), c.destination.c_str())
                              : CopyOneFile(Shell.MainWindow, c.source.c_str(), c.destination.c_str());
            });
            EXPECT_EQ(result, -1);
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].caption, move ? "Can't Move" : "Bad Destination");
            EXPECT_EQ(Boxes()[0].text,
                      std::string(move ? "Unable to move " : "Unable to copy ") + c.source + " onto itself.");
            EXPECT_EQ(TestPrefix::read(work / "notes.txt"), "the notes");
            EXPECT_EQ(TestPrefix::read(work / "hard.txt"), "the notes");
            EXPECT_EQ(TestPrefix::read(work / "link.txt"), "the notes");
            EXPECT_EQ(TestPrefix::read(work / "Quarterly Report.txt"), "the report");
            EXPECT_EQ(HostNames(work), names);
        }
    }
}

// Files whose names mean something to a shell, and one shown by an alias,
// are copied and moved as themselves and keep their host names; a name the
// user types is taken as typed, in lower case.
TEST_F(CopyEngine, OddNamesAndHostNamesAreKept) {
    const std::vector<std::string> odd = {
        "-rf", "a b.txt", "it's $HOME & co", "\"quoted\".txt", "Quarterly Report.txt", "Notes2.txt"};
    for (const std::string& name : odd)
        TestPrefix::write(work / "sub" / name, "contents of " + name);
    Start();
    run.call([] { CopyOrMoveSpec(Shell.MainWindow, "SUB", "D:\\DEST", COPY_SPEC_COPY, nullptr); });
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(HostNames(dest), std::set<std::string>(odd.begin(), odd.end()));
    for (const std::string& name : odd)
        EXPECT_EQ(TestPrefix::read(dest / name), "contents of " + name) << name;

    // Across drives and within one, by the wildcard walk.
    run.call([] { CopyOrMoveSpec(Shell.MainWindow, "D:\\DEST\\*.*", "E:", COPY_SPEC_MOVE, nullptr); });
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(HostNames(dest).empty());
    EXPECT_EQ(HostNames(other), std::set<std::string>(odd.begin(), odd.end()));
    run.call([] { CopyOrMoveSpec(Shell.MainWindow, "E:\\*.*", "D:\\DEST\\", COPY_SPEC_MOVE, nullptr); });
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(HostNames(dest), std::set<std::string>(odd.begin(), odd.end()));
    for (const std::string& name : odd)
        EXPECT_EQ(TestPrefix::read(dest / name), "contents of " + name) << name;

    // A typed name is the file's new name.
    run.call([] {
        EXPECT_EQ(CopyOneFile(Shell.MainWindow, "D:\\DEST\\NOTES2.TXT", "D:\\WORK\\Typed.TXT"), 0);
        EXPECT_EQ(MoveOneFile(Shell.MainWindow, "D:\\DEST\\NOTES2.TXT", "D:\\WORK\\MOVED.TXT"), 0);
    });
    EXPECT_EQ(TestPrefix::read(work / "typed.txt"), "contents of Notes2.txt");
    EXPECT_EQ(TestPrefix::read(work / "moved.txt"), "contents of Notes2.txt");
    EXPECT_TRUE(Boxes().empty());
}

// A name shown by an alias only because another name of its directory
// differs from it in case alone keeps its host name wherever it is copied
// or moved, whatever the destination already holds; the alias never becomes
// a name on disk, and no file already there is touched.
TEST_F(CopyEngine, ANameAliasedForAClashKeepsItsHostName) {
    TestPrefix::write(work / "ReadMe.TXT", "upper");
    const struct {
        const char* already;  // a file the destination holds, or none
        const char* copyTo;
        const char* moveTo;
    } cases[] = {
        {nullptr, "D:\\DEST", "E:\\"},
        {"ReadMe.TXT", "E:\\", "D:\\DEST"},
        {"README.TXT", "D:\\DEST", "E:\\"},
        {"readme.TXT", "E:\\", "D:\\DEST"},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.already ? c.already : "an empty destination");
        for (const fs::path& directory : {dest, other}) {
            for (const std::string& name : HostNames(directory))
                fs::remove(directory / name);
            if (c.already)
                TestPrefix::write(directory / c.already, "already there");
        }
        TestPrefix::write(work / "readme.txt", "lower");
        const std::string alias = ShownAs("readme.txt");
        ASSERT_EQ(ShownAs("ReadMe.TXT"), "README.TXT");
        ASSERT_NE(alias, "README.TXT");
        const std::string from = "D:\\WORK\\" + alias;
        run.script().clear();
        run.call([&] { CopyOrMoveSpec(Shell.MainWindow, from.c_str(), c.copyTo, COPY_SPEC_COPY, nullptr); });
        const fs::path copied = std::string(c.copyTo) == "E:\\" ? other : dest;
        EXPECT_EQ(TestPrefix::read(copied / "readme.txt"), "lower");
        run.call([&] { CopyOrMoveSpec(Shell.MainWindow, from.c_str(), c.moveTo, COPY_SPEC_MOVE, nullptr); });
        const fs::path moved = std::string(c.moveTo) == "E:\\" ? other : dest;
        EXPECT_FALSE(fs::exists(work / "readme.txt")) << "moved from " << from;
        EXPECT_EQ(TestPrefix::read(moved / "readme.txt"), "lower");
        EXPECT_TRUE(Boxes().empty());
        std::set<std::string> expected = {"readme.txt"};
        if (c.already)
            expected.insert(c.already);
        for (const fs::path& directory : {dest, other}) {
            EXPECT_EQ(HostNames(directory), expected) << directory;
            if (c.already) {
                EXPECT_EQ(TestPrefix::read(directory / c.already), "already there");
            }
        }
        EXPECT_EQ(TestPrefix::read(work / "ReadMe.TXT"), "upper");
    }

    // A destination whose own readme.txt shows by its name: the copy under
    // the alias is refused, and that file stays as it was.
    TestPrefix::write(work / "readme.txt", "lower");
    for (const std::string& name : HostNames(dest))
        fs::remove(dest / name);
    TestPrefix::write(dest / "readme.txt", "already there");
    const std::string from = "D:\\WORK\\" + ShownAs("readme.txt");
    run.script().clear();
    run.call([&] { CopyOrMoveSpec(Shell.MainWindow, from.c_str(), "D:\\DEST", COPY_SPEC_COPY, nullptr); });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Bad Destination");
    EXPECT_EQ(HostNames(dest), (std::set<std::string>{"readme.txt"}));
    EXPECT_EQ(TestPrefix::read(dest / "readme.txt"), "already there");
}

// A command that reaches the engine while a SAFE copy lets messages through
// is refused with a box; the copy under way finishes whole.
int g_nestedResult = 0;

LRESULT NestedCopyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        g_nestedResult = CopyOneFile(hwnd, "D:\\WORK\\NOTES.TXT", "D:\\DEST\\NESTED.TXT");
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(CopyEngine, ACopyStartedDuringASafeCopyIsRefused) {
    const std::string big(200000, 'q');
    TestPrefix::write(work / "big.dat", big);
    Start(1);
    int result = -1;
    run.call([&] {
        WNDCLASS wc{};
        wc.lpfnWndProc = NestedCopyProc;
        wc.lpszClassName = "NestedCopy";
        RegisterClass(&wc);
        const HWND other = CreateWindow("NestedCopy", "", WS_POPUP, 0, 0, 8, 16, 0, 0, 0, nullptr);
        g_nestedResult = 0;
        PostMessage(other, WM_USER, 0, 0);
        result = CopyOneFile(Shell.MainWindow, "BIG.DAT", "D:\\DEST\\BIG.DAT");
        DestroyWindow(other);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_nestedResult, -1);
    EXPECT_EQ(TestPrefix::read(dest / "big.dat"), big);
    EXPECT_FALSE(fs::exists(dest / "nested.txt"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Copy in Progress");
    EXPECT_EQ(Boxes()[0].text, "Another file is being copied.  Please try again when that copy is done.");
}

// A disk that fills up during a copy: the short copy stays under its name
// with the warning, and a move keeps its source whole.
TEST_F(CopyEngine, FullDisk) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system for a full disk needs root";
    const fs::path small = prefix.root() / "small";
    fs::create_directories(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    prefix.link('g', small.string());
    const std::string big(1024 * 1024, 'b');
    TestPrefix::write(work / "big.dat", big);
    TestPrefix::write(work / "other.dat", "other");
    Start();
    int result = 0;
    run.call([&] { result = CopyOneFile(Shell.MainWindow, "BIG.DAT", "G:\\BIG.DAT"); });
    EXPECT_EQ(result, -1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "File Copy Warning");
    EXPECT_EQ(Boxes()[0].text, ShortCopyText("G:\\BIG.DAT", "BIG.DAT"));
    EXPECT_LT(fs::file_size(small / "big.dat"), big.size());
    EXPECT_EQ((std::set<std::string>{"big.dat"}), HostNames(small));

    fs::remove(small / "big.dat");
    run.script().clear();
    run.script().setUnexpected(Unexpected::PressDefault);
    run.call([&] { result = MoveOneFile(Shell.MainWindow, "D:\\WORK\\BIG.DAT", "G:\\BIG.DAT"); });
    EXPECT_EQ(result, -1);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].caption, "File Copy Warning");
    EXPECT_EQ(Boxes()[1].text, "Cross-drive move not possible, original file retained.");
    EXPECT_EQ(TestPrefix::read(work / "big.dat"), big);
    EXPECT_EQ(TestPrefix::read(work / "other.dat"), "other");
}

}  // namespace
