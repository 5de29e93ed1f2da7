#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/kernel/profile_file.h"

namespace {

using platform::dos::testing::read_bytes;
using platform::dos::testing::write_bytes;

class ProfileTest : public platform::dos::testing::PrefixTest {
protected:
    void write_ini(const std::string& bytes) { write_bytes(windows() / "TEST.INI", bytes); }
    std::string ini() const { return read_bytes(windows() / "TEST.INI"); }

    std::string get(const char* section, const char* key, const char* def = "<default>", int size = 256) {
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '#');
        const int count = GetPrivateProfileString(section, key, def, buffer.data(), size, "TEST.INI");
        EXPECT_EQ(count, static_cast<int>(std::strlen(buffer.data()))) << section << "/" << key;
        return std::string(buffer.data());
    }
};

struct ReadCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    const char* expected;
};

TEST_F(ProfileTest, ReadsValues) {
    const ReadCase cases[] = {
        {"key written in capitals, read in mixed case", "[Editor]\r\nEDITORNAME=NOTEPAD.EXE\r\n", "EDITOR",
         "EditorName", "NOTEPAD.EXE"},
        {"blanks around key and value dropped", "[s]\n  key  =  value  \n", "s", "key", "value"},
        {"blanks around the section name dropped", "[  Opt  ]\nk=v\n", "opt", "k", "v"},
        {"the first of two equal keys wins", "[s]\nk=first\nK=second\n", "s", "k", "first"},
        {"the first of two equal sections wins", "[s]\nk=first\n[S]\nk=second\n", "s", "k", "first"},
        {"matching quotes removed", "[s]\nk=\"  quoted  \"\n", "s", "k", "  quoted  "},
        {"quotes that differ stay", "[s]\nk='text\"\n", "s", "k", "'text\""},
        {"an empty value is a value", "[s]\nk=\n", "s", "k", ""},
        {"the value holds everything after the first =", "[s]\nk=a=b\n", "s", "k", "a=b"},
        {"missing key gives the default", "[s]\nother=1\n", "s", "k", "<default>"},
        {"missing section gives the default", "[t]\nk=1\n", "s", "k", "<default>"},
        {"a key of another section is not found", "[t]\nk=1\n[s]\n", "s", "k", "<default>"},
        {"no section at all", "k=1\nk=2\n", "s", "k", "<default>"},
        {"a comment is not a key", "[s]\n;k=1\n", "s", "k", "<default>"},
        {"a line without = is not a key", "[s]\nk\n", "s", "k", "<default>"},
        {"the last line needs no line end", "[s]\nk=last", "s", "k", "last"},
        {"binary bytes around the key", std::string("\x00\x01\xff\n[s]\r\n\x7f\x00=\x02\nk=v\n", 18), "s", "k", "v"},
    };
    for (const ReadCase& c : cases) {
        write_ini(c.file);
        EXPECT_EQ(get(c.section, c.key), c.expected) << c.what;
    }
}

TEST_F(ProfileTest, MissingFileAndBadInputGiveDefaults) {
    EXPECT_EQ(get("s", "k", "fallback   "), "fallback") << "trailing blanks of the default dropped";
    EXPECT_EQ(get("s", "k", nullptr), "");
    EXPECT_EQ(GetPrivateProfileInt("s", "k", 7, "TEST.INI"), 7u);

    std::string huge = "[s]\nk=" + std::string(1 << 20, 'x') + "\nshort=ok\n";
    write_ini(huge);
    EXPECT_EQ(get("s", "k").size(), 255u);
    EXPECT_EQ(get("s", "short"), "ok");

    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 37) & 0xFF);
    write_ini(binary);
    EXPECT_EQ(get("s", "k"), "<default>");

    // A directory where the file should be, and no file name at all.
    std::filesystem::create_directory(windows() / "DIR.INI");
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileString("s", "k", "d", buffer, sizeof buffer, "DIR.INI"), 1);
    EXPECT_EQ(GetPrivateProfileString("s", "k", "d", buffer, sizeof buffer, nullptr), 1);
    EXPECT_EQ(GetPrivateProfileString("s", "k", "d", buffer, 0, "TEST.INI"), 0);
}

TEST_F(ProfileTest, ValueCutToTheBuffer) {
    write_ini("[s]\nk=abcdefghij\n");
    EXPECT_EQ(get("s", "k", "", 5), "abcd");
    EXPECT_EQ(get("s", "k", "", 1), "");
    EXPECT_EQ(get("s", "k", "", 11), "abcdefghij");
    EXPECT_EQ(get("s", "missing", "0123456789", 4), "012");
}

