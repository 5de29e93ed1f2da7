// Fixture directories for the file-list tests: a private prefix whose
// dosdevices/ holds only the links a test makes (drive C for the Windows
// directory, and the drives of the test), and helpers that give host files
// exact times and sizes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "tests/palvern/shell_fixture.h"

class DrivePrefix : public TestPrefix {
public:
    DrivePrefix()
    {
        std::filesystem::create_directories(devices());
        std::filesystem::create_directories(root() / "prefix" / "drive_c" / "WINDOWS");
        link('c', "../drive_c");
    }

    std::filesystem::path devices() const { return root() / "prefix" / "dosdevices"; }

    // Makes drive `letter` point at `target` (made when it does not exist)
    // and returns the target.
    std::filesystem::path addDrive(char letter, const std::string& name)
    {
        std::filesystem::path target = root() / name;
        std::filesystem::create_directories(target);
        link(letter, target.string());
        return target;
    }

    void link(char letter, const std::string& target)
    {
        std::filesystem::path at = devices() / (std::string(1, letter) + ":");
        std::error_code ignored;
        std::filesystem::remove(at, ignored);
        std::filesystem::create_symlink(target, at);
    }

    // A file of `size` bytes last written at the given local time.
    static void file(const std::filesystem::path& path, std::size_t size, int y, int mo, int d, int h, int mi,
                     int s)
    {
        write(path, std::string(size, 'x'));
        stamp(path, y, mo, d, h, mi, s);
    }

    static void directory(const std::filesystem::path& path, int y, int mo, int d, int h, int mi, int s)
    {
        std::filesystem::create_directories(path);
        stamp(path, y, mo, d, h, mi, s);
    }

    static void stamp(const std::filesystem::path& path, int y, int mo, int d, int h, int mi, int s)
    {
        std::tm when{};
        when.tm_year = y - 1900;
        when.tm_mon = mo - 1;
        when.tm_mday = d;
        when.tm_hour = h;
        when.tm_min = mi;
        when.tm_sec = s;
        when.tm_isdst = -1;
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = std::mktime(&when);
        times[0].tv_nsec = times[1].tv_nsec = 0;
        utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
};
