// What the layer's own calls need of the table of open DOS handles: a host
// descriptor that the layer opened itself becomes a handle, and a handle's
// descriptor is had back to work on the file it stands for.
#pragma once

#include "platform/dos/paths.h"

namespace platform::dos {

// Makes the new regular file open at `fd` (for reading and writing) a
// binary handle that denies writes to other opens. The handle or -1, with
// the error set; the descriptor is the handle's only when one is returned.
// `entry` is where the file was made.
int adopt_new_file(int fd, const HostEntry& entry);

// The host descriptor behind an open handle, or -1 when the handle is not
// open. It stays the handle's: the caller never closes it.
int descriptor_of(int handle);

}  // namespace platform::dos
