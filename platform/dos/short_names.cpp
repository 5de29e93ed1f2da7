#include "platform/dos/short_names.h"

#include "platform/dos/host_changes.h"
#include "platform/dos/host_directory.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace platform::dos {

namespace {

// The characters of a short name: letters, digits and the DOS punctuation
// that no shell reads as special.
bool is_short_name_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '_':
    case '-':
    case '@':
    case '~':
    case '!':
    case '%':
    case '^':
    case '{':
    case '}': return true;
    default: return false;
    }
}

// The characters an alias takes from a host name: those of a short name,
// without "~", which marks the hash.
bool is_alias_char(char c) { return c != '~' && is_short_name_char(c); }

std::uint64_t fnv1a(std::string_view bytes, unsigned round) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    };
    for (char c : bytes)
        mix(static_cast<unsigned char>(c));
    for (unsigned r = round; r != 0; r >>= 8)
        mix(static_cast<unsigned char>(r & 0xFF));
    if (round != 0)
        mix(0xFF);
    return hash;
}

}  // namespace

bool is_legal_short_name(std::string_view name) {
    if (name.empty() || name.front() == '~' || name.front() == '-')
        return false;
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8)
        return false;
    if (dot != std::string_view::npos) {
        const std::string_view extension = name.substr(dot + 1);
        if (extension.empty() || extension.size() > 3)
            return false;
        if (!std::all_of(extension.begin(), extension.end(), is_short_name_char))
            return false;
    }
    return std::all_of(base.begin(), base.end(), is_short_name_char);
}

bool is_device_name(std::string_view name) {
    const std::string base = text::upperAscii(name.substr(0, name.find('.')));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CLOCK$")
        return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9';
}

