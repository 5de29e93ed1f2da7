#include "platform/dos/prefix.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <functional>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/dos/host_changes.h"
#include "platform/dos/ini_text.h"
#include "platform/dos/paths.h"
#include "platform/dos/volume.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::testing::read_bytes;
using platform::dos::testing::write_bytes;

class Prefix : public platform::dos::testing::PrefixTest {
protected:
    // Points the services at a prefix that does not exist yet.
    fs::path use_fresh_prefix(const char* name) {
        const fs::path fresh = root() / name;
        setenv("PALVERN_PREFIX", fresh.c_str(), 1);
        platform::dos::reset_services();
        return fresh;
    }

    std::string start_in(const fs::path& directory) {
        fs::create_directories(directory);
        fs::current_path(directory);
        platform::dos::reset_services();
        return platform::dos::start_directory();
    }
};

TEST_F(Prefix, FirstUseCreatesTheDrives) {
    const fs::path fresh = use_fresh_prefix("fresh");
    unsigned drive = 0;
    dos_getdrive(&drive);
    EXPECT_EQ(fs::read_symlink(fresh / "dosdevices" / "c:"), "../drive_c");
    EXPECT_EQ(fs::read_symlink(fresh / "dosdevices" / "h:"), home());
    EXPECT_EQ(fs::read_symlink(fresh / "dosdevices" / "z:"), "/");
    EXPECT_TRUE(fs::is_directory(fresh / "drive_c" / "WINDOWS"));
    EXPECT_EQ(platform::dos::windows_directory_host(), fresh / "drive_c" / "WINDOWS");
    EXPECT_EQ(GetDriveType(2), DRIVE_FIXED);
    EXPECT_EQ(GetDriveType(25), DRIVE_FIXED);
    EXPECT_EQ(GetDriveType(0), 0u);
}

// Whichever DOS call comes first makes the prefix: here one that names a
// drive before anything else has asked for the current one.
TEST_F(Prefix, FirstCallNamingADriveMakesThePrefixToo) {
    const fs::path fresh = use_fresh_prefix("first");
    EXPECT_EQ(dos_chdrive(3), 0);
    unsigned drive = 0;
    dos_getdrive(&drive);
    EXPECT_EQ(drive, 3u);
    EXPECT_TRUE(fs::is_symlink(fresh / "dosdevices" / "c:"));

    use_fresh_prefix("second");
    char buffer[80] = {};
    ASSERT_NE(dos_getdcwd(26, buffer, sizeof buffer), nullptr);
    EXPECT_EQ(std::string(buffer).rfind("Z:\\", 0), 0u) << buffer;
}

TEST_F(Prefix, NothingThereIsReplaced) {
    const fs::path mine = root() / "mine";
    fs::create_directories(mine / "dosdevices");
    fs::create_directories(mine / "drive_c" / "WINDOWS");
    fs::create_directories(root() / "elsewhere");
    fs::create_directory_symlink(root() / "elsewhere", mine / "dosdevices" / "c:");
    write_bytes(mine / "drive_c" / "WINDOWS" / "WIN.INI", "[windows]\r\nmine=1\r\n");
    use_fresh_prefix("mine");
    unsigned drive = 0;
    dos_getdrive(&drive);
    EXPECT_EQ(fs::read_symlink(mine / "dosdevices" / "c:"), root() / "elsewhere");
    EXPECT_FALSE(fs::exists(fs::symlink_status(mine / "dosdevices" / "h:"))) << "a removed drive stays removed";
    EXPECT_EQ(GetDriveType(7), 0u);
    EXPECT_EQ(read_bytes(mine / "drive_c" / "WINDOWS" / "WIN.INI"), "[windows]\r\nmine=1\r\n");
}

TEST_F(Prefix, TemplateWriterFillsTheWindowsDirectory) {
    std::vector<fs::path> calls;
    platform::dos::set_template_writer([&calls](const fs::path& windows) {
        calls.push_back(windows);
        if (!fs::exists(windows / "SYSTEM.INI"))
            write_bytes(windows / "SYSTEM.INI", "[boot]\r\nshell=PALVERN.EXE\r\n");
    });
    const fs::path fresh = use_fresh_prefix("templated");
    const auto shell = platform::dos::system_ini_value("boot", "shell");
    platform::dos::set_template_writer(nullptr);
    EXPECT_EQ(shell.value_or(""), "PALVERN.EXE");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), fresh / "drive_c" / "WINDOWS");
}

