// The listing of a fixture directory through the layer's DOS services,
// compared line for line with lines written by hand.
#include "filepanel/file_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/api.h"
#include "tests/palvern/filepanel_fixture.h"
#include "tests/palvern/list_lines.h"

namespace {

namespace fs = std::filesystem;

const std::string AD = "\xAD";

class ListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        disk = prefix.addDrive('d', "disk");
        work = disk / "work";
        DrivePrefix::directory(work / "sub", 1993, 4, 7, 9, 5, 30);
        DrivePrefix::file(work / "abc", 10, 1992, 12, 31, 0, 15, 0);
        DrivePrefix::file(work / "abc.txt", 1234, 1992, 12, 31, 12, 15, 0);
        DrivePrefix::file(work / "abcd", 0, 1992, 12, 31, 13, 15, 2);
        DrivePrefix::file(work / "ro.dat", 1048576 - 1244, 2024, 3, 9, 8, 0, 0);
        chmod((work / "ro.dat").c_str(), 0444);
        ASSERT_EQ(dos_chdrive(4), 0);
        ASSERT_EQ(dos_chdir("D:\\WORK"), 0);
        ASSERT_EQ(dos_setfileattr("D:\\WORK\\ABCD", DOS_A_HIDDEN | DOS_A_ARCH), 0);
    }

    std::vector<std::string> Lines(int method, DirectoryListing* listing = nullptr) {
        std::vector<std::string> lines;
        DirectoryListing l = BuildEntryLines(lines, method);
        if (listing)
            *listing = l;
        return lines;
    }

    DrivePrefix prefix;
    fs::path disk;
    fs::path work;
};

TEST_F(ListingTest, FixtureDirectoryLineForLine) {
    DirectoryListing listing;
    std::vector<std::string> expected = {
        Dir("SUB         ", "  04/07/93  09:05.30a  ...D."),
        File("abc         ", "      10", "  12/31/92  00:15.00a  ....A"),
        File("abc.txt     ", "    1234", "  12/31/92  12:15.00a  ....A"),
        File("abcd        ", "       0", "  12/31/92  01:15.02p  .H..A"),
        File("ro.dat      ", " 1047332", "  03/09/24  08:00.00a  R...A"),
    };
    EXPECT_EQ(Lines(1, &listing), expected);
    EXPECT_TRUE(listing.Readable);
    EXPECT_EQ(listing.Subdirectories, 1);
    EXPECT_EQ(listing.Files, 4);
    EXPECT_EQ(listing.TotalBytes, 1048576u);
    // Exactly 1,048,576 bytes is still counted in kilobytes.
    EXPECT_EQ(FormatListSummary(listing.Subdirectories, listing.Files, listing.TotalBytes),
              "  Contains:  1 subdirectory and 4 files totalling 1024.00 KB");
}

TEST_F(ListingTest, ExtensionAndDateOrders) {
    auto names = [](const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            ListLineFields f = ParseListLine(l);
            out.push_back(f.Volume ? "<vol>" : f.Name + "." + f.Extension);
        }
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(Lines(2)), (V{"SUB.", "abc.", "abcd.", "ro.dat", "abc.txt"}));
    // Newest first: 2024 before 1992; on 12/31/92 13:15 (p) before 12:15 (a)
    // before 00:15 (a).
    EXPECT_EQ(names(Lines(3)), (V{"SUB.", "ro.dat", "abcd.", "abc.txt", "abc."}));
}

TEST_F(ListingTest, RootWithALabelStartsWithTheVolumeLine) {
    DrivePrefix::write(disk / ".windows-label", "FIXTURE");
    DrivePrefix::directory(disk / "aaa", 1990, 1, 1, 0, 0, 0);
    DrivePrefix::stamp(work, 1985, 1, 1, 0, 0, 0);
    ASSERT_EQ(dos_chdir("D:\\"), 0);
    for (int method : {1, 2, 3}) {
        std::vector<std::string> lines = Lines(method);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "  <Volume> FIXTURE      ");
        EXPECT_EQ(lines[1], Dir("AAA         ", "  01/01/90  00:00.00a  ...D."));
    }
}