TEST_F(ProfileTest, ListsKeysAndSections) {
    write_ini("[one]\na=1\n; note\nbb=2\n[two]\nc=3\n");
    char buffer[64];
    int count = GetPrivateProfileString("one", nullptr, "", buffer, sizeof buffer, "TEST.INI");
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), std::string("a\0bb\0", 5));
    EXPECT_EQ(buffer[count], '\0');
    count = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "TEST.INI");
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), std::string("one\0two\0", 8));
    // Cut: size - 2 characters and two terminators.
    count = GetPrivateProfileString("one", nullptr, "", buffer, 4, "TEST.INI");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::string(buffer, 4), std::string("a\0\0\0", 4));
}

TEST_F(ProfileTest, ReadsIntegers) {
    write_ini("[n]\nneg=-4\nplus=+12\nmixed=42abc\nword=abc\nempty=\nblank=   7  \nbig=70000\nquoted=\"5\"\n");
    struct {
        const char* key;
        int expected;
    } cases[] = {
        {"neg", -4},  {"plus", 12},           {"mixed", 42}, {"word", 0},     {"empty", 99},
        {"blank", 7}, {"big", 70000 - 65536}, {"quoted", 5}, {"missing", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("n", c.key, 99, "TEST.INI")), c.expected) << c.key;
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
    const std::string original = "; Settings\r\n"
                                 "[OPTIONS]\r\n"
                                 "StartX=10\r\n"
                                 "  odd line without equals\r\n"
                                 "\r\n"
                                 "[ITEMS]\r\n"
                                 "{Editor}{C:\\}{NOTEPAD.EXE}{}{}\r\n"
                                 "[AUTOEXEC]\n"
                                 "{Clock}{}{CLOCK.EXE}{}{}\n"
                                 "[Editor]\r\n"
                                 "EditLine=x";
    struct {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    } cases[] = {
        {"replace in place, keeping the line end", "options", "STARTX", "-20",
         "; Settings\r\n[OPTIONS]\r\nSTARTX=-20\r\n  odd line without equals\r\n\r\n[ITEMS]\r\n"
         "{Editor}{C:\\}{NOTEPAD.EXE}{}{}\r\n[AUTOEXEC]\n{Clock}{}{CLOCK.EXE}{}{}\n[Editor]\r\nEditLine=x"},
        {"append to the section after its last line that is not blank", "OPTIONS", "FlexSize", "1",
         "; Settings\r\n[OPTIONS]\r\nStartX=10\r\n  odd line without equals\r\nFlexSize=1\r\n\r\n[ITEMS]\r\n"
         "{Editor}{C:\\}{NOTEPAD.EXE}{}{}\r\n[AUTOEXEC]\n{Clock}{}{CLOCK.EXE}{}{}\n[Editor]\r\nEditLine=x"},
        {"append to a last section without a final line end", "EDITOR", "EDITORNAME", "NOTEPAD.EXE",
         original + "\r\nEDITORNAME=NOTEPAD.EXE\r\n"},
        {"a missing section goes at the end", "COLOR", "BkRed", "150", original + "\r\n\r\n[COLOR]\r\nBkRed=150\r\n"},
        {"a null value deletes the key", "options", "startx", nullptr,
         "; Settings\r\n[OPTIONS]\r\n  odd line without equals\r\n\r\n[ITEMS]\r\n"
         "{Editor}{C:\\}{NOTEPAD.EXE}{}{}\r\n[AUTOEXEC]\n{Clock}{}{CLOCK.EXE}{}{}\n[Editor]\r\nEditLine=x"},
        {"a null key deletes the section", "AutoExec", nullptr, nullptr,
         "; Settings\r\n[OPTIONS]\r\nStartX=10\r\n  odd line without equals\r\n\r\n[ITEMS]\r\n"
         "{Editor}{C:\\}{NOTEPAD.EXE}{}{}\r\n[Editor]\r\nEditLine=x"},
        {"deleting a missing key changes nothing", "options", "nokey", nullptr, original},
    };
    for (const auto& c : cases) {
        write_ini(original);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "TEST.INI")) << c.what;
        EXPECT_EQ(ini(), c.expected) << c.what;
    }
}

TEST_F(ProfileTest, WriteCreatesAFileThatReadsBack) {
    ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "StartX", "-4", "NEW.INI"));
    ASSERT_TRUE(WritePrivateProfileString("EDITOR", "EDITORNAME", "NOTEPAD.EXE", "NEW.INI"));
    EXPECT_EQ(read_bytes(windows() / "new.ini"),
              "[OPTIONS]\r\nStartX=-4\r\n\r\n[EDITOR]\r\nEDITORNAME=NOTEPAD.EXE\r\n");
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("options", "startx", 0, "NEW.INI")), -4);
    char buffer[32];
    GetPrivateProfileString("Editor", "EditorName", "", buffer, sizeof buffer, "C:\\WINDOWS\\NEW.INI");
    EXPECT_STREQ(buffer, "NOTEPAD.EXE");

    // WIN.INI is the file of the short forms.
    ASSERT_TRUE(WriteProfileString("windows", "device", "PDF,PDF,LPT1:"));
    GetProfileString("WINDOWS", "DEVICE", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "PDF,PDF,LPT1:");
    EXPECT_EQ(GetProfileInt("windows", "missing", 3), 3u);
    EXPECT_EQ(read_bytes(windows() / "win.ini"), "[windows]\r\ndevice=PDF,PDF,LPT1:\r\n");

    // A file in another directory, by a relative DOS path.
    std::filesystem::create_directory(drive_c() / "apps");
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", "APPS\\APP.INI"));
    EXPECT_EQ(read_bytes(drive_c() / "apps" / "app.ini"), "[s]\r\nk=v\r\n");
}