TEST_F(Prefix, StartDirectory) {
    add_drive('p', drive_c() / "projects");
    std::string deep = drive_c().string();
    for (int i = 0; i < 8; ++i)
        deep += "/dirname" + std::to_string(i);
    const std::pair<fs::path, std::string> cases[] = {
        {windows(), "C:\\WINDOWS"},
        {drive_c(), "C:\\"},
        {home() / "src" / "my project", "H:\\SRC\\MYPR~KE8"},
        {drive_c() / "projects" / "alpha", "P:\\ALPHA"},
        {deep, "C:\\"},
    };
    for (const auto& [directory, expected] : cases) {
        const std::string start = start_in(directory);
        EXPECT_EQ(start.substr(0, expected.size()), expected) << directory;
        char current[80];
        ASSERT_NE(dos_getcwd(current, sizeof current), nullptr);
        EXPECT_EQ(std::string(current), start) << "the start directory is the current one";
    }
    EXPECT_EQ(start_in(root() / "other").substr(0, 7), "Z:\\TMP\\");

    // Host paths of files, as the command line gives them.
    write_bytes(windows() / "Long Name.txt", "x");
    const auto dos = platform::dos::dos_path_of_host(windows() / "Long Name.txt");
    ASSERT_TRUE(dos);
    EXPECT_EQ(dos->substr(0, 13), "C:\\WINDOWS\\LO");
    EXPECT_FALSE(platform::dos::dos_path_of_host(windows() / "missing" / "file.txt"));
}

TEST_F(Prefix, DosPathOfAHostFileTheUserNames) {
    add_drive('p', root() / "programs");
    write_bytes(root() / "programs" / "bin" / "Edit Tool", "x");
    write_bytes(windows() / "NOTE.EXE", "x");
    write_bytes(root() / "outside" / "tool", "x");
    fs::remove(prefix() / "dosdevices" / "z:");
    platform::dos::reset_services();
    struct Case {
        fs::path host;
        int result;
        int error;
        std::string dos;
    } cases[] = {
        {windows() / "NOTE.EXE", 0, 0, "C:\\WINDOWS\\NOTE.EXE"},
        {root() / "programs" / "bin" / "Edit Tool", 0, 0, "P:\\BIN\\E"},
        {root() / "programs" / "bin" / "missing", -1, DOS_ERROR_FILE_NOT_FOUND, ""},
        {root() / "outside" / "tool", -1, DOS_ERROR_PATH_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        char dos[80] = {};
        EXPECT_EQ(dos_dospath(c.host.c_str(), dos, sizeof dos), c.result) << c.host;
        if (c.result == 0)
            EXPECT_EQ(std::string(dos).substr(0, c.dos.size()), c.dos) << c.host;
        else
            EXPECT_EQ(dos_lasterror(), c.error) << c.host;
    }
    // Too small a buffer takes nothing.
    char tiny[4] = {};
    EXPECT_EQ(dos_dospath((windows() / "NOTE.EXE").c_str(), tiny, sizeof tiny), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_PARAMETER);
}

// In long-name mode a host path comes back with its host names within 259
// bytes; in 8.3 mode with its short names within the 8.3 limits. Either
// leads back to the same file.
TEST_F(Prefix, DosPathOfAHostFileInEitherMode) {
    const fs::path files = root() / "files";
    add_drive('f', files);
    const std::string greek = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC";  // Ελληνικά
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";                       // 日本語.txt
    const std::string a(60, 'a'), b(60, 'b'), c(60, 'c');
    struct Case {
        fs::path host;
        std::string longPath;  // empty: too long for a long path
    } cases[] = {
        {files / "My Documents" / "Quarterly Report.txt", "F:\\My Documents\\Quarterly Report.txt"},
        {files / greek / japanese, "F:\\" + greek + "\\" + japanese},
        {files / a / b / c / "deep file.text", "F:\\" + a + "\\" + b + "\\" + c + "\\deep file.text"},
        {files / a / b / c / std::string(74, 'f'), ""},
    };
    ASSERT_EQ(cases[2].longPath.size(), 200u);
    for (const Case& each : cases)
        write_bytes(each.host, "x");
    fs::create_directories(files / "back\\slash");
    write_bytes(files / "back\\slash" / "Inner Name", "x");

    auto dos_path_in = [](int longNames, const fs::path& host) {
        dos_setlongnames(longNames);
        char dos[DOS_MAX_PATH] = {};
        const int result = dos_dospath(host.c_str(), dos, sizeof dos);
        return result == 0 ? std::string(dos) : "<fails " + std::to_string(dos_lasterror()) + ">";
    };
    auto leads_to = [](const std::string& dos, const fs::path& host) {
        auto file = platform::dos::host_file(dos, platform::dos::PathKind::File);
        return file && file->exists && fs::equivalent(file->path, host);
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.host.string());
        const std::string shortPath = dos_path_in(0, each.host);
        EXPECT_LE(shortPath.size(), 79u);
        EXPECT_EQ(shortPath.find_first_of("abcdefghijklmnopqrstuvwxyz \x80\xCE\xE6"), std::string::npos) << shortPath;
        EXPECT_TRUE(leads_to(shortPath, each.host)) << shortPath;
        const std::string longPath = dos_path_in(1, each.host);
        EXPECT_EQ(longPath, each.longPath.empty() ? "<fails 3>" : each.longPath);
        if (!each.longPath.empty()) {
            EXPECT_TRUE(leads_to(longPath, each.host));
        }
    }
    // A host name holding a backslash is written by its short name.
    const std::string alias = dos_path_in(0, files / "back\\slash");
    EXPECT_EQ(dos_path_in(1, files / "back\\slash" / "Inner Name"), alias + "\\Inner Name");
}

