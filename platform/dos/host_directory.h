// Host directories held open, and the walk from one to the next.
//
// Every DOS call reaches its host entry through descriptors rather than
// paths: a drive's root is opened through its dosdevices link, and each
// name below it is opened with O_NOFOLLOW relative to the directory before
// it. A name that another user can swap for a symbolic link after the
// program looked at it therefore never takes a call elsewhere: the walk
// either meets the directory it expects or refuses.
//
// A link met on the way is followed only when the user or root owns it,
// since nobody else can make a link with that owner; a link of anyone else
// is refused with access denied. A drive's current directory, which the
// user entered (following whatever links the user chose to enter), is held
// with the identity of every directory on its way, so that a later call
// can tell whether that way still leads where it did.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/dos/host_error.h"
#include "platform/dos/long_names.h"

namespace platform::dos {

// A host directory opened without access (O_PATH): a place to resolve
// names in with the *at calls, and the device and inode it had when opened.
class HostDirectory {
public:
    HostDirectory(int fd, dev_t device, ino_t inode) : m_fd(fd), m_device(device), m_inode(inode) {}
    ~HostDirectory();
    HostDirectory(const HostDirectory&) = delete;
    HostDirectory& operator=(const HostDirectory&) = delete;

    int fd() const { return m_fd; }
    dev_t device() const { return m_device; }
    ino_t inode() const { return m_inode; }
    bool same_as(dev_t device, ino_t inode) const { return m_device == device && m_inode == inode; }
    // "/proc/self/fd/N": the directory named for calls that take only a
    // path (extended attributes, inotify), which the kernel resolves
    // through the descriptor and no name.
    std::string proc_path() const;
    // The host path the directory has now, for messages and for programs
    // that are handed a path.
    std::string host_path() const;

private:
    int m_fd;
    dev_t m_device;
    ino_t m_inode;
};

using DirectoryRef = std::shared_ptr<const HostDirectory>;

// Takes over `fd`, a directory opened with O_PATH.
Result<DirectoryRef> adopt_directory(int fd);

// The root of drive `drive` (0 is A), through its dosdevices link. While a
// batch of calls is open (dos_beginbatch), the root the batch first opened:
// the drive table and the drive's link are looked at once a batch, and
// every directory below the root is still checked at each call.
Result<DirectoryRef> open_drive_root(int drive);
// Whether the open batch holds the root of `drive`.
bool batch_holds_root(int drive);

// How a walk treats a name that is a symbolic link.
enum class Links {
    Trusted,  // followed when the user or root owns the link, else refused
    Any,      // followed whoever owns it: the user chose to enter it
    Never,    // always refused
};

// One step of a walk: the directory `name` (a host name) of `parent`.
// Fails with DOS_ERROR_PATH_NOT_FOUND when there is no such entry or it is
// no directory, DOS_ERROR_ACCESS_DENIED for a link the rule refuses.
// `wasLink`, when given, tells whether the step followed a link.
Result<DirectoryRef> open_subdirectory(const HostDirectory& parent, const std::string& name, Links links,
                                       bool* wasLink = nullptr);

// The identity of one directory on the way to a held directory.
struct WayStep {
    std::string host;  // its host name in the directory before it
    dev_t device = 0;
    ino_t inode = 0;
    bool link = false;    // entered through a symbolic link
    DirectoryRef opened;  // the directory, held open since it was entered
};

// A drive's current directory, held open: the DOS names below the root
// (in long-name mode each entry's host name, see long_component),
// the directory itself and the identity of every directory on the way
// (the root first, then one per name).
struct HeldDirectory {
    std::vector<std::string> names;
    DirectoryRef directory;
    std::vector<WayStep> way;
};

// Enters `names` (DOS names below the drive's root, written as `mode`
// writes them), following links of any owner, as a change of directory
// does.
Result<HeldDirectory> enter_directory(int drive, const std::vector<std::string>& names,
                                      NameMode mode = NameMode::Short);

// The directory `levels` steps below the root on the way of `held`, once
// the way is checked from the drive's root as its link leads now: each
// name must lead, in the directory before it, to the directory it led to
// when it was entered. Since a directory held open is the one of that
// identity, each name is looked at in the directory held for the step
// before it. A way that no longer leads where
// it did (a name swapped for a link or for another directory, a link
// retargeted, the drive pointed elsewhere) fails with
// DOS_ERROR_ACCESS_DENIED; a name that is gone with
// DOS_ERROR_PATH_NOT_FOUND.
Result<DirectoryRef> verified_level(int drive, const HeldDirectory& held, std::size_t levels);

// One DOS call checks each way it goes down once: while a scope is open,
// a directory verified_level has checked (or a walk has opened from one it
// checked) counts as checked, and a later lookup of the same call whose way
// runs through it checks only the steps below it. A change of the way
// between two calls is still refused by the next call's check. A step of
// calls (dos_beginstep) opens one around them all.
void begin_way_checks();
void end_way_checks();
class WayCheckScope {
public:
    WayCheckScope();
    ~WayCheckScope();
    WayCheckScope(const WayCheckScope&) = delete;
    WayCheckScope& operator=(const WayCheckScope&) = delete;
};

// Records, in the open scope, that `directory` was reached this call from
// a checked way (a walk opened it by name from a checked directory).
void note_checked(const DirectoryRef& directory);

// The next directory on the way of `held` below `current`, which is level
// `level` - 1 of it: opened from there and checked as verified_level checks
// each step, so that a caller going down the whole way opens each directory
// once.
Result<DirectoryRef> verified_step(const HostDirectory& current, const HeldDirectory& held, std::size_t level);

}  // namespace platform::dos
