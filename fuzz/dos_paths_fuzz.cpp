// The DOS layer's short names and path resolver on any names: the aliases
// of host names, a table of them, and DOS paths resolved to host files in a
// small tree of long and short names.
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
        // A host name is at most NAME_MAX bytes.
        if (!part.empty() && part.size() <= 255 && part.find('/') == std::string::npos)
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
