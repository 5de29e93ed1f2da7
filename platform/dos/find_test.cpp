#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/dos/dates.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/dos/host_clock.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::testing::write_bytes;

class DosFind : public platform::dos::testing::PrefixTest {
protected:
    // The names a search returns, in order.
    static std::vector<std::string> find(const char* pattern, unsigned attrib) {
        std::vector<std::string> names;
        dos_find_t entry;
        for (int r = dos_findfirst(pattern, attrib, &entry); r == 0; r = dos_findnext(&entry))
            names.push_back(entry.name);
        EXPECT_EQ(dos_lasterror(), DOS_ERROR_NO_MORE_FILES) << pattern;
        return names;
    }

    static std::vector<std::string> sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DosFind, AttributeMask) {
    const fs::path dir = drive_c() / "mask";
    write_bytes(dir / "normal.txt", "n");
    write_bytes(dir / "readonly.txt", "r");
    write_bytes(dir / ".hidden", "h");
    write_bytes(dir / "system.sys", "s");
    fs::create_directories(dir / "subdir");
    fs::create_directories(dir / ".git");
    ASSERT_EQ(dos_setfileattr("C:\\MASK\\READONLY.TXT", DOS_A_RDONLY), 0);
    ASSERT_EQ(dos_setfileattr("C:\\MASK\\SYSTEM.SYS", DOS_A_SYSTEM), 0);
    dos_find_t probe;
    ASSERT_EQ(dos_findfirst("C:\\MASK\\.*", DOS_A_HIDDEN, &probe), -1) << "no name matches a bare extension";
    const std::string hidden = [] {
        dos_find_t entry;
        for (int r = dos_findfirst("C:\\MASK\\*.*", DOS_A_HIDDEN, &entry); r == 0; r = dos_findnext(&entry)) {
            if (entry.attrib & DOS_A_HIDDEN)
                return std::string(entry.name);
        }
        return std::string();
    }();
    ASSERT_FALSE(hidden.empty());
    const std::string gitDir = [] {
        dos_find_t entry;
        for (int r = dos_findfirst("C:\\MASK\\*.*", DOS_A_HIDDEN | DOS_A_SUBDIR, &entry); r == 0;
             r = dos_findnext(&entry)) {
            if ((entry.attrib & DOS_A_HIDDEN) && (entry.attrib & DOS_A_SUBDIR))
                return std::string(entry.name);
        }
        return std::string();
    }();

    struct {
        unsigned mask;
        std::vector<std::string> expected;
    } cases[] = {
        {DOS_A_NORMAL, {"NORMAL.TXT", "READONLY.TXT"}},
        {DOS_A_RDONLY | DOS_A_ARCH, {"NORMAL.TXT", "READONLY.TXT"}},
        {DOS_A_HIDDEN, {"NORMAL.TXT", "READONLY.TXT", hidden}},
        {DOS_A_SYSTEM, {"NORMAL.TXT", "READONLY.TXT", "SYSTEM.SYS"}},
        {DOS_A_SUBDIR, {".", "..", "NORMAL.TXT", "READONLY.TXT", "SUBDIR"}},
        {DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_SUBDIR,
         {".", "..", "NORMAL.TXT", "READONLY.TXT", "SUBDIR", "SYSTEM.SYS", gitDir, hidden}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sorted(find("C:\\MASK\\*.*", c.mask)), sorted(c.expected)) << "mask " << c.mask;
}

TEST_F(DosFind, DotEntriesFirstOutsideARoot) {
    fs::create_directories(drive_c() / "sub" / "inner");
    write_bytes(drive_c() / "sub" / "file.txt", "f");
    const auto names = find("C:\\SUB\\*.*", DOS_A_SUBDIR);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], ".");
    EXPECT_EQ(names[1], "..");
    dos_find_t entry;
    ASSERT_EQ(dos_findfirst("C:\\SUB\\*.*", DOS_A_SUBDIR, &entry), 0);
    EXPECT_EQ(entry.attrib & DOS_A_SUBDIR, DOS_A_SUBDIR);
    dos_findclose(&entry);

    for (const std::string& name : find("C:\\*.*", DOS_A_SUBDIR | DOS_A_HIDDEN))
        EXPECT_NE(name.front(), '.') << "a root has no dot entries";
    EXPECT_EQ(find("C:\\SUB\\*.*", DOS_A_NORMAL), std::vector<std::string>{"FILE.TXT"});
    EXPECT_EQ(find("C:\\SUB\\*.TXT", DOS_A_SUBDIR), std::vector<std::string>{"FILE.TXT"});
}

