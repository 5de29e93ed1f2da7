// Where a file holds data, as its file system reports it: how the tests tell
// a sparse copy from one that wrote its holes out as zeros.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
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
