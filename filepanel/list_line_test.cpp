#include "filepanel/list_line.h"

#include "platform/api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

WORD PackTime(int h, int m, int s) { return static_cast<WORD>(h << 11 | m << 5 | s / 2); }
WORD PackDate(int y, int mo, int d) { return static_cast<WORD>((y - 1980) << 9 | mo << 5 | d); }

ListEntry Entry(const char* name, BYTE attr, std::uint64_t size, int y, int mo, int d, int h, int mi, int s) {
    ListEntry e;
    e.Name = name;
    e.Attribute = attr;
    e.TrueSize = size;
    e.Size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(size);
    e.Date = PackDate(y, mo, d);
    e.Time = PackTime(h, mi, s);
    return e;
}

const std::string A0 = "\xA0";
const std::string AD = "\xAD";

TEST(FormatListLine, TheThreeEntryKindsByteForByte) {
    const struct {
        ListEntry entry;
        std::string line;
    } cases[] = {
        {Entry("DOCS", ATTR_DIRECTORY, 0, 1993, 4, 7, 9, 5, 30),
         std::string(" DOCS        ") + "    <Dir>" + "  04/07/93  09:05.30a  ...D."},
        {Entry("README.TXT", ATTR_ARCHIVE, 1234, 1992, 12, 31, 0, 15, 0),
         A0 + "readme.txt  " + " " + "    1234" + "  12/31/92  00:15.00a  ....A"},
        {Entry("NOON", ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE, 0, 1990, 1, 1, 12, 15, 58),
         A0 + "noon        " + " " + "       0" + "  01/01/90  12:15.58a  RHS.A"},
        {Entry("AFTER.C", 0, 99999999, 1991, 6, 15, 13, 15, 1),
         A0 + "after.c     " + " " + "99999999" + "  06/15/91  01:15.00p  ....."},
        {Entry("NIGHT.LOG", ATTR_HIDDEN, 7, 1999, 2, 3, 23, 59, 59),
         A0 + "night.log   " + " " + "       7" + "  02/03/99  11:59.58p  .H..."},
        // Years from 2000 show their last two digits.
        {Entry("NEW.TXT", 0, 1, 2024, 3, 9, 8, 0, 0),
         A0 + "new.txt     " + " " + "       1" + "  03/09/24  08:00.00a  ....."},
        {Entry("HIDDEN", ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_READONLY, 0, 2107, 12, 31, 23, 59, 58),
         std::string(" HIDDEN      ") + "    <Dir>" + "  12/31/07  11:59.58p  RH.D."},
        {Entry("MY_DISK", ATTR_VOLUME, 0, 1990, 1, 1, 0, 0, 0), "  <Volume> MY_DISK      "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.Name);
        std::string line = FormatListLine(c.entry);
        EXPECT_EQ(line, c.line);
        if (!(c.entry.Attribute & ATTR_VOLUME))
            EXPECT_EQ(line.size(), ENTRY_LINE_LENGTH);
        else
            EXPECT_EQ(line.size(), 24u);
    }
}

TEST(FormatSizeColumn, LargeSizesKeepEightCharacters) {
    EXPECT_EQ(FormatSizeColumn(0), "       0");
    EXPECT_EQ(FormatSizeColumn(99999999), "99999999");
    EXPECT_EQ(FormatSizeColumn(100000000), "  97656K");
    EXPECT_EQ(FormatSizeColumn(4294967295u), "4194303K");
    // 9,999,999 KB is the widest K figure; one more kilobyte turns to M.
    EXPECT_EQ(FormatSizeColumn(9999999ull * 1024), "9999999K");
    EXPECT_EQ(FormatSizeColumn(10000000ull * 1024), "   9765M");
    EXPECT_EQ(FormatSizeColumn(6ull << 40), "6291456M");
    for (std::uint64_t size : {0ull, 99999999ull, 100000000ull, 5ull << 30, 6ull << 40, ~0ull})
        EXPECT_EQ(FormatSizeColumn(size).size(), 8u) << size;

    EXPECT_EQ(ReadSizeColumn("    1234"), 1234u);
    EXPECT_EQ(ReadSizeColumn("  97656K"), 97656u * 1024);
    EXPECT_EQ(ReadSizeColumn("   9765M"), 9765ull * 1048576);
    EXPECT_EQ(ReadSizeColumn("   <Dir>"), 0u);
}

