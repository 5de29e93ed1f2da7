// The lock file that keeps other programs off a serial port: LCK..<device>
// in the lock directory, a small text file holding the pid of the process
// that has the port, as every program that shares the directory writes it.
//
// The lock directory is writable by everyone, so an entry there is judged by
// what it is, not by its name. Only a small regular file holding a pid is a
// lock; such a lock is removed only when its process is gone. Anything else
// under the lock's name (a FIFO, a link, a directory, a device, other text,
// a big file) belongs to somebody else: the port is not taken and the entry
// is left as it is. Nothing found there is ever opened in a way that can
// block or follow a link.
//
// A PortLock owns the lock it made, known by the lock directory's descriptor,
// its name there and its device and inode; it removes the lock when it is
// released or destroyed, and only while the entry is still that file.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

namespace platform::comm {

class PortLock {
public:
    // No lock file: the port is guarded by flock alone.
    PortLock() = default;
    PortLock(PortLock&& other) noexcept;
    PortLock& operator=(PortLock&& other) noexcept;
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;
    ~PortLock() { release(); }

    // Takes the lock `name` in `directory`. Nothing when the port cannot be
    // locked: a living process holds the lock, or the entry is not a lock.
    // Where no lock file can be made in the directory at all, an empty
    // PortLock: the port is used without one.
    static std::optional<PortLock> take(const std::string& directory, const std::string& name);

    // Removes the lock file if the entry is still the one made here.
    void release();

private:
    PortLock(int directory, std::string name, dev_t device, ino_t inode)
        : m_directory(directory), m_name(std::move(name)), m_device(device), m_inode(inode) {}

    int m_directory = -1;
    std::string m_name;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

}  // namespace platform::comm