// A start whose 8.3 path is too long begins at the first drive's root; in
// long-name mode it begins where it was, as long as the program has not
// moved before the mode comes on.
TEST_F(Prefix, ADeepStartIsTakenByLongRules) {
    fs::path deep = home();
    std::string longStart = "H:";
    for (const char* name : {"Project Alpha", "Quarterly Reports", "drafts and notes", "old versions", "more stuff",
                             "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0", "deeper still",
                             "and deeper", "nearly there", "The End"}) {
        deep /= name;
        longStart += std::string("\\") + name;
    }
    auto cwd = [] {
        char buffer[DOS_MAX_PATH];
        return dos_getcwd(buffer, sizeof buffer) ? std::string(buffer) : "<fails>";
    };
    write_bytes(deep / "Inner File.txt", "inner");
    EXPECT_EQ(start_in(deep), "C:\\");
    EXPECT_EQ(cwd(), "C:\\");
    ASSERT_FALSE(platform::dos::dos_path_of_host(deep, platform::dos::NameMode::Short)) << "too deep for 8.3";

    dos_setlongnames(1);
    EXPECT_EQ(platform::dos::start_directory(), longStart);
    EXPECT_EQ(cwd(), longStart);
    unsigned drive = 0;
    dos_getdrive(&drive);
    EXPECT_EQ(drive, 8u);
    const int handle = dos_open("Inner File.txt", DOS_O_RDONLY);
    EXPECT_GE(handle, 0) << "the start directory is held as the current one";
    dos_close(handle);
    dos_setlongnames(0);
    EXPECT_EQ(platform::dos::start_directory(), "C:\\");
    EXPECT_EQ(cwd(), "C:\\") << "8.3 mode as before";

    // Once the program has moved, the mode no longer moves it.
    start_in(deep);
    ASSERT_EQ(dos_chdir("C:\\WINDOWS"), 0);
    dos_setlongnames(1);
    EXPECT_EQ(platform::dos::start_directory(), "C:\\");
    EXPECT_EQ(cwd(), "C:\\WINDOWS");

    // A start whose long path would be too long keeps its 8.3 path.
    fs::path wide = home();
    for (char c : {'p', 'q', 'r', 's', 't'})
        wide /= std::string(60, c);
    const std::string shortStart = start_in(wide);
    ASSERT_NE(shortStart, "C:\\");
    dos_setlongnames(1);
    EXPECT_EQ(cwd(), shortStart);

    // Too deep for a long path too: the root in either mode.
    fs::path deeper = home();
    for (char c : {'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y'})
        deeper /= std::string(30, c);
    start_in(deeper);
    dos_setlongnames(1);
    EXPECT_EQ(platform::dos::start_directory(), "C:\\");
    EXPECT_EQ(cwd(), "C:\\");
}