TEST(FormatListLine, FileOfFiveGigabytesKeepsTheColumns) {
    std::string line = FormatListLine(Entry("BIG.ISO", ATTR_ARCHIVE, 5ull << 30, 2020, 1, 2, 3, 4, 6));
    EXPECT_EQ(line, A0 + "big.iso     " + " " + "5242880K" + "  01/02/20  03:04.06a  ....A");
}

TEST(ParseListLine, ReadsNamesAndFlagsBack) {
    const struct {
        std::string line;
        const char* name;
        const char* ext;
        int r, h, s, d, a, v;
    } cases[] = {
        {A0 + "readme      " + " " + "       0" + "  01/01/90  12:15.58a  RHS.A", "readme", "", 1, 1, 1, 0, 1, 0},
        {std::string(" A.B         ") + "    <Dir>" + "  04/07/93  09:05.30a  ...D.", "A", "B", 0, 0, 0, 1, 0, 0},
        {std::string(" DEV         ") + "    <Dir>" + "  04/07/93  09:05.30a  .H.D.", "DEV", "", 0, 1, 0, 1, 0, 0},
        {A0 + "abcdefgh.txt" + " " + "      12" + "  01/01/90  12:15.58a  ....A", "abcdefgh", "txt", 0, 0, 0, 0, 1, 0},
        {"  <Volume> MY_DISK      ", "", "", 0, 0, 0, 0, 0, 1},
        {AD + "[-A-] Floppy", "[-A-]", "Floppy", 0, 0, 0, 0, 0, 0},
        {"", "", "", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ListLineFields f = ParseListLine(c.line);
        EXPECT_EQ(f.Name, c.name);
        EXPECT_EQ(f.Extension, c.ext);
        EXPECT_EQ(f.ReadOnly, c.r);
        EXPECT_EQ(f.Hidden, c.h);
        EXPECT_EQ(f.System, c.s);
        EXPECT_EQ(f.Directory, c.d);
        EXPECT_EQ(f.Archive, c.a);
        EXPECT_EQ(f.Volume, c.v);
    }
}

TEST(LineKinds, ADirectoryNamedLikeDevIsNoVolumeLine) {
    std::string dev = FormatListLine(Entry("DEV", ATTR_DIRECTORY, 0, 1993, 1, 1, 0, 0, 0));
    EXPECT_FALSE(IsVolumeLine(dev));
    EXPECT_TRUE(IsDirectoryLine(dev));
    std::string vol = FormatListLine(Entry("LABEL", ATTR_VOLUME, 0, 1993, 1, 1, 0, 0, 0));
    EXPECT_TRUE(IsVolumeLine(vol));
    EXPECT_FALSE(IsDirectoryLine(vol));
    EXPECT_EQ(CompareListLines(dev, vol, 1), 1);
    EXPECT_TRUE(IsDriveLine(AD + "[-A-] Floppy"));
}

// Sorts lines stably by CompareListLines, as the list's insertion does.
std::vector<std::string> Sorted(std::vector<ListEntry> entries, int method) {
    std::vector<std::string> lines;
    for (const auto& e : entries)
        lines.push_back(FormatListLine(e));
    std::stable_sort(lines.begin(), lines.end(), [method](const std::string& a, const std::string& b) {
        return CompareListLines(a, b, method) < 0;
    });
    std::vector<std::string> names;
    for (const auto& l : lines) {
        ListLineFields f = ParseListLine(l);
        names.push_back(f.Volume ? "<vol>" : f.Name + (f.Extension.empty() ? "" : "." + f.Extension));
    }
    return names;
}

TEST(CompareListLines, TheThreeSortOrders) {
    std::vector<ListEntry> entries = {
        Entry("ABCD", 0, 1, 1990, 5, 5, 13, 0, 0),
        Entry("ABC.TXT", 0, 1, 1990, 5, 5, 11, 59, 0),
        Entry("SUB", ATTR_DIRECTORY, 0, 1980, 1, 1, 0, 0, 0),
        Entry("ABC", 0, 1, 1990, 5, 5, 12, 15, 0),
        Entry("AB.C", 0, 1, 2001, 1, 1, 0, 15, 0),
        Entry("LABEL", ATTR_VOLUME, 0, 1990, 1, 1, 0, 0, 0),
        Entry("A.DIR", ATTR_DIRECTORY, 0, 1999, 1, 1, 0, 0, 0),
        Entry("ZED.A", 0, 1, 1985, 1, 1, 0, 0, 0),
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(Sorted(entries, 1), (V{"<vol>", "A.DIR", "SUB", "ab.c", "abc", "abc.txt", "abcd", "zed.a"}));
    EXPECT_EQ(Sorted(entries, 2), (V{"<vol>", "SUB", "A.DIR", "abc", "abcd", "zed.a", "ab.c", "abc.txt"}));
    // Newest first; 2001 is newer than 1990; 12:15 (a) lies between 11:59
    // and 13:00 of the same day.
    EXPECT_EQ(Sorted(entries, 3), (V{"<vol>", "A.DIR", "SUB", "ab.c", "abcd", "abc", "abc.txt", "zed.a"}));
    // Any other method sorts by name.
    EXPECT_EQ(Sorted(entries, 0), Sorted(entries, 1));
    EXPECT_EQ(Sorted(entries, 7), Sorted(entries, 1));
}

TEST(CompareListLines, EqualKeysTieAndKeepTheirOrder) {
    // Same date, time and base name, different extensions: a tie in date
    // order, so the order found stays.
    std::vector<ListEntry> entries = {
        Entry("SAME.Z", 0, 1, 1995, 1, 1, 10, 0, 0),
        Entry("SAME.A", 0, 2, 1995, 1, 1, 10, 0, 0),
        Entry("SAME.M", 0, 3, 1995, 1, 1, 10, 0, 0),
    };
    EXPECT_EQ(CompareListLines(FormatListLine(entries[0]), FormatListLine(entries[1]), 3), 0);
    EXPECT_EQ(Sorted(entries, 3), (std::vector<std::string>{"same.z", "same.a", "same.m"}));
    EXPECT_EQ(Sorted(entries, 2), (std::vector<std::string>{"same.a", "same.m", "same.z"}));
}

TEST(CompareListLines, ResultIsAlwaysMinusOneZeroOrOne) {
    std::string a = FormatListLine(Entry("A", 0, 1, 1990, 1, 1, 0, 0, 0));
    std::string z = FormatListLine(Entry("ZZZZZZZZ.ZZZ", 0, 1, 2050, 1, 1, 0, 0, 0));
    for (int method : {1, 2, 3}) {
        EXPECT_EQ(CompareListLines(a, z, method) + CompareListLines(z, a, method), 0);
        EXPECT_EQ(std::abs(CompareListLines(a, z, method)), 1);
        EXPECT_EQ(CompareListLines(a, a, method), 0);
    }
}

TEST(FormatDriveLine, FloppyFixedAndNetwork) {
    EXPECT_EQ(FormatDriveLine('A', DriveKind::Removable, 123456), AD + "[-A-] Floppy");
    std::uint64_t c = 12ull * 1048576 + 356516;  // 12.3400002 MB
    EXPECT_EQ(FormatDriveLine('C', DriveKind::Fixed, c), AD + "[=C=] Fixed     12.34");
    EXPECT_EQ(FormatDriveLine('C', DriveKind::Fixed, c - 1), AD + "[=C=] Fixed     12.33");
    EXPECT_EQ(FormatDriveLine('N', DriveKind::Network, 0), AD + "[=N=] Network    0.00");
    EXPECT_EQ(FormatDriveLine('C', DriveKind::Fixed, c).size(), 22u);
    // True 64-bit figures: the number widens.
    EXPECT_EQ(FormatDriveLine('Z', DriveKind::Fixed, 500ull << 30), AD + "[=Z=] Fixed    512000.00");
}

TEST(FormatListSummary, SingularFormsAndTheMegabyteBoundary) {
    const struct {
        int dirs, files;
        std::uint64_t total;
        const char* text;
    } cases[] = {
        {0, 0, 0, "  Contains:  0 subdirectories and 0 files totalling 0.00 KB"},
        {1, 1, 512, "  Contains:  1 subdirectory and 1 file totalling 0.50 KB"},
        {2, 3, 1048576, "  Contains:  2 subdirectories and 3 files totalling 1024.00 KB"},
        {2, 3, 1048577, "  Contains:  2 subdirectories and 3 files totalling 1.00 MB"},
        {0, 100000, 150ull << 30, "  Contains:  0 subdirectories and 100000 files totalling 153600.00 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatListSummary(c.dirs, c.files, c.total), c.text);
}

TEST(EntrySignature, SignedBytesAndWrappingSum) {
    ListEntry e;
    e.Attribute = 0xA0;  // -96 as a signed byte
    e.Date = 0xFFFF;
    e.Time = 1;
    e.Size = 0xFFFFFFFFu;
    e.Name = "A\xE9";  // 65 and -23
    std::uint32_t expected =
        static_cast<std::uint32_t>(-96) + 0xFFFFu + 1u + 0xFFFFFFFFu + 65u + static_cast<std::uint32_t>(-23);
    EXPECT_EQ(EntrySignature(e), expected);
}

}  // namespace

namespace {

TEST(LongListLines, CutInTheMiddleKeepsTheStartAndTheEnd) {
    const struct {
        UINT codePage;
        std::string text;
        std::size_t cells;
        std::string cut;
    } cases[] = {
        {CP_WINDOWS1252, "short.txt", 12, "short.txt"},
        {CP_WINDOWS1252, "exactly12.ab", 12, "exactly12.ab"},
        {CP_WINDOWS1252, "Quarterly Report 2026.txt", 12,
         "Quarte\x85"
         "6.txt"},
        {CP_WINDOWS1252, "Quarterly Report 2026.txt", 13,
         "Quarte\x85"
         "26.txt"},
        // In Windows-1252 every byte is a character of its own.
        {CP_WINDOWS1252, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 12,
         "\xC3\xA9\xC3\xA9\xC3\xA9\x85\xA9\xC3\xA9\xC3\xA9"},
        // In UTF-8 the cut goes by cells and keeps every character whole:
        // the ellipsis is U+2026, a wide character takes two cells.
        {CP_UTF8, "Quarterly Report 2026.txt", 12,
         "Quarte\xE2\x80\xA6"
         "6.txt"},
        {CP_UTF8,
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 12,
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x80\xA6\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {CP_UTF8,
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt", 12,
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE2\x80\xA6.txt"},
    };
    for (const auto& c : cases) {
        SetAnsiCodePage(c.codePage);
        EXPECT_EQ(CutInTheMiddle(c.text, c.cells), c.cut) << c.text;
        EXPECT_LE(DisplayWidth(CutInTheMiddle(c.text, c.cells)), c.cells);
    }
    SetAnsiCodePage(CP_WINDOWS1252);
}

TEST(LongListLines, ColumnsAfterAWiderNameAndALeadingBlank) {
    ListEntry dir = Entry("X", ATTR_DIRECTORY | ATTR_READONLY, 0, 2001, 2, 3, 14, 5, 6);
    // A directory whose host name begins with a blank and has a "V" where
    // the volume line has its own is still a directory line.
    const std::string blank = FormatLongListLine(dir, " xVolume", 12);
    EXPECT_FALSE(IsVolumeLine(blank));
    EXPECT_TRUE(IsDirectoryLine(blank));
    const std::string wide = FormatLongListLine(dir, "a directory with a long name", 30);
    EXPECT_EQ(wide.size(), ENTRY_LINE_LENGTH + 18);
    EXPECT_TRUE(IsDirectoryLine(wide));
    const ListLineFields fields = ParseListLine(wide);
    EXPECT_TRUE(fields.Directory && fields.ReadOnly && !fields.Archive);
    // The tail is the 8.3 line's.
    const std::string shortLine = FormatListLine(dir);
    EXPECT_EQ(wide.substr(wide.size() - ENTRY_TAIL_LENGTH), shortLine.substr(1 + SHORT_NAME_COLUMN));
    EXPECT_EQ(FormatLongListLine(Entry("LABEL", ATTR_VOLUME, 0, 2001, 2, 3, 4, 5, 6), "label", 30),
              FormatListLine(Entry("LABEL", ATTR_VOLUME, 0, 2001, 2, 3, 4, 5, 6)));
}

TEST(LongListLines, SortByHostNamesAndTheirLastExtension) {
    auto line = [](const std::string& host, int day) {
        return FormatLongListLine(Entry("ALIAS", ATTR_ARCHIVE, 1, 2001, 2, day, 4, 5, 6), host, 12);
    };
    const std::string dir = FormatLongListLine(Entry("ZDIR", ATTR_DIRECTORY, 0, 2001, 2, 1, 4, 5, 6), "zz", 12);
    EXPECT_EQ(LongNameExtension("archive.tar.gz"), "gz");
    EXPECT_EQ(LongNameExtension(".bashrc"), "bashrc");
    EXPECT_EQ(LongNameExtension("Makefile"), "");
    const struct {
        std::string a, hostA, b, hostB;
        int method;
        int order;
    } cases[] = {
        {dir, "zz", line("aa", 1), "aa", 1, -1},  // directories first
        {line("b.txt", 1), "b.txt", line("A.txt", 1), "A.txt", 1, 1},
        {line("readme.txt", 1), "readme.txt", line("ReadMe.TXT", 1), "ReadMe.TXT", 1, 1},  // the bytes decide
        {line("a.tar.gz", 1), "a.tar.gz", line("b.tar", 1), "b.tar", 2, -1},               // "gz" before "tar"
        {line("x.TXT", 1), "x.TXT", line("a.txt", 1), "a.txt", 2, 1},                      // then by name
        {line("old", 1), "old", line("new", 9), "new", 3, 1},                              // newest first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareLongListEntries(c.a, c.hostA, c.b, c.hostB, c.method), c.order) << c.hostA << " " << c.hostB;
        EXPECT_EQ(CompareLongListEntries(c.b, c.hostB, c.a, c.hostA, c.method), -c.order) << c.hostB << " " << c.hostA;
    }
}

TEST(ListLines, RankingKindsFirstSortsAsTheWholeComparison) {
    // A listing reads each line's kind once and compares lines of one kind
    // by the rest; both modes, every order, must agree with the comparisons
    // that rank the kinds themselves.
    const struct {
        const char* dos;
        const char* host;
        BYTE attr;
        int day;
    } entries[] = {
        {"LABEL", "label", ATTR_VOLUME, 1},
        {"ZDIR", "zz", ATTR_DIRECTORY, 2},
        {"ADIR", " aVolume", ATTR_DIRECTORY, 3},
        {"B.TXT", "b.txt", ATTR_ARCHIVE, 4},
        {"README.TXT", "ReadMe.TXT", ATTR_ARCHIVE, 5},
        {"README~1.TXT", "readme.txt", ATTR_ARCHIVE, 5},
        {"A.TAR", "a.tar.gz", ATTR_READONLY, 6},
        {"OLD", "old", 0, 1},
    };
    for (bool longNames : {false, true}) {
        std::vector<std::pair<std::string, std::string>> lines;
        for (const auto& e : entries) {
            const ListEntry entry = Entry(e.dos, e.attr, 10, 2001, 2, e.day, 4, 5, 6);
            lines.emplace_back(longNames ? FormatLongListLine(entry, e.host, 12) : FormatListLine(entry), e.host);
        }
        const auto whole = longNames ? CompareLongListEntries : CompareListEntries;
        const auto ofKind = longNames ? CompareLongListEntriesOfKind : CompareListEntriesOfKind;
        for (int method : {1, 2, 3}) {
            auto byWhole = lines;
            auto byKinds = lines;
            std::stable_sort(byWhole.begin(), byWhole.end(), [&](const auto& a, const auto& b) {
                return whole(a.first, a.second, b.first, b.second, method) < 0;
            });
            std::stable_sort(byKinds.begin(), byKinds.end(), [&](const auto& a, const auto& b) {
                const int ka = LineKind(a.first);
                const int kb = LineKind(b.first);
                return ka != kb ? ka < kb : ofKind(a.first, a.second, b.first, b.second, method) < 0;
            });
            EXPECT_EQ(byKinds, byWhole) << "long names " << longNames << ", order " << method;
            EXPECT_EQ(LineKind(byKinds.front().first), 0);
            EXPECT_EQ(LineKind(byKinds.back().first), 2);
        }
    }
}

}  // namespace
