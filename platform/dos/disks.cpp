// Drive types, volume labels and free space.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/ini_text.h"
#include "platform/dos/paths.h"
#include "platform/dos/prefix.h"
#include "platform/dos/short_names.h"
#include "platform/dos/state.h"
#include "platform/dos/volume.h"
#include "platform/text_case.h"

namespace fs = std::filesystem;

namespace platform::dos {

namespace {

std::string clean_label(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    std::size_t start = text.find_first_not_of(" \t");
    text = start == std::string::npos ? std::string() : text.substr(start);
    // Control characters would upset every line that shows the label.
    std::string result;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x20)
            result += c;
        if (result.size() == 11)
            break;
    }
    return text::upperAscii(result);
}

// The mount that holds a path: the entry of /proc/self/mountinfo with the
// longest mount point above it.
struct Mount {
    std::string point;
    std::string type;
};

std::string unescape_mount(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                result += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

bool under(const std::string& path, const std::string& point) {
    if (point == "/")
        return true;
    return path == point
           || (path.size() > point.size() && path.compare(0, point.size(), point) == 0 && path[point.size()] == '/');
}

std::vector<Mount> read_mounts() {
    std::ifstream in("/proc/self/mountinfo");
    std::vector<Mount> mounts;
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root point options [optional...] - type source super
        const std::vector<std::string> fields = split_at(line, ' ');
        if (fields.size() < 7)
            continue;
        auto dash = std::find(fields.begin() + 6, fields.end(), "-");
        if (dash == fields.end() || dash + 1 == fields.end())
            continue;
        mounts.push_back(Mount{unescape_mount(fields[4]), *(dash + 1)});
    }
    return mounts;
}

// What is known of the mounts while the mount table stays as it is: the
// table itself and which block devices are removable.
struct MountKnowledge {
    std::optional<std::vector<Mount>> mounts;
    std::map<dev_t, bool> removable;
};

MountKnowledge& mount_knowledge() {
    static MountKnowledge known;
    return known;
}

std::optional<Mount> mount_of(const std::string& path) {
    auto& known = mount_knowledge().mounts;
    if (!known)
        known = read_mounts();
    std::optional<Mount> best;
    for (const Mount& mount : *known) {
        if (under(path, mount.point) && (!best || mount.point.size() >= best->point.size()))
            best = mount;
    }
    return best;
}

bool is_network_type(const std::string& type) {
    static const char* const network[] = {"nfs",          "nfs4",           "cifs",          "smb3",        "smbfs",
                                          "smb2",         "ncpfs",          "ncp",           "afs",         "coda",
                                          "ceph",         "glusterfs",      "fuse.sshfs",    "fuse.rclone", "fuse.s3fs",
                                          "fuse.gcsfuse", "fuse.curlftpfs", "fuse.smbnetfs", "fuse.davfs",  "davfs",
                                          "fuse.httpfs",  "fuse.afpfs",     "fuse.glusterfs"};
    for (const char* name : network) {
        if (type == name)
            return true;
    }
    return false;
}

bool read_block_device_removable(dev_t device) {
    const std::string base = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::error_code ec;
    fs::path node = fs::canonical(base, ec);
    if (ec)
        return false;
    // A partition has no "removable" of its own; its disk, one level up,
    // has.
    for (const fs::path& at : {node, node.parent_path()}) {
        std::ifstream in(at / "removable");
        int flag = 0;
        if (in >> flag)
            return flag != 0;
    }
    return false;
}

bool block_device_removable(dev_t device) {
    if (major(device) == 0)
        return false;  // no block device behind it
    auto& known = mount_knowledge().removable;
    if (auto it = known.find(device); it != known.end())
        return it->second;
    return known[device] = read_block_device_removable(device);
}

}  // namespace

std::string decode_udev_name(std::string_view name) {
    std::string result;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x'
            && std::isxdigit(static_cast<unsigned char>(name[i + 2]))
            && std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            result += static_cast<char>(std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16));
            i += 3;
            continue;
        }
        result += name[i];
    }
    return result;
}

std::optional<VolumeLabel> volume_label(int drive) {
    auto root = drive_root(drive);
    if (!root)
        return std::nullopt;
    const fs::path file = *root / ".windows-label";
    struct stat st {};
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        std::getline(in, line);
        VolumeLabel label{clean_label(line), st.st_mtim.tv_sec};
        if (!label.text.empty())
            return label;
        return std::nullopt;
    }
    struct stat rootStat {};
    if (stat(root->c_str(), &rootStat) != 0)
        return std::nullopt;
    DIR* labels = opendir("/dev/disk/by-label");
    if (!labels)
        return std::nullopt;
    std::optional<VolumeLabel> found;
    while (dirent* entry = readdir(labels)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = std::string("/dev/disk/by-label/") + entry->d_name;
        struct stat device {};
        if (stat(path.c_str(), &device) == 0 && S_ISBLK(device.st_mode) && device.st_rdev == rootStat.st_dev) {
            VolumeLabel label{clean_label(decode_udev_name(entry->d_name)), rootStat.st_mtim.tv_sec};
            if (!label.text.empty())
                found = label;
            break;
        }
    }
    closedir(labels);
    return found;
}