namespace {

// The ASCII letters that the Latin letters U+00C0 to U+017F are written as
// in an alias: their base letter, or two for a ligature or a letter that
// has no base (AE, OE, SS, TH, IJ). The two signs among them (U+00D7 and
// U+00F7) have none and are dropped.
struct LatinBase {
    char16_t first;
    char16_t last;
    const char* letters;
};

constexpr LatinBase kLatinBases[] = {
    {0xC0, 0xC5, "A"},    {0xC6, 0xC6, "AE"},   {0xC7, 0xC7, "C"},   {0xC8, 0xCB, "E"},   {0xCC, 0xCF, "I"},
    {0xD0, 0xD0, "D"},    {0xD1, 0xD1, "N"},    {0xD2, 0xD6, "O"},   {0xD7, 0xD7, ""},    {0xD8, 0xD8, "O"},
    {0xD9, 0xDC, "U"},    {0xDD, 0xDD, "Y"},    {0xDE, 0xDE, "TH"},  {0xDF, 0xDF, "SS"},  {0xE0, 0xE5, "A"},
    {0xE6, 0xE6, "AE"},   {0xE7, 0xE7, "C"},    {0xE8, 0xEB, "E"},   {0xEC, 0xEF, "I"},   {0xF0, 0xF0, "D"},
    {0xF1, 0xF1, "N"},    {0xF2, 0xF6, "O"},    {0xF7, 0xF7, ""},    {0xF8, 0xF8, "O"},   {0xF9, 0xFC, "U"},
    {0xFD, 0xFD, "Y"},    {0xFE, 0xFE, "TH"},   {0xFF, 0xFF, "Y"},   {0x100, 0x105, "A"}, {0x106, 0x10D, "C"},
    {0x10E, 0x111, "D"},  {0x112, 0x11B, "E"},  {0x11C, 0x123, "G"}, {0x124, 0x127, "H"}, {0x128, 0x131, "I"},
    {0x132, 0x133, "IJ"}, {0x134, 0x135, "J"},  {0x136, 0x138, "K"}, {0x139, 0x142, "L"}, {0x143, 0x14B, "N"},
    {0x14C, 0x151, "O"},  {0x152, 0x153, "OE"}, {0x154, 0x159, "R"}, {0x15A, 0x161, "S"}, {0x162, 0x167, "T"},
    {0x168, 0x173, "U"},  {0x174, 0x175, "W"},  {0x176, 0x178, "Y"}, {0x179, 0x17E, "Z"}, {0x17F, 0x17F, "S"},
};

const char* latin_base(char16_t codePoint) {
    for (const LatinBase& range : kLatinBases) {
        if (codePoint >= range.first && codePoint <= range.last)
            return range.letters;
    }
    return "";
}

// Up to `limit` characters for an alias from `part` of a host name, upper
// case: its legal characters and the base letters of its Latin letters with
// diacritics (each a two-byte UTF-8 sequence led by C3, C4 or C5); every
// other byte is dropped. The basis of a name never starts with "-", which a
// command would read as an option.
std::string alias_letters(std::string_view part, std::size_t limit, bool isBasis) {
    std::string letters;
    auto take = [&](char c) {
        if (letters.size() < limit && !(isBasis && letters.empty() && c == '-'))
            letters += text::upperAscii(c);
    };
    for (std::size_t i = 0; i < part.size() && letters.size() < limit; ++i) {
        const auto byte = static_cast<unsigned char>(part[i]);
        if (byte < 0x80) {
            if (is_alias_char(part[i]))
                take(part[i]);
            continue;
        }
        const bool latin = byte >= 0xC3 && byte <= 0xC5 && i + 1 < part.size()
                           && (static_cast<unsigned char>(part[i + 1]) & 0xC0) == 0x80;
        if (!latin)
            continue;
        const auto codePoint =
            static_cast<char16_t>(((byte & 0x1F) << 6) | (static_cast<unsigned char>(part[i + 1]) & 0x3F));
        for (const char* c = latin_base(codePoint); *c != '\0'; ++c)
            take(*c);
        ++i;
    }
    return letters;
}

constexpr std::size_t kAliasBase = 8;  // characters before the extension
constexpr std::size_t kLongestBasis = 4;
constexpr unsigned kRoundsPerBasis = 4;

// How many characters of the name the alias of `round` may keep: four at
// first, one fewer after every few rounds that found their candidates
// taken, so that a directory with many names of one basis and extension
// still finds free aliases among longer hashes; never fewer than one.
std::size_t basis_limit(unsigned round) {
    const unsigned shorter = std::min<unsigned>(round / kRoundsPerBasis, kLongestBasis - 1);
    return kLongestBasis - shorter;
}

// `width` base-36 digits of a hash of the name's bytes: first the five
// digits of the hash modulo 36^5, most significant first, which are the
// digits aliases of five hash characters showed, so that the short hash of
// a name begins as a person may know it; then two more above them.
std::string hash_code(std::string_view hostName, unsigned round, std::size_t width) {
    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::uint64_t low = 36ull * 36 * 36 * 36 * 36;
    const std::uint64_t hash = fnv1a(hostName, round);
    std::string code(7, '0');
    auto spell = [&code](std::uint64_t value, std::size_t at, std::size_t count) {
        for (std::size_t i = count; i-- > 0; value /= 36)
            code[at + i] = digits[value % 36];
    };
    spell(hash % low, 0, 5);
    spell(hash / low, 5, 2);
    code.resize(width);
    return code;
}

}  // namespace

std::string alias_of(std::string_view hostName, unsigned round) {
    std::size_t start = 0;
    while (start < hostName.size() && hostName[start] == '.')
        ++start;
    const std::string_view stem = hostName.substr(start);
    const std::size_t lastDot = stem.rfind('.');
    const std::string_view base = lastDot == std::string_view::npos ? stem : stem.substr(0, lastDot);

    std::string basis = alias_letters(base, basis_limit(round), true);
    if (basis.empty())
        basis.push_back('_');

    std::string alias;
    alias.reserve(12);
    alias.append(basis);
    alias.push_back('~');
    alias.append(hash_code(hostName, round, kAliasBase - 1 - basis.size()));
    if (lastDot != std::string_view::npos) {
        const std::string extension = alias_letters(stem.substr(lastDot + 1), 3, false);
        if (!extension.empty()) {
            alias.push_back('.');
            alias.append(extension);
        }
    }
    return alias;
}

namespace {

// The hash that places a name in a lookup. The low bits of FNV-1a, which
// the mask keeps, mix little between names that differ in a few middle
// characters (aliases of one basis and extension), so the high bits are
// folded into them: linear probing needs them spread.
std::uint64_t name_hash(std::string_view name) {
    std::uint64_t hash = fnv1a(name, 0);
    hash ^= hash >> 32;
    hash *= 0xbf58476d1ce4e5b9ull;
    hash ^= hash >> 29;
    return hash;
}

std::size_t lookup_size(std::size_t entries) {
    std::size_t size = 16;
    while (size < entries + entries / 3 + 1)
        size *= 2;
    return size;
}

}  // namespace

