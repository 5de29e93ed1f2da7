#include "platform/dos/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"

namespace {

using platform::dos::NameTable;

NameTable table_of(std::vector<std::string> names) {
    std::vector<std::pair<std::string, unsigned char>> entries;
    for (auto& name : names)
        entries.emplace_back(name, 0);
    return NameTable::from_names(std::move(entries));
}

std::string short_name(const NameTable& table, const std::string& host) {
    const auto entry = table.find_host(host);
    return entry ? std::string(entry->dos) : "<none>";
}

// Whether a name is a valid 8.3 name that means nothing to a shell.
bool looks_like_alias(const std::string& name) {
    return platform::dos::is_legal_short_name(name) && name.find('~') != std::string::npos
           && !platform::dos::is_device_name(name);
}

TEST(ShortNames, LegalNamesAreKeptInUpperCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"readme.txt", "README.TXT"},
        {"AUTOEXEC.BAT", "AUTOEXEC.BAT"},
        {"a", "A"},
        {"x_y-z@1.c", "X_Y-Z@1.C"},
        {"ok!%^{}.~a", "OK!%^{}.~A"},
        {"12345678.123", "12345678.123"},
        {"mixed.Txt", "MIXED.TXT"},
        {"a~1", "A~1"},
    };
    for (const auto& [host, dos] : cases) {
        const NameTable table = table_of({host});
        EXPECT_EQ(short_name(table, host), dos) << host;
    }
}

TEST(ShortNames, OtherNamesAreAliased) {
    const char* cases[] = {
        "a long file name.txt",
        "toolongname.txt",
        "name.html",
        ".bashrc",
        ".hidden.cfg",
        "with blank",
        "price$",
        "back`tick",
        "a&b",
        "(paren)",
        "hash#",
        "-rf",
        "-",
        "caf\xc3\xa9.txt",
        "\xff\xfe",
        "con",
        "CON.TXT",
        "nul",
        "lpt1.doc",
        "com9",
        "clock$",
        "~tilde",
        "trailing.",
        "two..dots",
        "a.b.c",
        "it's",
        "...",
    };
    std::vector<std::string> names(std::begin(cases), std::end(cases));
    const NameTable table = table_of(names);
    for (const std::string& host : names) {
        const std::string dos = short_name(table, host);
        EXPECT_TRUE(looks_like_alias(dos)) << host << " -> " << dos;
        EXPECT_NE(dos.front(), '-') << host;
    }
    EXPECT_EQ(short_name(table, "name.html").substr(8), ".HTM");
    EXPECT_EQ(short_name(table, "a long file name.txt").substr(0, 3), "AL~");
    EXPECT_EQ(short_name(table, ".bashrc").substr(0, 3), "BA~") << "a dot file loses its dot in the basis";
}

TEST(ShortNames, NamesDifferingInCase) {
    // The first in byte order keeps the name, the others are aliased.
    const NameTable table = table_of({"readme.txt", "README.TXT", "ReadMe.txt"});
    EXPECT_EQ(short_name(table, "README.TXT"), "README.TXT");
    EXPECT_TRUE(looks_like_alias(short_name(table, "ReadMe.txt")));
    EXPECT_TRUE(looks_like_alias(short_name(table, "readme.txt")));
    EXPECT_NE(short_name(table, "ReadMe.txt"), short_name(table, "readme.txt"));
    EXPECT_EQ(table.find_dos("readme.txt")->host, "README.TXT");
}

TEST(ShortNames, AliasesDependOnTheirNameAlone) {
    std::vector<std::string> base = {"Program Files", "my document.docx", ".profile", "a&b"};
    const NameTable alone = table_of(base);
    std::vector<std::string> more = base;
    for (int i = 0; i < 500; ++i)
        more.push_back("other file " + std::to_string(i) + ".txt");
    more.push_back("PROGRA~1");
    const NameTable crowded = table_of(more);
    std::vector<std::string> fewer = {base[0], base[2]};
    const NameTable sparse = table_of(fewer);
    for (const std::string& host : base) {
        EXPECT_EQ(short_name(alone, host), short_name(crowded, host)) << host;
        if (sparse.find_host(host)) {
            EXPECT_EQ(short_name(alone, host), short_name(sparse, host)) << host;
        }
    }
}

