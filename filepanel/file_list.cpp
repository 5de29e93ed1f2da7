#include "filepanel/file_list.h"

#include <algorithm>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/settings.h"
#include "core/shell_state.h"
#include "core/status_log.h"
#include "platform/api.h"
#include "platform/text_case.h"

WORD DriveLineCount = 0;

namespace {

// The search mask with every attribute bit, so that hidden and system
// files, directories and the volume label all come back.
constexpr unsigned kEverything = DOS_A_RDONLY | DOS_A_HIDDEN | DOS_A_SYSTEM | DOS_A_VOLID | DOS_A_SUBDIR | DOS_A_ARCH;

std::uint64_t g_directoryReads = 0;

constexpr std::size_t kLineKeyColumns = 13;

// Walks the entries of the current directory that a listing shows: the
// first one or two entries are skipped while their names begin with "."
// (a root has none). Returns false when the search itself failed.
template <class Visit>
bool ForEachListedEntry(Visit&& visit) {
    ++g_directoryReads;
    dos_find_t found;
    if (dos_findfirst("*.*", kEverything, &found) != 0)
        return dos_lasterror() == DOS_ERROR_NO_MORE_FILES;
    for (int skipped = 0; skipped < 2 && found.name[0] == '.'; ++skipped) {
        if (dos_findnext(&found) != 0)
            return true;
    }
    if (found.name[0] == '.') {
        dos_findclose(&found);
        return true;
    }
    do {
        visit(found);
    } while (dos_findnext(&found) == 0);
    return true;
}

// What DirectorySignature knows of the directory listed last: its path, the
// signature, the watch started just before it was read, and what each entry
// added to the signature, so that an entry changed in place changes the
// signature without the directory being read again.
struct SignatureCache {
    std::string directory;
    std::uint32_t signature = 0;
    int watch = -1;
    bool valid = false;
    std::vector<EntryTerm> terms;  // sorted by name
    bool termsUsable = false;
};

SignatureCache g_cache;

std::uint64_t NameKey(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string CurrentDosDirectory() {
    char buffer[DOS_MAX_PATH];
    if (!dos_getcwd(buffer, sizeof buffer))
        return {};
    return buffer;
}

// Starts a fresh watch on the current directory; the reading that follows
// then describes the directory as of no earlier than the watch's start.
void StartWatch(const std::string& directory) {
    if (g_cache.watch > 0)
        dos_unwatchdir(g_cache.watch);
    g_cache.watch = directory.empty() ? -1 : dos_watchdir(directory.c_str());
    g_cache.directory = directory;
    g_cache.valid = false;
}

EntryTerm MakeEntryTerm(const ListEntry& entry, std::uint32_t term) {
    const std::uint64_t key = NameKey(entry.Name);
    return {static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32), term};
}

bool KeyBefore(const EntryTerm& a, const EntryTerm& b) { return a.name() < b.name(); }

}  // namespace

// The keys are hashes, even in their top bits, so a large listing's terms
// are first dealt into buckets by the top 16 bits, one pass, and each bucket
// of a few is sorted alone.
void SortTermsByKey(std::vector<EntryTerm>& terms) {
    constexpr std::size_t kBuckets = std::size_t{1} << 16;
    if (terms.size() < kBuckets) {
        std::sort(terms.begin(), terms.end(), KeyBefore);
        return;
    }
    auto bucketOf = [](const EntryTerm& t) { return t.keyHigh >> 16; };
    std::vector<std::uint32_t> starts(kBuckets + 1);
    for (const EntryTerm& t : terms)
        ++starts[bucketOf(t) + 1];
    for (std::size_t b = 0; b < kBuckets; ++b)
        starts[b + 1] += starts[b];
    std::vector<EntryTerm> dealt(terms.size());
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (const EntryTerm& t : terms)
        dealt[next[bucketOf(t)]++] = t;
    for (std::size_t b = 0; b < kBuckets; ++b)
        std::sort(dealt.begin() + starts[b], dealt.begin() + starts[b + 1], KeyBefore);
    terms = std::move(dealt);
}