TEST_F(ProfileTest, RefusedWritesLeaveTheFileAsItWas) {
    const std::string original = "[s]\nk=old\n";

    write_ini(original);
    chmod((windows() / "TEST.INI").c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "new", "TEST.INI")) << "read-only file";
    EXPECT_EQ(ini(), original);
    chmod((windows() / "TEST.INI").c_str(), 0644);

    for (const char* bad : {"new\r\n[evil]", "line\nbreak"})
        EXPECT_FALSE(WritePrivateProfileString("s", "k", bad, "TEST.INI")) << "value with a line break";
    EXPECT_FALSE(WritePrivateProfileString("s", "k=x", "v", "TEST.INI")) << "key with =";
    EXPECT_FALSE(WritePrivateProfileString("s]x", "k", "v", "TEST.INI")) << "section with ]";
    EXPECT_EQ(ini(), original);

    auto failing = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    auto previous = platform::kernel::set_profile_rename(failing);
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "new", "TEST.INI")) << "final rename fails";
    platform::kernel::set_profile_rename(previous);
    EXPECT_EQ(ini(), original);
    std::size_t files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(windows()))
        ++files;
    EXPECT_EQ(files, 1u) << "the temporary file is gone";
}

TEST_F(ProfileTest, WriteFailsWhileAnotherTaskHoldsTheDirectory) {
    write_ini("[s]\nk=old\n");
    const int holder = open(windows().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    auto previous = platform::kernel::set_profile_lock_wait(std::chrono::milliseconds(50));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "new", "TEST.INI")) << "the lock is never given up";
    EXPECT_EQ(ini(), "[s]\nk=old\n");
    flock(holder, LOCK_UN);
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "new", "TEST.INI")) << "the lock is free again";
    platform::kernel::set_profile_lock_wait(previous);
    close(holder);
    EXPECT_EQ(ini(), "[s]\nk=new\n");
}

