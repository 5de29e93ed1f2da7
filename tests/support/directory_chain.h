// Chains of directories, each the only subdirectory of the one before, far
// deeper than a host path can name: made and taken apart through
// descriptors, one level at a time, never holding more than three open.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

// Makes `levels` directories called `name` below the directory `top` (made
// when missing), each inside the one before, and in the deepest the file
// `bottomFile` holding `bottomText`. False when the host refuses a step.
inline bool MakeDirectoryChain(const std::string& top, const std::string& name, int levels,
                               const std::string& bottomFile, const std::string& bottomText) {
    mkdir(top.c_str(), 0755);
    int at = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; at >= 0 && level < levels; ++level) {
        const int below = mkdirat(at, name.c_str(), 0755) == 0
                              ? openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW)
                              : -1;
        close(at);
        at = below;
    }
    if (at < 0)
        return false;
    const int file = openat(at, bottomFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written =
        file >= 0 && write(file, bottomText.data(), bottomText.size()) == static_cast<ssize_t>(bottomText.size());
    if (file >= 0)
        close(file);
    close(at);
    return written;
}

// Removes the directory `top` with whatever chain below it is left, from
// the top down: the files of the first level go, its one subdirectory moves
// up in its place, and so on. A level with more than one subdirectory is
// left as it is (false).
inline bool RemoveDirectoryChain(const std::string& top) {
    const std::size_t slash = top.find_last_of('/');
    const std::string parentPath = slash == 0 ? "/" : top.substr(0, slash);
    const std::string name = top.substr(slash + 1);
    const std::string moving = name + ".up";
    const int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    bool removed = false;
    for (;;) {
        const int level = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (level < 0) {
            removed = errno == ENOENT;
            break;
        }
        std::vector<std::string> directories;
        DIR* listing = fdopendir(dup(level));
        while (dirent* entry = listing ? readdir(listing) : nullptr) {
            const std::string entryName = entry->d_name;
            struct stat st {};
            if (entryName == "." || entryName == ".." || fstatat(level, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                directories.push_back(entryName);
            else
                unlinkat(level, entry->d_name, 0);
        }
        if (listing)
            closedir(listing);
        const bool moved =
            directories.size() == 1 && renameat(level, directories[0].c_str(), parent, moving.c_str()) == 0;
        close(level);
        if (directories.size() > 1 || unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0)
            break;
        if (directories.empty()) {
            removed = true;
            break;
        }
        if (!moved || renameat(parent, moving.c_str(), parent, name.c_str()) != 0)
            break;
    }
    close(parent);
    return removed;
}