NameTable NameTable::from_names(std::vector<std::pair<std::string, unsigned char>> hostNames) {
    std::string hosts;
    std::vector<std::uint32_t> offsets;
    std::vector<unsigned char> types;
    offsets.reserve(hostNames.size());
    types.reserve(hostNames.size());
    for (const auto& [host, type] : hostNames) {
        offsets.push_back(static_cast<std::uint32_t>(hosts.size()));
        types.push_back(type);
        hosts.append(host);
        hosts.push_back('\0');
    }
    return build(std::move(hosts), std::move(offsets), std::move(types));
}

NameTable NameTable::build(std::string hosts, std::vector<std::uint32_t> offsets, std::vector<unsigned char> types) {
    // The names follow each other in `hosts`, each ended by a NUL.
    std::vector<std::uint16_t> lengths(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] : hosts.size();
        lengths[i] = static_cast<std::uint16_t>(end - offsets[i] - 1);
    }
    auto nameOf = [&](std::uint32_t i) { return std::string_view(hosts.data() + offsets[i], lengths[i]); };
    std::vector<std::uint32_t> order(offsets.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return nameOf(a) < nameOf(b); });

    NameTable table;
    table.m_slots.reserve(order.size());
    for (std::uint32_t index : order) {
        Slot slot;
        slot.host = offsets[index];
        slot.hostLength = lengths[index];
        slot.type = types[index];
        table.m_slots.push_back(slot);
    }
    lengths = {};
    table.m_hosts = std::move(hosts);
    offsets = {};
    types = {};
    order = {};
    table.m_byDos.assign(lookup_size(table.m_slots.size()), 0);
    table.m_byHost.assign(lookup_size(table.m_slots.size()), 0);
    for (std::uint32_t index = 0; index < table.m_slots.size(); ++index)
        place_new(table.m_byHost, table.host_of(index), index);

    // Legal short names claim their own names first, the first in byte
    // order of those equal without regard to case winning; the rest take
    // aliases, in byte order, so that a clash goes the same way every time.
    std::vector<unsigned char> tags(table.m_byDos.size());
    std::vector<std::uint32_t> needAlias;
    for (std::uint32_t index = 0; index < table.m_slots.size(); ++index) {
        const std::string_view host = table.host_of(index);
        if (is_legal_short_name(host) && !is_device_name(host) && table.claim_dos(index, text::upperAscii(host), &tags))
            continue;
        needAlias.push_back(index);
    }
    for (std::uint32_t index : needAlias) {
        for (unsigned round = 0;; ++round) {
            if (table.claim_dos(index, alias_of(table.host_of(index), round), &tags))
                break;
        }
    }
    return table;
}

bool NameTable::claim_dos(std::uint32_t index, std::string_view dos, std::vector<unsigned char>* tags) {
    const std::size_t mask = m_byDos.size() - 1;
    const std::uint64_t hash = name_hash(dos);
    const auto tag = static_cast<unsigned char>(hash >> 56);
    std::size_t at = hash & mask;
    while (m_byDos[at] != 0) {
        if ((!tags || (*tags)[at] == tag) && dos_of(m_byDos[at] - 1) == dos) {
            m_slots[m_byDos[at] - 1].contested = true;
            return false;
        }
        at = (at + 1) & mask;
    }
    Slot& slot = m_slots[index];
    const std::size_t length = std::min(dos.size(), sizeof slot.dos - 1);
    dos.copy(slot.dos, length);
    slot.dos[length] = '\0';
    slot.dosLength = static_cast<unsigned char>(length);
    m_byDos[at] = index + 1;
    if (tags)
        (*tags)[at] = tag;
    return true;
}

namespace {

// The name an entry claims first: its own in upper case when it is a legal
// short name, else its first alias.
std::string first_claim(std::string_view host) {
    if (is_legal_short_name(host) && !is_device_name(host))
        return text::upperAscii(host);
    return alias_of(host, 0);
}

}  // namespace

