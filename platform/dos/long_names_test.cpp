/*
 * Runs the DOS calls in long-name mode against a host directory that serves as drive F:, and
 * checks the outcome through std::filesystem or through further DOS calls. SetUp fills the
 * directory before each test with the names of fixture_names(), and each file holds a text built
 * from its own name, so a read shows which entry a path really reached. The static helpers turn
 * failures into marker texts or empty lists, so that one comparison covers both success and
 * failure. Some tests also use drive C:, and some switch to 8.3 mode on the way.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::testing::read_bytes;
using platform::dos::testing::write_bytes;

// Names that the 8.3 view aliases, all in one directory: every script the
// file list meets, bytes that are no UTF-8, blanks, leading periods and
// dashes, the longest name a host directory takes, and two names that
// differ only in case.
std::vector<std::string> fixture_names() {
    std::vector<std::string> names{
        "r\xC3\xA9sum\xC3\xA9.pdf",                                                  // résumé.pdf
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.txt",      // Ελληνικά.txt
        "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0",  // Кириллица
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt",                                  // 日本語.txt
        "party \xF0\x9F\x8E\x89.txt",                                                // party 🎉.txt
        "e\xCC\x81tude.txt",                                                         // étude with a combining accent
        "bad\xFF\xFE name.bin",                                                      // not UTF-8
        "Quarterly Report 2026.txt",
        ".bashrc",
        "-rf",
        "trailing. ",
        "readme.txt",
        "ReadMe.TXT",
    };
    // 251 + 4 bytes is exactly kMaxLongName, so this entry sits on the limit for one name.
    names.push_back(std::string(251, 'n') + ".txt");  // 255 bytes
    return names;
}

class LongNames : public platform::dos::testing::PrefixTest {
protected:
    void SetUp() override {
        PrefixTest::SetUp();
        // A drive of its own, so that a 255-byte name fits in a path.
        dir = root() / "fixture";
        add_drive('f', dir);
        for (const std::string& name : fixture_names())
            write_bytes(dir / name, "contents of " + name);
        // Each test starts in long-name mode; one that needs the 8.3 view has to switch it off
        // itself.
        dos_setlongnames(1);
    }

    // With the 255-byte name this gives 3 + 255 = 258 characters, still within kMaxLongPath (259).
    static std::string in_dir(const std::string& name) { return "F:\\" + name; }

    // A failed open comes back as text with the DOS error in it, such as "<fails 2>", which no
    // fixture file contains.
    static std::string read_all(const std::string& path) {
        const int handle = dos_open(path.c_str(), DOS_O_RDONLY | DOS_O_BINARY);
        if (handle < 0)
            return "<fails " + std::to_string(dos_lasterror()) + ">";
        // The longest fixture text is 12 + 255 = 267 bytes, so a single read gets all of it.
        char buffer[512];
        const int got = dos_read(handle, buffer, sizeof buffer);
        dos_close(handle);
        // A failed read returns a negative count; it is raised to 0 so that the cast cannot turn
        // it into a huge length.
        return std::string(buffer, static_cast<std::size_t>(std::max(got, 0)));
    }

    // The host names a search lists, with its 8.3 names.
    static std::vector<std::pair<std::string, std::string>> found(const std::string& pattern, unsigned attrib = 0) {
        std::vector<std::pair<std::string, std::string>> names;
        dos_find_t entry;
        // Any nonzero result ends the loop, so a search that fails and a search without matches
        // both give an empty list.
        for (int r = dos_findfirst(pattern.c_str(), attrib, &entry); r == 0; r = dos_findnext(&entry))
            names.emplace_back(entry.host_name, entry.name);
        return names;
    }

    static std::string alias_in_listing(const std::string& pattern, const std::string& host) {
        // Hidden entries and directories must be asked for, or .bashrc and the folders would be
        // missing from the list. The host name is compared byte for byte, which keeps readme.txt
        // and ReadMe.TXT apart.
        for (const auto& [hostName, dosName] : found(pattern, DOS_A_HIDDEN | DOS_A_SUBDIR)) {
            if (hostName == host)
                return dosName;
        }
        return "<not listed>";
    }

    // The tests pass 6 for F: here, counting A: as 1, whereas DosPath::drive counts from 0 and has
    // 5 for the same drive.
    static std::string cwd(int drive = 0) {
        char buffer[DOS_MAX_PATH];
        return dos_getdcwd(drive, buffer, sizeof buffer) ? buffer : "<fails>";
    }

    static std::string full(const std::string& path) {
        char buffer[DOS_MAX_PATH];
        return dos_fullpath(buffer, path.c_str(), sizeof buffer) ? buffer : "<fails>";
    }

    fs::path dir;
};

// Sends every fixture name through open, attributes, search and host-name lookup, and expects each
// call to land on the same single entry.
TEST_F(LongNames, EveryNameReachesExactlyItsOwnEntry) {
    EXPECT_EQ(dos_getlongnames(), 1);
    for (const std::string& name : fixture_names()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_all(in_dir(name)), "contents of " + name);
        unsigned attrib = 0;
        ASSERT_EQ(dos_setfileattr(in_dir(name).c_str(), DOS_A_SYSTEM | DOS_A_ARCH), 0);
        ASSERT_EQ(dos_getfileattr(in_dir(name).c_str(), &attrib), 0);
        EXPECT_EQ(attrib, DOS_A_SYSTEM | DOS_A_ARCH);
        // The entry has just been given the system attribute, so the search asks for system
        // entries; hidden ones are included for .bashrc.
        const auto listed = found(in_dir(name), DOS_A_SYSTEM | DOS_A_HIDDEN);
        // The pattern has no wildcard, so readme.txt must not bring ReadMe.TXT along.
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].first, name);
        // Room for the longest name, 255 bytes, and its terminating zero.
        char host[256];
        ASSERT_EQ(dos_hostname(in_dir(name).c_str(), host, sizeof host), 0);
        EXPECT_EQ(std::string(host), name);
    }
    // Only the entry that was set has the attribute, also between the two
    // names that differ in case.
    ASSERT_EQ(dos_setfileattr(in_dir("readme.txt").c_str(), DOS_A_RDONLY), 0);
    // The read-only attribute shows on the host as a missing owner write permission, which tells
    // from outside the DOS calls which of the two files was changed.
    auto writable = [](const fs::path& file) {
        return (fs::status(file).permissions() & fs::perms::owner_write) != fs::perms::none;
    };
    EXPECT_FALSE(writable(dir / "readme.txt"));
    EXPECT_TRUE(writable(dir / "ReadMe.TXT"));
}

// Takes each alias from a listing and opens the file by it while long-name mode stays on, which
// exercises the second lookup of find_entry.
TEST_F(LongNames, ShortNamesStillReachTheirEntries) {
    for (const std::string& name : fixture_names()) {
        const std::string alias = alias_in_listing(in_dir("*"), name);
        EXPECT_EQ(read_all(in_dir(alias)), "contents of " + name) << name << " as " << alias;
    }
    // A host name with a backslash can only be named by its alias.
    write_bytes(dir / "back\\slash", "bs");
    const std::string alias = alias_in_listing(in_dir("*"), "back\\slash");
    EXPECT_EQ(read_all(in_dir(alias)), "bs");
    // The path splits into the names "back" and "slash". There is no directory "back", so the
    // error is 3, path not found, and not 2, file not found.
    EXPECT_EQ(read_all(in_dir("back\\slash")), "<fails 3>");
}

TEST_F(LongNames, CreateRenameAndDeleteActOnTheNameGiven) {
    for (const std::string& name : fixture_names()) {
        SCOPED_TRACE(name);
        // Cutting at 240 bytes leaves room for the prefix: at most 4 + 240 = 244 bytes here and 6
        // + 240 = 246 for the renamed file, both under 255.
        const std::string made = "new " + name.substr(0, 240);
        const int handle = dos_creat(in_dir(made).c_str(), DOS_A_NORMAL);
        ASSERT_GE(handle, 0) << dos_lasterror();
        ASSERT_EQ(dos_write(handle, "x", 1), 1);
        dos_close(handle);
        EXPECT_EQ(read_bytes(dir / made), "x") << "created as given, case kept";

        const std::string renamed = "moved " + name.substr(0, 240);
        ASSERT_EQ(dos_rename(in_dir(name).c_str(), in_dir(renamed).c_str()), 0) << dos_lasterror();
        // symlink_status looks at the name itself and follows no link, so the check is about the
        // directory entry alone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name)));
        EXPECT_EQ(read_bytes(dir / renamed), "contents of " + name);
        ASSERT_EQ(dos_unlink(in_dir(renamed).c_str()), 0);
        ASSERT_EQ(dos_unlink(in_dir(made).c_str()), 0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / renamed)));
    }
    // The other of the two names that differ in case was never touched
    // until its own turn; by now all are gone and nothing else was made.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(LongNames, NamesThatDifferOnlyInCaseStayApart) {
    const fs::path other = drive_c() / "Other";
    write_bytes(other / "ReadMe.TXT", "theirs");
    // A copy keeping its source's host name makes a new entry beside the
    // one that its name reaches through the 8.3 fallback.
    const int handle = dos_creat("C:\\Other\\copy.tmp", DOS_A_NORMAL);
    ASSERT_GE(handle, 0);
    dos_write(handle, "mine", 4);
    dos_close(handle);
    // The third argument fixes the host name of the result, so the target cannot end up on
    // ReadMe.TXT by way of a short name.
    ASSERT_EQ(dos_renameas("C:\\Other\\copy.tmp", "C:\\Other\\readme.txt", "readme.txt", 0), 0) << dos_lasterror();
    EXPECT_EQ(read_bytes(other / "readme.txt"), "mine");
    EXPECT_EQ(read_bytes(other / "ReadMe.TXT"), "theirs");

    // A rename that changes only the case.
    ASSERT_EQ(dos_rename("C:\\Other\\readme.txt", "C:\\Other\\README.txt"), 0) << dos_lasterror();
    EXPECT_EQ(read_bytes(other / "README.txt"), "mine");
    EXPECT_EQ(read_bytes(other / "ReadMe.TXT"), "theirs");
    // Here the target is the exact host name of another entry, and the rename must fail and leave
    // that entry's content alone.
    EXPECT_EQ(dos_rename("C:\\Other\\README.txt", "C:\\Other\\ReadMe.TXT"), -1) << "never replaces the other";
    EXPECT_EQ(read_bytes(other / "ReadMe.TXT"), "theirs");
}

// Makes, enters, uses and removes folders whose names 8.3 mode could not write as they are, then
// mixes aliases and host names in one path.
TEST_F(LongNames, DirectoriesAndTheCurrentLongPath) {
    fs::create_directories(dir / "Fixture Dir");
    const std::string names[] = {"Old Stuff", "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0", ".config", "Dir. "};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = "F:\\Fixture Dir\\" + name;
        ASSERT_EQ(dos_mkdir(path.c_str()), 0) << dos_lasterror();
        EXPECT_TRUE(fs::is_directory(dir / "Fixture Dir" / name));
        ASSERT_EQ(dos_chdir(path.c_str()), 0);
        EXPECT_EQ(cwd(6), path);
        write_bytes(dir / "Fixture Dir" / name / "Inner File.txt", "inner");
        // Without a separator after the colon the path starts at the current directory of F:,
        // whichever drive is current.
        EXPECT_EQ(read_all("F:Inner File.txt"), "inner");
        // The current directory is two levels deep, so two ".." lead back to the root of F:.
        EXPECT_EQ(full("F:..\\..\\readme.txt"), "F:\\readme.txt");
        // The file goes first, so that the refusal of dos_rmdir below is due to the current
        // directory and not to a folder that still holds something.
        EXPECT_EQ(dos_unlink("F:Inner File.txt"), 0);
        EXPECT_EQ(dos_rmdir(path.c_str()), -1);
        EXPECT_EQ(dos_lasterror(), DOS_ERROR_CURRENT_DIRECTORY);
        // Leaving the folder lifts the refusal, and the same dos_rmdir call then succeeds.
        ASSERT_EQ(dos_chdir("F:\\"), 0);
        EXPECT_EQ(dos_rmdir(path.c_str()), 0);
        EXPECT_FALSE(fs::exists(dir / "Fixture Dir" / name));
    }
    // Entered by short names, shown by host names; the current directory
    // named by its alias is still the current directory.
    fs::create_directories(dir / "Fixture Dir" / "Old Stuff");
    const std::string folder = alias_in_listing("F:\\*", "Fixture Dir");
    const std::string sub = alias_in_listing("F:\\Fixture Dir\\*", "Old Stuff");
    ASSERT_EQ(dos_chdir(("F:\\" + folder + "\\" + sub).c_str()), 0);
    EXPECT_EQ(cwd(6), "F:\\Fixture Dir\\Old Stuff");
    // "New Name" has no entry and stays as written, while the two folders before it change from
    // alias to host name.
    EXPECT_EQ(full("F:\\" + folder + "\\" + sub + "\\New Name"), "F:\\Fixture Dir\\Old Stuff\\New Name");
    EXPECT_EQ(dos_rmdir(("F:\\Fixture Dir\\" + sub).c_str()), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_CURRENT_DIRECTORY);

    // Switching modes rewrites the current directory for the new one.
    dos_setlongnames(0);
    EXPECT_EQ(cwd(6), "F:\\" + folder + "\\" + sub);
    dos_setlongnames(1);
    EXPECT_EQ(cwd(6), "F:\\Fixture Dir\\Old Stuff");
}

TEST_F(LongNames, PathsHoldUpTo259Characters) {
    // "C:\" + 200 + "\" + the name: 259 with a 55-byte name.
    const std::string folder(200, 'd');
    fs::create_directories(drive_c() / folder);
    const std::string longest = "C:\\" + folder + "\\" + std::string(55, 'f');
    ASSERT_EQ(longest.size(), 259u);
    const int handle = dos_creat(longest.c_str(), DOS_A_NORMAL);
    ASSERT_GE(handle, 0) << dos_lasterror();
    dos_close(handle);
    EXPECT_TRUE(fs::exists(drive_c() / folder / std::string(55, 'f')));
    const std::string tooLong = longest + "g";
    // One character more makes 260, and the call fails with path not found before a file is made.
    EXPECT_EQ(dos_creat(tooLong.c_str(), DOS_A_NORMAL), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_mkdir(tooLong.c_str()), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(full(longest), longest);
    EXPECT_EQ(full(tooLong), "<fails>");
    ASSERT_EQ(dos_chdir(("C:\\" + folder).c_str()), 0);
    // The text given is only 56 characters long, but the limit applies to the resolved path: 3 +
    // 200 + 1 + 56 = 260.
    EXPECT_EQ(dos_open(std::string(56, 'f').c_str(), DOS_O_RDWR | DOS_O_CREAT), -1) << "relative, 260 in all";
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_PATH_NOT_FOUND);
    // A name of 256 bytes is no host name.
    EXPECT_EQ(dos_creat(("C:\\" + std::string(256, 'n')).c_str(), DOS_A_NORMAL), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_PATH_NOT_FOUND);
}

TEST_F(LongNames, NewNamesMustBeHostNamesWithoutWildcards) {
    // The wildcards are refused by is_creatable_long_name. Three periods pass, because long-name
    // mode gives a meaning of its own only to "." and "..".
    for (const char* name : {"a*b", "what?", "..."}) {
        SCOPED_TRACE(name);
        const int handle = dos_creat(in_dir(name).c_str(), DOS_A_NORMAL);
        EXPECT_EQ(handle >= 0, std::string(name) == "...") << "three periods are a host name";
        if (handle >= 0)
            dos_close(handle);
    }
    EXPECT_TRUE(fs::exists(dir / "..."));
    EXPECT_FALSE(fs::exists(dir / "a*b"));
}

TEST_F(LongNames, PatternsMatchHostNames) {
    fs::create_directories(dir / "Sub Dir");
    auto hosts = [](const std::string& pattern, unsigned attrib = 0) {
        std::set<std::string> names;
        for (const auto& [host, dos] : found(pattern, attrib))
            names.insert(host);
        return names;
    };
    const std::vector<std::string> every = fixture_names();
    std::set<std::string> visible(every.begin(), every.end());
    // A leading period makes an entry hidden, and "Sub Dir" is a directory; a search with
    // attribute 0 lists neither.
    visible.erase(".bashrc");
    EXPECT_EQ(hosts(in_dir("*.*")), visible);
    EXPECT_EQ(hosts(in_dir("*")), visible);
    EXPECT_EQ(hosts(in_dir("readme.txt")), (std::set<std::string>{"readme.txt"}));
    EXPECT_EQ(hosts(in_dir("ReadMe.TXT")), (std::set<std::string>{"ReadMe.TXT"}));
    // The wildcard turns on matching without regard to case, so both files appear, unlike in the
    // two exact searches above.
    EXPECT_EQ(hosts(in_dir("readme.tx?")), (std::set<std::string>{"readme.txt", "ReadMe.TXT"}));
    // Each "?" has to take both bytes of an é (C3 A9); taking one byte would leave A9 over and
    // match nothing.
    EXPECT_EQ(hosts(in_dir("r?sum?.pdf")), (std::set<std::string>{"r\xC3\xA9sum\xC3\xA9.pdf"}));
    EXPECT_EQ(hosts(in_dir("*port*")), (std::set<std::string>{"Quarterly Report 2026.txt"}));
    EXPECT_EQ(hosts(in_dir("*.bin")), (std::set<std::string>{"bad\xFF\xFE name.bin"}));
    // The eight are the Greek, Japanese, party and accented names, the report, both readme files
    // and the 255-byte name; ".TXT" finds ".txt" as well.
    EXPECT_EQ(hosts(in_dir("*.TXT")).size(), 8u);
    EXPECT_EQ(hosts(in_dir(".*"), DOS_A_HIDDEN), (std::set<std::string>{".bashrc"}));
    EXPECT_TRUE(hosts(in_dir("*.htm")).empty()) << "no match through the short name";
    EXPECT_EQ(hosts(in_dir("Sub Dir\\*"), DOS_A_SUBDIR), (std::set<std::string>{".", ".."}));
    // One "?" stands for exactly one character, so ".." is left out.
    EXPECT_EQ(hosts(in_dir("Sub Dir\\?"), DOS_A_SUBDIR), (std::set<std::string>{"."}));
}

// The names are given relative to an open directory handle instead of a path, and must keep the
// same exact-case rule.
TEST_F(LongNames, TreeWalksTakeHostNames) {
    fs::create_directories(dir / "Sub Dir");
    write_bytes(dir / "Sub Dir" / "x", "x");
    const int handle = dos_opendir("F:\\", DOS_DIR_STAT);
    ASSERT_GE(handle, 0);
    dos_find_t entry;
    ASSERT_EQ(dos_statat(handle, "ReadMe.TXT", &entry), 0);
    EXPECT_EQ(std::string(entry.host_name), "ReadMe.TXT");
    const int sub = dos_opendirat(handle, "Sub Dir", 0);
    ASSERT_GE(sub, 0);
    EXPECT_EQ(dos_unlinkat(sub, "x", 0), 0);
    dos_closedir(sub);
    // Removing by the exact name must leave the entry that differs only in case, which the next
    // two lines check.
    EXPECT_EQ(dos_unlinkat(handle, "readme.txt", 0), 0);
    EXPECT_TRUE(fs::exists(dir / "ReadMe.TXT"));
    EXPECT_FALSE(fs::exists(dir / "readme.txt"));
    dos_closedir(handle);
}

TEST_F(LongNames, EightThreeModeIsAsBefore) {
    dos_setlongnames(0);
    EXPECT_EQ(dos_getlongnames(), 0);
    // In byte order R (0x52) comes before r (0x72), so ReadMe.TXT gets the plain alias and
    // readme.txt has to take another.
    EXPECT_EQ(read_all("F:\\readme.txt"), "contents of ReadMe.TXT") << "ReadMe.TXT sorts first and shows as README.TXT";
    // The name is no legal 8.3 name and matches no alias. Its directory is found, so the error is
    // 2, file not found, and not 3.
    EXPECT_EQ(read_all("F:\\Quarterly Report 2026.txt"), "<fails 2>");
    const int handle = dos_creat("F:\\New.Txt", DOS_A_NORMAL);
    ASSERT_GE(handle, 0);
    dos_close(handle);
    // A file made in 8.3 mode gets a lower-case host name, whatever case the program wrote.
    EXPECT_TRUE(fs::exists(dir / "new.txt"));
    char buffer[128];
    ASSERT_TRUE(dos_fullpath(buffer, "f:\\quarterly report.", sizeof buffer));
    // Resolving drops the one trailing period and raises the case, but does not check the 8.3
    // length, so the long name comes through whole.
    EXPECT_EQ(std::string(buffer), "F:\\QUARTERLY REPORT");
}

}  // namespace
