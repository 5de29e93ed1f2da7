// DOS attributes of host files.
//
// Read-only is the absence of the owner-write bit. Hidden, system and
// archive live in the user.DOSATTRIB extended attribute, as "0x" and hex
// digits; where the file system refuses extended attributes (symbolic
// links, some mounts) they are kept for the session, keyed by device and
// inode. With nothing stored, a dot file is hidden and a file is archived.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform/dos/host_error.h"

namespace platform::dos {

// The attributes of the entry `name` of the directory open as
// `directoryFd` ("." for the directory itself), whose lstat is `linkStat`
// and whose stat (the target, for a link) is `targetStat`; `targetOk` is
// false for a link whose target cannot be reached. The stored value is read
// by the descriptor and the name, never by a path.
unsigned read_attributes(int directoryFd, const char* name, const struct stat& linkStat, const struct stat& targetStat,
                         bool targetOk);
// The same, with the stats taken here.
unsigned read_attributes_at(int directoryFd, const char* name);
// The attributes of the file at `hostPath`, a link followed.
unsigned read_attributes(const std::string& hostPath);

// Sets read-only, hidden, system and archive of a host file: of the entry
// `name` of the directory open as `directoryFd`, never following a link
// (the attributes of a link are kept for the session), and through the
// entry's own descriptor.
Status write_attributes_at(int directoryFd, const char* name, unsigned attrib);
// The same for an open file.
Status write_attributes(int fd, unsigned attrib);
// Adds the archive bit of an open file, keeping the others, through its
// descriptor: the bit reaches the file that was opened, whatever its name
// leads to by now.
Status mark_archived(int fd);

// Drops the attributes kept for the session.
void clear_session_attributes();

}  // namespace platform::dos
