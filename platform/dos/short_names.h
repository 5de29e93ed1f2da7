// Short names: the 8.3 names the program sees for host names.
//
// A host name that is already a legal short name shows as it is, in upper
// case: ASCII, one to eight characters with an optional dot and one to three
// more, from letters, digits and the punctuation _ - @ ~ ! % ^ { } (no "~"
// first, no "-" first), not a device name, and the first in byte order of
// the names of its directory that are equal to it without regard to case.
// Every other name gets an alias that is a function of the name alone: up to
// two legal characters of it, a "~", five characters of a hash of its
// bytes, and the first three legal characters of its last extension. Only
// two aliases that truly clash in one directory are told apart, in byte
// order of their host names, by hashing the later name again.
//
// A table of one directory maps its short names to host names and back; it
// is built once per directory state (device, inode, modification time).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/host_error.h"

namespace platform::dos {

// Upper case as DOS names have it: the ASCII letters change, every other
// byte stays as it is.
char upper_ascii(char c);
std::string upper_ascii(std::string_view text);

// Whether `name` (any case) is a legal 8.3 name by its characters alone.
bool is_legal_short_name(std::string_view name);
// Whether the part before the dot is a DOS device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, CLOCK$).
bool is_device_name(std::string_view name);
// The alias of a host name, before any clash is resolved; `round` > 0 gives
// the further candidates used to resolve clashes.
std::string alias_of(std::string_view hostName, unsigned round = 0);

struct NameEntry {
    std::string host;    // the host name
    std::string dos;     // its short name, upper case
    unsigned char type;  // the d_type of the directory entry
};

class NameTable {
public:
    // Builds the table of `hostNames` (in any order). Entries come out in
    // byte order of their host names.
    static NameTable from_names(std::vector<std::pair<std::string, unsigned char>> hostNames);
    // Reads a host directory ("." and ".." left out).
    static Result<NameTable> read(const std::string& hostDirectory);

    const std::vector<NameEntry>& entries() const { return m_entries; }
    // The entry whose short name is `dosName` (any case).
    const NameEntry* find_dos(std::string_view dosName) const;
    // The entry of the host name `hostName`.
    const NameEntry* find_host(std::string_view hostName) const;

private:
    std::vector<NameEntry> m_entries;
    std::unordered_map<std::string, std::size_t> m_byDos;
    std::unordered_map<std::string, std::size_t> m_byHost;
};

// The table of a host directory, from a cache that rebuilds it when the
// directory has changed.
Result<std::shared_ptr<const NameTable>> directory_table(const std::string& hostDirectory);
void clear_directory_tables();

}  // namespace platform::dos