TEST_F(DosFind, PatternsMatchAsOnDos) {
    const fs::path dir = drive_c() / "pat";
    for (const char* name : {"readme.txt", "read.me", "noext", "a.b", "report.doc", "r.txt"})
        write_bytes(dir / name, "x");
    struct {
        const char* pattern;
        std::vector<std::string> expected;
    } cases[] = {
        {"C:\\PAT\\*.*", {"A.B", "NOEXT", "R.TXT", "READ.ME", "README.TXT", "REPORT.DOC"}},
        {"C:\\PAT\\*", {"NOEXT"}},
        {"C:\\PAT\\*.TXT", {"R.TXT", "README.TXT"}},
        {"c:\\pat\\*.txt", {"R.TXT", "README.TXT"}},
        {"C:\\PAT\\R*.*", {"R.TXT", "READ.ME", "README.TXT", "REPORT.DOC"}},
        {"C:\\PAT\\R?????.*", {"R.TXT", "READ.ME", "README.TXT", "REPORT.DOC"}},
        {"C:\\PAT\\R????.*", {"R.TXT", "READ.ME"}},
        {"C:\\PAT\\READ?E.TXT", {"README.TXT"}},
        {"C:\\PAT\\NOEXT.", {"NOEXT"}},
        {"C:\\PAT\\*.?", {"A.B", "NOEXT"}},
        {"C:\\PAT\\README.TXT", {"README.TXT"}},
        {"C:\\PAT\\MISSING.TXT", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sorted(find(c.pattern, DOS_A_NORMAL)), c.expected) << c.pattern;

    dos_find_t entry;
    EXPECT_EQ(dos_findfirst("C:\\NOWHERE\\*.*", DOS_A_NORMAL, &entry), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_PATH_NOT_FOUND);
}

TEST_F(DosFind, DatesArePackedAndClamped) {
    auto local = [](int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        return mktime(&t);
    };
    struct {
        std::time_t when;
        WORD date;
        WORD time;
    } cases[] = {
        {local(1995, 7, 14, 13, 5, 31), (15 << 9) | (7 << 5) | 14, (13 << 11) | (5 << 5) | 15},
        {local(2024, 12, 31, 0, 0, 0), (44 << 9) | (12 << 5) | 31, 0},
        {local(1970, 1, 2, 10, 0, 0), (0 << 9) | (1 << 5) | 1, 0},
        {local(1979, 12, 31, 23, 59, 59), (0 << 9) | (1 << 5) | 1, 0},
        {local(2150, 1, 1, 12, 0, 0), (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "date" + std::to_string(n++) + ".txt";
        const fs::path file = drive_c() / name;
        write_bytes(file, "d");
        struct timespec times[2] = {{c.when, 0}, {c.when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        dos_find_t entry;
        ASSERT_EQ(dos_findfirst(("C:\\" + name).c_str(), DOS_A_NORMAL, &entry), 0);
        EXPECT_EQ(entry.wr_date, c.date) << name;
        EXPECT_EQ(entry.wr_time, c.time) << name;
    }
}

TEST_F(DosFind, VolumeLabel) {
    write_bytes(drive_c() / "file.txt", "f");
    char label[16];
    EXPECT_EQ(dos_getvolumelabel(3, label, sizeof label), -1);
    for (const std::string& name : find("C:\\*.*", 0x3F))
        EXPECT_EQ(name.find("LABEL"), std::string::npos);

    write_bytes(drive_c() / ".windows-label", "  my disk label too long\n");
    ASSERT_EQ(dos_getvolumelabel(3, label, sizeof label), 0);
    EXPECT_STREQ(label, "MY DISK LAB");
    const auto all = find("C:\\*.*", 0x3F);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), "MY DISK LAB");
    EXPECT_EQ(find("C:\\*.*", DOS_A_VOLID), std::vector<std::string>{"MY DISK LAB"});
    dos_find_t entry;
    ASSERT_EQ(dos_findfirst("C:\\*.*", DOS_A_VOLID, &entry), 0);
    EXPECT_EQ(entry.attrib, DOS_A_VOLID);
    EXPECT_EQ(entry.size, 0u);
    dos_findclose(&entry);

    fs::create_directories(drive_c() / "sub");
    EXPECT_TRUE(find("C:\\SUB\\*.*", DOS_A_VOLID).empty()) << "only a root has the label";
}

TEST_F(DosFind, SearchesAreIndependent) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        write_bytes(drive_c() / "one" / name, "1");
    for (const char* name : {"x.doc", "y.doc"})
        write_bytes(drive_c() / "two" / name, "2");
    dos_find_t one;
    dos_find_t two;
    ASSERT_EQ(dos_findfirst("C:\\ONE\\*.*", DOS_A_NORMAL, &one), 0);
    ASSERT_EQ(dos_findfirst("C:\\TWO\\*.*", DOS_A_NORMAL, &two), 0);
    std::vector<std::string> names = {one.name, two.name};
    ASSERT_EQ(dos_findnext(&one), 0);
    names.push_back(one.name);
    ASSERT_EQ(dos_findnext(&two), 0);
    names.push_back(two.name);
    EXPECT_EQ(dos_findnext(&two), -1);
    EXPECT_EQ(dos_findnext(&two), -1) << "a finished search stays finished";
    ASSERT_EQ(dos_findnext(&one), 0);
    names.push_back(one.name);
    EXPECT_EQ(dos_findnext(&one), -1);
    EXPECT_EQ(sorted(names), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "X.DOC", "Y.DOC"}));

    // Searches that are never finished do not pile up without end.
    for (int i = 0; i < 1000; ++i) {
        dos_find_t abandoned;
        ASSERT_EQ(dos_findfirst("C:\\ONE\\*.*", DOS_A_NORMAL, &abandoned), 0);
    }
    dos_find_t stale = one;
    stale.search = 0;
    EXPECT_EQ(dos_findnext(&stale), -1);
}

