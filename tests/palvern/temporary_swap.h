// Another user's move on the program's temporary file, made at the worst
// moment: as soon as the program has made a new file whose name starts with
// "pv~", an entry of the intruder's takes that name by a rename over it (a
// symbolic link to a victim file, or a file of the intruder's own), as a
// user who can write the directory could do before the program looks at
// the name again.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/interposed_open.h"

class SwapNewTemporary : public interposed::OpenHook {
public:
    explicit SwapNewTemporary(std::filesystem::path intruder) : intruder_(std::move(intruder)) {
        interposed::setOpenHook(this);
    }
    ~SwapNewTemporary() override { interposed::setOpenHook(nullptr); }

    // The host path of the temporary file that was swapped; empty when none
    // was made.
    std::string swappedName() const { return armed_.load() ? std::string() : swapped_; }

    void before(int, const char*, int) override {}

    void after(int directory, const char* path, int flags, int fd) override {
        if (fd < 0 || !(flags & O_CREAT) || !(flags & O_EXCL) || !armed_.load())
            return;
        const std::string made = HostPath(directory, path);
        if (std::filesystem::path(made).filename().string().rfind("pv~", 0) != 0)
            return;
        swapped_ = made;
        if (std::rename(intruder_.c_str(), made.c_str()) == 0)
            armed_ = false;
    }

private:
    static std::string HostPath(int directory, const char* path) {
        if (path[0] == '/' || directory == AT_FDCWD)
            return path;
        char where[4096] = {};
        const std::string self = "/proc/self/fd/" + std::to_string(directory);
        const ssize_t length = readlink(self.c_str(), where, sizeof where - 1);
        return length > 0 ? std::string(where, static_cast<std::size_t>(length)) + "/" + path : path;
    }

    std::filesystem::path intruder_;
    std::string swapped_;
    std::atomic<bool> armed_{true};
};
