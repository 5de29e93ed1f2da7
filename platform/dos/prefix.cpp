#include "platform/dos/prefix.h"

#include <fcntl.h>
#include <limits.h>
#include <time.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/attributes.h"
#include "platform/dos/host_changes.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings_files.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"

namespace fs = std::filesystem;

namespace platform::dos {

namespace {

TemplateWriter& template_writer() {
    static TemplateWriter writer;
    return writer;
}

std::string home_directory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

bool exists_no_follow(const fs::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

struct ServicesHolder {
    bool ready = false;
    ServiceState state;
};

ServicesHolder& holder() {
    static ServicesHolder h;
    return h;
}

int first_drive() {
    for (int drive = 0; drive < 26; ++drive) {
        if (drive_root(drive))
            return drive;
    }
    return 2;
}

// The longest start directory `mode` writes.
std::size_t longest_directory(NameMode mode) { return mode == NameMode::Long ? kMaxLongPath : kMaxDirectoryPath; }

// Makes the host start directory the current one as `mode` writes paths;
// where it has no such path, the first drive's root stands in (false).
// Whatever start was current before is left.
bool take_start_directory(ServiceState& state, NameMode mode) {
    const auto previous = static_cast<std::size_t>(state.currentDrive);
    state.currentDirectories[previous].clear();
    state.held[previous] = HeldDirectory{};
    std::optional<std::string> start;
    if (!state.startHost.empty())
        start = dos_path_of_host(state.startHost, mode);
    if (start && start->size() <= longest_directory(mode)) {
        state.startDirectory = *start;
        const int drive = (*start)[0] - 'A';
        state.currentDrive = drive;
        state.currentDirectories[static_cast<std::size_t>(drive)] = split_at(start->substr(3), '\\');
        return true;
    }
    state.currentDrive = first_drive();
    state.startDirectory = std::string(1, static_cast<char>('A' + state.currentDrive)) + ":\\";
    return false;
}

void set_up(ServiceState& state) {
    (void)ensure_prefix();
    state = ServiceState{};
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec)
        state.startHost = cwd;
    state.startFellBack = !take_start_directory(state, NameMode::Short);
}

}  // namespace

bool path_starts_with(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty())
            continue;  // a trailing separator
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

fs::path prefix_directory() {
    fs::path named;
    if (const char* prefix = std::getenv("PALVERN_PREFIX"); prefix && *prefix)
        named = prefix;
    else if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        named = fs::path(config) / "palvern";
    else
        named = fs::path(home_directory()) / ".config" / "palvern";
    if (named.is_absolute())
        return named;
    // A relative name is taken from the directory the program started in,
    // once: the host directory moves with the DOS current directory.
    static fs::path lastNamed;
    static fs::path lastAbsolute;
    if (named != lastNamed) {
        std::error_code ec;
        lastNamed = named;
        lastAbsolute = fs::absolute(named, ec);
        if (ec)
            lastAbsolute = named;
    }
    return lastAbsolute;
}

fs::path windows_directory_host() {
    // The Windows directory is always C:\WINDOWS; where drive C has been
    // pointed elsewhere it is WINDOWS below that drive's root.
    if (auto root = drive_root(2)) {
        if (auto table = directory_table(root->string()); table) {
            if (auto entry = (*table)->find_dos("WINDOWS"))
                return *root / entry->host;
        }
        return *root / "WINDOWS";
    }
    return prefix_directory() / "drive_c" / "WINDOWS";
}

Status ensure_prefix() {
    const fs::path prefix = prefix_directory();
    const fs::path devices = prefix / "dosdevices";
    std::error_code ec;
    const bool firstUse = !exists_no_follow(devices);
    if (firstUse) {
        fs::create_directories(devices, ec);
        if (ec)
            return host_error(ec.value());
        struct Link {
            const char* name;
            std::string target;
        };
        const Link links[] = {{"c:", "../drive_c"}, {"h:", home_directory()}, {"z:", "/"}};
        for (const Link& link : links) {
            const fs::path at = devices / link.name;
            if (!exists_no_follow(at) && symlink(link.target.c_str(), at.c_str()) != 0)
                return host_error(errno);
        }
        const fs::path windows = prefix / "drive_c" / "WINDOWS";
        if (!exists_no_follow(windows)) {
            fs::create_directories(windows, ec);
            if (ec)
                return host_error(ec.value());
        }
    }
    if (template_writer()) {
        const fs::path windows = windows_directory_host();
        if (fs::is_directory(windows, ec))
            template_writer()(windows);
    }
    return ok_status();
}

void set_template_writer(TemplateWriter writer) { template_writer() = std::move(writer); }

namespace {

// The directory `link` leads to, with every link on the way followed, as the
// kernel resolves it: opened without access and named by /proc, which takes
// three calls where resolving it a component at a time takes one per
// component (and every DOS call resolves its drive). Elsewhere, or when
// /proc is not mounted, the path is resolved a component at a time.
std::optional<fs::path> resolved_directory(const fs::path& link) {
    const int fd = open(link.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char target[PATH_MAX + 1];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(self.c_str(), target, sizeof target - 1);
    close(fd);
    if (length > 0 && target[0] == '/')
        return fs::path(std::string(target, static_cast<std::size_t>(length)));
    std::error_code ec;
    fs::path root = fs::canonical(link, ec);
    if (ec || !fs::is_directory(root, ec))
        return std::nullopt;
    return root;
}

}  // namespace

namespace {

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// One drive as the drive table knows it: whether dosdevices/ holds its
// link (under which name), and the root it led to with that root's
// identity.
struct DriveLink {
    std::string name;  // "c:" or "C:"; empty for no link
    std::optional<fs::path> root;
    dev_t device = 0;
    ino_t inode = 0;
};

// The drives of the prefix, read once and kept while dosdevices/ is as it
// was: its identity and its modification and change times, which every
// link added, removed or replaced moves. A table read within two seconds
// of the folder's last change is read again on the next use, since a
// change within the same tick of the file system's clock would leave the
// times as they were. A kept root is checked on each use by the identity
// of the directory its link leads to now, so a target removed or replaced
// (or a link above it pointed elsewhere) is seen at once.
struct DriveTable {
    fs::path devices;
    bool settled = false;
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    struct timespec changed {};
    std::array<DriveLink, 26> drives;
};

std::optional<DriveTable>& kept_drive_table() {
    static std::optional<DriveTable> table;
    return table;
}

// What the current DOS call has looked at already (see DriveLookScope).
struct DriveLooks {
    int depth = 0;
    bool table = false;       // dosdevices/ checked
    std::uint32_t links = 0;  // the drives whose link was checked
    std::uint32_t found = 0;  // ... and led to a directory
};

DriveLooks& drive_looks() {
    thread_local DriveLooks looks;
    return looks;
}

// Resolves the link `at` of `drive` into the table.
void resolve_drive(const DriveTable& table, DriveLink& drive) {
    drive.root.reset();
    if (drive.name.empty())
        return;
    const fs::path link = table.devices / drive.name;
    drive.root = resolved_directory(link);
    struct stat st {};
    if (drive.root && stat(link.c_str(), &st) == 0) {
        drive.device = st.st_dev;
        drive.inode = st.st_ino;
    } else {
        drive.root.reset();
    }
}

// Reads dosdevices/ into a table: the link of each letter, the lower-case
// name first as the convention writes it.
DriveTable read_drive_table(const fs::path& devices, const struct stat& st) {
    DriveTable table;
    table.devices = devices;
    table.device = st.st_dev;
    table.inode = st.st_ino;
    table.modified = st.st_mtim;
    table.changed = st.st_ctim;
    const struct timespec now = file_clock_now();
    table.settled = st.st_mtim.tv_sec + 2 < now.tv_sec && st.st_ctim.tv_sec + 2 < now.tv_sec;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(devices, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != 2 || name[1] != ':')
            continue;
        const char letter = name[0];
        const bool lower = letter >= 'a' && letter <= 'z';
        if (!lower && !(letter >= 'A' && letter <= 'Z'))
            continue;
        DriveLink& drive = table.drives[static_cast<std::size_t>((lower ? letter - 'a' : letter - 'A'))];
        if (drive.name.empty() || lower)
            drive.name = name;
    }
    for (DriveLink& drive : table.drives)
        resolve_drive(table, drive);
    return table;
}

// A watch on dosdevices/ that vouches for a table read within the tick of
// the directory's last change, when its times alone cannot tell: a start
// right after the prefix was made would read the table on every call.
class DevicesWatch {
public:
    ~DevicesWatch() {
        if (m_fd >= 0)
            close(m_fd);
    }

