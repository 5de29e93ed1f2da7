// Host errno values as the DOS error codes of the flat API.
#pragma once

#include "platform/result.h"

namespace platform::dos {

using platform::Error;
using platform::Ok;
using platform::ok_status;
using platform::Result;
using platform::Status;

// A DOS error code for a host errno, as the given operation meets it.
int error_from_errno(int host);

inline Error host_error(int host) { return Error{error_from_errno(host), host}; }

}  // namespace platform::dos
