// Find first / find next.
//
// A search reads the short-name table of its directory once, when it
// starts, and then looks at one host entry per match as the program asks
// for them, so a listing costs one table and, per entry, one stat and one
// read of the stored attributes. Those two calls are most of what listing a
// large directory costs, and they wait for the kernel rather than for this
// process: a search over many names looks at all of them when it starts,
// on a few threads that do nothing else and are gone before the first
// entry is returned, so the program still sees one search in one thread.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/dos/attributes.h"
#include "platform/dos/dates.h"
#include "platform/dos/dos.h"
#include "platform/dos/long_names.h"
#include "platform/dos/paths.h"
#include "platform/dos/prefix.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"
#include "platform/dos/volume.h"
#include "platform/text_case.h"

namespace platform::dos {

namespace {

// A pattern in the form DOS matches it: eight name and three extension
// positions, "*" filling the rest of its part with "?", and a "?" matching
// any character or the blank after the end.
struct Pattern {
    char name[8];
    char extension[3];

    static Pattern parse(std::string_view text) {
        Pattern pattern;
        std::memset(pattern.name, ' ', sizeof pattern.name);
        std::memset(pattern.extension, ' ', sizeof pattern.extension);
        const std::size_t dot = text.rfind('.');
        fill(text.substr(0, dot), pattern.name, 8);
        if (dot != std::string_view::npos)
            fill(text.substr(dot + 1), pattern.extension, 3);
        return pattern;
    }

    bool matches(std::string_view dosName) const {
        const std::size_t dot = dosName.find('.');
        const std::string_view base = dosName.substr(0, dot);
        const std::string_view ext = dot == std::string_view::npos ? std::string_view() : dosName.substr(dot + 1);
        return part_matches(name, 8, base) && part_matches(extension, 3, ext);
    }

    bool has_wildcards() const {
        return std::find(name, name + 8, '?') != name + 8 || std::find(extension, extension + 3, '?') != extension + 3;
    }

    // Whether "." and ".." match: every name position is "?", and the
    // extension is all "?" or none.
    bool matches_dot_entries() const {
        auto is = [](char wanted) { return [wanted](char c) { return c == wanted; }; };
        return std::all_of(name, name + 8, is('?'))
               && (std::all_of(extension, extension + 3, is('?')) || std::all_of(extension, extension + 3, is(' ')));
    }

private:
    static void fill(std::string_view part, char* out, std::size_t width) {
        std::size_t at = 0;
        for (char c : part) {
            if (at == width)
                break;
            if (c == '*') {
                while (at < width)
                    out[at++] = '?';
                break;
            }
            out[at++] = text::upperAscii(c);
        }
    }

    static bool part_matches(const char* pattern, std::size_t width, std::string_view part) {
        if (part.size() > width)
            return false;
        for (std::size_t i = 0; i < width; ++i) {
            const char c = i < part.size() ? part[i] : ' ';
            if (pattern[i] != '?' && pattern[i] != c)
                return false;
        }
        return true;
    }
};

enum class Step { Label, Dot, DotDot, Entries, Done };

// What a search learnt of one host entry.
struct EntryFacts {
    std::uint64_t size = 0;
    std::time_t modified = 0;
    unsigned char attrib = 0;
    bool present = false;  // false: gone since the table was read
    bool isLink = false;
};

struct Search {
    // The directory searched and its parent, held open; the paths name
    // them through /proc ("/proc/self/fd/N/"), for the calls that take a
    // path, so that no name on the way is looked up again.
    DirectoryRef held;
    DirectoryRef heldParent;
    std::string directory;  // with a trailing '/'
    std::string parentDirectory;
    std::shared_ptr<const NameTable> table;
    NameMode mode = NameMode::Short;
    Pattern pattern{};  // 8.3 mode
    // Long-name mode: a pattern with wildcards, else the host name of the
    // one entry the name reaches (empty when it reaches none).
    std::optional<LongPattern> longPattern;
    std::string exactHost;
    unsigned attrib = 0;
    bool isRoot = false;
    int drive = 0;
    int directoryFd = -1;
    Step step = Step::Label;
    std::size_t next = 0;
    // Facts of every entry of the table, looked at when the search started;
    // empty when the search looks at each entry as it comes to it.
    std::vector<EntryFacts> facts;

