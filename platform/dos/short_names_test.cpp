#include "platform/dos/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/dos/host_directory.h"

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
}

// The aliases are pinned: a person keeps them in menus and typed commands,
// so a name's alias must not change from one version to the next.
TEST(ShortNames, AliasesKeepTheLeadingCharactersOfTheName) {
    const std::string longName = "A very long name of a file that goes on" + std::string(207, 'x') + ".markdown";
    ASSERT_EQ(longName.size(), 255u);
    const std::pair<std::string, const char*> cases[] = {
        {"Documents", "DOCU~K1S"},
        {"Quarterly Report 2026.txt", "QUAR~OBL.TXT"},
        {"My Projects", "MYPR~VWU"},
        {longName, "AVER~ODY.MAR"},
        // Latin letters with diacritics as their base letters, in the
        // extension too; ligatures and sharp s as two letters.
        {"r\xC3\xA9sum\xC3\xA9.pdf", "RESU~D6O.PDF"},
        {"na\xC3\xAFve caf\xC3\xA9.t\xC3\xA4r", "NAIV~CPW.TAR"},
        {"Stra\xC3\x9F"
         "e",
         "STRA~WIG"},
        {"\xC3\x86sir", "AESI~IM7"},
        {"\xC5\x81\xC3\x93\x44\xC5\xB9.doc", "LODZ~4DZ.DOC"},
        // A dot file loses its dot.
        {".bashrc", "BASH~YOH"},
        {".profile", "PROF~1WO"},
        // Other scripts give nothing to keep: the basis is "_" and the hash
        // takes the rest.
        {"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.doc", "_~8MEKP9.DOC"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "_~X4KKHE.TXT"},
        {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.txt", "_~3ZT2VW.TXT"},
        {"\xF0\x9F\x8E\x89party\xF0\x9F\x8E\x89.txt", "PART~R3N.TXT"},
        {"\xFF\xFE", "_~NDZU8I"},
        // What a shell reads is left out; so is a leading "-".
        {"price$", "PRIC~5EQ"},
        {"(paren).txt", "PARE~R0S.TXT"},
        {"it's", "ITS~PVC7"},
        {"a&b", "AB~WA450"},
        {"back`tick", "BACK~5E2"},
        {"-rf", "RF~OW960"},
        {"--", "_~OV0R3V"},
        {"~tilde", "TILD~POH"},
        {"x.y.z", "XY~V6OBA.Z"},
        // Device names are aliased, and no alias is one.
        {"con.txt", "CON~MD2Z.TXT"},
        {"aux", "AUX~LPYR"},
        {"COM1", "COM1~Q60"},
        {"clock$", "CLOC~YD9"},
    };
    std::vector<std::string> names;
    for (const auto& [host, alias] : cases)
        names.push_back(host);
    const NameTable table = table_of(names);
    for (const auto& [host, alias] : cases) {
        const std::string dos = short_name(table, host);
        EXPECT_EQ(dos, alias) << host;
        EXPECT_EQ(dos, platform::dos::alias_of(host)) << host;
        EXPECT_TRUE(looks_like_alias(dos)) << host << " -> " << dos;
        const std::size_t dot = dos.find('.');
        EXPECT_EQ(dos.substr(0, dot).size(), 8u) << dos;
    }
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
    using platform::dos::alias_of;
    const std::vector<std::string> base = {"Program Files", "Documents", "r\xC3\xA9sum\xC3\xA9.pdf", ".bashrc", "a&b"};
    const NameTable alone = table_of(base);
    // Crowds that share each name's basis and extension, before and after
    // it in byte order; a name whose own alias is one of the first names'
    // would be a true clash and is left out.
    std::set<std::string> taken;
    for (const std::string& host : base)
        taken.insert(alias_of(host));
    std::vector<std::string> more = base;
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        for (const std::string& other :
             {"Program " + n, "Programs" + n, "Docu " + n, "DOCUMENTS" + n, "resume " + n + ".pdf",
              "R\xC3\xA9SUM\xC3\xA9 " + n + ".PDF", ".bash_" + n, "bash " + n, "a & b " + n}) {
            if (!taken.contains(alias_of(other)))
                more.push_back(other);
        }
    }
    more.push_back("PROG~IJE.TXT");
    more.push_back("DOCU~K1S.TXT");
    const NameTable crowded = table_of(more);
    const NameTable sparse = table_of({base[1], base[3]});
    for (const std::string& host : base) {
        EXPECT_EQ(short_name(alone, host), alias_of(host)) << host;
        EXPECT_EQ(short_name(crowded, host), alias_of(host)) << host;
        if (sparse.find_host(host)) {
            EXPECT_EQ(short_name(sparse, host), alias_of(host)) << host;
        }
    }
}

