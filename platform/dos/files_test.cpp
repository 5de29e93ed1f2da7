#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <map>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/dos/dates.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/dos/short_names.h"
#include "tests/support/data_ranges.h"

namespace {

// A file system without the no-replace rename, and another program that
// creates the new name at the worst moment: after the layer's check, before
// its rename. Armed by a test; the name is created, then the call fails as
// such a file system fails it.
struct NoReplaceMissing {
    bool armed = false;
    std::string appears;  // the host file that another program creates
};

NoReplaceMissing g_noReplace;

// A kernel that cannot copy between two files with copy_file_range (older
// kernels across file systems), armed by a test.
bool g_rangeCopyRefused = false;

// A file system that cannot tell holes from data, armed by a test.
bool g_seekDataRefused = false;

}  // namespace

extern "C" off_t lseek(int fd, off_t offset, int whence) noexcept {
    if (g_seekDataRefused && (whence == SEEK_DATA || whence == SEEK_HOLE)) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<off_t>(syscall(SYS_lseek, fd, offset, whence));
}

extern "C" ssize_t copy_file_range(int in, off64_t* inAt, int out, off64_t* outAt, size_t length, unsigned flags) {
    if (g_rangeCopyRefused) {
        errno = EXDEV;
        return -1;
    }
    return syscall(SYS_copy_file_range, in, inAt, out, outAt, length, flags);
}