namespace {

void Remember(std::uint32_t signature, bool readable, std::vector<EntryTerm> terms, bool hasVolumeLabel) {
    g_cache.signature = signature;
    g_cache.valid = readable && g_cache.watch > 0;
    SortTermsByKey(terms);
    // Two names with one key (or a volume label, which changes with a file
    // of another name) leave the directory to be read again after a change.
    g_cache.termsUsable =
        std::adjacent_find(terms.begin(), terms.end(),
                           [](const EntryTerm& a, const EntryTerm& b) { return a.name() == b.name(); })
            == terms.end()
        && !hasVolumeLabel;
    g_cache.terms = std::move(terms);
    if (!g_cache.termsUsable)
        g_cache.terms = {};
}

// Brings the signature up to date from the entries that the watch saw
// changing in place; false when the directory must be read again.
bool ApplyInPlaceChanges() {
    if (!g_cache.termsUsable)
        return false;
    std::vector<std::string> names;
    char name[13];
    int more;
    while ((more = dos_dirchange(g_cache.watch, name)) == 1)
        names.emplace_back(name);
    if (more != 0)
        return false;
    for (const std::string& changed : names) {
        const std::uint64_t key = NameKey(changed);
        auto it = std::lower_bound(g_cache.terms.begin(), g_cache.terms.end(), key,
                                   [](const EntryTerm& t, std::uint64_t k) { return t.name() < k; });
        if (it == g_cache.terms.end() || it->name() != key)
            return false;
        dos_find_t found;
        if (dos_findfirst(changed.c_str(), kEverything, &found) != 0)
            return false;
        dos_findclose(&found);
        if (changed != found.name)
            return false;
        const std::uint32_t term = EntrySignature(ToListEntry(found));
        g_cache.signature += term - it->term;
        it->term = term;
    }
    return true;
}

// The names behind the file list's lines, in one block as the reading gave
// them; each line's item data is the number of its name plus one. In
// long-name mode they are the names the entries are reached by (ReachName);
// in 8.3 mode their host names, which the caret's note shows, so that
// moving the caret resolves no path.
struct KeptNames {
    std::string text;
    std::vector<std::uint32_t> at{0};
    bool longNames = false;  // kept by a listing in long-name mode

    std::uint32_t add(std::string_view name) {
        text += name;
        at.push_back(static_cast<std::uint32_t>(text.size()));
        return static_cast<std::uint32_t>(at.size() - 1);
    }
};

KeptNames g_kept;
// The name column of the last build of the list.
std::size_t g_builtNameWidth = 0;
bool g_listBuilt = false;

// The name kept beside a line, read in place, in the mode the list was
// built in; none for a line without one (a drive line).
std::optional<std::string_view> StoredName(int index) {
    if (!Shell.FileListBox)
        return std::nullopt;
    const LRESULT data = SendMessage(Shell.FileListBox, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (data == LB_ERR || data <= 0 || static_cast<std::size_t>(data) >= g_kept.at.size())
        return std::nullopt;
    const auto number = static_cast<std::size_t>(data);
    return std::string_view(g_kept.text).substr(g_kept.at[number - 1], g_kept.at[number] - g_kept.at[number - 1]);
}

// The kept name of a line in long-name mode; none in 8.3 mode.
std::optional<std::string_view> KeptView(int index) {
    if (!dos_getlongnames() || !g_kept.longNames)
        return std::nullopt;
    return StoredName(index);
}

void InsertAt(HWND list, int index, const char* text) {
    SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
}

// Where the person is in the list. A rebuild of the directory the list
// shows (after a box was answered, after the check on regaining the focus)
// puts the caret back on its entry, or on the line that took its place when
// the entry is gone, and keeps the top line, so that nothing moves under the
// person's eyes and the next command acts on the entry they chose. A list of
// another directory starts at its first line.
struct ListPlace {
    std::string directory;
    std::string caretKey;                  // the marker and name columns of the caret's line
    std::optional<std::string> caretName;  // its kept name in long-name mode
    long caret = LB_ERR;
    long top = 0;
};

std::string g_listedDirectory;

ListPlace RememberPlace(HWND list) {
    ListPlace place;
    place.directory = g_listedDirectory;
    place.caret = SendMessage(list, LB_GETCARETINDEX, 0, 0);
    place.top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    if (place.caret != LB_ERR) {
        place.caretKey = ListLineKey(ListBoxLine(list, static_cast<int>(place.caret)));
        place.caretName = KeptNameOfLine(static_cast<int>(place.caret));
    }
    return place;
}

// The line of the entry line that keeps `name`; LB_ERR when none does.
LRESULT FindKeptName(const std::string& name) {
    const int entries = EntryLineCount();
    for (int i = 0; i < entries; ++i)
        if (KeptView(i) == std::string_view(name))
            return i;
    return LB_ERR;
}

void RestorePlace(HWND list, const ListPlace& place, const std::string& directory) {
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    if (place.caret == LB_ERR || count == LB_ERR || count <= 0 || place.directory != directory)
        return;
    // LB_FINDSTRING matches a prefix; the key is the whole name field with its
    // padding, so it finds no other entry.
    LRESULT caret = LB_ERR;
    if (place.caretName)
        caret = FindKeptName(*place.caretName);
    else if (place.caretKey.size() == kLineKeyColumns)
        caret =
            SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(place.caretKey.c_str()));
    if (caret == LB_ERR)
        caret = std::min<LRESULT>(place.caret, count - 1);
    SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::min<LRESULT>(place.top, count - 1)), 0);
    SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(caret), 0);
}

}  // namespace