    Search() = default;
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
};

constexpr std::size_t kOpenSearches = 64;

std::map<std::uint32_t, std::unique_ptr<Search>>& searches() {
    static std::map<std::uint32_t, std::unique_ptr<Search>> open;
    return open;
}

std::uint32_t g_nextSearch = 1;

bool name_matches(const Search& search, const NameEntry& name) {
    if (search.mode == NameMode::Short)
        return search.pattern.matches(name.dos);
    if (search.longPattern)
        return search.longPattern->matches(name.host);
    return name.host == search.exactHost;
}

// Whether "." (or "..") is listed.
bool dot_entry_matches(const Search& search, std::string_view dots) {
    if (search.mode == NameMode::Short)
        return search.pattern.matches_dot_entries();
    return search.longPattern && search.longPattern->matches(dots);
}

bool has_wildcards(const Search& search) {
    return search.mode == NameMode::Short ? search.pattern.has_wildcards() : search.longPattern.has_value();
}

void set_sizes(dos_find_t* entry, std::uint64_t size) {
    entry->size64 = size;
    entry->size = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(size);
}

void set_name(dos_find_t* entry, std::string_view name) {
    const std::size_t length = std::min<std::size_t>(name.size(), sizeof entry->name - 1);
    std::memcpy(entry->name, name.data(), length);
    entry->name[length] = '\0';
}

void set_host_name(dos_find_t* entry, std::string_view name) {
    const std::size_t length = std::min<std::size_t>(name.size(), sizeof entry->host_name - 1);
    std::memcpy(entry->host_name, name.data(), length);
    entry->host_name[length] = '\0';
}

void set_time(dos_find_t* entry, std::time_t t) {
    const PackedTime packed = pack_time(t);
    entry->wr_date = packed.date;
    entry->wr_time = packed.time;
}

bool fill_directory_entry(dos_find_t* entry, const std::string& hostDirectory, std::string_view name) {
    struct stat st {};
    if (stat(hostDirectory.c_str(), &st) != 0)
        return false;
    *entry = dos_find_t{};
    entry->attrib = static_cast<BYTE>(read_attributes(hostDirectory) | DOS_A_SUBDIR);
    set_time(entry, st.st_mtim.tv_sec);
    set_name(entry, name);
    set_host_name(entry, name);
    return true;
}

// Hidden, system and directory entries need their bit in the mask.
bool admitted(unsigned attrib, unsigned mask) {
    const unsigned special = attrib & (DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_SUBDIR);
    return (special & ~mask) == 0;
}

// Looks at `name` in the searched directory, open as `directoryFd`.
EntryFacts look_at(const NameEntry& name, int directoryFd) {
    EntryFacts facts;
    const char* host = name.host.data();  // ends in a NUL in the table
    struct stat linkStat {};
    if (fstatat(directoryFd, host, &linkStat, AT_SYMLINK_NOFOLLOW) != 0)
        return facts;
    struct stat targetStat = linkStat;
    bool targetOk = true;
    facts.isLink = S_ISLNK(linkStat.st_mode);
    if (facts.isLink)
        targetOk = fstatat(directoryFd, host, &targetStat, 0) == 0;
    facts.attrib = static_cast<unsigned char>(read_attributes(directoryFd, host, linkStat, targetStat, targetOk));
    // A link that leads nowhere (dangling, or a loop) shows as an empty file
    // with the link's own date.
    const struct stat& shown = targetOk ? targetStat : linkStat;
    facts.modified = shown.st_mtim.tv_sec;
    facts.size = (facts.attrib & DOS_A_SUBDIR) || !targetOk ? 0 : static_cast<std::uint64_t>(shown.st_size);
    facts.present = true;
    return facts;
}

// Below this many names a search looks at each entry as it comes to it.
constexpr std::size_t kLookAheadFrom = 2048;
constexpr std::size_t kNamesPerThread = 1024;
constexpr unsigned kMostThreads = 8;

// Looks at every entry of a large directory that the pattern matches, on a
// few threads at once. Nothing else runs meanwhile: the threads read the
// table and the attributes kept for the session, and write only their own
// slots.
void look_ahead(Search& search) {
    const NameTable& entries = *search.table;
    if (entries.size() < kLookAheadFrom || search.attrib == DOS_A_VOLID || !has_wildcards(search))
        return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({cores, kMostThreads, entries.size() / kNamesPerThread});
    if (threads < 2)
        return;
    search.facts.assign(entries.size(), EntryFacts{});
    auto work = [&search, &entries, threads](std::size_t part) {
        // Each thread looks through a descriptor of its own for the same
        // directory: every *at call takes a reference on its descriptor's
        // file, and threads sharing one wait on each other for it.
        const int own = openat(search.directoryFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int directoryFd = own >= 0 ? own : search.directoryFd;
        const std::size_t end = entries.size() * (part + 1) / threads;
        for (std::size_t i = entries.size() * part / threads; i < end; ++i) {
            const NameEntry name = entries.entry(i);
            if (name_matches(search, name))
                search.facts[i] = look_at(name, directoryFd);
        }
        if (own >= 0)
            close(own);
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t part = 1; part < threads; ++part)
            helpers.emplace_back(work, part);
    } catch (const std::system_error&) {
        // No more threads to be had: the rest is looked at as it comes.
        for (auto& helper : helpers)
            helper.join();
        search.facts = {};
        return;
    }
    work(0);
    for (auto& helper : helpers)
        helper.join();
}

// Produces the next entry of the search, or false at its end.
bool advance(Search& search, dos_find_t* entry) {
    const bool labelOnly = search.attrib == DOS_A_VOLID;
    for (;;) {
        switch (search.step) {
        case Step::Label:
            search.step = labelOnly ? Step::Done : Step::Dot;
            if (search.isRoot && (search.attrib & DOS_A_VOLID)) {
                if (auto label = volume_label(search.drive)) {
                    *entry = dos_find_t{};
                    entry->attrib = DOS_A_VOLID;
                    set_name(entry, label->text);
                    set_host_name(entry, label->text);
                    set_time(entry, label->modified);
                    return true;
                }
            }
            break;
        case Step::Dot:
            search.step = Step::DotDot;
            if (!search.isRoot && (search.attrib & DOS_A_SUBDIR) && dot_entry_matches(search, ".")
                && fill_directory_entry(entry, search.directory, "."))
                return true;
            break;
        case Step::DotDot:
            search.step = Step::Entries;
            if (!search.isRoot && (search.attrib & DOS_A_SUBDIR) && dot_entry_matches(search, "..")
                && fill_directory_entry(entry, search.parentDirectory, ".."))
                return true;
            break;
        case Step::Entries: {
            const NameTable& entries = *search.table;
            while (search.next < entries.size()) {
                const std::size_t index = search.next++;
                const NameEntry name = entries.entry(index);
                if (!name_matches(search, name))
                    continue;
                EntryFacts looked;
                const EntryFacts& facts =
                    search.facts.empty() ? (looked = look_at(name, search.directoryFd)) : search.facts[index];
                if (!facts.present || !admitted(facts.attrib, search.attrib))
                    continue;
                *entry = dos_find_t{};
                entry->attrib = facts.attrib;
                set_time(entry, facts.modified);
                set_sizes(entry, facts.size);
                set_name(entry, name.dos);
                set_host_name(entry, name.host);
                entry->is_link = facts.isLink ? 1 : 0;
                return true;
            }
            search.step = Step::Done;
            search.facts = {};
            break;
        }
        case Step::Done: return false;
        }
    }
}

}  // namespace

void clear_searches() { searches().clear(); }

}  // namespace platform::dos