TEST(ShortNames, ClashesAreResolvedInByteOrder) {
    // A legal name equal to another name's alias keeps it; the aliased name
    // takes its next candidate.
    const std::string host = "a long name.txt";
    const std::string alias = platform::dos::alias_of(host);
    const NameTable table = table_of({host, alias});
    EXPECT_EQ(short_name(table, alias), alias);
    EXPECT_EQ(short_name(table, host), platform::dos::alias_of(host, 1));

    // Many names sharing a basis all get distinct short names.
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i)
        names.push_back("photo_2023_" + std::to_string(i) + ".jpeg");
    const NameTable many = table_of(names);
    std::vector<std::string> shorts;
    for (std::size_t i = 0; i < many.size(); ++i)
        shorts.emplace_back(many.entry(i).dos);
    std::sort(shorts.begin(), shorts.end());
    EXPECT_EQ(std::adjacent_find(shorts.begin(), shorts.end()), shorts.end());
}

class ShortNamesOnDisk : public platform::dos::testing::PrefixTest {};

TEST_F(ShortNamesOnDisk, AliasStaysWhenTheDirectoryChanges) {
    namespace fs = std::filesystem;
    const fs::path dir = drive_c() / "docs";
    fs::create_directories(dir);
    std::ofstream(dir / "Quarterly Report.pdf") << "q";
    std::ofstream(dir / "notes.txt") << "n";

    auto names = [] {
        std::map<std::string, std::string> found;  // short name -> size
        dos_find_t entry;
        for (int r = dos_findfirst("C:\\DOCS\\*.*", DOS_A_HIDDEN, &entry); r == 0; r = dos_findnext(&entry))
            found[entry.name] = std::to_string(entry.size);
        return found;
    };
    const auto before = names();
    ASSERT_EQ(before.size(), 2u);
    std::string alias;
    for (const auto& [name, size] : before) {
        if (name != "NOTES.TXT")
            alias = name;
    }
    ASSERT_TRUE(looks_like_alias(alias)) << alias;

    std::ofstream(dir / "Quarterly Report (copy).pdf") << "copy";
    std::ofstream(dir / "quarterly report.pdf") << "lower";
    fs::remove(dir / "notes.txt");
    const auto after = names();
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(after.count(alias), 1u);
    EXPECT_EQ(after.at(alias), "1") << "the alias still names the same file";
}

}  // namespace

namespace {

class NameTableCache : public platform::dos::testing::PrefixTest {};

TEST_F(NameTableCache, ChangesToAnOldDirectoryAreSeen) {
    namespace fs = std::filesystem;
    const fs::path dir = drive_c() / "old";
    fs::create_directories(dir);
    std::ofstream(dir / "first.txt") << "1";
    auto age = [&dir] {
        struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    };
    age();
    auto count = [] {
        int n = 0;
        dos_find_t entry;
        for (int r = dos_findfirst("C:\\OLD\\*.*", DOS_A_NORMAL, &entry); r == 0; r = dos_findnext(&entry))
            ++n;
        return n;
    };
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count(), 1) << "from the cached table";
    std::ofstream(dir / "A Long Name.txt") << "2";
    EXPECT_EQ(count(), 2);
    age();
    EXPECT_EQ(count(), 2);
    fs::remove(dir / "first.txt");
    EXPECT_EQ(count(), 1);
}

// A directory written to just now is read once, not on every lookup, and
// its watch still sees a name that came in the same tick of the clock.
TEST_F(NameTableCache, AJustChangedDirectoryIsReadAgainOnlyWhenItChanges) {
    namespace fs = std::filesystem;
    const fs::path dir = drive_c() / "busy";
    fs::create_directories(dir);
    std::ofstream(dir / "first.txt") << "1";
    auto first = platform::dos::directory_table(dir.string());
    auto again = platform::dos::directory_table(dir.string());
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->get(), again->get());

    struct stat before {};
    ASSERT_EQ(stat(dir.c_str(), &before), 0);
    std::ofstream(dir / "Second Name.txt") << "2";
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    auto after = platform::dos::directory_table(dir.string());
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)->size(), 2u);
    EXPECT_EQ(platform::dos::directory_table(dir.string())->get(), after->get());
}

}  // namespace