std::string ListLineKey(const std::string& line) { return line.substr(0, kLineKeyColumns); }

int EntryLineCount() {
    const LRESULT count = SendMessage(Shell.FileListBox, LB_GETCOUNT, 0, 0);
    if (count == LB_ERR || count <= DriveLineCount)
        return 0;
    return static_cast<int>(count - DriveLineCount);
}

std::string ListBoxLine(HWND list, int index) {
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR || length < 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    LRESULT got = SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got == LB_ERR || got < 0 ? 0 : static_cast<std::size_t>(got));
    return text;
}

ListEntry ToListEntry(const dos_find_t& found) {
    ListEntry e;
    e.Attribute = found.attrib;
    e.Time = found.wr_time;
    e.Date = found.wr_date;
    e.Size = found.size;
    e.TrueSize = found.size64;
    e.Name.assign(found.name, strnlen(found.name, sizeof found.name));
    return e;
}

std::string FormatListLine(const dos_find_t& found) { return FormatListLine(ToListEntry(found)); }

std::uint64_t DirectoryReadCount() { return g_directoryReads; }

namespace {

// The entry lines of one reading, with the host names behind them, in two
// blocks of text rather than a string each: a directory may hold a million
// entries, and what a rebuild leaves behind should be its list alone.
struct ListedEntries {
    std::string lines;  // each line followed by a NUL
    std::string hosts;
    std::vector<std::uint32_t> lineAt;
    std::vector<std::uint32_t> hostAt;
    std::vector<std::uint32_t> order;  // indexes in list order

    std::string_view line(std::uint32_t i) const { return {lines.data() + lineAt[i], lineAt[i + 1] - lineAt[i] - 1}; }
    std::string_view host(std::uint32_t i) const { return {hosts.data() + hostAt[i], hostAt[i + 1] - hostAt[i]}; }
    const char* lineText(std::uint32_t i) const { return lines.data() + lineAt[i]; }
};

// A reading of this many entries leaves its temporary blocks to the C
// library's free lists; the program gives them back to the system, so that
// what a large directory keeps is its list alone.
constexpr std::size_t kReturnMemoryFrom = 10000;

void ReturnFreedMemory(std::size_t entries) {
#if defined(__GLIBC__)
    if (entries >= kReturnMemoryFrom)
        malloc_trim(0);
#else
    (void)entries;
#endif
}

// The name an entry is reached by (see ReachName), in `found`.
std::string_view ReachNameOf(const dos_find_t& found) {
    const std::string_view host(found.host_name, strnlen(found.host_name, sizeof found.host_name));
    if (!dos_getlongnames() || host.empty() || host.find('\\') != std::string_view::npos)
        return {found.name, strnlen(found.name, sizeof found.name)};
    return host;
}

// Puts the lines in list order: the kind of each line is read once, so that
// a comparison of two lines of one kind goes straight to their names. A
// stable sort gives the order that inserting each line in turn after the
// lines it ties with would give, without moving lines in the list.
void SortListed(ListedEntries& listed, int sortMethod, bool longNames) {
    const std::size_t count = listed.lineAt.size() - 1;
    std::vector<unsigned char> kinds(count);
    listed.order.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        listed.order[i] = i;
        kinds[i] = static_cast<unsigned char>(LineKind(listed.line(i)));
    }
    const auto compare = longNames ? CompareLongListEntriesOfKind : CompareListEntriesOfKind;
    std::stable_sort(listed.order.begin(), listed.order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (kinds[a] != kinds[b])
            return kinds[a] < kinds[b];
        return compare(listed.line(a), listed.host(a), listed.line(b), listed.host(b), sortMethod) < 0;
    });
}