using namespace platform::dos;

int dos_findfirst(const char* pattern, unsigned attrib, dos_find_t* entry) {
    if (!pattern || !entry)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto path = resolve_dos_path(pattern, PathKind::File);
    if (!path)
        return fail(path.error());
    std::string last = "*.*";
    DosPath directory = *path;
    if (!directory.is_root()) {
        last = directory.names.back();
        directory.names.pop_back();
    }
    auto held = open_directory(directory, Links::Trusted);
    if (!held)
        return fail(held.error().code == DOS_ERROR_FILE_NOT_FOUND ? Error{DOS_ERROR_PATH_NOT_FOUND, 0} : held.error());
    auto search = std::make_unique<Search>();
    search->held = *held;
    search->directory = search->held->proc_path() + "/";
    search->mode = path->mode;
    search->pattern = Pattern::parse(last);
    if (search->mode == NameMode::Long && LongPattern(last).has_wildcards())
        search->longPattern.emplace(last);
    search->attrib = attrib;
    search->isRoot = directory.is_root();
    search->drive = directory.drive;
    if (!search->isRoot) {
        if (auto parent = open_directory(directory.parent(), Links::Trusted))
            search->heldParent = *parent;
        search->parentDirectory = search->heldParent ? search->heldParent->proc_path() : search->directory;
    }
    search->directoryFd = search->held->fd();
    auto table = directory_table_at(*search->held);
    if (!table)
        return fail(table.error().host == EACCES ? Error{DOS_ERROR_ACCESS_DENIED, EACCES}
                                                 : Error{DOS_ERROR_PATH_NOT_FOUND, table.error().host});
    search->table = *table;
    if (search->mode == NameMode::Long && !search->longPattern) {
        if (auto reached = find_entry(*search->table, last, NameMode::Long))
            search->exactHost = std::string(reached->host);
    }
    look_ahead(*search);

    auto& open = searches();
    const std::uint32_t id = g_nextSearch++;
    if (g_nextSearch == 0)
        g_nextSearch = 1;
    if (!advance(*search, entry))
        return fail(DOS_ERROR_NO_MORE_FILES);
    entry->search = id;
    // Programs seldom close a search that they leave before its end; the
    // oldest open one makes room for a new one.
    while (open.size() >= kOpenSearches)
        open.erase(open.begin());
    open.emplace(id, std::move(search));
    return 0;
}