void NameTable::place_new(std::vector<std::uint32_t>& lookup, std::string_view key, std::uint32_t index) {
    const std::size_t mask = lookup.size() - 1;
    std::size_t at = name_hash(key) & mask;
    while (lookup[at] != 0)
        at = (at + 1) & mask;
    lookup[at] = index + 1;
}

std::size_t NameTable::place_of(const std::vector<std::uint32_t>& lookup, std::string_view key, std::uint32_t index) {
    const std::size_t mask = lookup.size() - 1;
    std::size_t at = name_hash(key) & mask;
    while (lookup[at] != index + 1)
        at = (at + 1) & mask;
    return at;
}

template <typename KeyOf>
void NameTable::erase_place(std::vector<std::uint32_t>& lookup, std::size_t at, KeyOf keyOf) {
    // Linear probing without tombstones: every entry after the hole up to the
    // next free place moves into the hole when the hole lies between its own
    // place and where it stands.
    const std::size_t mask = lookup.size() - 1;
    lookup[at] = 0;
    for (std::size_t next = (at + 1) & mask; lookup[next] != 0; next = (next + 1) & mask) {
        const std::size_t home = name_hash(keyOf(lookup[next] - 1)) & mask;
        const bool stays = at <= next ? (home > at && home <= next) : (home > at || home <= next);
        if (stays)
            continue;
        lookup[at] = lookup[next];
        lookup[next] = 0;
        at = next;
    }
}

void NameTable::rebuild_lookups(std::size_t entries) {
    m_byHost.assign(lookup_size(entries), 0);
    m_byDos.assign(lookup_size(entries), 0);
    for (std::uint32_t index = 0; index < m_slots.size(); ++index) {
        place_new(m_byHost, host_of(index), index);
        place_new(m_byDos, dos_of(index), index);
    }
}

void NameTable::compact_hosts() {
    std::string hosts;
    hosts.reserve(m_hosts.size() - m_unusedHostBytes);
    for (Slot& slot : m_slots) {
        const std::uint32_t offset = static_cast<std::uint32_t>(hosts.size());
        hosts.append(m_hosts, slot.host, slot.hostLength + 1u);
        slot.host = offset;
    }
    m_hosts = std::move(hosts);
    m_unusedHostBytes = 0;
}

bool NameTable::remove(std::string_view hostName) {
    const std::optional<std::uint32_t> index = host_index(hostName);
    if (!index || m_slots[*index].contested)
        return false;
    const std::uint32_t last = static_cast<std::uint32_t>(m_slots.size() - 1);
    auto hostKey = [this](std::uint32_t i) { return host_of(i); };
    auto dosKey = [this](std::uint32_t i) { return dos_of(i); };
    erase_place(m_byHost, place_of(m_byHost, host_of(*index), *index), hostKey);
    erase_place(m_byDos, place_of(m_byDos, dos_of(*index), *index), dosKey);
    m_unusedHostBytes += m_slots[*index].hostLength + 1u;
    // The last entry takes the place of the removed one, so that no other
    // entry number changes.
    if (*index != last) {
        m_byHost[place_of(m_byHost, host_of(last), last)] = *index + 1;
        m_byDos[place_of(m_byDos, dos_of(last), last)] = *index + 1;
        m_slots[*index] = m_slots[last];
        m_inOrder = false;
    }
    m_slots.pop_back();
    if (m_unusedHostBytes > 4096 && m_unusedHostBytes > m_hosts.size() / 2)
        compact_hosts();
    return true;
}

bool NameTable::add(std::string_view hostName, unsigned char type) {
    if (hostName.empty() || hostName.size() > 0xFFFF || host_index(hostName) || m_slots.empty())
        return false;
    const std::string claim = first_claim(hostName);
    if (dos_index(claim))
        return false;
    // A file system that gives no types gives none for the new entry either.
    if (m_slots.front().type == DT_UNKNOWN)
        type = DT_UNKNOWN;
    if (m_slots.size() + 1 > m_byHost.size() * 3 / 4)
        rebuild_lookups(2 * (m_slots.size() + 1));
    if (m_inOrder && hostName < host_of(static_cast<std::uint32_t>(m_slots.size() - 1)))
        m_inOrder = false;
    Slot slot;
    slot.host = static_cast<std::uint32_t>(m_hosts.size());
    slot.hostLength = static_cast<std::uint16_t>(hostName.size());
    slot.type = type;
    m_hosts.append(hostName);
    m_hosts.push_back('\0');
    const auto index = static_cast<std::uint32_t>(m_slots.size());
    m_slots.push_back(slot);
    place_new(m_byHost, hostName, index);
    claim_dos(index, claim);
    return true;
}

