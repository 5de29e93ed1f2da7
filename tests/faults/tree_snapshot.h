// What a fault case compares before and after: every entry below a
// directory with its kind and, for a file, its bytes. A case says which
// names it expects to change; any other difference is a fault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace faults {

using Snapshot = std::map<std::string, std::string>;

inline std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files larger than `whole` are kept as their size and a sum of their bytes,
// so that a large source can be compared without holding it twice.
inline Snapshot snapshot(const std::filesystem::path& root, std::uintmax_t whole = 1 << 20) {
    Snapshot entries;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = std::filesystem::relative(it->path(), root).string();
        if (it->is_symlink(ec)) {
            entries[name] = "link " + std::filesystem::read_symlink(it->path(), ec).string();
        } else if (it->is_directory(ec)) {
            entries[name] = "directory";
        } else if (it->file_size(ec) <= whole) {
            entries[name] = "file " + bytesOf(it->path());
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            std::uint64_t sum = 1469598103934665603ull;
            char block[1 << 16];
            while (in.read(block, sizeof block) || in.gcount() > 0) {
                for (std::streamsize i = 0; i < in.gcount(); ++i)
                    sum = (sum ^ static_cast<unsigned char>(block[i])) * 1099511628211ull;
            }
            entries[name] = "large file " + std::to_string(it->file_size(ec)) + " " + std::to_string(sum);
        }
    }
    return entries;
}

// The names whose entry differs between `before` and `after`, each with
// what it was and what it is ("-" for none), one a line.
inline std::string differences(const Snapshot& before, const Snapshot& after) {
    std::string text;
    auto shown = [](const Snapshot& s, const std::string& name) {
        auto it = s.find(name);
        return it == s.end() ? std::string("-") : it->second.substr(0, 40);
    };
    Snapshot names = before;
    names.insert(after.begin(), after.end());
    for (const auto& [name, unused] : names) {
        (void)unused;
        auto b = before.find(name);
        auto a = after.find(name);
        if (b == before.end() || a == after.end() || b->second != a->second)
            text += name + ": " + shown(before, name) + " -> " + shown(after, name) + "\n";
    }
    return text;
}

}  // namespace faults
