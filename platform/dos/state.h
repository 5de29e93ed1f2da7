// The state that the DOS services keep for the process: the current drive,
// the current directory of every drive and the last error. It sets itself
// up on first use (see prefix.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/host_directory.h"
#include "platform/dos/host_error.h"

namespace platform::dos {

// What a batch of calls (dos_beginbatch) holds while it is open: each
// drive's root as the batch first opened it, and the directory outside the
// drive's current one that its last walk reached, with the identity of
// every directory on its way, checked as a current directory's is; and the
// process's umask once a copy has asked for it.
struct BatchHold {
    int depth = 0;
    std::array<DirectoryRef, 26> roots;
    std::array<HeldDirectory, 26> walked;
    std::optional<unsigned> umask;
};

struct ServiceState {
    int currentDrive = 2;  // 0 is A
    // The names below each drive's root of its current directory.
    std::array<std::vector<std::string>, 26> currentDirectories;
    // Each drive's current directory held open, once a call has needed it;
    // entered afresh when its names are no longer the current ones.
    std::array<HeldDirectory, 26> held;
    std::string startDirectory;
    // The host working directory when the services set up; whether its 8.3
    // path was too long, so that the first drive's root stood in; and
    // whether the program has changed neither drive nor directory since.
    std::filesystem::path startHost;
    bool startFellBack = false;
    bool startUnmoved = true;
    // How paths name entries: 8.3 names, or long names too.
    NameMode nameMode = NameMode::Short;
    BatchHold batch;
};

// The state, set up on first use.
ServiceState& services();

// Records the error of a failed call for dos_lasterror() and returns -1.
int fail(Error error);
int fail(int dosError);
void set_last_error(int dosError);

// Moves the host working directory to the current drive's current
// directory, so that programs started from here begin there.
void follow_current_directory();

// Where the program has not moved from a start that fell back to a root,
// takes the start directory again from the host start directory as `mode`
// writes paths: long paths reach deeper than 8.3 ones.
void retake_start_directory(NameMode mode);

// Ends every open search.
void clear_searches();

// Whether the letter has a link in dosdevices/, whatever it points to, and
// the root it leads to (drive_root), found with one look at dosdevices/.
struct DriveState {
    bool link = false;
    std::optional<std::filesystem::path> root;
};
DriveState drive_state(int drive);
// The letters that have a link in dosdevices/, bit 0 for A, from one look.
std::uint32_t linked_drives();
// The link of `drive` in dosdevices/, when there is one.
std::optional<std::filesystem::path> drive_link(int drive);

}  // namespace platform::dos
