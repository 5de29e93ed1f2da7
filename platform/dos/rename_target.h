// Where a rename puts its entry: a held directory and the host name there.
#pragma once

#include <string>

#include "platform/dos/host_error.h"
#include "platform/dos/paths.h"

namespace platform::dos {

struct RenameTarget {
    DirectoryRef directory;
    std::string name;
    bool exists = false;  // an entry has the new name already
};

// The entry the DOS path `to` names, or for a new name with a `hostName`
// (may be null) that can show as that name, that host name in its
// directory (see dos_renameas).
Result<RenameTarget> rename_target(const DosPath& to, const char* hostName);

}  // namespace platform::dos