// nameWidth is the name column of long-name lines; 0 makes 8.3 lines.
DirectoryListing ReadEntries(ListedEntries& listed, int sortMethod, std::size_t nameWidth) {
    DirectoryListing listing;
    listed.lineAt.push_back(0);
    listed.hostAt.push_back(0);
    listing.Readable = ForEachListedEntry([&](const dos_find_t& found) {
        ListEntry entry = ToListEntry(found);
        const std::uint32_t term = EntrySignature(entry);
        listing.Signature += term;
        listing.EntryTerms.push_back(MakeEntryTerm(entry, term));
        listing.HasVolumeLabel = listing.HasVolumeLabel || (entry.Attribute & ATTR_VOLUME);
        if (nameWidth)
            AppendLongListLine(listed.lines, entry, found.host_name, nameWidth);
        else
            AppendListLine(listed.lines, entry);
        listed.lines.push_back('\0');
        listed.lineAt.push_back(static_cast<std::uint32_t>(listed.lines.size()));
        if (nameWidth)
            listed.hosts += ReachNameOf(found);
        else
            listed.hosts += found.host_name;
        listed.hostAt.push_back(static_cast<std::uint32_t>(listed.hosts.size()));
        if (entry.Attribute & ATTR_DIRECTORY) {
            ++listing.Subdirectories;
        } else if (!(entry.Attribute & ATTR_VOLUME)) {
            ++listing.Files;
            listing.TotalBytes += entry.TrueSize;
        }
    });
    SortListed(listed, sortMethod, nameWidth != 0);
    return listing;
}

void KeepNameOfLine(HWND list, LRESULT index, std::uint32_t number) {
    if (index >= 0)
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(number));
}

}  // namespace

std::string ReachName(const dos_find_t& found) { return std::string(ReachNameOf(found)); }

int FindEntryLine(const std::string& name) { return static_cast<int>(FindKeptName(name)); }

std::optional<std::string> KeptNameOfLine(int index) {
    const std::optional<std::string_view> kept = KeptView(index);
    return kept ? std::optional<std::string>(*kept) : std::nullopt;
}

std::string EntryNameOfLine(int index, std::string_view line) {
    if (std::optional<std::string> kept = KeptNameOfLine(index))
        return *kept;
    return ListLineName(line);
}

std::size_t BuiltNameColumnWidth() { return g_builtNameWidth; }

bool FileListBuilt() { return g_listBuilt; }

std::size_t ListNameColumnWidth() {
    RECT client{};
    if (!Shell.FileListBox || Shell.BaseX <= 0)
        return SHORT_NAME_COLUMN;
    GetClientRect(Shell.FileListBox, &client);
    return NameColumnWidth((client.right - client.left) / Shell.BaseX);
}

DirectoryListing BuildEntryLines(std::vector<std::string>& lines, int sortMethod) {
    ListedEntries listed;
    DirectoryListing listing = ReadEntries(listed, sortMethod, dos_getlongnames() ? SHORT_NAME_COLUMN : 0);
    lines.clear();
    lines.reserve(listed.order.size());
    for (std::uint32_t i : listed.order)
        lines.emplace_back(listed.line(i));
    return listing;
}

std::string HostNameOfLine(std::string_view line) {
    std::string name = ListLineName(line);
    char host[256];
    if (name.empty() || dos_hostname(name.c_str(), host, sizeof host) != 0)
        return {};
    return host;
}

std::string HostNameOfListLine(int index, std::string_view line) {
    if (!dos_getlongnames() && !g_kept.longNames)
        if (const std::optional<std::string_view> kept = StoredName(index))
            return std::string(*kept);
    return HostNameOfLine(line);
}