TEST_F(ProfileTest, WriteKeepsModeAndDosAttributes) {
    write_ini("[s]\nk=old\n");
    chmod((windows() / "TEST.INI").c_str(), 0640);
    unsigned attrib = 0;
    ASSERT_EQ(dos_setfileattr("C:\\WINDOWS\\TEST.INI", DOS_A_HIDDEN), 0);
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "new", "TEST.INI"));
    struct stat st {};
    ASSERT_EQ(stat((windows() / "TEST.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(dos_getfileattr("C:\\WINDOWS\\TEST.INI", &attrib), 0);
    EXPECT_EQ(attrib, DOS_A_HIDDEN);
}

}  // namespace

namespace {

class ProfileWriters : public platform::dos::testing::PrefixTest {
protected:
    // "t<task>k<key>": the key one task writes. Built by appending, as
    // GCC 12 warns falsely about a literal put before a temporary string.
    static std::string keyName(int task, int key) {
        std::string name = "t";
        name += std::to_string(task);
        name += 'k';
        name += std::to_string(key);
        return name;
    }
};

TEST_F(ProfileWriters, TasksWritingAtOnceKeepEveryChange) {
    write_bytes(windows() / "SHARED.INI", "[common]\r\nkeep=1\r\n");
    constexpr int kTasks = 6;
    constexpr int kKeys = 25;
    std::vector<pid_t> children;
    for (int task = 0; task < kTasks; ++task) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int key = 0; key < kKeys; ++key) {
                const std::string name = keyName(task, key);
                if (!WritePrivateProfileString("common", name.c_str(), "1", "SHARED.INI"))
                    ++failures;
            }
            _exit(failures);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int task = 0; task < kTasks; ++task) {
        for (int key = 0; key < kKeys; ++key) {
            const std::string name = keyName(task, key);
            EXPECT_EQ(GetPrivateProfileInt("common", name.c_str(), 0, "SHARED.INI"), 1u) << name;
        }
    }
    EXPECT_EQ(GetPrivateProfileInt("common", "keep", 0, "SHARED.INI"), 1u);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Writes `bytes` to `file` with the C library's calls only, as a child
// process of a threaded test may.
bool put_bytes(const fs::path& file, const std::string& bytes, int flags = O_WRONLY | O_CREAT | O_TRUNC) {
    const int fd = open(file.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return close(fd) == 0 && whole;
}

// A read profile is kept; each row changes the file from another process
// after it has been read once, and the next read must show the change.
class ProfileKeptTest : public ProfileTest {
protected:
    // Runs `change` in a child process and waits for it.
    static void in_another_process(const std::function<bool()>& change) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(change() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

TEST_F(ProfileKeptTest, ChangesByAnotherProcessAreSeenAtTheNextRead) {
    struct Case {
        const char* what;
        std::function<bool(const fs::path& windows)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"rewritten in place with the same size, its times put back",
         [](const fs::path& windows) {
             const fs::path file = windows / "TEST.INI";
             struct stat before {};
             if (stat(file.c_str(), &before) != 0 || !put_bytes(file, "[s]\nk=two\n", O_WRONLY))
                 return false;
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             return utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
         },
         "two"},
        {"replaced by a rename",
         [](const fs::path& windows) {
             return put_bytes(windows / "new.tmp", "[s]\nk=renamed\n")
                    && std::rename((windows / "new.tmp").c_str(), (windows / "TEST.INI").c_str()) == 0;
         },
         "renamed"},
        {"removed", [](const fs::path& windows) { return unlink((windows / "TEST.INI").c_str()) == 0; }, "<default>"},
        {"the Windows directory renamed and another put in its place",
         [](const fs::path& windows) {
             return std::rename(windows.c_str(), (windows.string() + ".old").c_str()) == 0
                    && mkdir(windows.c_str(), 0755) == 0 && put_bytes(windows / "TEST.INI", "[s]\nk=other\n");
         },
         "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(windows().string() + ".old", ignored);
        write_ini("[s]\nk=one\n");
        ASSERT_EQ(get("s", "k"), "one");
        in_another_process([&] { return c.change(windows()); });
        EXPECT_EQ(get("s", "k"), c.expected);
        EXPECT_EQ(get("s", "k"), c.expected) << "read again";
    }
}

TEST_F(ProfileKeptTest, ANameThatNowLeadsToAnotherFileIsFollowed) {
    // The first in byte order of two names equal but for case is the one a
    // short name leads to.
    write_bytes(windows() / "test.ini", "[s]\nk=lower\n");
    ASSERT_EQ(get("s", "k"), "lower");
    in_another_process([&] { return put_bytes(windows() / "TEST.INI", "[s]\nk=upper\n"); });
    EXPECT_EQ(get("s", "k"), "upper");

    // Drive C pointed at another directory.
    const fs::path other = root() / "other_c";
    write_bytes(other / "WINDOWS" / "TEST.INI", "[s]\nk=elsewhere\n");
    in_another_process([&] {
        const fs::path link = prefix() / "dosdevices" / "c:";
        const fs::path fresh = prefix() / "dosdevices" / "c.new";
        return symlink(other.c_str(), fresh.c_str()) == 0 && std::rename(fresh.c_str(), link.c_str()) == 0;
    });
    EXPECT_EQ(get("s", "k"), "elsewhere");
}

TEST_F(ProfileKeptTest, AFileReachedThroughALinkIsCheckedByItsStatus) {
    // No watch on the Windows directory sees a change to the link's
    // target: while the change is recent the file is read again, and once
    // it has settled (the file clock run ahead) its times and size tell.
    const fs::path target = root() / "elsewhere" / "real.ini";
    fs::create_directories(target.parent_path());
    fs::create_symlink(target, windows() / "TEST.INI");
    for (const int ahead : {0, 3}) {
        SCOPED_TRACE(ahead ? "settled" : "recent");
        const platform::dos::testing::FileClockAhead clock{std::chrono::seconds(ahead)};
        write_bytes(target, "[s]\nk=one\n");
        ASSERT_EQ(get("s", "k"), "one");
        in_another_process([&] {
            struct stat before {};
            if (stat(target.c_str(), &before) != 0 || !put_bytes(target, "[s]\nk=two\n", O_WRONLY))
                return false;
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            return utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
        });
        EXPECT_EQ(get("s", "k"), "two");
    }
}

TEST_F(ProfileKeptTest, OwnWritesAreSeenAtOnce) {
    write_ini("[s]\nk=one\n");
    ASSERT_EQ(get("s", "k"), "one");
    for (const char* value : {"two", "six", "ten"}) {
        ASSERT_TRUE(WritePrivateProfileString("s", "k", value, "TEST.INI"));
        EXPECT_EQ(get("s", "k"), value);
    }
    ASSERT_TRUE(WritePrivateProfileString("s", nullptr, nullptr, "TEST.INI"));
    EXPECT_EQ(get("s", "k"), "<default>");
}

}  // namespace