TEST_F(Prefix, DriveTypes) {
    add_drive('d', root() / "ddrive");
    fs::create_symlink(root() / "gone", prefix() / "dosdevices" / "g:");
    write_bytes(windows() / "SYSTEM.INI", "[Drives]\r\nD=removable\r\nE=remote\r\n");
    add_drive('e', root() / "edrive");
    EXPECT_EQ(GetDriveType(3), DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveType(4), DRIVE_REMOTE);
    EXPECT_EQ(GetDriveType(2), DRIVE_FIXED);
    EXPECT_EQ(GetDriveType(6), 1u) << "a dangling link";
    EXPECT_EQ(GetDriveType(5), 0u) << "no link";
    EXPECT_EQ(GetDriveType(-1), 0u);
    EXPECT_EQ(GetDriveType(26), 0u);
    // Every letter with a link, the dangling G: too; F: has none.
    const DWORD linked = (1u << 2) | (1u << 3) | (1u << 4) | (1u << 6) | (1u << 7) | (1u << 25);
    EXPECT_EQ(GetLogicalDrives(), linked);
    EXPECT_EQ(dos_chdrive(7), -1) << "a dangling drive cannot be made current";
}

// The drives are kept between calls; each row changes what a link leads to
// after the drives have been looked at, and the next call must follow. The
// file clock runs ahead, so that dosdevices/ counts as settled and the kept
// table is used, as it is in a prefix of some age.
TEST_F(Prefix, DrivesFollowWhatTheirLinksLeadToNow) {
    const platform::dos::testing::FileClockAhead settled(std::chrono::seconds(3));
    const fs::path devices = prefix() / "dosdevices";
    const fs::path first = root() / "first";
    const fs::path second = root() / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    // D: leads through a link of its own outside dosdevices/, so that
    // pointing that one elsewhere leaves dosdevices/ as it was.
    fs::create_directory_symlink(first, root() / "via");
    struct Row {
        const char* what;
        std::function<void()> change;
        std::optional<fs::path> root;
        UINT type;
        int freeSpace;  // what dos_getdiskfree gives
        bool listed;    // by GetLogicalDrives
    };
    const Row rows[] = {
        {"no link yet", [] {}, std::nullopt, 0, -1, false},
        {"a link added", [&] { fs::create_directory_symlink(root() / "via", devices / "d:"); }, first, DRIVE_FIXED, 0,
         true},
        {"the link on the way pointed elsewhere",
         [&] {
             fs::create_directory_symlink(second, root() / "via.new");
             fs::rename(root() / "via.new", root() / "via");
         },
         second, DRIVE_FIXED, 0, true},
        {"the target removed", [&] { fs::remove(second); }, std::nullopt, 1, -1, true},
        {"the target there again", [&] { fs::create_directories(second); }, second, DRIVE_FIXED, 0, true},
        {"the link removed", [&] { fs::remove(devices / "d:"); }, std::nullopt, 0, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.change();
        // First a path's way found in one call, which looks at the link
        // once: what an earlier call looked at must not stand for it.
        // A path's way found in one call, which looks at the link once.
        auto entry = platform::dos::host_entry("D:\\", platform::dos::PathKind::Directory);
        EXPECT_EQ(static_cast<bool>(entry), row.root.has_value());
        if (entry && row.root) {
            EXPECT_EQ(fs::path(entry->directory->host_path()), *row.root);
        }
        EXPECT_EQ(platform::dos::drive_root(3), row.root);
        EXPECT_EQ(GetDriveType(3), row.type);
        dos_diskfree_t info;
        EXPECT_EQ(dos_getdiskfree(4, &info), row.freeSpace);
        EXPECT_EQ((GetLogicalDrives() & (1u << 3)) != 0, row.listed);
    }
}

// Within the tick of dosdevices/'s last change its times cannot tell a
// change; the watch on it does, and the table is not read on every call.
TEST_F(Prefix, DrivesChangedWithinTheTickOfTheLastChangeAreSeen) {
    const fs::path devices = prefix() / "dosdevices";
    const fs::path first = root() / "first";
    const fs::path second = root() / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a link added", [&] { fs::create_directory_symlink(first, devices / "d:"); }},
        {"the link replaced",
         [&] {
             fs::create_directory_symlink(second, devices / "d.new");
             fs::rename(devices / "d.new", devices / "d:");
         }},
        {"the link removed", [&] { fs::remove(devices / "d:"); }},
    };
    const std::optional<fs::path> roots[] = {first, second, std::nullopt};
    EXPECT_EQ(platform::dos::drive_root(3), std::nullopt);
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(changes[i].first);
        changes[i].second();
        EXPECT_EQ(platform::dos::drive_root(3), roots[i]);
        EXPECT_EQ(platform::dos::drive_root(3), roots[i]) << "asked again, with nothing changed";
    }
}