void NameTable::put_in_order() {
    if (m_inOrder)
        return;
    std::vector<std::pair<std::string, unsigned char>> names;
    names.reserve(m_slots.size());
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const NameEntry named = entry(i);
        names.emplace_back(std::string(named.host), named.type);
    }
    *this = from_names(std::move(names));
}

Result<NameTable> NameTable::read_owned(int fd) {
    DIR* directory = fdopendir(fd);
    if (!directory) {
        const int error = errno;
        close(fd);
        return host_error(error);
    }
    rewinddir(directory);
    std::string hosts;
    std::vector<std::uint32_t> offsets;
    std::vector<unsigned char> types;
    errno = 0;
    while (dirent* entry = readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        offsets.push_back(static_cast<std::uint32_t>(hosts.size()));
        types.push_back(entry->d_type);
        hosts.append(name);
        hosts.push_back('\0');
    }
    // A reading that breaks off is not taken for a shorter directory.
    const int error = errno;
    closedir(directory);
    if (error != 0)
        return host_error(error);
    hosts.shrink_to_fit();
    return build(std::move(hosts), std::move(offsets), std::move(types));
}

Result<NameTable> NameTable::read(const std::string& hostDirectory) {
    const int fd = open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return host_error(errno);
    return read_owned(fd);
}

Result<NameTable> NameTable::read_fd_owned(int fd) { return read_owned(fd); }

Result<NameTable> NameTable::read_fd(int directoryFd) {
    const int own = fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return host_error(errno);
    return read_owned(own);
}