std::vector<std::string> BuildDriveLines(const std::string& ignoreDrives) {
    std::vector<std::string> lines;
    const DWORD drives = GetLogicalDrives();
    for (int drive = 0; drive < 26; ++drive) {
        if ((drives & (1u << drive)) == 0)
            continue;
        char letter = static_cast<char>('A' + drive);
        char lower = static_cast<char>('a' + drive);
        if (ignoreDrives.find(letter) != std::string::npos || ignoreDrives.find(lower) != std::string::npos)
            continue;
        UINT type = GetDriveType(drive);
        if (type == DRIVE_REMOVABLE) {
            lines.push_back(FormatDriveLine(letter, DriveKind::Removable, 0));
        } else if (type == DRIVE_FIXED || type == DRIVE_REMOTE) {
            dos_diskfree_t info;
            std::uint64_t freeBytes = 0;
            if (dos_getdiskfree(static_cast<unsigned>(drive + 1), &info) == 0)
                freeBytes = info.avail_bytes;
            lines.push_back(
                FormatDriveLine(letter, type == DRIVE_FIXED ? DriveKind::Fixed : DriveKind::Network, freeBytes));
        }
    }
    return lines;
}

void RefreshFileList(WORD withSummary) {
    HWND list = Shell.FileListBox;
    const ListPlace place = RememberPlace(list);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    DriveLineCount = 0;
    SetCursor(Shell.BusyCursor);

    g_listedDirectory = CurrentDosDirectory();
    g_listBuilt = true;
    StartWatch(g_listedDirectory);
    DirectoryListing listing;
    g_kept = KeptNames();
    {
        const bool longNames = dos_getlongnames() != 0;
        ListedEntries listed;
        g_builtNameWidth = longNames ? ListNameColumnWidth() : 0;
        listing = ReadEntries(listed, UserSettings.SortMethod, g_builtNameWidth);
        for (std::uint32_t i : listed.order) {
            const LRESULT index = SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(listed.lineText(i)));
            KeepNameOfLine(list, index, i + 1);
        }
        g_kept.text = std::move(listed.hosts);
        g_kept.at = std::move(listed.hostAt);
        g_kept.longNames = longNames;
    }
    int failure = listing.Readable ? DOS_ERROR_NONE : dos_lasterror();
    const std::size_t entries = listing.EntryTerms.size();
    Remember(listing.Signature, listing.Readable, std::move(listing.EntryTerms), listing.HasVolumeLabel);
    ReturnFreedMemory(entries);
    Shell.ListSignature = listing.Signature;

    for (const std::string& line : BuildDriveLines(UserSettings.IgnoreDrives)) {
        InsertAt(list, -1, line.c_str());
        ++DriveLineCount;
    }
    RestorePlace(list, place, g_listedDirectory);

    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    Shell.DiskInfoStale = 1;
    SetCursor(Shell.ArrowCursor);

    if (withSummary) {
        std::string text;
        if (listing.Readable)
            text = FormatListSummary(listing.Subdirectories, listing.Files, listing.TotalBytes);
        else if (failure == DOS_ERROR_ACCESS_DENIED)
            text = "  Cannot read this directory: access denied";
        else
            text = "  Cannot read this directory: it is no longer there";
        SetWindowText(Shell.StatusLine, text.c_str());
    }
}

