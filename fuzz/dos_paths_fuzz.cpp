// The DOS layer's short names and path resolver on any names: the aliases
// of host names, a table of them, and DOS paths resolved to host files in a
// small tree of long and short names.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>

#include "fuzz/fuzz_support.h"
#include "platform/dos/paths.h"
#include "platform/dos/short_names.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path driveC = fuzz::private_prefix("paths");
    for (const char* directory : {"Program Files/Long Name Dir", "work/sub", "ÄÖÜ.dir", ".hidden"})
        std::filesystem::create_directories(driveC / directory);
    for (const char* file : {"work/readme.txt", "work/README.TXT", "work/a very long name.text", "work/sub/x"})
        std::ofstream(driveC / file) << "x";
    return 0;
}

namespace {

// Whether two tables give every host name the same short name.
bool same_names(const platform::dos::NameTable& a, const platform::dos::NameTable& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto other = b.find_host(a.entry(i).host);
        if (!other || other->dos != a.entry(i).dos)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Texts separated by NULs: each is a host name for the table and a DOS
    // path to resolve.
    const std::vector<std::string> parts = fuzz::split_input(data, size, 16);
    std::vector<std::pair<std::string, unsigned char>> hostNames;
    for (const std::string& part : parts) {
        (void)platform::dos::is_legal_short_name(part);
        (void)platform::dos::is_device_name(part);
        const std::string alias = platform::dos::alias_of(part);
        if (alias.empty() || alias.size() > 12)
            __builtin_trap();
        (void)platform::dos::alias_of(part, 1);
        // A host name is at most NAME_MAX bytes, and one in a directory.
        if (!part.empty() && part.size() <= 255 && part.find('/') == std::string::npos
            && std::none_of(hostNames.begin(), hostNames.end(), [&](const auto& n) { return n.first == part; }))
            hostNames.emplace_back(part, DT_REG);
    }
    const platform::dos::NameTable table = platform::dos::NameTable::from_names(hostNames);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const platform::dos::NameEntry entry = table.entry(i);
        const std::optional<platform::dos::NameEntry> found = table.find_dos(entry.dos);
        if (!found || found->host != entry.host)
            __builtin_trap();
        if (!table.find_host(entry.host))
            __builtin_trap();
    }
    // A change the table follows gives what a new reading gives: the last
    // name added to the table of the others, and each name removed.
    if (!hostNames.empty()) {
        std::vector<std::pair<std::string, unsigned char>> others(hostNames.begin(), hostNames.end() - 1);
        platform::dos::NameTable grown = platform::dos::NameTable::from_names(others);
        if (grown.add(hostNames.back().first, DT_REG) && !same_names(grown, table))
            __builtin_trap();
    }
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        platform::dos::NameTable shrunk = table;
        std::vector<std::pair<std::string, unsigned char>> rest;
        for (const auto& name : hostNames)
            if (name.first != hostNames[i].first)
                rest.push_back(name);
        if (shrunk.remove(hostNames[i].first) && !same_names(shrunk, platform::dos::NameTable::from_names(rest)))
            __builtin_trap();
    }
    for (const std::string& part : parts) {
        (void)table.find_dos(part);
        (void)platform::dos::split_at(part, '\\');
        for (platform::dos::PathKind kind : {platform::dos::PathKind::Directory, platform::dos::PathKind::File}) {
            platform::Result<platform::dos::DosPath> path = platform::dos::resolve_dos_path(part, kind);
            if (path.ok()) {
                (void)path.value().text();
                (void)platform::dos::host_file(path.value());
            }
            (void)platform::dos::host_file(part, kind);
        }
    }
    return 0;
}