TEST(ShortNames, ClashesAreResolvedInByteOrder) {
    using platform::dos::alias_of;
    // A legal name equal to another name's alias keeps it; the aliased name
    // takes its next candidate.
    const std::string host = "a long name.txt";
    const std::string alias = alias_of(host);
    const NameTable table = table_of({host, alias});
    EXPECT_EQ(short_name(table, alias), alias);
    EXPECT_EQ(short_name(table, host), alias_of(host, 1));

    // Of two names with one alias the first in byte order keeps it and the
    // later is hashed again, whichever order the directory gives them in.
    std::map<std::string, std::string> byAlias;
    std::pair<std::string, std::string> clash;
    for (int i = 0; clash.first.empty(); ++i) {
        const std::string name = "Documents " + std::to_string(i);
        auto [it, fresh] = byAlias.emplace(alias_of(name), name);
        if (!fresh)
            clash = std::minmax(it->second, name);
    }
    for (const NameTable& pair : {table_of({clash.first, clash.second}), table_of({clash.second, clash.first})}) {
        EXPECT_EQ(short_name(pair, clash.first), alias_of(clash.first)) << clash.first;
        EXPECT_EQ(short_name(pair, clash.second), alias_of(clash.second, 1)) << clash.second;
    }

    // Names sharing basis and extension get distinct short names, also
    // when they are more than the hashes of four characters can tell apart.
    std::vector<std::string> names;
    for (int i = 0; i < 60000; ++i)
        names.push_back("photo_2023_" + std::to_string(i) + ".jpeg");
    const NameTable many = table_of(names);
    std::vector<std::string> shorts;
    for (std::size_t i = 0; i < many.size(); ++i) {
        shorts.emplace_back(many.entry(i).dos);
        ASSERT_TRUE(looks_like_alias(shorts.back())) << shorts.back();
    }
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

namespace {

using platform::dos::alias_of;

std::map<std::string, std::string> short_names_of(const NameTable& table) {
    std::map<std::string, std::string> names;
    for (std::size_t i = 0; i < table.size(); ++i)
        names.emplace(table.entry(i).host, table.entry(i).dos);
    return names;
}

// Removals and additions in a directory crowded with clashes: names that
// differ in case, a legal name equal to another's alias, names whose
// aliases clash. Every change a table follows must give what a new reading
// gives, and a change it refuses must leave it as it was.
TEST(NameTableChanges, FollowedChangesGiveWhatAReadingGives) {
    std::vector<std::string> pool = {
        "readme.txt", "README.TXT",    "ReadMe.txt", "notes.txt", "a long name.txt", alias_of("a long name.txt"),
        "aux",        "Program Files", ".bashrc",    "x"};
    std::map<std::string, std::string> byAlias;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "Documents " + std::to_string(i);
        auto [it, fresh] = byAlias.emplace(alias_of(name), name);
        if (!fresh) {
            pool.push_back(it->second);
            pool.push_back(name);
        }
        if (i % 40 == 0)
            pool.push_back(name);
    }
    std::set<std::string> present(pool.begin(), pool.begin() + static_cast<long>(pool.size() / 2));
    NameTable followed = table_of({present.begin(), present.end()});
    unsigned seed = 12345;
    int taken = 0;
    int refused = 0;
    for (int step = 0; step < 3000; ++step) {
        seed = seed * 1103515245u + 12345u;
        const std::string& name = pool[(seed >> 8) % pool.size()];
        const bool removing = present.contains(name);
        if (removing)
            present.erase(name);
        else
            present.insert(name);
        const NameTable fresh = table_of({present.begin(), present.end()});
        const auto before = short_names_of(followed);
        if (removing ? followed.remove(name) : followed.add(name, 0)) {
            ++taken;
            ASSERT_EQ(short_names_of(followed), short_names_of(fresh)) << (removing ? "removed " : "added ") << name;
        } else {
            ++refused;
            ASSERT_EQ(short_names_of(followed), before) << name;
            followed = fresh;
        }
    }
    EXPECT_GT(taken, 2000);
    EXPECT_GT(refused, 10);
    followed.put_in_order();
    const NameTable fresh = table_of({present.begin(), present.end()});
    ASSERT_EQ(followed.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i)
        EXPECT_EQ(followed.entry(i).host, fresh.entry(i).host) << i;
}

TEST(NameTableChanges, ClashesAreLeftToANewReading) {
    struct Case {
        std::vector<std::string> names;
        bool remove;
        std::string name;
        bool followed;
    };
    const std::string longName = "a long name.txt";
    const Case cases[] = {
        {{"notes.txt", "readme.txt"}, true, "notes.txt", true},
        {{"notes.txt"}, false, "Quarterly Report.pdf", true},
        // "README.TXT" comes first in byte order and keeps its own name,
        // which "readme.txt" tried to take: without it "readme.txt" would.
        {{"README.TXT", "readme.txt"}, true, "README.TXT", false},
        {{"README.TXT", "readme.txt"}, true, "readme.txt", true},
        {{"readme.txt"}, false, "ReadMe.TXT", false},
        // A legal name equal to an alias there, and an alias taken already.
        {{longName}, false, alias_of(longName), false},
        {{alias_of(longName)}, false, longName, false},
        {{"x", "y"}, false, "x", false},
    };
    for (const Case& c : cases) {
        NameTable table = table_of(c.names);
        EXPECT_EQ(c.remove ? table.remove(c.name) : table.add(c.name, 0), c.followed) << c.name;
    }
}

class NameTableFollowing : public platform::dos::testing::PrefixTest {
protected:
    void SetUp() override {
        PrefixTest::SetUp();
        dir = drive_c() / "batch";
        std::filesystem::create_directories(dir);
        for (const char* name : {"a.txt", "b.txt", "c.txt", "Long Name.txt"})
            std::ofstream(dir / name) << name;
        std::filesystem::create_directories(dir / "sub");
        std::ofstream(dir / "sub" / "keep.txt") << "keep";
    }

    // The short and host names that a search of C:\BATCH lists, against
    // those of a new reading of the directory.
    void ExpectListingAsRead() {
        std::map<std::string, std::string> listed;
        dos_find_t entry;
        for (int r = dos_findfirst("C:\\BATCH\\*.*", DOS_A_HIDDEN | DOS_A_SUBDIR, &entry); r == 0;
             r = dos_findnext(&entry)) {
            if (entry.name[0] != '.')
                listed.emplace(entry.host_name, entry.name);
        }
        auto read = NameTable::read(dir.string());
        ASSERT_TRUE(read);
        EXPECT_EQ(listed, short_names_of(*read));
    }

    std::filesystem::path dir;
};

// The layer's own removals, additions and renames keep the directory's
// table, which stays what a reading gives; a change by another hand in
// between, or a clash of names, has the directory read again.
TEST_F(NameTableFollowing, OwnChangesKeepTheTable) {
    using platform::dos::directory_table_reads;
    ExpectListingAsRead();
    unsigned attributes = 0;
    EXPECT_NE(dos_getfileattr("C:\\BATCH\\SUB\\NONE.TXT", &attributes), 0);
    const auto reads = directory_table_reads();
    auto held = platform::dos::adopt_directory(open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(held);
    auto shared = platform::dos::directory_table_at(**held, platform::dos::TableUse::Lookup);
    ASSERT_TRUE(shared);

    EXPECT_EQ(dos_unlink("C:\\BATCH\\A.TXT"), 0);
    const int handle = dos_creat("C:\\BATCH\\NEW.TXT", DOS_A_NORMAL);
    ASSERT_GE(handle, 0);
    dos_close(handle);
    EXPECT_EQ(dos_rename("C:\\BATCH\\B.TXT", "C:\\BATCH\\D.TXT"), 0);
    EXPECT_EQ(dos_mkdir("C:\\BATCH\\MADE"), 0);
    EXPECT_EQ(dos_rename("C:\\BATCH\\C.TXT", "C:\\BATCH\\SUB\\C.TXT"), 0);
    EXPECT_EQ(dos_getfileattr("C:\\BATCH\\SUB\\C.TXT", &attributes), 0);
    EXPECT_EQ(dos_getfileattr("C:\\BATCH\\D.TXT", &attributes), 0);
    EXPECT_EQ(directory_table_reads(), reads) << "no reading of the directory";
    // A table held meanwhile stays as it was given.
    EXPECT_TRUE((*shared)->find_host("a.txt"));
    ExpectListingAsRead();
    EXPECT_EQ(directory_table_reads(), reads);

    // Another program's file, then one of ours: read again.
    std::ofstream(dir / "other.txt") << "theirs";
    EXPECT_EQ(dos_unlink("C:\\BATCH\\D.TXT"), 0);
    EXPECT_EQ(dos_getfileattr("C:\\BATCH\\OTHER.TXT", &attributes), 0);
    EXPECT_GT(directory_table_reads(), reads);
    ExpectListingAsRead();

    // A name that differs from another only in case.
    const auto beforeClash = directory_table_reads();
    dos_setlongnames(1);
    const int clash = dos_creat("C:\\BATCH\\New.txt", DOS_A_NORMAL);
    ASSERT_GE(clash, 0);
    dos_close(clash);
    dos_setlongnames(0);
    ExpectListingAsRead();
    EXPECT_GT(directory_table_reads(), beforeClash);
}

}  // namespace