TEST_F(DosFind, ALargeDirectoryListsAsEachEntryDoesAlone) {
    // Enough names for the search to look at them all when it starts.
    const fs::path dir = drive_c() / "large";
    for (int i = 0; i < 3000; ++i)
        write_bytes(dir / ("file number " + std::to_string(i) + (i % 3 == 0 ? ".txt" : "")), std::string(i % 50, 'x'));
    fs::create_directories(dir / "a subdirectory");
    write_bytes(dir / ".hidden", "h");
    ASSERT_EQ(dos_chdir("C:\\LARGE"), 0);
    ASSERT_EQ(dos_setfileattr("README.TXT", DOS_A_SYSTEM), -1) << "no such file";
    write_bytes(dir / "readme.txt", "r");
    ASSERT_EQ(dos_setfileattr("README.TXT", DOS_A_SYSTEM | DOS_A_RDONLY), 0);

    std::vector<dos_find_t> listed;
    dos_find_t entry;
    for (int r = dos_findfirst("*.*", DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_SUBDIR, &entry); r == 0;
         r = dos_findnext(&entry))
        listed.push_back(entry);
    ASSERT_EQ(listed.size(), 3000u + 5u) << "the files, the subdirectory, the dot file, readme, . and ..";
    int normalOnly = 0;
    for (int r = dos_findfirst("*.*", DOS_A_NORMAL, &entry); r == 0; r = dos_findnext(&entry))
        ++normalOnly;
    EXPECT_EQ(normalOnly, 3000) << "hidden, system and directory entries only when asked for";
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const dos_find_t& seen = listed[i];
        const std::string name = seen.name;
        // Every special entry, and a sample of the rest.
        if (name == "." || name == ".." || (seen.attrib == DOS_A_ARCH && i % 10 != 0))
            continue;
        dos_find_t alone;
        ASSERT_EQ(dos_findfirst(name.c_str(), DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_SUBDIR, &alone), 0) << name;
        dos_findclose(&alone);
        EXPECT_STREQ(alone.name, seen.name);
        EXPECT_STREQ(alone.host_name, seen.host_name);
        EXPECT_EQ(alone.attrib, seen.attrib) << name;
        EXPECT_EQ(alone.size64, seen.size64) << name;
        EXPECT_EQ(alone.wr_date, seen.wr_date) << name;
        EXPECT_EQ(alone.wr_time, seen.wr_time) << name;
    }
    auto readme = std::find_if(listed.begin(), listed.end(),
                               [](const dos_find_t& e) { return std::string(e.name) == "README.TXT"; });
    ASSERT_NE(readme, listed.end());
    EXPECT_EQ(readme->attrib, DOS_A_SYSTEM | DOS_A_RDONLY);
}

