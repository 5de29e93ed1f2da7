// Short names: the 8.3 names the program sees for host names.
//
// A host name that is already a legal short name shows as it is, in upper
// case: ASCII, one to eight characters with an optional dot and one to three
// more, from letters, digits and the punctuation _ - @ ~ ! % ^ { } (no "~"
// first, no "-" first), not a device name, and the first in byte order of
// the names of its directory that are equal to it without regard to case.
// Every other name gets an alias that is a function of the name alone, at
// most eight characters, a dot and three more:
// - the basis: the first legal characters of the name (a leading period
//   dropped, up to its last period; no "~", no "-" first), up to four, in
//   upper case, with the Latin letters U+00C0 to U+017F written as their
//   base letter ("E" for "é", "SS" for "ß") and every other character
//   dropped; "_" when none is left;
// - a "~";
// - a hash of the name's bytes in base-36 digits, as many as fill the
//   eight, so three after a basis of four ("DOCU~K1S" for "Documents",
//   "BASH~YOH" for ".bashrc", "AUX~LPYR" for "aux", "_~X4KKHE.TXT" for
//   a Japanese name with the extension ".txt");
// - the first three legal characters of its last extension, written the
//   same way ("RESU~D6O.PDF" for "résumé.pdf").
// An alias always holds a "~", so it is never a device name nor a legal
// name of another file. Only two aliases that truly clash in one directory
// are told apart, in byte order of their host names, by hashing the later
// name again; after every four such rounds the basis gives up a character
// to a longer hash, so that a directory of very many names sharing basis
// and extension still finds free aliases.
//
// A table of one directory maps its short names to host names and back; it
// is built once per directory state (device, inode, modification time).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/host_error.h"
#include "platform/text_case.h"

namespace platform::dos {

class HostDirectory;

// Whether `name` (any case) is a legal 8.3 name by its characters alone.
bool is_legal_short_name(std::string_view name);
// Whether the part before the dot is a DOS device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, CLOCK$).
bool is_device_name(std::string_view name);
// The alias of a host name, before any clash is resolved; `round` > 0 gives
// the further candidates used to resolve clashes (from round 4 on with a
// shorter basis and a longer hash).
std::string alias_of(std::string_view hostName, unsigned round = 0);

// One entry of a table, as views into the table: both names end in a NUL
// there, so `host.data()` can be handed to the C library.
struct NameEntry {
    std::string_view host;  // the host name
    std::string_view dos;   // its short name, upper case
    unsigned char type;     // the d_type of the directory entry
};

// The names are held compactly, since a directory may have a million of
// them: the host names in one block, the short names in fixed slots, and
// the two lookups as open-addressed tables of entry numbers.
class NameTable {
public:
    // Builds the table of `hostNames` (in any order). Entries come out in
    // byte order of their host names.
    static NameTable from_names(std::vector<std::pair<std::string, unsigned char>> hostNames);
    // Reads a host directory ("." and ".." left out).
    static Result<NameTable> read(const std::string& hostDirectory);
    // Reads the directory open as `directoryFd` from its start; the
    // descriptor stays open (its position moves, being shared).
    static Result<NameTable> read_fd(int directoryFd);
    // Reads the directory open as `fd` and closes `fd`.
    static Result<NameTable> read_fd_owned(int fd);

    std::size_t size() const { return m_slots.size(); }
    NameEntry entry(std::size_t index) const {
        const Slot& slot = m_slots[index];
        return {std::string_view(m_hosts.data() + slot.host, slot.hostLength),
                std::string_view(slot.dos, slot.dosLength), slot.type};
    }
    // The entry whose short name is `dosName` (any case).
    std::optional<NameEntry> find_dos(std::string_view dosName) const;
    // The entry of the host name `hostName`.
    std::optional<NameEntry> find_host(std::string_view hostName) const;

private:
    struct Slot {
        std::uint32_t host = 0;  // offset in m_hosts
        std::uint16_t hostLength = 0;
        char dos[13] = {};
        unsigned char dosLength = 0;
        unsigned char type = 0;
    };

    // Builds from host names that follow each other in `hosts`, each ended
    // by a NUL, starting at the given offsets (in ascending order).
    static NameTable build(std::string hosts, std::vector<std::uint32_t> offsets, std::vector<unsigned char> types);
    // Reads the directory open as `fd` from its start and closes `fd`.
    static Result<NameTable> read_owned(int fd);
    std::string_view host_of(std::uint32_t index) const { return entry(index).host; }
    std::string_view dos_of(std::uint32_t index) const { return {m_slots[index].dos, m_slots[index].dosLength}; }
    // Claims `dos` for entry `index` unless another entry holds it.
    bool claim_dos(std::uint32_t index, std::string_view dos);

    std::string m_hosts;
    std::vector<Slot> m_slots;
    // Entry numbers plus one, 0 for a free place; the size a power of two.
    std::vector<std::uint32_t> m_byDos;
    std::vector<std::uint32_t> m_byHost;
};

// The table of a host directory, from a cache that rebuilds it when the
// directory has changed.
Result<std::shared_ptr<const NameTable>> directory_table(const std::string& hostDirectory);
// The same for a directory held open, known by its device and inode.
Result<std::shared_ptr<const NameTable>> directory_table_at(const HostDirectory& directory);
void clear_directory_tables();

}  // namespace platform::dos