extern "C" int renameat2(int oldDir, const char* oldPath, int newDir, const char* newPath, unsigned flags) noexcept {
    if (g_noReplace.armed) {
        g_noReplace.armed = false;
        if (FILE* other = std::fopen(g_noReplace.appears.c_str(), "wb")) {
            std::fputs("theirs", other);
            std::fclose(other);
        }
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(syscall(SYS_renameat2, oldDir, oldPath, newDir, newPath, flags));
}

namespace {

namespace fs = std::filesystem;
using platform::dos::testing::read_bytes;
using platform::dos::testing::write_bytes;

class DosFiles : public platform::dos::testing::PrefixTest {
protected:
    // What a DOS name of C:\ reads as, through the layer.
    static std::string contents_of(const std::string& dosName) {
        const int handle = dos_open(("C:\\" + dosName).c_str(), DOS_O_RDONLY | DOS_O_BINARY);
        if (handle < 0)
            return "<none>";
        char buffer[256];
        const int got = dos_read(handle, buffer, sizeof buffer);
        dos_close(handle);
        return std::string(buffer, static_cast<std::size_t>(std::max(got, 0)));
    }

    // The short name that a listing of C:\ shows for a file that holds its
    // own host name.
    static std::string listed_name(const std::string& host) {
        dos_find_t entry;
        for (int r = dos_findfirst("C:\\*.*", DOS_A_HIDDEN | DOS_A_SYSTEM, &entry); r == 0; r = dos_findnext(&entry)) {
            if (contents_of(entry.name) == host) {
                dos_findclose(&entry);
                return entry.name;
            }
        }
        return "<none>";
    }

    static struct stat stat_of(const fs::path& path) {
        struct stat st {};
        stat(path.c_str(), &st);
        return st;
    }
};

TEST_F(DosFiles, EveryCallOnAnAliasReachesItsHostFile) {
    // Each file holds its own name, so that a read shows which one it is.
    const std::vector<std::string> hosts = {"Monthly Report.txt",
                                            "monthly report.txt",
                                            ".profile",
                                            "a&b.txt",
                                            "-rf",
                                            "caf\xc3\xa9 menu.txt",
                                            "prn.txt",
                                            "$HOME"};
    for (const std::string& host : hosts)
        write_bytes(drive_c() / host, host);
    std::map<std::string, std::string> aliases;
    for (const std::string& host : hosts) {
        aliases[host] = listed_name(host);
        EXPECT_NE(aliases[host], "<none>") << host;
    }

    // Attributes and dates through the alias.
    const std::string report = "C:\\" + aliases["Monthly Report.txt"];
    ASSERT_EQ(dos_setfileattr(report.c_str(), DOS_A_SYSTEM), 0);
    unsigned attrib = 0;
    ASSERT_EQ(dos_getfileattr(report.c_str(), &attrib), 0);
    EXPECT_EQ(attrib, DOS_A_SYSTEM);
    ASSERT_EQ(dos_getfileattr(("C:\\" + aliases["monthly report.txt"]).c_str(), &attrib), 0);
    EXPECT_EQ(attrib, DOS_A_ARCH) << "the other case's file is untouched";

    const int handle = dos_open(report.c_str(), DOS_O_RDWR | DOS_O_BINARY);
    ASSERT_GE(handle, 0);
    const WORD date = (20 << 9) | (6 << 5) | 15;  // 2000-06-15
    const WORD time = (13 << 11) | (45 << 5) | 10;
    ASSERT_EQ(dos_setftime(handle, date, time), 0);
    ASSERT_EQ(dos_close(handle), 0);
    const auto packed = platform::dos::pack_time(stat_of(drive_c() / "Monthly Report.txt").st_mtime);
    EXPECT_EQ(packed.date, date);
    EXPECT_EQ(packed.time, time);

    // Rename keeps the file, under the new name in lower case.
    const std::string ampersand = "C:\\" + aliases["a&b.txt"];
    ASSERT_EQ(dos_rename(ampersand.c_str(), "C:\\AANDB.TXT"), 0);
    EXPECT_EQ(read_bytes(drive_c() / "aandb.txt"), "a&b.txt");
    EXPECT_FALSE(fs::exists(drive_c() / "a&b.txt"));

    // Delete removes exactly the aliased file.
    ASSERT_EQ(dos_unlink(("C:\\" + aliases["-rf"]).c_str()), 0);
    EXPECT_FALSE(fs::exists(drive_c() / "-rf"));
    for (const char* host : {"Monthly Report.txt", "monthly report.txt", ".profile", "$HOME"})
        EXPECT_TRUE(fs::exists(drive_c() / host)) << host;
}

TEST_F(DosFiles, CreatedNamesAreLowerCaseOnTheHost) {
    const int handle = dos_creat("C:\\NEWFILE.TXT", DOS_A_NORMAL);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(dos_write(handle, "x", 1), 1);
    ASSERT_EQ(dos_close(handle), 0);
    EXPECT_EQ(read_bytes(drive_c() / "newfile.txt"), "x");

    for (const char* program : {"C:\\RUN.EXE", "C:\\TOOL.COM", "C:\\GO.BAT"}) {
        const int h = dos_creat(program, DOS_A_NORMAL);
        ASSERT_GE(h, 0) << program;
        dos_close(h);
    }
    EXPECT_TRUE(stat_of(drive_c() / "run.exe").st_mode & S_IXUSR);
    EXPECT_TRUE(stat_of(drive_c() / "go.bat").st_mode & S_IXUSR);
    EXPECT_FALSE(stat_of(drive_c() / "newfile.txt").st_mode & S_IXUSR);

    ASSERT_EQ(dos_mkdir("C:\\NEWDIR"), 0);
    EXPECT_TRUE(fs::is_directory(drive_c() / "newdir"));
    EXPECT_EQ(dos_mkdir("C:\\NEWDIR"), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);

    // Names DOS cannot hold are refused rather than created.
    for (const char* bad :
         {"C:\\TOO LONG.TXT", "C:\\CON", "C:\\LPT1.TXT", "C:\\A*B", "C:\\NAME.LONGEXT", "C:\\NOSUCHDIR\\FILE.TXT"}) {
        EXPECT_EQ(dos_creat(bad, DOS_A_NORMAL), -1) << bad;
        EXPECT_EQ(dos_mkdir(bad), -1) << bad;
    }
    EXPECT_EQ(dos_sopen("C:\\NEWFILE.TXT", DOS_O_WRONLY | DOS_O_CREAT | DOS_O_EXCL, DOS_SH_DENYNO), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_FILE_EXISTS);
    EXPECT_EQ(dos_open("C:\\MISSING.TXT", DOS_O_RDONLY), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_FILE_NOT_FOUND);
}

TEST_F(DosFiles, TextAndBinaryModes) {
    static const char raw[] = "one\r\ntwo\nthree\rfour\r\n\x1a"
                              "after";
    const std::string bytes(raw, sizeof raw - 1);
    write_bytes(drive_c() / "mixed.txt", bytes);
    struct {
        const char* what;
        int flags;
        unsigned chunk;
        std::string expected;
    } cases[] = {
        {"text mode in one read", DOS_O_TEXT, 4096, "one\ntwo\nthree\rfour\n"},
        {"text mode a byte at a time, CR LF split by reads", DOS_O_TEXT, 1, "one\ntwo\nthree\rfour\n"},
        {"text mode in reads of four", DOS_O_TEXT, 4, "one\ntwo\nthree\rfour\n"},
        {"binary mode", DOS_O_BINARY, 7, bytes},
    };
    for (const auto& c : cases) {
        const int handle = dos_open("C:\\MIXED.TXT", DOS_O_RDONLY | c.flags);
        ASSERT_GE(handle, 0);
        std::string got;
        char buffer[4096];
        for (int n; (n = dos_read(handle, buffer, c.chunk)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
        dos_close(handle);
        EXPECT_EQ(got, c.expected) << c.what;
    }

    int handle = dos_open("C:\\OUT.TXT", DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TEXT);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos_write(handle, "a\nb\n", 4), 4);
    dos_close(handle);
    EXPECT_EQ(read_bytes(drive_c() / "out.txt"), "a\r\nb\r\n");
    handle = dos_open("C:\\OUT.TXT", DOS_O_WRONLY | DOS_O_APPEND | DOS_O_BINARY);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos_write(handle, "c\n", 2), 2);
    dos_close(handle);
    EXPECT_EQ(read_bytes(drive_c() / "out.txt"), "a\r\nb\r\nc\n");
}

TEST_F(DosFiles, SeekAndLength) {
    write_bytes(drive_c() / "data.bin", "0123456789");
    const int handle = dos_open("C:\\DATA.BIN", DOS_O_RDWR | DOS_O_BINARY);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos_filelength(handle), 10u);
    EXPECT_EQ(dos_lseek(handle, 4, DOS_SEEK_SET), 4);
    char c = 0;
    EXPECT_EQ(dos_read(handle, &c, 1), 1);
    EXPECT_EQ(c, '4');
    EXPECT_EQ(dos_lseek(handle, -2, DOS_SEEK_END), 8);
    EXPECT_EQ(dos_lseek(handle, 1, DOS_SEEK_CUR), 9);
    EXPECT_EQ(dos_lseek(handle, -100, DOS_SEEK_SET), -1);
    EXPECT_EQ(dos_close(handle), 0);
    EXPECT_EQ(dos_close(handle), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(dos_read(12345, &c, 1), -1);
}

TEST_F(DosFiles, HugeSparseFileSizes) {
    const fs::path big = drive_c() / "big.img";
    const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const std::uint64_t size = 5ull * 1024 * 1024 * 1024;
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    close(fd);

    dos_find_t entry;
    ASSERT_EQ(dos_findfirst("C:\\BIG.IMG", DOS_A_NORMAL, &entry), 0);
    EXPECT_EQ(entry.size, 0xFFFFFFFFu);
    EXPECT_EQ(entry.size64, size);
    const int handle = dos_open("C:\\BIG.IMG", DOS_O_RDONLY | DOS_O_BINARY);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos_filelength(handle), 0xFFFFFFFFu);
    EXPECT_EQ(dos_filelength64(handle), static_cast<std::int64_t>(size));
    EXPECT_EQ(dos_lseek(handle, 0, DOS_SEEK_END), -1) << "a position past 2 GiB has no 32-bit answer";
    EXPECT_EQ(dos_lseek(handle, 0, DOS_SEEK_CUR), 0) << "and the position stays";
    dos_close(handle);
}

TEST_F(DosFiles, ShareModes) {
    write_bytes(drive_c() / "shared.dat", "data");
    struct {
        int firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } cases[] = {
        {DOS_O_RDONLY, DOS_SH_DENYWR, DOS_O_RDONLY, DOS_SH_DENYNO, true},
        {DOS_O_RDONLY, DOS_SH_DENYWR, DOS_O_WRONLY, DOS_SH_DENYNO, false},
        {DOS_O_RDONLY, DOS_SH_DENYWR, DOS_O_RDWR, DOS_SH_DENYNO, false},
        {DOS_O_RDWR, DOS_SH_DENYRW, DOS_O_RDONLY, DOS_SH_DENYNO, false},
        {DOS_O_RDONLY, DOS_SH_DENYRD, DOS_O_RDONLY, DOS_SH_DENYNO, false},
        {DOS_O_RDONLY, DOS_SH_DENYRD, DOS_O_WRONLY, DOS_SH_DENYNO, true},
        {DOS_O_WRONLY, DOS_SH_DENYNO, DOS_O_RDONLY, DOS_SH_DENYWR, false},
        {DOS_O_RDONLY, DOS_SH_DENYNO, DOS_O_RDONLY, DOS_SH_DENYWR, true},
        {DOS_O_RDONLY, DOS_SH_COMPAT, DOS_O_RDWR, DOS_SH_COMPAT, true},
    };
    for (const auto& c : cases) {
        const int first = dos_sopen("C:\\SHARED.DAT", c.firstAccess, c.firstShare);
        ASSERT_GE(first, 0);
        const int second = dos_sopen("C:\\SHARED.DAT", c.secondAccess, c.secondShare);
        EXPECT_EQ(second >= 0, c.secondOpens)
            << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
        if (second >= 0)
            dos_close(second);
        else
            EXPECT_EQ(dos_lasterror(), DOS_ERROR_SHARING_VIOLATION);
        dos_close(first);
        const int again = dos_sopen("C:\\SHARED.DAT", c.secondAccess, c.secondShare);
        EXPECT_GE(again, 0) << "a closed handle holds nothing";
        dos_close(again);
    }

    // A refused open that asked for truncation leaves the file whole.
    const int holder = dos_sopen("C:\\SHARED.DAT", DOS_O_RDONLY, DOS_SH_DENYWR);
    EXPECT_EQ(dos_sopen("C:\\SHARED.DAT", DOS_O_WRONLY | DOS_O_TRUNC, DOS_SH_DENYNO), -1);
    EXPECT_EQ(dos_creat("C:\\SHARED.DAT", DOS_A_NORMAL), -1);
    dos_close(holder);
    EXPECT_EQ(read_bytes(drive_c() / "shared.dat"), "data");

    // Another task of the session is held off the same way.
    const int denying = dos_sopen("C:\\SHARED.DAT", DOS_O_RDONLY, DOS_SH_DENYWR);
    ASSERT_GE(denying, 0);
    const pid_t child = fork();
    if (child == 0) {
        const int h = dos_sopen("C:\\SHARED.DAT", DOS_O_WRONLY, DOS_SH_DENYNO);
        _exit(h < 0 && dos_lasterror() == DOS_ERROR_SHARING_VIOLATION ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    dos_close(denying);
}

TEST_F(DosFiles, DateSetOnAHandleHoldsAfterLaterWrites) {
    const int handle = dos_creat("C:\\STAMP.TXT", DOS_A_NORMAL);
    ASSERT_GE(handle, 0);
    const WORD date = (11 << 9) | (2 << 5) | 28;  // 1991-02-28
    const WORD time = (9 << 11) | (30 << 5) | 0;
    ASSERT_EQ(dos_setftime(handle, date, time), 0);
    ASSERT_EQ(dos_write(handle, "later", 5), 5);
    WORD gotDate = 0;
    WORD gotTime = 0;
    ASSERT_EQ(dos_getftime(handle, &gotDate, &gotTime), 0);
    EXPECT_EQ(gotDate, date);
    ASSERT_EQ(dos_close(handle), 0);
    dos_find_t entry;
    ASSERT_EQ(dos_findfirst("C:\\STAMP.TXT", DOS_A_NORMAL, &entry), 0);
    EXPECT_EQ(entry.wr_date, date);
    EXPECT_EQ(entry.wr_time, time);
    EXPECT_EQ(entry.size, 5u);

    const int other = dos_open("C:\\STAMP.TXT", DOS_O_RDONLY);
    EXPECT_EQ(dos_setftime(other, (11 << 9) | (2 << 5) | 30, 0), -1) << "February 30";
    EXPECT_EQ(dos_setftime(other, date, 24 << 11), -1) << "24 o'clock";
    dos_close(other);
}

TEST_F(DosFiles, ReadOnlyIsTheWriteBits) {
    write_bytes(drive_c() / "keep.txt", "keep");
    chmod((drive_c() / "keep.txt").c_str(), 0666);
    ASSERT_EQ(dos_setfileattr("C:\\KEEP.TXT", DOS_A_RDONLY | DOS_A_ARCH), 0);
    EXPECT_EQ(stat_of(drive_c() / "keep.txt").st_mode & 0777, 0444u);
    unsigned attrib = 0;
    ASSERT_EQ(dos_getfileattr("C:\\KEEP.TXT", &attrib), 0);
    EXPECT_EQ(attrib, DOS_A_RDONLY | DOS_A_ARCH);

    EXPECT_EQ(dos_open("C:\\KEEP.TXT", DOS_O_WRONLY), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(dos_unlink("C:\\KEEP.TXT"), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_bytes(drive_c() / "keep.txt"), "keep");

    ASSERT_EQ(dos_setfileattr("C:\\KEEP.TXT", DOS_A_NORMAL), 0);
    EXPECT_EQ(stat_of(drive_c() / "keep.txt").st_mode & 0777, 0644u) << "owner write comes back";
    ASSERT_EQ(dos_getfileattr("C:\\KEEP.TXT", &attrib), 0);
    EXPECT_EQ(attrib, DOS_A_NORMAL);

    // A host file without owner write is read-only to DOS.
    chmod((drive_c() / "keep.txt").c_str(), 0466);
    ASSERT_EQ(dos_getfileattr("C:\\KEEP.TXT", &attrib), 0);
    EXPECT_TRUE(attrib & DOS_A_RDONLY);

    // On a directory read-only is only stored.
    fs::create_directory(drive_c() / "dir");
    const mode_t before = stat_of(drive_c() / "dir").st_mode;
    ASSERT_EQ(dos_setfileattr("C:\\DIR", DOS_A_RDONLY), 0);
    EXPECT_EQ(stat_of(drive_c() / "dir").st_mode, before);
    ASSERT_EQ(dos_getfileattr("C:\\DIR", &attrib), 0);
    EXPECT_EQ(attrib, DOS_A_RDONLY | DOS_A_SUBDIR);
    EXPECT_EQ(dos_setfileattr("C:\\", DOS_A_HIDDEN), -1) << "a root has no attributes to set";
}

TEST_F(DosFiles, StoredAttributesAndTheArchiveBit) {
    write_bytes(drive_c() / "plain.txt", "p");
    write_bytes(drive_c() / ".dotfile", "d");
    fs::create_directory(drive_c() / "folder");
    unsigned attrib = 0;
    const std::pair<const char*, unsigned> defaults[] = {
        {"C:\\PLAIN.TXT", DOS_A_ARCH}, {"C:\\FOLDER", DOS_A_SUBDIR}, {"C:\\WINDOWS", DOS_A_SUBDIR}};
    for (const auto& [path, expected] : defaults) {
        ASSERT_EQ(dos_getfileattr(path, &attrib), 0) << path;
        EXPECT_EQ(attrib, expected) << path;
    }

    ASSERT_EQ(dos_setfileattr("C:\\PLAIN.TXT", DOS_A_HIDDEN | DOS_A_SYSTEM), 0);
    char stored[32] = {};
    ASSERT_GT(getxattr((drive_c() / "plain.txt").c_str(), "user.DOSATTRIB", stored, sizeof stored - 1), 0);
    EXPECT_STREQ(stored, "0x6");

    // Writing through the layer sets the archive bit again.
    const int handle = dos_open("C:\\PLAIN.TXT", DOS_O_WRONLY | DOS_O_BINARY);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(dos_write(handle, "q", 1), 1);
    dos_close(handle);
    ASSERT_EQ(dos_getfileattr("C:\\PLAIN.TXT", &attrib), 0);
    EXPECT_EQ(attrib, DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_ARCH);

    // A value in another form is taken as absent, and left as it is.
    const char foreign[] = {0x03, 0x00, 0x00, 0x00, 0x11};
    ASSERT_EQ(setxattr((drive_c() / "plain.txt").c_str(), "user.DOSATTRIB", foreign, sizeof foreign, 0), 0);
    ASSERT_EQ(dos_getfileattr("C:\\PLAIN.TXT", &attrib), 0);
    EXPECT_EQ(attrib, DOS_A_ARCH);
    char back[8] = {};
    EXPECT_EQ(getxattr((drive_c() / "plain.txt").c_str(), "user.DOSATTRIB", back, sizeof back), 5);
}

// Refuses the system call `number` with `error` in this process from now
// on, as a container's system-call filter refuses a call it does not know.
bool refuse_system_call(long number, int error) {
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<__u32>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

TEST_F(DosFiles, StoredAttributesAreReadWhereTheDirectoryCallIsRefused) {
    write_bytes(drive_c() / "plain.txt", "p");
    ASSERT_EQ(dos_setfileattr("C:\\PLAIN.TXT", DOS_A_HIDDEN | DOS_A_SYSTEM), 0);
    // getxattrat: one number on every architecture the layer asks it on.
    constexpr long kGetXattrAt = 464;
    for (const int error : {ENOSYS, EPERM}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            unsigned attrib = 0;
            const bool read = refuse_system_call(kGetXattrAt, error) && dos_getfileattr("C:\\PLAIN.TXT", &attrib) == 0;
            _exit(read && attrib == (DOS_A_HIDDEN | DOS_A_SYSTEM) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "refused with " << std::strerror(error);
    }
}

TEST_F(DosFiles, RenameAndDeleteRules) {
    write_bytes(drive_c() / "a.txt", "a");
    write_bytes(drive_c() / "b.txt", "b");
    fs::create_directories(drive_c() / "sub");
    add_drive('d', root() / "ddrive");

    EXPECT_EQ(dos_rename("C:\\A.TXT", "C:\\B.TXT"), -1) << "never over an existing file";
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(dos_rename("C:\\A.TXT", "D:\\A.TXT"), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_NOT_SAME_DEVICE);
    EXPECT_EQ(dos_rename("C:\\MISSING", "C:\\OTHER"), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(dos_rename("C:\\A.TXT", "C:\\SUB\\MOVED.TXT"), 0) << "across directories";
    EXPECT_EQ(read_bytes(drive_c() / "sub" / "moved.txt"), "a");
    ASSERT_EQ(dos_rename("C:\\SUB", "C:\\SUB2"), 0) << "a directory";
    EXPECT_TRUE(fs::is_directory(drive_c() / "sub2"));
    EXPECT_EQ(read_bytes(drive_c() / "b.txt"), "b");

    EXPECT_EQ(dos_unlink("C:\\SUB2"), -1) << "not a directory";
    EXPECT_EQ(dos_rmdir("C:\\SUB2"), -1) << "not empty";
    ASSERT_EQ(dos_unlink("C:\\SUB2\\MOVED.TXT"), 0);
    ASSERT_EQ(dos_chdir("C:\\SUB2"), 0);
    EXPECT_EQ(dos_rmdir("C:\\SUB2"), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_CURRENT_DIRECTORY);
    ASSERT_EQ(dos_chdir("\\"), 0);
    EXPECT_EQ(dos_rmdir("C:\\SUB2"), 0);
    EXPECT_FALSE(fs::exists(drive_c() / "sub2"));
}

// Where the file system cannot rename without replacing, a name that
// appears after the check is still never replaced.
TEST_F(DosFiles, RenameWithoutNoReplaceStillNeverReplaces) {
    write_bytes(drive_c() / "mine.txt", "mine");
    g_noReplace = {true, (drive_c() / "new.txt").string()};
    EXPECT_EQ(dos_rename("C:\\MINE.TXT", "C:\\NEW.TXT"), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_bytes(drive_c() / "new.txt"), "theirs");
    EXPECT_EQ(read_bytes(drive_c() / "mine.txt"), "mine");

    // With nobody in the way the same path renames, leaving one name.
    g_noReplace = {true, (drive_c() / "elsewhere.txt").string()};
    ASSERT_EQ(dos_rename("C:\\MINE.TXT", "C:\\MOVED.TXT"), 0);
    EXPECT_EQ(read_bytes(drive_c() / "moved.txt"), "mine");
    EXPECT_FALSE(fs::exists(drive_c() / "mine.txt"));
    struct stat st {};
    ASSERT_EQ(stat((drive_c() / "moved.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

// A sparse file copies as one: its data at the same offsets, its holes kept
// as holes, its length kept although it ends in a hole; in small steps (a
// hole spread over many calls, steps that end in one) and in one, through
// either of the kernel's copies. Over bytes already in the destination, a
// hole is copied as the zeros it reads; where holes cannot be found, every
// byte is copied.
TEST_F(DosFiles, CopyDataKeepsHoles) {
    constexpr off_t kMiB = 1 << 20;
    const fs::path source = drive_c() / "sparse.dat";
    const std::string head(4096, 'h');
    const std::string middle(65536, 'm');
    ASSERT_TRUE(MakeSparseFile(source, 8 * kMiB, {{0, head}, {3 * kMiB, middle}}));
    const auto sourceRanges = DataRanges(source);
    if (sourceRanges.size() != 2)
        GTEST_SKIP() << "the file system of " << source << " keeps no holes";
    std::string expected(8 * kMiB, '\0');
    expected.replace(0, head.size(), head);
    expected.replace(3 * kMiB, middle.size(), middle);

    struct Case {
        const char* what;
        unsigned step;
        bool rangeRefused;
    } const cases[] = {
        {"12 KiB steps", 12288, false},
        {"one step", 1u << 30, false},
        {"12 KiB steps by sendfile", 12288, true},
        {"one step by sendfile", 1u << 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(drive_c() / "copy.dat");
        const int from = dos_open("C:\\SPARSE.DAT", DOS_O_RDONLY | DOS_O_BINARY);
        const int to = dos_creat("C:\\COPY.DAT", DOS_A_NORMAL);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        g_rangeCopyRefused = c.rangeRefused;
        std::int64_t passed = 0;
        for (int got; (got = dos_copydata(from, to, c.step)) > 0;) {
            EXPECT_LE(static_cast<unsigned>(got), c.step);
            passed += got;
        }
        g_rangeCopyRefused = false;
        EXPECT_EQ(passed, 8 * kMiB);
        EXPECT_EQ(dos_filelength64(to), 8 * kMiB);
        dos_close(from);
        dos_close(to);
        EXPECT_EQ(DataRanges(drive_c() / "copy.dat"), sourceRanges);
        EXPECT_TRUE(read_bytes(drive_c() / "copy.dat") == expected);
    }

    // An existing file written from its start: its old bytes never show
    // through where the source has a hole.
    write_bytes(drive_c() / "old.dat", std::string(4 * kMiB, 'x'));
    const int from = dos_open("C:\\SPARSE.DAT", DOS_O_RDONLY | DOS_O_BINARY);
    const int to = dos_open("C:\\OLD.DAT", DOS_O_WRONLY | DOS_O_BINARY);
    while (dos_copydata(from, to, 12288) > 0) {
    }
    dos_close(from);
    dos_close(to);
    EXPECT_TRUE(read_bytes(drive_c() / "old.dat") == expected);

    // A file system that cannot tell holes from data gets a plain copy.
    fs::remove(drive_c() / "copy.dat");
    g_seekDataRefused = true;
    const int plainFrom = dos_open("C:\\SPARSE.DAT", DOS_O_RDONLY | DOS_O_BINARY);
    const int plainTo = dos_creat("C:\\COPY.DAT", DOS_A_NORMAL);
    while (dos_copydata(plainFrom, plainTo, 12288) > 0) {
    }
    g_seekDataRefused = false;
    dos_close(plainFrom);
    dos_close(plainTo);
    EXPECT_TRUE(read_bytes(drive_c() / "copy.dat") == expected);
}

// dos_skiphole takes a handle from inside a hole to the next data or the
// end, and passes over nothing at data, after a Ctrl-Z in text mode, or
// where the host cannot tell holes from data.
TEST_F(DosFiles, SkipHolePassesOverHolesOnly) {
    constexpr off_t kMiB = 1 << 20;
    const fs::path source = drive_c() / "sparse.txt";
    std::string head(4096, 'h');
    head.back() = '\x1A';
    const std::string middle(65536, 'm');
    ASSERT_TRUE(MakeSparseFile(source, 8 * kMiB, {{0, head}, {3 * kMiB, middle}}));
    if (DataRanges(source).size() != 2)
        GTEST_SKIP() << "the file system of " << source << " keeps no holes";
    std::vector<char> buffer(65536);
    const int binary = dos_open("C:\\SPARSE.TXT", DOS_O_RDONLY | DOS_O_BINARY);
    ASSERT_GE(binary, 0);
    EXPECT_EQ(dos_skiphole(binary), 0) << "at data";
    EXPECT_EQ(dos_read(binary, buffer.data(), 4096), 4096);
    EXPECT_EQ(dos_skiphole(binary), 3 * kMiB - 4096);
    EXPECT_EQ(dos_read(binary, buffer.data(), 65536), 65536);
    EXPECT_EQ(buffer[0], 'm');
    EXPECT_EQ(dos_skiphole(binary), 5 * kMiB - 65536) << "a hole up to the end";
    EXPECT_EQ(dos_read(binary, buffer.data(), 1), 0);
    EXPECT_EQ(dos_skiphole(binary), 0) << "at the end";
    dos_close(binary);

    const int text = dos_open("C:\\SPARSE.TXT", DOS_O_RDONLY | DOS_O_TEXT);
    ASSERT_GE(text, 0);
    EXPECT_EQ(dos_read(text, buffer.data(), 65536), 4095);
    EXPECT_EQ(dos_skiphole(text), 0) << "past the Ctrl-Z";
    dos_close(text);

    g_seekDataRefused = true;
    const int plain = dos_open("C:\\SPARSE.TXT", DOS_O_RDONLY | DOS_O_BINARY);
    EXPECT_EQ(dos_read(plain, buffer.data(), 4096), 4096);
    EXPECT_EQ(dos_skiphole(plain), 0);
    EXPECT_EQ(dos_read(plain, buffer.data(), 1), 1);
    EXPECT_EQ(buffer[0], '\0');
    g_seekDataRefused = false;
    dos_close(plain);
    EXPECT_EQ(dos_skiphole(plain), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_HANDLE);
}

// The calls a copy is made with: a file of its own in the destination's
// directory, a rename into place that replaces only when asked and gives
// the entry the host name it showed, and the kernel's copy between handles.
TEST_F(DosFiles, TemporaryFileRenameAsAndCopyData) {
    write_bytes(drive_c() / "Quarterly Report.txt", "Quarterly Report.txt");
    write_bytes(drive_c() / "old.txt", "old contents");
    chmod((drive_c() / "old.txt").c_str(), 0644);
    write_bytes(drive_c() / "locked.txt", "locked");
    chmod((drive_c() / "locked.txt").c_str(), 0444);
    fs::create_directories(drive_c() / "dest");
    const std::string alias = listed_name("Quarterly Report.txt");
    ASSERT_FALSE(alias.empty());

    char path[DOS_MAX_FILE_PATH + 1] = "C:\\DEST";
    const int to = dos_creattemp(path, DOS_A_NORMAL);
    ASSERT_GE(to, 0);
    EXPECT_EQ(std::string(path).rfind("C:\\DEST\\", 0), 0u) << path;
    const int from = dos_open(("C:\\" + alias).c_str(), DOS_O_RDONLY | DOS_O_BINARY);
    ASSERT_GE(from, 0);
    EXPECT_EQ(dos_copydata(from, to, 4), 4);
    EXPECT_EQ(dos_copydata(from, to, 100), 16);
    EXPECT_EQ(dos_copydata(from, to, 100), 0);
    dos_close(from);
    dos_close(to);
    const int text = dos_open("C:\\OLD.TXT", DOS_O_RDWR);
    EXPECT_EQ(dos_copydata(text, text, 1), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_FUNCTION);
    dos_close(text);

    // Under the name the file showed, it keeps its host name.
    ASSERT_EQ(dos_renameas(path, ("C:\\DEST\\" + alias).c_str(), "Quarterly Report.txt", 0), 0);
    EXPECT_EQ(read_bytes(drive_c() / "dest" / "Quarterly Report.txt"), "Quarterly Report.txt");
    // A host name that does not show as the new name is not taken.
    EXPECT_EQ(dos_renameas(("C:\\DEST\\" + alias).c_str(), "C:\\DEST\\OTHER.TXT", "Quarterly Report.txt", 0), 0);
    EXPECT_TRUE(fs::exists(drive_c() / "dest" / "other.txt"));

    EXPECT_EQ(dos_renameas("C:\\DEST\\OTHER.TXT", "C:\\OLD.TXT", nullptr, 0), -1) << "never replaces unasked";
    EXPECT_EQ(read_bytes(drive_c() / "old.txt"), "old contents");
    EXPECT_EQ(dos_renameas("C:\\DEST\\OTHER.TXT", "C:\\LOCKED.TXT", nullptr, DOS_RENAME_REPLACE), -1);
    EXPECT_EQ(read_bytes(drive_c() / "locked.txt"), "locked");
    EXPECT_EQ(dos_renameas("C:\\DEST\\OTHER.TXT", "C:\\DEST", nullptr, DOS_RENAME_REPLACE), -1) << "a directory";
    ASSERT_EQ(dos_renameas("C:\\DEST\\OTHER.TXT", "C:\\OLD.TXT", nullptr, DOS_RENAME_REPLACE), 0);
    EXPECT_EQ(read_bytes(drive_c() / "old.txt"), "Quarterly Report.txt");
    EXPECT_EQ(fs::status(drive_c() / "old.txt").permissions(), fs::perms(0600)) << "the temporary file's own";

    ASSERT_EQ(link((drive_c() / "old.txt").c_str(), (drive_c() / "twin.txt").c_str()), 0);
    EXPECT_EQ(dos_samefile("C:\\OLD.TXT", "c:\\dest\\..\\twin.txt"), 1);
    EXPECT_EQ(dos_samefile("C:\\OLD.TXT", "C:\\LOCKED.TXT"), 0);
    EXPECT_EQ(dos_samefile("C:\\OLD.TXT", "C:\\MISSING.TXT"), 0);
}

// Two names whose aliases clash show as different aliases in a directory of
// both, and a directory holding only the later one gives it the first
// alias. Moving or copying the other there under the alias it shows lands
// beside that file, keeping its own host name, and never on it.
TEST_F(DosFiles, AHostNameKeptInADirectoryWhereItsAliasIsTaken) {
    using platform::dos::alias_of;
    std::map<std::string, std::string> byAlias;
    std::pair<std::string, std::string> clash;
    for (int i = 0; clash.first.empty(); ++i) {
        const std::string name = "Documents " + std::to_string(i);
        auto [it, fresh] = byAlias.emplace(alias_of(name), name);
        if (!fresh)
            clash = std::minmax(it->second, name);
    }
    const std::string shown = alias_of(clash.first);
    for (const auto& [kind, dest] : {std::pair{"move", "moved"}, std::pair{"copy", "copied"}}) {
        write_bytes(drive_c() / "src" / clash.first, clash.first);
        write_bytes(drive_c() / dest / clash.second, clash.second);
        const std::string from = "C:\\SRC\\" + shown;
        const std::string to = std::string("C:\\") + dest + "\\" + shown;
        if (std::string(kind) == "move") {
            EXPECT_EQ(dos_renameas(from.c_str(), to.c_str(), clash.first.c_str(), 0), 0) << kind;
        } else {
            char staging[DOS_MAX_FILE_PATH + 1] = {};
            std::snprintf(staging, sizeof staging, "C:\\%s", dest);
            const int handle = dos_creattemp(staging, DOS_A_NORMAL);
            ASSERT_GE(handle, 0);
            dos_write(handle, clash.first.data(), static_cast<unsigned>(clash.first.size()));
            EXPECT_EQ(dos_renametemp(handle, to.c_str(), clash.first.c_str(), DOS_RENAME_REPLACE), 0) << kind;
            dos_close(handle);
        }
        EXPECT_EQ(read_bytes(drive_c() / dest / clash.first), clash.first) << kind;
        EXPECT_EQ(read_bytes(drive_c() / dest / clash.second), clash.second) << kind;
    }
}

// A file of dos_creattemp is its owner's alone, reads back through its own
// handle, and leaves its name (removed or renamed) only while the entry of
// that name still is its file: an entry that took the name is left alone.
TEST_F(DosFiles, ATemporaryFileLeavesItsNameOnlyWhileTheNameIsItsOwn) {
    fs::create_directories(drive_c() / "dest");
    char path[DOS_MAX_FILE_PATH + 1] = "C:\\DEST";
    EXPECT_EQ(dos_creattemp(path, DOS_A_HIDDEN), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_PARAMETER);
    const int first = dos_creattemp(path, DOS_A_NORMAL);
    ASSERT_GE(first, 0);
    std::string name = std::string(path).substr(8);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const fs::path host = drive_c() / "dest" / name;
    EXPECT_EQ(fs::symlink_status(host).permissions(), fs::perms(0600));
    EXPECT_EQ(dos_write(first, "listing", 7), 7);
    EXPECT_EQ(dos_lseek(first, 0, DOS_SEEK_SET), 0);
    char back[8] = {};
    EXPECT_EQ(dos_read(first, back, sizeof back), 7);
    EXPECT_STREQ(back, "listing");

    write_bytes(drive_c() / "other.txt", "another's");
    ASSERT_EQ(rename((drive_c() / "other.txt").c_str(), host.c_str()), 0);
    EXPECT_EQ(dos_unlinktemp(first), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_renametemp(first, "C:\\DEST\\FINAL.TXT", nullptr, 0), -1);
    EXPECT_EQ(read_bytes(host), "another's");
    EXPECT_FALSE(fs::exists(drive_c() / "dest" / "final.txt"));
    dos_close(first);

    std::strcpy(path, "C:\\DEST");
    const int second = dos_creattemp(path, DOS_A_NORMAL);
    ASSERT_GE(second, 0);
    EXPECT_EQ(dos_write(second, "copy", 4), 4);
    ASSERT_EQ(dos_renametemp(second, "C:\\DEST\\FINAL.TXT", nullptr, 0), 0);
    EXPECT_EQ(dos_unlinktemp(second), -1) << "no longer temporary";
    dos_close(second);
    EXPECT_EQ(read_bytes(drive_c() / "dest" / "final.txt"), "copy");

    const int plain = dos_open("C:\\DEST\\FINAL.TXT", DOS_O_RDONLY);
    EXPECT_EQ(dos_unlinktemp(plain), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_HANDLE);
    dos_close(plain);
    EXPECT_TRUE(fs::exists(drive_c() / "dest" / "final.txt"));
}

// The permissions a copy gets through its handles: its source's, less the
// umask or as they are, less those a limiting file lacks, never a set-id
// or sticky bit. A temporary file is its owner's alone from the start,
// whatever the umask, and what changes is the file open, whatever its name
// holds by now.
TEST_F(DosFiles, CopyModeThroughHandles) {
    constexpr mode_t kNoLimit = 07777;
    struct {
        mode_t source;
        mode_t mask;
        unsigned flags;
        mode_t limit;
        mode_t expected;
    } const cases[] = {
        {04755, 022, DOS_MODE_UMASK, kNoLimit, 0755}, {0640, 077, DOS_MODE_UMASK, kNoLimit, 0600},
        {02750, 022, DOS_MODE_EXACT, kNoLimit, 0750}, {0444, 077, DOS_MODE_EXACT, kNoLimit, 0444},
        {01755, 000, DOS_MODE_EXACT, 0640, 0640},     {0604, 022, DOS_MODE_UMASK, 0660, 0600},
    };
    struct UmaskBack {
        mode_t was;
        ~UmaskBack() { umask(was); }
    } const back{umask(0)};
    write_bytes(drive_c() / "target.txt", "t");
    write_bytes(drive_c() / "limit.txt", "l");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << c.source << " limited by " << c.limit);
        write_bytes(drive_c() / "source.txt", "s");
        ASSERT_EQ(chmod((drive_c() / "source.txt").c_str(), c.source), 0);
        ASSERT_EQ(chmod((drive_c() / "target.txt").c_str(), 0600), 0);
        ASSERT_EQ(chmod((drive_c() / "limit.txt").c_str(), c.limit == kNoLimit ? 0600 : c.limit), 0);
        const int from = dos_open("C:\\SOURCE.TXT", DOS_O_RDONLY | DOS_O_BINARY);
        const int to = dos_open("C:\\TARGET.TXT", DOS_O_RDWR | DOS_O_BINARY);
        const int limit = c.limit == kNoLimit ? -1 : dos_open("C:\\LIMIT.TXT", DOS_O_RDONLY | DOS_O_BINARY);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        umask(c.mask);
        EXPECT_EQ(dos_copymode(from, to, limit, c.flags), 0);
        umask(0);
        EXPECT_EQ(stat_of(drive_c() / "target.txt").st_mode & 07777, c.expected);
        dos_close(from);
        dos_close(to);
        if (limit >= 0)
            dos_close(limit);
    }

    char path[DOS_MAX_FILE_PATH + 1] = "C:\\";
    const int temp = dos_creattemp(path, DOS_A_NORMAL);
    ASSERT_GE(temp, 0);
    char host[256];
    ASSERT_EQ(dos_hostname(path, host, sizeof host), 0);
    EXPECT_EQ(stat_of(drive_c() / host).st_mode & 0777, 0600u);
    // Its name now holds another file; the one open gets the permissions.
    fs::rename(drive_c() / host, drive_c() / "moved.tmp");
    write_bytes(drive_c() / host, "another");
    ASSERT_EQ(chmod((drive_c() / host).c_str(), 0600), 0);
    const int from = dos_open("C:\\SOURCE.TXT", DOS_O_RDONLY | DOS_O_BINARY);
    EXPECT_EQ(dos_copymode(from, temp, -1, DOS_MODE_EXACT), 0);
    EXPECT_EQ(stat_of(drive_c() / "moved.tmp").st_mode & 0777, 0604u);
    EXPECT_EQ(stat_of(drive_c() / host).st_mode & 0777, 0600u);
    dos_close(temp);
    EXPECT_EQ(dos_copymode(from, temp, -1, DOS_MODE_EXACT), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_HANDLE);
    dos_close(from);
}

// A named pipe that nobody writes, a socket and a device: an open of any of
// them, for any access, fails at once instead of holding the program until
// something writes into the pipe.
TEST_F(DosFiles, OnlyRegularFilesOpenAndNothingWaits) {
    ASSERT_EQ(mkfifo((drive_c() / "pipe").c_str(), 0666), 0);
    fs::create_symlink("/dev/null", drive_c() / "null.txt");
    fs::create_symlink(drive_c() / "pipe", drive_c() / "topipe");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (drive_c() / "sock").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const int modes[] = {DOS_O_RDONLY,
                         DOS_O_WRONLY,
                         DOS_O_RDWR,
                         DOS_O_WRONLY | DOS_O_TRUNC,
                         DOS_O_RDONLY | DOS_O_CREAT,
                         DOS_O_RDONLY | DOS_O_NOFOLLOW};
    for (const char* name : {"C:\\PIPE", "C:\\NULL.TXT", "C:\\TOPIPE", "C:\\SOCK", "C:\\WINDOWS"}) {
        for (const int mode : modes) {
            SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
            EXPECT_EQ(dos_open(name, mode | DOS_O_BINARY), -1);
            EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
        }
    }
    close(sock);
    EXPECT_TRUE(fs::is_fifo(drive_c() / "pipe"));
    EXPECT_EQ(dos_creat("C:\\PIPE", DOS_A_NORMAL), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_fifo(drive_c() / "pipe"));
}

// A link opens what it leads to, unless the open asks for the listed entry
// itself: then the link is refused and its target keeps every byte.
TEST_F(DosFiles, NoFollowRefusesALinkAndOpensAFile) {
    write_bytes(root() / "outside.txt", "outside");
    fs::create_symlink(root() / "outside.txt", drive_c() / "link.txt");
    write_bytes(drive_c() / "plain.txt", "plain");

    EXPECT_EQ(contents_of("LINK.TXT"), "outside");
    for (const int mode : {DOS_O_RDONLY, DOS_O_WRONLY, DOS_O_RDWR, DOS_O_RDWR | DOS_O_TRUNC}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(dos_open("C:\\LINK.TXT", mode | DOS_O_NOFOLLOW | DOS_O_BINARY), -1);
        EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(read_bytes(root() / "outside.txt"), "outside");
    EXPECT_TRUE(fs::is_symlink(drive_c() / "link.txt"));

    const int handle = dos_open("C:\\PLAIN.TXT", DOS_O_RDWR | DOS_O_NOFOLLOW | DOS_O_BINARY);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos_write(handle, "P", 1), 1);
    EXPECT_EQ(dos_close(handle), 0);
    EXPECT_EQ(read_bytes(drive_c() / "plain.txt"), "Plain");
}

TEST_F(DosFiles, SizeChangesAndCommitThroughAHandle) {
    write_bytes(drive_c() / "data.bin", "0123456789");
    const int handle = dos_open("C:\\DATA.BIN", DOS_O_RDWR | DOS_O_BINARY);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(dos_lseek(handle, 3, DOS_SEEK_SET), 3);
    EXPECT_EQ(dos_chsize(handle, 6), 0);
    EXPECT_EQ(dos_filelength(handle), 6u);
    EXPECT_EQ(dos_lseek(handle, 0, DOS_SEEK_CUR), 3) << "the position stays";
    EXPECT_EQ(dos_chsize64(handle, 8), 0);
    EXPECT_EQ(dos_chsize(handle, -1), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(dos_commit(handle), 0);
    EXPECT_EQ(dos_close(handle), 0);
    EXPECT_EQ(read_bytes(drive_c() / "data.bin"), std::string("012345\0\0", 8));

    const int reader = dos_open("C:\\DATA.BIN", DOS_O_RDONLY | DOS_O_BINARY);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(dos_chsize(reader, 0), -1) << "a handle open for reading only";
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED);
    dos_close(reader);
    EXPECT_EQ(dos_chsize(12345, 0), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(dos_commit(12345), -1);
}

}  // namespace