TEST_F(DosFind, HostNamesBehindTheListedNames) {
    const fs::path dir = drive_c() / "names";
    write_bytes(dir / "Quarterly Report 2026.txt", "q");
    write_bytes(dir / "readme.txt", "r");
    fs::create_directories(dir / "Photos from the trip");
    std::map<std::string, std::string> hostOf;
    dos_find_t entry;
    for (int r = dos_findfirst("C:\\NAMES\\*.*", DOS_A_SUBDIR, &entry); r == 0; r = dos_findnext(&entry))
        hostOf[entry.name] = entry.host_name;
    EXPECT_EQ(hostOf["."], ".");
    EXPECT_EQ(hostOf[".."], "..");
    EXPECT_EQ(hostOf["README.TXT"], "readme.txt");
    ASSERT_EQ(hostOf.size(), 5u);

    for (const auto& [dos, host] : hostOf) {
        if (dos[0] == '.')
            continue;
        char buffer[256];
        const std::string path = "C:\\NAMES\\" + dos;
        ASSERT_EQ(dos_hostname(path.c_str(), buffer, sizeof buffer), 0) << dos;
        EXPECT_EQ(std::string(buffer), host);
        EXPECT_TRUE(fs::exists(dir / host)) << host;
    }
    ASSERT_EQ(dos_chdir("C:\\NAMES"), 0);
    char buffer[256];
    const std::string alias = std::find_if(hostOf.begin(), hostOf.end(), [](const auto& e) {
                                  return e.second == "Quarterly Report 2026.txt";
                              })->first;
    ASSERT_EQ(dos_hostname(alias.c_str(), buffer, sizeof buffer), 0) << "relative to the current directory";
    EXPECT_STREQ(buffer, "Quarterly Report 2026.txt");

    // Failures leave the buffer alone and say why.
    struct Case {
        const char* path;
        int size;
        int error;
    };
    for (const Case& c :
         {Case{"MISSING.TXT", 256, DOS_ERROR_FILE_NOT_FOUND}, Case{"C:\\NOPE\\A.TXT", 256, DOS_ERROR_PATH_NOT_FOUND},
          Case{"C:\\", 256, DOS_ERROR_FILE_NOT_FOUND}, Case{alias.c_str(), 10, DOS_ERROR_INVALID_PARAMETER}}) {
        std::strcpy(buffer, "kept");
        EXPECT_EQ(dos_hostname(c.path, buffer, c.size), -1) << c.path;
        EXPECT_EQ(dos_lasterror(), c.error) << c.path;
        EXPECT_STREQ(buffer, "kept");
    }
}

}  // namespace

namespace {

TEST(DosClock, DateAndTimeAreTheHostsAndStayItsOwn) {
    const std::time_t before = std::time(nullptr);
    dos_date_t date;
    dos_time_t time;
    dos_getdate(&date);
    dos_gettime(&time);
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(date.year, local.tm_year + 1900);
    EXPECT_EQ(date.month, local.tm_mon + 1);
    EXPECT_LE(time.hour, 23);
    EXPECT_LE(time.hsecond, 99);

    // The set calls go to a clock that refuses, so that this test can never
    // change the machine's clock, whatever SYSTEM.INI and the privileges say.
    struct RefusingClock final : platform::dos::HostClock {
        timespec now() const override { return platform::dos::machine_clock().now(); }
        bool maySet() const override { return false; }
        int set(const timespec&) override { return EPERM; }
    } refusing;
    platform::dos::set_host_clock(&refusing);
    const dos_date_t bad = {30, 2, 1991, 0};
    EXPECT_EQ(dos_setdate(&bad), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_DATA);
    const dos_date_t good = {29, 2, 1992, 0};
    EXPECT_EQ(dos_setdate(&good), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_ACCESS_DENIED) << "the machine's clock is not a program's to set";
    const dos_time_t noon = {12, 0, 0, 0};
    EXPECT_EQ(dos_settime(&noon), -1);
    platform::dos::set_host_clock(nullptr);
    EXPECT_LE(std::time(nullptr) - before, 5);
}

}  // namespace