void InsertSortedLine(const char* text, std::string_view hostName) {
    if (!text)
        return;
    HWND list = Shell.FileListBox;
    int method = UserSettings.SortMethod;
    const bool longNames = dos_getlongnames() != 0;
    const std::string host = longNames ? std::string(hostName) : HostNameOfLine(text);
    auto before = [&](int index) {
        std::string line = ListBoxLine(list, index);
        if (longNames)
            return CompareLongListEntries(text, host, line, KeptNameOfLine(index).value_or(""), method) == -1;
        return CompareListEntries(text, host, line, HostNameOfListLine(index, line), method) == -1;
    };
    auto insert = [&](int index) {
        const LRESULT at =
            SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        if (longNames == g_kept.longNames)
            KeepNameOfLine(list, at, g_kept.add(host));
    };
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    // Entry lines end where the drive lines begin.
    int n = count == LB_ERR ? 0 : static_cast<int>(count) - DriveLineCount;
    if (n <= 0) {
        insert(n < 0 || DriveLineCount == 0 ? -1 : 0);
        return;
    }
    if (!before(n - 1)) {
        insert(DriveLineCount ? n : -1);
        return;
    }
    int lo = 0;
    int hi = n - 1;
    for (;;) {
        int mid = (lo + hi + 1) / 2;
        if (mid == lo) {
            insert(before(lo) ? lo : lo + 1);
            return;
        }
        if (before(mid))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
}

namespace {

// The note ShowCaretHostName put in the status line last, so that it clears
// only its own text.
std::string g_shownNote;

}  // namespace

void ShowCaretHostName() {
    HWND list = Shell.FileListBox;
    if (!list || !Shell.StatusLine)
        return;
    LRESULT caret = SendMessage(list, LB_GETCARETINDEX, 0, 0);
    std::string note;
    // A long-name list shows the host names themselves.
    if (caret != LB_ERR && caret >= 0 && !dos_getlongnames()) {
        std::string line = ListBoxLine(list, static_cast<int>(caret));
        note = HostNameNote(line, HostNameOfListLine(static_cast<int>(caret), line));
    }
    char shown[256] = {};
    GetWindowText(Shell.StatusLine, shown, sizeof shown);
    if (!note.empty()) {
        if (note != shown)
            SetWindowText(Shell.StatusLine, note.c_str());
    } else if (!g_shownNote.empty() && g_shownNote == shown) {
        SetWindowText(Shell.StatusLine, "");
    }
    g_shownNote = note;
}

std::uint32_t DirectorySignature() {
    std::string directory = CurrentDosDirectory();
    if (g_cache.valid && g_cache.directory == directory) {
        int changed = dos_dirchanged(g_cache.watch);
        if (changed == 0 || (changed == 1 && ApplyInPlaceChanges()))
            return g_cache.signature;
    }

    StartWatch(directory);
    std::uint32_t signature = 0;
    std::vector<EntryTerm> terms;
    bool hasVolumeLabel = false;
    bool readable = ForEachListedEntry([&](const dos_find_t& found) {
        ListEntry entry = ToListEntry(found);
        const std::uint32_t term = EntrySignature(entry);
        signature += term;
        terms.push_back(MakeEntryTerm(entry, term));
        hasVolumeLabel = hasVolumeLabel || (entry.Attribute & ATTR_VOLUME);
    });
    Remember(signature, readable, std::move(terms), hasVolumeLabel);
    return signature;
}

std::string ReadCurrentDirectory() {
    char buffer[DOS_MAX_PATH] = {};
    if (!dos_getcwd(buffer, sizeof buffer))
        return Shell.CurrentDirectory;
    return std::string(buffer).substr(0, MaxDirectoryText());
}

int ChangeDirectory(std::string& currentDirectory, const char* target, HWND ownerWindow) {
    char full[DOS_MAX_PATH];
    if (!target || !dos_fullpath(full, target, sizeof full) || std::strlen(full) > MaxDirectoryText()) {
        if (UserSettings.Beep)
            SignalTaskDone();
        return -1;
    }
    SetCursor(Shell.BusyCursor);

    using platform::text::upperAscii;
    if (full[0] && full[1] == ':'
        && (currentDirectory.empty() || upperAscii(full[0]) != upperAscii(currentDirectory[0]))) {
        int drive = upperAscii(full[0]) - 64;
        dos_chdrive(drive);
        Shell.CurrentDriveFixed = GetDriveType(drive - 1) == DRIVE_FIXED;
        Shell.DiskInfoStale = 1;
    }

    bool bareDrive = full[0] && full[1] && full[1] != '.' && full[2] == '\0';
    if (!bareDrive && dos_chdir(full) != 0) {
        MessageBox(ownerWindow, "Cannot locate specified directory.", "Bad Directory", MB_ICONEXCLAMATION | MB_OK);
        ShowStatus("%s", "");
        SetCursor(Shell.ArrowCursor);
        return -1;
    }

    currentDirectory = CurrentDosDirectory().substr(0, MaxDirectoryText());
    Shell.ShownPath = currentDirectory;
    RefreshFileList(1);
    SetWindowText(Shell.PathLabel, currentDirectory.c_str());
    SetFocus(Shell.FileListBox);
    SetCursor(Shell.ArrowCursor);
    return 0;
}
