// Where a file holds data, as its file system reports it: how the tests tell
// a sparse copy from one that wrote its holes out as zeros.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The ranges [start, end) of the file that hold data, in order; empty for a
// file of holes only, or one that cannot be opened.
inline std::vector<std::pair<off_t, off_t>> DataRanges(const std::filesystem::path& file) {
    std::vector<std::pair<off_t, off_t>> ranges;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ranges;
    for (off_t at = 0;;) {
        const off_t data = lseek(fd, at, SEEK_DATA);
        if (data < 0)
            break;
        at = lseek(fd, data, SEEK_HOLE);
        ranges.emplace_back(data, at);
    }
    close(fd);
    return ranges;
}

// A new file of `length` bytes that holds `pieces` (offset, bytes) and holes
// everywhere else, written back to the disk; false when it cannot be made.
inline bool MakeSparseFile(const std::filesystem::path& file, off_t length,
                           const std::vector<std::pair<off_t, std::string>>& pieces) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = ftruncate(fd, length) == 0;
    for (const auto& [offset, bytes] : pieces)
        written = written && pwrite(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
    written = written && fsync(fd) == 0;
    return close(fd) == 0 && written;
}