namespace {

MediumKind read_medium_kind(const std::string& hostPath) {
    struct statfs fsInfo {};
    if (statfs(hostPath.c_str(), &fsInfo) == 0) {
        switch (static_cast<unsigned long>(fsInfo.f_type)) {
        case 0x6969:      // nfs
        case 0x517B:      // smb
        case 0xFF534D42:  // cifs
        case 0xFE534D42:  // smb2
        case 0x564C:      // ncp
        case 0x9660:      // iso9660
        case 0x15013346:  // udf
            return MediumKind::Remote;
        default: break;
        }
    }
    if (auto mount = mount_of(hostPath)) {
        if (is_network_type(mount->type) || mount->type == "iso9660" || mount->type == "udf")
            return MediumKind::Remote;
        if (under(mount->point, "/media") && mount->point != "/media")
            return MediumKind::Removable;
        if (under(mount->point, "/run/media") && mount->point != "/run/media")
            return MediumKind::Removable;
    }
    struct stat st {};
    if (stat(hostPath.c_str(), &st) == 0 && block_device_removable(st.st_dev))
        return MediumKind::Removable;
    return MediumKind::Fixed;
}

// Whether the mount table has changed since the last call: the kernel
// marks an open /proc/self/mountinfo for poll when a mount comes or goes.
bool mounts_changed() {
    static const int mounts = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (mounts < 0)
        return true;
    pollfd watch{mounts, POLLPRI, 0};
    return poll(&watch, 1, 0) != 0;
}

}  // namespace

// The kind of medium of each root asked for, kept until a mount comes or
// goes: the kind follows from the mount that holds the path and its
// device, which stay while the mount table does.
MediumKind medium_kind(const std::string& hostPath) {
    static std::map<std::pair<std::string, dev_t>, MediumKind> kinds;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (mounts_changed()) {
        kinds.clear();
        mount_knowledge() = MountKnowledge{};
    }
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0)
        return read_medium_kind(hostPath);
    const auto key = std::make_pair(hostPath, st.st_dev);
    if (auto known = kinds.find(key); known != kinds.end())
        return known->second;
    return kinds[key] = read_medium_kind(hostPath);
}

}  // namespace platform::dos

using namespace platform::dos;

UINT GetDriveType(int drive) {
    const DriveState state = drive_state(drive);
    if (!state.link)
        return 0;
    const auto& root = state.root;
    if (!root)
        return 1;
    // SYSTEM.INI [Drives] X=fixed, removable or remote decides first.
    const char key[2] = {static_cast<char>('A' + drive), '\0'};
    const std::string forced = platform::text::upperAscii(system_ini_value("Drives", key).value_or(""));
    if (forced == "FIXED")
        return DRIVE_FIXED;
    if (forced == "REMOVABLE")
        return DRIVE_REMOVABLE;
    if (forced == "REMOTE")
        return DRIVE_REMOTE;
    switch (medium_kind(root->string())) {
    case MediumKind::Remote: return DRIVE_REMOTE;
    case MediumKind::Removable: return DRIVE_REMOVABLE;
    case MediumKind::Fixed: break;
    }
    return DRIVE_FIXED;
}

DWORD GetLogicalDrives() { return linked_drives(); }

int dos_getdiskfree(unsigned drive, dos_diskfree_t* info) {
    if (!info)
        return fail(DOS_ERROR_INVALID_PARAMETER);
    const int index = drive == 0 ? services().currentDrive : static_cast<int>(drive) - 1;
    // Asked through the drive's link, which the kernel follows ("/." only
    // into a directory): the clock asks every second, and finding the
    // root's path first takes more calls.
    auto link = drive_link(index);
    if (!link)
        return fail(DOS_ERROR_INVALID_DRIVE);
    struct statvfs vfs {};
    if (statvfs((link->string() + "/.").c_str(), &vfs) != 0) {
        // A link that leads to no directory is no drive.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return fail(DOS_ERROR_INVALID_DRIVE);
        return fail(host_error(errno));
    }
    const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    dos_diskfree_t result;
    result.total_bytes = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
    result.avail_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
    result.bytes_per_sector = 512;
    const std::uint64_t sectors = result.total_bytes / 512;
    std::uint64_t perCluster = 1;
    while (sectors / perCluster > 0xFFFF)
        perCluster *= 2;
    result.sectors_per_cluster = static_cast<unsigned>(perCluster);
    result.total_clusters = static_cast<unsigned>(sectors / perCluster);
    result.avail_clusters = static_cast<unsigned>(result.avail_bytes / 512 / perCluster);
    *info = result;
    return 0;
}

int dos_getvolumelabel(int drive, char* buffer, int size) {
    const int index = drive == 0 ? services().currentDrive : drive - 1;
    if (!drive_root(index))
        return fail(DOS_ERROR_INVALID_DRIVE);
    auto label = volume_label(index);
    if (!label)
        return fail(DOS_ERROR_FILE_NOT_FOUND);
    if (!buffer || size <= 0 || label->text.size() + 1 > static_cast<std::size_t>(size))
        return fail(DOS_ERROR_INVALID_PARAMETER);
    std::memcpy(buffer, label->text.c_str(), label->text.size() + 1);
    return 0;
}