    // Starts watching `devices` afresh, before the table is read.
    void arm(const fs::path& devices) {
        m_quiet = false;
        if (m_fd < 0)
            m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0 || !changes_are_reported(devices))
            return;
        read_waiting_events(m_fd);
        constexpr std::uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
                                         | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        if (m_wd >= 0)
            inotify_rm_watch(m_fd, m_wd);
        m_wd = inotify_add_watch(m_fd, devices.c_str(), events);
        m_quiet = m_wd >= 0;
    }

    // Whether nothing has changed in the directory since arm().
    bool quiet() {
        if (m_quiet && read_waiting_events(m_fd))
            m_quiet = false;
        return m_quiet;
    }

private:
    int m_fd = -1;
    int m_wd = -1;
    bool m_quiet = false;
};

DevicesWatch& devices_watch() {
    static DevicesWatch watch;
    return watch;
}

// Whether a kept table may serve without its times having settled.
bool vouched(DriveTable& table) {
    if (table.settled)
        return true;
    if (!devices_watch().quiet())
        return false;
    const struct timespec now = file_clock_now();
    table.settled = table.modified.tv_sec + 2 < now.tv_sec && table.changed.tv_sec + 2 < now.tv_sec;
    return true;
}

// The drive table, read again when dosdevices/ may have changed.
DriveTable& drive_table() {
    // The first DOS call of a program may name a drive before anything has
    // asked for the current one: setting the services up makes the prefix.
    (void)services();
    std::optional<DriveTable>& kept = kept_drive_table();
    DriveLooks& looks = drive_looks();
    if (looks.depth > 0 && looks.table && kept)
        return *kept;
    looks.table = looks.depth > 0;
    const fs::path devices = prefix_directory() / "dosdevices";
    struct stat st {};
    if (stat(devices.c_str(), &st) != 0) {
        kept = DriveTable{};
        kept->devices = devices;
        return *kept;
    }
    if (!kept || kept->devices != devices || kept->device != st.st_dev || kept->inode != st.st_ino
        || !same_time(kept->modified, st.st_mtim) || !same_time(kept->changed, st.st_ctim) || !vouched(*kept)) {
        devices_watch().arm(devices);
        kept = read_drive_table(devices, st);
        // A table read afresh has its links to be looked at again.
        looks.links = looks.found = 0;
    }
    return *kept;
}

}  // namespace