// One call's look at dosdevices/ and at a drive's link stands for that call
// only: the next call, with no other between them, sees a link come and go.
TEST_F(Prefix, OneCallsLookAtTheDrivesEndsWithIt) {
    const platform::dos::testing::FileClockAhead settled(std::chrono::seconds(3));
    const auto found = [] {
        return static_cast<bool>(platform::dos::host_entry("D:\\", platform::dos::PathKind::Directory));
    };
    EXPECT_FALSE(found());
    add_drive('d', root() / "ddrive");
    EXPECT_TRUE(found());
    fs::remove(prefix() / "dosdevices" / "d:");
    EXPECT_FALSE(found());
}

TEST_F(Prefix, FreeSpace) {
    dos_diskfree_t info;
    ASSERT_EQ(dos_getdiskfree(3, &info), 0);
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(drive_c().c_str(), &vfs), 0);
    EXPECT_EQ(info.total_bytes, static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize);
    EXPECT_LE(info.avail_bytes, info.total_bytes);
    EXPECT_EQ(info.bytes_per_sector, 512u);
    EXPECT_LE(info.total_clusters, 0xFFFFu);
    EXPECT_LE(info.avail_clusters, info.total_clusters);
    const std::uint64_t cluster = std::uint64_t{info.sectors_per_cluster} * info.bytes_per_sector;
    EXPECT_LE(info.total_clusters * cluster, info.total_bytes);
    EXPECT_GT((info.total_clusters + 1) * cluster, info.total_bytes);
    EXPECT_EQ(info.sectors_per_cluster & (info.sectors_per_cluster - 1), 0u) << "a power of two";
    if (info.sectors_per_cluster > 1) {
        EXPECT_GT(info.total_bytes / (cluster / 2), 0xFFFFu) << "the smallest cluster that fits";
    }

    dos_diskfree_t current;
    ASSERT_EQ(dos_getdiskfree(0, &current), 0);
    EXPECT_EQ(current.total_bytes, info.total_bytes);
    EXPECT_EQ(dos_getdiskfree(17, &info), -1);
    EXPECT_EQ(dos_lasterror(), DOS_ERROR_INVALID_DRIVE);
}

}  // namespace

namespace {

TEST(VolumeNames, UdevEscapesAreDecoded) {
    const std::pair<const char*, const char*> cases[] = {
        {"MY\\x20DISK", "MY DISK"}, {"plain", "plain"},       {"a\\x2fb", "a/b"},
        {"bad\\x2", "bad\\x2"},     {"bad\\xZZ", "bad\\xZZ"}, {"\\x41\\x42", "AB"},
    };
    for (const auto& [raw, decoded] : cases)
        EXPECT_EQ(platform::dos::decode_udev_name(raw), decoded) << raw;
}

}  // namespace