int dos_findnext(dos_find_t* entry) {
    if (!entry)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto& open = searches();
    auto it = open.find(entry->search);
    if (it == open.end())
        return fail(DOS_ERROR_NO_MORE_FILES);
    const std::uint32_t id = entry->search;
    if (!advance(*it->second, entry)) {
        open.erase(it);
        return fail(DOS_ERROR_NO_MORE_FILES);
    }
    entry->search = id;
    return 0;
}

void dos_findclose(dos_find_t* entry) {
    if (entry)
        searches().erase(entry->search);
}

int dos_hostname(const char* path, char* buffer, int size) {
    if (!path || !buffer || size <= 0)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    auto dos = resolve_dos_path(path, PathKind::File);
    if (!dos)
        return fail(dos.error());
    if (dos->is_root())
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    auto host = host_entry(*dos);
    if (!host)
        return fail(host.error());
    if (!host->exists)
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    const std::string& name = host->name;
    if (name.size() + 1 > static_cast<std::size_t>(size))
        return fail(DOS_ERROR_INVALID_PARAMETER);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 0;
}

int dos_dospath(const char* hostPath, char* buffer, int size) {
    if (!hostPath || !*hostPath || !buffer || size <= 0)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    std::error_code ec;
    if (!std::filesystem::exists(hostPath, ec))
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    const auto dos = dos_path_of_host(hostPath);
    if (!dos)
        return fail(DOS_ERROR_PATH_NOT_FOUND);
    if (dos->size() + 1 > static_cast<std::size_t>(size))
        return fail(DOS_ERROR_INVALID_PARAMETER);
    std::memcpy(buffer, dos->c_str(), dos->size() + 1);
    return 0;
}