TEST_F(ListingTest, SignatureFollowsChangesAndSparesUnchangedDirectories) {
    DirectoryListing listing;
    Lines(1, &listing);
    std::uint32_t first = DirectorySignature();
    EXPECT_EQ(first, listing.Signature);

    // Nothing changed: asked again and again, the directory is not read.
    std::uint64_t reads = DirectoryReadCount();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DirectorySignature(), first);
    EXPECT_EQ(DirectoryReadCount(), reads);

    // Each change is seen, and reading again gives the listing's signature.
    const std::function<void()> changes[] = {
        [&] { DrivePrefix::file(work / "new.txt", 3, 2000, 1, 1, 0, 0, 0); },
        [&] { DrivePrefix::stamp(work / "abc", 1995, 5, 5, 5, 5, 4); },
        [&] { ASSERT_EQ(dos_setfileattr("D:\\WORK\\ABC", DOS_A_SYSTEM), 0); },
        [&] { fs::rename(work / "abc.txt", work / "abd.txt"); },
        [&] { fs::remove(work / "new.txt"); },
    };
    std::uint32_t previous = first;
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        std::uint32_t now = DirectorySignature();
        EXPECT_NE(now, previous);
        Lines(1, &listing);
        EXPECT_EQ(now, listing.Signature);
        previous = now;
    }
}

TEST_F(ListingTest, EmptyAndVanishedDirectories) {
    fs::create_directories(work / "empty");
    fs::create_directories(work / "gone");
    ASSERT_EQ(dos_chdir("D:\\WORK\\EMPTY"), 0);
    DirectoryListing listing;
    EXPECT_TRUE(Lines(1, &listing).empty());
    EXPECT_TRUE(listing.Readable);
    EXPECT_EQ(listing.Signature, 0u);
    EXPECT_EQ(DirectorySignature(), 0u);

    ASSERT_EQ(dos_chdir("D:\\WORK\\GONE"), 0);
    fs::remove(work / "gone");
    EXPECT_TRUE(Lines(1, &listing).empty());
    EXPECT_FALSE(listing.Readable);
    EXPECT_EQ(DirectorySignature(), 0u);
}

TEST_F(ListingTest, DriveLinesSkipIgnoredAndVanishedDrives) {
    prefix.addDrive('a', "floppy");
    prefix.link('e', (prefix.root() / "no-such-target").string());
    DrivePrefix::write(prefix.root() / "prefix" / "drive_c" / "WINDOWS" / "SYSTEM.INI", "[Drives]\nA=removable\n");
    platform::dos::reset_services();

    std::vector<std::string> lines = BuildDriveLines("");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], AD + "[-A-] Floppy");
    EXPECT_EQ(lines[1].substr(0, 14), AD + "[=C=] Fixed  ");
    EXPECT_EQ(lines[2].substr(0, 14), AD + "[=D=] Fixed  ");
    EXPECT_EQ(lines[1][lines[1].size() - 3], '.');

    // The free space moves as other programs write, so only the start of a
    // fixed drive's line is compared.
    std::vector<std::string> onlyD = BuildDriveLines("AC");
    ASSERT_EQ(onlyD.size(), 1u);
    EXPECT_EQ(onlyD[0].substr(0, 14), AD + "[=D=] Fixed  ");
    EXPECT_TRUE(BuildDriveLines("ACD").empty());
}

}  // namespace

namespace {

TEST(SignatureTerms, SortedByKeyAtEverySize) {
    // Below and above the size where the terms are dealt into buckets by
    // their top bits; with keys that share their top bits, keys that differ
    // in their high half alone, and repeated keys.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto random = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (std::size_t count : {0u, 1u, 1000u, 65536u, 200000u}) {
        std::vector<EntryTerm> terms;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t key = random();
            if (i % 5 == 1)
                key = (key & 0xFFFF000000000000ull) | (i & 0xFF);  // one bucket, low bits apart
            if (i % 7 == 2)
                key = terms[i - 1].name() ^ (std::uint64_t{1} << 40);  // apart in the high half only
            if (i % 11 == 3)
                key = terms[i / 2].name();  // a key twice
            terms.push_back({static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32),
                             static_cast<std::uint32_t>(i)});
        }
        auto pairs = [](const std::vector<EntryTerm>& list) {
            std::vector<std::pair<std::uint64_t, std::uint32_t>> out;
            for (const EntryTerm& t : list)
                out.emplace_back(t.name(), t.term);
            return out;
        };
        auto expected = pairs(terms);
        std::sort(expected.begin(), expected.end());
        SortTermsByKey(terms);
        auto got = pairs(terms);
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const auto& a, const auto& b) {
            return a.first < b.first;
        })) << count;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << count;
    }
}

}  // namespace
