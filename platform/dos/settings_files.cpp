#include "platform/dos/settings_files.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/dos/host_changes.h"
#include "platform/dos/paths.h"
#include "platform/dos/prefix.h"

namespace fs = std::filesystem;

namespace platform::dos {

std::optional<std::string> settings_host_path(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string_view::npos)
        return std::string(name);
    std::string dosPath(name);
    if (name.find('\\') == std::string_view::npos && name.find(':') == std::string_view::npos)
        dosPath = std::string(kWindowsDirectory) + "\\" + dosPath;
    auto host = host_file(dosPath, PathKind::File);
    if (!host)
        return std::nullopt;
    return host->path.string();
}

namespace {

// What tells one state of a file from another.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    static FileState of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
    bool operator==(const FileState& other) const {
        return device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
    // Whether the file's clock has left the tick of its last change, so
    // that a further change shows in its times.
    bool settled(const struct timespec& now) const {
        return modified.tv_sec + 2 < now.tv_sec && changed.tv_sec + 2 < now.tv_sec;
    }
};

struct KeptFile {
    std::string host;
    bool present = false;
    FileState state;
    // Whether the watch sees every change of the file's content.
    bool contentWatched = false;
    std::shared_ptr<const IniText> text;
};

// The directories whose watch vouches for a name, and whether it covers
// the content of the file too.
struct Way {
    std::vector<fs::path> directories;  // the file's own directory last
    bool contentWatched = false;
};

constexpr std::uint32_t kEntryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kContentEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;

// Whether the name is one the cache can keep: a host path, a bare name or
// a full DOS path. A relative path depends on the current directory.
bool keepable(std::string_view name) {
    if (name.empty())
        return false;
    if (name.find('/') != std::string_view::npos)
        return true;
    if (name.find('\\') == std::string_view::npos && name.find(':') == std::string_view::npos)
        return true;
    return name.size() >= 3 && name[1] == ':' && name[2] == '\\';
}

// The drive a DOS name is on: its letter, or C for the Windows directory.
int drive_of(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') {
        const char letter = static_cast<char>(name[0] & ~0x20);
        return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
    }
    return 2;
}

Way way_of(std::string_view name, const std::string& host) {
    Way way;
    const fs::path file(host);
    const fs::path parent = file.parent_path();
    if (name.find('/') == std::string_view::npos) {
        const auto root = drive_root(drive_of(name));
        if (!root)
            return {};
        way.directories.push_back(prefix_directory() / "dosdevices");
        if (path_starts_with(parent, *root)) {
            fs::path directory = *root;
            way.directories.push_back(directory);
            for (const fs::path& part : parent.lexically_relative(*root)) {
                if (part.empty() || part == ".")
                    continue;
                directory /= part;
                way.directories.push_back(directory);
            }
        } else {
            way.directories.push_back(*root);
            way.directories.push_back(parent);
        }
    } else {
        way.directories.push_back(parent);
    }
    if (way.directories.back() != parent)
        way.directories.push_back(parent);
    struct stat st {};
    way.contentWatched = lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode);
    return way;
}

class SettingsCache {
public:
    ~SettingsCache() {
        if (m_fd >= 0)
            close(m_fd);
    }

    std::shared_ptr<const IniText> get(std::string_view name) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!keepable(name))
            return read_text(settings_host_path(name), nullptr);
        take_events();
        const std::string key = std::string(name) + (name_mode() == NameMode::Long ? "\1L" : "\1S");
        if (auto it = m_kept.find(key); it != m_kept.end()) {
            if (still_true(it->second))
                return it->second.text;
            m_kept.erase(it);
        }
        return load(key, name);
    }

    void forget() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_kept.clear();
    }

private:
    // Forgets every kept file once the watch has seen anything; whether it
    // had.
    bool take_events() {
        if (m_fd < 0)
            return false;
        const bool any = read_waiting_events(m_fd);
        if (any) {
            m_kept.clear();
            // A directory that went took its watch with it: watch afresh.
            m_watched.clear();
        }
        return any;
    }

    bool still_true(const KeptFile& kept) const {
        struct stat st {};
        const bool present = stat(kept.host.c_str(), &st) == 0;
        if (present != kept.present)
            return false;
        if (!present)
            return true;
        if (!(FileState::of(st) == kept.state))
            return false;
        if (kept.contentWatched)
            return true;
        const struct timespec now = file_clock_now();
        return kept.state.settled(now);
    }

    enum class Watched { No, Newly, Already };

    // Watches the way of a name: not at all when some of it cannot be
    // watched, or whether the whole way was watched already.
    Watched watch(const Way& way) {
        if (way.directories.empty())
            return Watched::No;
        if (m_fd < 0)
            m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0)
            return Watched::No;
        Watched result = Watched::Already;
        for (std::size_t i = 0; i < way.directories.size(); ++i) {
            const bool own = i + 1 == way.directories.size();
            const std::uint32_t events = own ? kEntryEvents | kContentEvents : kEntryEvents;
            const std::string& path = way.directories[i].native();
            auto known = m_watched.find(path);
            if (known != m_watched.end() && (known->second & events) == events)
                continue;
            if (known == m_watched.end() && !changes_are_reported(path))
                return Watched::No;
            if (inotify_add_watch(m_fd, path.c_str(), events | IN_MASK_ADD) < 0)
                return Watched::No;
            m_watched[path] |= events;
            result = Watched::Newly;
        }
        return result;
    }

    std::shared_ptr<const IniText> load(const std::string& key, std::string_view name) {
        auto host = settings_host_path(name);
        if (!host)
            return nullptr;
        const Way way = way_of(name, *host);
        const Watched watched = watch(way);
        if (watched == Watched::No)
            return read_text(host, nullptr);
        if (watched == Watched::Newly) {
            // The name is resolved again under the watch, so that a change
            // between the first resolution and the watch is not missed.
            auto again = settings_host_path(name);
            if (again != host)
                return read_text(again, nullptr);
        } else if (take_events()) {
            // The way was watched all along, and something changed on it
            // while the name was being resolved.
            return read_text(settings_host_path(name), nullptr);
        }
        KeptFile kept;
        kept.host = *host;
        kept.contentWatched = way.contentWatched;
        struct stat st {};
        kept.text = read_text(host, &st);
        kept.present = kept.text != nullptr;
        if (!kept.present) {
            // Only a missing file can be kept as missing: a file that is
            // there but cannot be read is tried again.
            if (stat(host->c_str(), &st) == 0 || errno != ENOENT || !kept.contentWatched)
                return nullptr;
        } else {
            kept.state = FileState::of(st);
        }
        m_kept[key] = kept;
        return kept.text;
    }

    static std::shared_ptr<const IniText> read_text(const std::optional<std::string>& host, struct stat* state) {
        if (!host)
            return nullptr;
        auto bytes = read_ini_file(*host, state);
        if (!bytes)
            return nullptr;
        return std::make_shared<const IniText>(std::move(*bytes));
    }

    std::mutex m_lock;
    int m_fd = -1;
    std::map<std::string, std::uint32_t> m_watched;  // directory -> the events asked for
    std::map<std::string, KeptFile> m_kept;          // name and mode -> the file
};

SettingsCache& cache() {
    static SettingsCache kept;
    return kept;
}

}  // namespace

std::shared_ptr<const IniText> settings_file(std::string_view name) { return cache().get(name); }

void forget_settings_files() { cache().forget(); }

}  // namespace platform::dos
