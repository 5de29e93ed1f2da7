// What the other DOS services may reach of the handles that the file
// services keep.
#pragma once

namespace platform::dos {

// The host descriptor behind an open handle, or -1 when the handle is not
// open. It stays the handle's: the caller never closes it.
int host_descriptor(int handle);

}  // namespace platform::dos