std::optional<std::uint32_t> NameTable::dos_index(std::string_view dosName) const {
    if (dosName.size() > 12 || m_byDos.empty())
        return std::nullopt;
    char upper[12];
    for (std::size_t i = 0; i < dosName.size(); ++i)
        upper[i] = text::upperAscii(dosName[i]);
    const std::string_view wanted(upper, dosName.size());
    const std::size_t mask = m_byDos.size() - 1;
    for (std::size_t at = name_hash(wanted) & mask; m_byDos[at] != 0; at = (at + 1) & mask) {
        if (dos_of(m_byDos[at] - 1) == wanted)
            return m_byDos[at] - 1;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> NameTable::host_index(std::string_view hostName) const {
    if (m_byHost.empty())
        return std::nullopt;
    const std::size_t mask = m_byHost.size() - 1;
    for (std::size_t at = name_hash(hostName) & mask; m_byHost[at] != 0; at = (at + 1) & mask) {
        if (host_of(m_byHost[at] - 1) == hostName)
            return m_byHost[at] - 1;
    }
    return std::nullopt;
}

std::optional<NameEntry> NameTable::find_dos(std::string_view dosName) const {
    const std::optional<std::uint32_t> index = dos_index(dosName);
    return index ? std::optional<NameEntry>(entry(*index)) : std::nullopt;
}

std::optional<NameEntry> NameTable::find_host(std::string_view hostName) const {
    const std::optional<std::uint32_t> index = host_index(hostName);
    return index ? std::optional<NameEntry>(entry(*index)) : std::nullopt;
}

namespace {

// An event of a directory's watch: what happened, and to which name.
struct SeenEvent {
    std::uint32_t mask = 0;
    std::string name;
};

struct CachedTable {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    // A table read within two seconds of the directory's last change is
    // not trusted by its modification time alone: a change in the same tick
    // of the file system's clock (two seconds on FAT) would leave the time
    // as it was. Until it settles, a watch on the directory vouches for it.
    bool settled = false;
    int watch = -1;        // the watch while not settled; -1 for none
    bool changed = false;  // the watch saw more entries come or go than `seen` holds
    // What the watch saw since the table was read or last followed this
    // process's own changes; the table is up to date only while it is empty.
    std::vector<SeenEvent> seen;
    std::uint64_t used = 0;
    std::shared_ptr<NameTable> table;

    bool up_to_date() const { return watch >= 0 && !changed && seen.empty(); }
};

// The most events a table keeps before it counts as changed: a change of
// this process gives one or two.
constexpr std::size_t kSeenEvents = 8;

constexpr std::size_t kCachedTables = 32;

std::map<std::string, CachedTable>& table_cache() {
    static std::map<std::string, CachedTable> cache;
    return cache;
}

std::uint64_t& use_counter() {
    static std::uint64_t counter = 0;
    return counter;
}

// One inotify instance watches every directory whose table has not settled,
// so that a directory being written to is not read again on every lookup.
// Two paths to one directory share its watch descriptor.
class UnsettledWatches {
public:
    ~UnsettledWatches() {
        if (m_fd >= 0)
            close(m_fd);
    }

    // Watches `path` for entries that come and go, as the table `key`;
    // -1 when it cannot.
    int watch(const std::string& path, const std::string& key) {
        if (m_fd < 0)
            m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0 || !changes_are_reported(path))
            return -1;
        constexpr std::uint32_t events =
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        const int wd = inotify_add_watch(m_fd, path.c_str(), events);
        if (wd >= 0)
            m_watched[wd].insert(key);
        return wd;
    }

    void forget(int wd, const std::string& dir) {
        auto it = m_watched.find(wd);
        if (it == m_watched.end())
            return;
        it->second.erase(dir);
        if (it->second.empty()) {
            inotify_rm_watch(m_fd, wd);
            m_watched.erase(it);
        }
    }

    // Marks the tables whose directories changed since the last call. For
    // a lookup in an open TableEventsScope, only once a scope.
    void take_events(std::map<std::string, CachedTable>& cache, bool forLookup = false) {
        if (m_fd < 0 || m_watched.empty())
            return;
        if (forLookup && m_scopeDepth > 0 && m_takenInScope)
            return;
        m_takenInScope = m_scopeDepth > 0;
        alignas(inotify_event) char buffer[16384];
        ssize_t n;
        // A reading takes every event that fits: one that left room for
        // the largest event emptied the queue, and needs no read after it.
        constexpr ssize_t kRoomForAny = sizeof(inotify_event) + NAME_MAX + 1;
        bool more = true;
        while (more && (n = read(m_fd, buffer, sizeof buffer)) > 0) {
            more = n > static_cast<ssize_t>(sizeof buffer) - kRoomForAny;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    for (auto& [dir, table] : cache)
                        table.changed = true;
                    continue;
                }
                auto watched = m_watched.find(event->wd);
                if (watched == m_watched.end())
                    continue;
                for (const std::string& dir : watched->second) {
                    auto it = cache.find(dir);
                    if (it != cache.end() && it->second.watch == event->wd)
                        note(it->second, *event);
                }
                // The kernel ended the watch (the directory went): a later
                // reading watches it afresh.
                if (event->mask & IN_IGNORED)
                    m_watched.erase(watched);
            }
        }
    }

    void enter_scope() { ++m_scopeDepth; }
    void leave_scope() {
        if (--m_scopeDepth == 0)
            m_takenInScope = false;
    }

private:
    static void note(CachedTable& table, const inotify_event& event) {
        if (table.seen.size() >= kSeenEvents) {
            table.changed = true;
            return;
        }
        table.seen.push_back({event.mask, event.len > 0 ? std::string(event.name) : std::string()});
    }

    int m_fd = -1;
    std::map<int, std::set<std::string>> m_watched;  // watch descriptor -> directories
    int m_scopeDepth = 0;
    bool m_takenInScope = false;
};

