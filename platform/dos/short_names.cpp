#include "platform/dos/short_names.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <ctime>
#include <unordered_set>

namespace platform::dos {

namespace {

// The characters of a short name: letters, digits and the DOS punctuation
// that no shell reads as special.
bool is_short_name_char(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '_': case '-': case '@': case '~': case '!': case '%': case '^': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// The characters an alias takes from a host name: those of a short name,
// without "~", which marks the hash.
bool is_alias_char(char c) { return c != '~' && is_short_name_char(c); }

std::uint64_t fnv1a(std::string_view bytes, unsigned round)
{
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

bool is_legal_short_name(std::string_view name)
{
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

bool is_device_name(std::string_view name)
{
    const std::string base = text::upperAscii(name.substr(0, name.find('.')));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CLOCK$")
        return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1'
        && base[3] <= '9';
}

std::string alias_of(std::string_view hostName, unsigned round)
{
    std::size_t start = 0;
    while (start < hostName.size() && hostName[start] == '.')
        ++start;
    const std::string_view stem = hostName.substr(start);
    const std::size_t lastDot = stem.rfind('.');
    const std::string_view base = lastDot == std::string_view::npos ? stem : stem.substr(0, lastDot);

    std::string basis;
    for (char c : base) {
        if (basis.size() == 2)
            break;
        if (!is_alias_char(c) || (basis.empty() && c == '-'))
            continue;
        basis += text::upperAscii(c);
    }
    if (basis.empty())
        basis.push_back('_');

    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::uint64_t hash = fnv1a(hostName, round) % (36ull * 36 * 36 * 36 * 36);
    std::string code(5, '0');
    for (int i = 4; i >= 0; --i) {
        code[static_cast<std::size_t>(i)] = digits[hash % 36];
        hash /= 36;
    }

    std::string alias;
    alias.reserve(12);
    alias.append(basis);
    alias.push_back('~');
    alias.append(code);
    if (lastDot != std::string_view::npos) {
        std::string extension;
        for (char c : stem.substr(lastDot + 1)) {
            if (extension.size() == 3)
                break;
            if (is_alias_char(c))
                extension += text::upperAscii(c);
        }
        if (!extension.empty()) {
            alias.push_back('.');
            alias.append(extension);
        }
    }
    return alias;
}

NameTable NameTable::from_names(std::vector<std::pair<std::string, unsigned char>> hostNames)
{
    std::sort(hostNames.begin(), hostNames.end());
    NameTable table;
    table.m_entries.reserve(hostNames.size());
    table.m_byDos.reserve(hostNames.size());
    table.m_byHost.reserve(hostNames.size());

    // Legal short names claim their own names first, the first in byte
    // order of those equal without regard to case winning; the rest take
    // aliases, in byte order, so that a clash goes the same way every time.
    std::vector<std::size_t> needAlias;
    for (auto& [host, type] : hostNames) {
        const std::size_t index = table.m_entries.size();
        table.m_entries.push_back(NameEntry{host, std::string(), type});
        table.m_byHost.emplace(host, index);
        if (is_legal_short_name(host) && !is_device_name(host)) {
            std::string dos = text::upperAscii(host);
            if (table.m_byDos.emplace(dos, index).second) {
                table.m_entries[index].dos = std::move(dos);
                continue;
            }
        }
        needAlias.push_back(index);
    }
    for (std::size_t index : needAlias) {
        NameEntry& entry = table.m_entries[index];
        for (unsigned round = 0;; ++round) {
            std::string alias = alias_of(entry.host, round);
            if (table.m_byDos.emplace(alias, index).second) {
                entry.dos = std::move(alias);
                break;
            }
        }
    }
    return table;
}

Result<NameTable> NameTable::read(const std::string& hostDirectory)
{
    DIR* directory = opendir(hostDirectory.c_str());
    if (!directory)
        return host_error(errno);
    std::vector<std::pair<std::string, unsigned char>> names;
    while (dirent* entry = readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        names.emplace_back(std::string(name), entry->d_type);
    }
    closedir(directory);
    return from_names(std::move(names));
}

const NameEntry* NameTable::find_dos(std::string_view dosName) const
{
    auto it = m_byDos.find(text::upperAscii(dosName));
    return it == m_byDos.end() ? nullptr : &m_entries[it->second];
}

const NameEntry* NameTable::find_host(std::string_view hostName) const
{
    auto it = m_byHost.find(std::string(hostName));
    return it == m_byHost.end() ? nullptr : &m_entries[it->second];
}

namespace {

struct CachedTable {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    // A table read within two seconds of the directory's last change is
    // not trusted again: a change in the same tick of the file system's
    // clock (two seconds on FAT) would leave the modification time as it
    // was.
    bool settled = false;
    std::uint64_t used = 0;
    std::shared_ptr<const NameTable> table;
};

constexpr std::size_t kCachedTables = 32;

std::map<std::string, CachedTable>& table_cache()
{
    static std::map<std::string, CachedTable> cache;
    return cache;
}

std::uint64_t& use_counter()
{
    static std::uint64_t counter = 0;
    return counter;
}

}  // namespace

Result<std::shared_ptr<const NameTable>> directory_table(const std::string& directory)
{
    // One entry per directory, however its path ends.
    std::string hostDirectory = directory;
    while (hostDirectory.size() > 1 && hostDirectory.back() == '/')
        hostDirectory.pop_back();
    struct stat st {};
    if (stat(hostDirectory.c_str(), &st) != 0)
        return host_error(errno);
    if (!S_ISDIR(st.st_mode))
        return host_error(ENOTDIR);
    auto& cache = table_cache();
    auto it = cache.find(hostDirectory);
    if (it != cache.end() && it->second.settled && it->second.device == st.st_dev && it->second.inode == st.st_ino
        && it->second.modified.tv_sec == st.st_mtim.tv_sec && it->second.modified.tv_nsec == st.st_mtim.tv_nsec) {
        it->second.used = ++use_counter();
        return it->second.table;
    }
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    auto table = NameTable::read(hostDirectory);
    if (!table)
        return table.error();
    if (it == cache.end() && cache.size() >= kCachedTables) {
        auto oldest = std::min_element(cache.begin(), cache.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        cache.erase(oldest);
    }
    CachedTable& slot = cache[hostDirectory];
    slot.device = st.st_dev;
    slot.inode = st.st_ino;
    slot.modified = st.st_mtim;
    slot.settled = st.st_mtim.tv_sec + 2 < now.tv_sec;
    slot.used = ++use_counter();
    slot.table = std::make_shared<const NameTable>(std::move(*table));
    return slot.table;
}

void clear_directory_tables() { table_cache().clear(); }

}  // namespace platform::dos