namespace {

// The root of `drive` in `table`: checked against the directory its link
// leads to now, and resolved again when that is another one.
std::optional<fs::path> root_in(DriveTable& table, int drive) {
    if (drive < 0 || drive >= 26)
        return std::nullopt;
    DriveLink& link = table.drives[static_cast<std::size_t>(drive)];
    if (link.name.empty())
        return std::nullopt;
    const std::uint32_t bit = 1u << drive;
    DriveLooks& looks = drive_looks();
    if (looks.depth > 0 && (looks.links & bit) != 0)
        return (looks.found & bit) != 0 ? link.root : std::nullopt;
    struct stat st {};
    std::optional<fs::path> root;
    if (stat((table.devices / link.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (!link.root || st.st_dev != link.device || st.st_ino != link.inode)
            resolve_drive(table, link);
        root = link.root;
    }
    if (looks.depth > 0) {
        looks.links |= bit;
        if (root)
            looks.found |= bit;
    }
    return root;
}

}  // namespace

DriveLookScope::DriveLookScope() { ++drive_looks().depth; }

DriveLookScope::~DriveLookScope() {
    DriveLooks& looks = drive_looks();
    if (--looks.depth == 0)
        looks = DriveLooks{};
}

std::optional<fs::path> drive_root(int drive) {
    if (drive < 0 || drive >= 26)
        return std::nullopt;
    return root_in(drive_table(), drive);
}

std::optional<fs::path> drive_link(int drive) {
    if (drive < 0 || drive >= 26)
        return std::nullopt;
    DriveTable& table = drive_table();
    const DriveLink& link = table.drives[static_cast<std::size_t>(drive)];
    if (link.name.empty())
        return std::nullopt;
    return table.devices / link.name;
}

std::uint32_t linked_drives() {
    const DriveTable& table = drive_table();
    std::uint32_t letters = 0;
    for (std::size_t drive = 0; drive < table.drives.size(); ++drive)
        if (!table.drives[drive].name.empty())
            letters |= 1u << drive;
    return letters;
}

DriveState drive_state(int drive) {
    if (drive < 0 || drive >= 26)
        return {};
    DriveTable& table = drive_table();
    if (table.drives[static_cast<std::size_t>(drive)].name.empty())
        return {};
    return {true, root_in(table, drive)};
}

std::string start_directory() { return services().startDirectory; }

std::optional<std::string> dos_path_of_host(const fs::path& host, NameMode mode) {
    std::error_code ec;
    fs::path absolute = fs::absolute(host, ec);
    if (ec)
        return std::nullopt;
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    if (ec)
        return std::nullopt;
    int bestDrive = -1;
    fs::path bestRoot;
    std::size_t bestLength = 0;
    DriveTable& table = drive_table();
    for (int drive = 0; drive < 26; ++drive) {
        auto root = root_in(table, drive);
        if (!root || !path_starts_with(canonical, *root))
            continue;
        std::size_t length = root->string().size();
        if (bestDrive < 0 || length > bestLength) {
            bestDrive = drive;
            bestRoot = *root;
            bestLength = length;
        }
    }
    if (bestDrive < 0)
        return std::nullopt;
    DosPath dos;
    dos.drive = bestDrive;
    dos.mode = mode;
    fs::path directory = bestRoot;
    fs::path relative = canonical.lexically_relative(bestRoot);
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".")
            continue;
        auto table = directory_table(directory.string());
        if (!table)
            return std::nullopt;
        auto entry = (*table)->find_host(name);
        if (!entry)
            return std::nullopt;
        dos.names.push_back(mode == NameMode::Long ? long_component(*entry) : std::string(entry->dos));
        directory /= name;
    }
    std::string text = dos.text();
    if (mode == NameMode::Long) {
        if (text.size() > kMaxLongPath)
            return std::nullopt;
        return text;
    }
    if (text.size() > kMaxFilePath || (!dos.is_root() && dos.parent().text().size() > kMaxDirectoryPath))
        return std::nullopt;
    return text;
}

std::optional<std::string> dos_path_of_host(const fs::path& host) { return dos_path_of_host(host, name_mode()); }

void retake_start_directory(NameMode mode) {
    ServiceState& state = services();
    if (state.startFellBack && state.startUnmoved)
        (void)take_start_directory(state, mode);
}

void reset_services() {
    holder().ready = false;
    clear_directory_tables();
    forget_settings_files();
    kept_drive_table().reset();
    drive_looks().table = false;
    drive_looks().links = drive_looks().found = 0;
    clear_session_attributes();
    clear_searches();
}

ServiceState& services() {
    ServicesHolder& h = holder();
    if (!h.ready) {
        h.ready = true;  // before set_up, which resolves paths itself
        set_up(h.state);
    }
    return h.state;
}

}  // namespace platform::dos
