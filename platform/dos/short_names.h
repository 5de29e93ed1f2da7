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
// Where this process itself removes or adds an entry of a directory whose
// table is cached, the table follows the change instead of being read again,
// as long as that gives exactly what a new reading would give and the
// directory's watch saw no other change (follow_own_changes).
#pragma once

#include <cstdint>
#include <initializer_list>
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

    // A change of the directory made by this process, followed in the
    // table. Each is done only where it is certain to give what a new
    // reading of the directory would give: a removal of an entry whose short
    // name no other entry tried to take, an addition whose own name (or
    // first alias) no entry holds. Otherwise it returns false and leaves the
    // table as it was; the directory must then be read again. An added
    // entry goes last, so the entries may leave byte order (in_order).
    bool remove(std::string_view hostName);
    bool add(std::string_view hostName, unsigned char type);
    // Whether the entries are in byte order of their host names, as a
    // reading gives them; put_in_order makes them so.
    bool in_order() const { return m_inOrder; }
    void put_in_order();

private:
    struct Slot {
        std::uint32_t host = 0;  // offset in m_hosts
        std::uint16_t hostLength = 0;
        char dos[13] = {};
        unsigned char dosLength = 0;
        unsigned char type = 0;
        // Another entry tried to take this entry's short name and took a
        // later one: without this entry it would take this name.
        bool contested = false;
    };

    // Builds from host names that follow each other in `hosts`, each ended
    // by a NUL, starting at the given offsets (in ascending order).
    static NameTable build(std::string hosts, std::vector<std::uint32_t> offsets, std::vector<unsigned char> types);
    // Reads the directory open as `fd` from its start and closes `fd`.
    static Result<NameTable> read_owned(int fd);
    std::string_view host_of(std::uint32_t index) const { return entry(index).host; }
    std::optional<std::uint32_t> dos_index(std::string_view dosName) const;
    std::optional<std::uint32_t> host_index(std::string_view hostName) const;
    std::string_view dos_of(std::uint32_t index) const { return {m_slots[index].dos, m_slots[index].dosLength}; }
    // Claims `dos` for entry `index` unless another entry holds it (which
    // is then marked contested). `tags`, when given, holds a byte of the
    // hash of each claimed place of m_byDos, so that a probe past another
    // name reads no slot; a build keeps them while it claims every entry.
    bool claim_dos(std::uint32_t index, std::string_view dos, std::vector<unsigned char>* tags = nullptr);
    // Puts entry `index` in the first free place of a lookup from `key`'s
    // hash.
    static void place_new(std::vector<std::uint32_t>& lookup, std::string_view key, std::uint32_t index);
    // The place of entry `index` in a lookup, probed from `key`'s hash.
    static std::size_t place_of(const std::vector<std::uint32_t>& lookup, std::string_view key, std::uint32_t index);
    // Empties `at` of a lookup, moving up the entries probed past it;
    // `keyOf` gives the key of an entry number.
    template <typename KeyOf>
    static void erase_place(std::vector<std::uint32_t>& lookup, std::size_t at, KeyOf keyOf);
    // Rebuilds both lookups, with room for `entries`.
    void rebuild_lookups(std::size_t entries);
    // Rewrites m_hosts without the names of removed entries.
    void compact_hosts();

    std::string m_hosts;
    std::vector<Slot> m_slots;
    // Entry numbers plus one, 0 for a free place; the size a power of two.
    std::vector<std::uint32_t> m_byDos;
    std::vector<std::uint32_t> m_byHost;
    std::size_t m_unusedHostBytes = 0;  // names of removed entries still in m_hosts
    bool m_inOrder = true;
};

// The table of a host directory, from a cache that rebuilds it when the
// directory has changed.
Result<std::shared_ptr<const NameTable>> directory_table(const std::string& hostDirectory);
// Whether a caller of directory_table_at walks the entries (and needs them
// in byte order, as a reading gives them) or only looks names up.
enum class TableUse { Listing, Lookup };
// The same for a directory held open, known by its device and inode.
Result<std::shared_ptr<const NameTable>> directory_table_at(const HostDirectory& directory,
                                                            TableUse use = TableUse::Listing);
void clear_directory_tables();

// One DOS call takes the watches' events once for its lookups (see
// DosCallScope): while a scope is open, a lookup after the first reads no
// events; what this process itself changes meanwhile is still taken by
// follow_own_changes, which always reads them.
class TableEventsScope {
public:
    TableEventsScope();
    ~TableEventsScope();
    TableEventsScope(const TableEventsScope&) = delete;
    TableEventsScope& operator=(const TableEventsScope&) = delete;
};

// What this process itself just did to an entry of a directory: removed it,
// added it, or put another file in the place of the one it was.
enum class NameChange : unsigned char { Removed, Added, Replaced };
struct OwnChange {
    NameChange change;
    std::string_view host;
};

// Brings the cached table of the directory open as `directoryFd` up to date
// with `changes`, which this process has just made there, in that order:
// in place where the directory's watch was there before them and has seen
// nothing but them since, and each change can be followed (NameTable::remove
// and add); otherwise the table is dropped, and the next lookup reads the
// directory again. A directory without a cached table is left alone.
void follow_own_changes(int directoryFd, std::initializer_list<OwnChange> changes);
// The same for an entry `fromName` of the directory `fromFd` that this
// process has just renamed to `toName` of `toFd` (the same directory or
// another), replacing the entry there or not.
enum class Replacing : unsigned char { No, Yes };
void follow_own_rename(int fromFd, std::string_view fromName, int toFd, std::string_view toName, Replacing replacing);
// How many times a directory has been read into a cached table, for tests.
std::uint64_t directory_table_reads();

}  // namespace platform::dos