UnsettledWatches& unsettled_watches() {
    static UnsettledWatches watches;
    return watches;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::uint64_t& table_reads() {
    static std::uint64_t reads = 0;
    return reads;
}

// `table` changed by `change`: in place when nobody else holds it, else a
// copy, so that a holder (an open search) keeps what it was given.
std::shared_ptr<NameTable> unshared(std::shared_ptr<NameTable> table, const std::function<void(NameTable&)>& change) {
    if (table.use_count() > 1)
        table = std::make_shared<NameTable>(*table);
    change(*table);
    return table;
}

// The cache's name of a directory held open.
std::string held_key(dev_t device, ino_t inode) { return "#" + std::to_string(device) + ":" + std::to_string(inode); }

// Whether the watch's events are exactly `changes`, in order.
bool seen_only(const std::vector<SeenEvent>& seen, std::initializer_list<OwnChange> changes) {
    if (seen.size() != changes.size())
        return false;
    auto event = seen.begin();
    for (const OwnChange& change : changes) {
        const std::uint32_t expected =
            change.change == NameChange::Removed ? (IN_DELETE | IN_MOVED_FROM) : (IN_CREATE | IN_MOVED_TO);
        if (event->mask & IN_Q_OVERFLOW)
            return false;
        if (!(event->mask & expected) || event->name != change.host)
            return false;
        ++event;
    }
    return true;
}

unsigned char entry_type(int fd, std::string_view name);

// Follows one change in `table` of the directory `fd`.
bool follow(NameTable& table, int fd, const OwnChange& change) {
    switch (change.change) {
    case NameChange::Removed: return table.remove(change.host);
    case NameChange::Added: return table.add(change.host, entry_type(fd, change.host));
    case NameChange::Replaced: {
        // The name stays, and so does its short name; only a file of
        // another kind would change what the table holds.
        const auto entry = table.find_host(change.host);
        return entry && entry->type == entry_type(fd, change.host);
    }
    }
    return false;
}

// The d_type a reading gives the entry `name` of the directory `fd`.
unsigned char entry_type(int fd, std::string_view name) {
    struct stat st {};
    if (fstatat(fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    switch (st.st_mode & S_IFMT) {
    case S_IFREG: return DT_REG;
    case S_IFDIR: return DT_DIR;
    case S_IFLNK: return DT_LNK;
    case S_IFIFO: return DT_FIFO;
    case S_IFSOCK: return DT_SOCK;
    case S_IFCHR: return DT_CHR;
    case S_IFBLK: return DT_BLK;
    default: return DT_UNKNOWN;
    }
}

}  // namespace

namespace {

// The table of `cached` for a caller that uses it as `use` says.
std::shared_ptr<const NameTable> handed_out(CachedTable& cached, TableUse use) {
    cached.used = ++use_counter();
    if (use == TableUse::Listing && !cached.table->in_order())
        cached.table = unshared(std::move(cached.table), [](NameTable& t) { t.put_in_order(); });
    return cached.table;
}

// The table `key` while its watch vouches for it: the watch was there
// before the table was read and has seen nothing since, so the directory
// needs no look at its status. None once the table is due to settle,
// which takes the status.
std::optional<std::shared_ptr<const NameTable>> watched_table(const std::string& key, TableUse use) {
    auto& cache = table_cache();
    const auto it = cache.find(key);
    if (it == cache.end() || !it->second.up_to_date())
        return std::nullopt;
    unsettled_watches().take_events(cache, true);
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (!it->second.up_to_date() || it->second.modified.tv_sec + 2 < now.tv_sec)
        return std::nullopt;
    return handed_out(it->second, use);
}

// The cached table of the directory `st` describes, read again through
// `read` when the directory has changed. `key` names the directory in the
// cache, `watchPath` for inotify.
Result<std::shared_ptr<const NameTable>> cached_table(const std::string& key, const std::string& watchPath,
                                                      const struct stat& st, TableUse use,
                                                      const std::function<Result<NameTable>()>& read) {
    if (!S_ISDIR(st.st_mode))
        return host_error(ENOTDIR);
    auto& cache = table_cache();
    auto& watches = unsettled_watches();
    watches.take_events(cache, true);
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    auto it = cache.find(key);
    if (it != cache.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino
        && same_time(it->second.modified, st.st_mtim)) {
        CachedTable& cached = it->second;
        if (!cached.settled && cached.up_to_date() && st.st_mtim.tv_sec + 2 < now.tv_sec) {
            // The watch saw nothing until the clock left the tick of the
            // last change: from now on a change shows in the time.
            cached.settled = true;
            watches.forget(cached.watch, key);
            cached.watch = -1;
        }
        if (cached.settled || cached.up_to_date())
            return handed_out(cached, use);
    }
    if (it == cache.end() && cache.size() >= kCachedTables) {
        auto oldest = std::min_element(cache.begin(), cache.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        watches.forget(oldest->second.watch, oldest->first);
        cache.erase(oldest);
    }
    CachedTable& slot = cache[key];
    slot.settled = st.st_mtim.tv_sec + 2 < now.tv_sec;
    // The watch starts before the reading, so that what changes during it
    // is seen; watching the same directory again keeps its descriptor.
    const int watch = slot.settled ? -1 : watches.watch(watchPath, key);
    if (slot.watch != watch)
        watches.forget(slot.watch, key);
    slot.watch = watch;
    slot.changed = false;
    slot.seen.clear();
    ++table_reads();
    auto table = read();
    if (!table) {
        watches.forget(slot.watch, key);
        cache.erase(key);
        return table.error();
    }
    slot.device = st.st_dev;
    slot.inode = st.st_ino;
    slot.modified = st.st_mtim;
    slot.used = ++use_counter();
    slot.table = std::make_shared<NameTable>(std::move(*table));
    return std::shared_ptr<const NameTable>(slot.table);
}

}  // namespace

Result<std::shared_ptr<const NameTable>> directory_table(const std::string& directory) {
    // One entry per directory, however its path ends.
    std::string hostDirectory = directory;
    while (hostDirectory.size() > 1 && hostDirectory.back() == '/')
        hostDirectory.pop_back();
    struct stat st {};
    if (stat(hostDirectory.c_str(), &st) != 0)
        return host_error(errno);
    return cached_table(hostDirectory, hostDirectory, st, TableUse::Listing,
                        [&] { return NameTable::read(hostDirectory); });
}

Result<std::shared_ptr<const NameTable>> directory_table_at(const HostDirectory& directory, TableUse use) {
    // Held directories are known by their identity, which no name change
    // can give to another directory.
    const std::string key = held_key(directory.device(), directory.inode());
    if (auto watched = watched_table(key, use))
        return *watched;
    struct stat st {};
    if (fstat(directory.fd(), &st) != 0)
        return host_error(errno);
    return cached_table(key, directory.proc_path(), st, use, [&]() -> Result<NameTable> {
        const int fd = openat(directory.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return host_error(errno);
        return NameTable::read_fd_owned(fd);
    });
}

void follow_own_changes(int directoryFd, std::initializer_list<OwnChange> changes) {
    struct stat st {};
    if (fstat(directoryFd, &st) != 0)
        return;
    auto& cache = table_cache();
    const auto it = cache.find(held_key(st.st_dev, st.st_ino));
    if (it == cache.end())
        return;
    unsettled_watches().take_events(cache);
    CachedTable& cached = it->second;
    // The watch was there before the changes (it is never set up again
    // while the table stays), and saw nothing else since the table was
    // last known to be up to date: the table and the changes are the
    // directory as it is, apart from what changes after the fstat above,
    // which the watch will show.
    bool followed = cached.watch >= 0 && !cached.changed && seen_only(cached.seen, changes);
    if (followed) {
        cached.table = unshared(std::move(cached.table), [&](NameTable& table) {
            for (const OwnChange& change : changes)
                followed = followed && follow(table, directoryFd, change);
        });
    }
    if (!followed) {
        unsettled_watches().forget(cached.watch, it->first);
        cache.erase(it);
        return;
    }
    cached.seen.clear();
    cached.modified = st.st_mtim;
    cached.settled = false;
}

void follow_own_rename(int fromFd, std::string_view fromName, int toFd, std::string_view toName, Replacing replacing) {
    const NameChange added = replacing == Replacing::Yes ? NameChange::Replaced : NameChange::Added;
    struct stat from {};
    struct stat to {};
    if (fstat(fromFd, &from) == 0 && fstat(toFd, &to) == 0 && from.st_dev == to.st_dev && from.st_ino == to.st_ino) {
        follow_own_changes(fromFd, {{NameChange::Removed, fromName}, {added, toName}});
        return;
    }
    follow_own_changes(fromFd, {{NameChange::Removed, fromName}});
    follow_own_changes(toFd, {{added, toName}});
}

TableEventsScope::TableEventsScope() { unsettled_watches().enter_scope(); }

TableEventsScope::~TableEventsScope() { unsettled_watches().leave_scope(); }

std::uint64_t directory_table_reads() { return table_reads(); }

void clear_directory_tables() {
    for (auto& [dir, table] : table_cache())
        unsettled_watches().forget(table.watch, dir);
    table_cache().clear();
}

}  // namespace platform::dos
