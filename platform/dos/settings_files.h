// Settings files read once and kept: the parsed text of each INI file that
// the profile services and the DOS services read, with the host file its
// name led to.
//
// A kept file serves again only while nothing says it may have changed:
// - one watch (inotify) on the drives' links and on every directory on the
//   way from the drive's root to the file has seen no entry come, go or be
//   renamed there, and nothing written to or touched in the file's own
//   directory; any event forgets every kept file;
// - the file, looked up again by its host path, is the same file (device,
//   inode) with the same size and the same modification and change times to
//   the nanosecond, which also catches a directory on the way renamed or
//   a link above the drive pointed elsewhere;
// - where the watch does not cover the file's content (a file reached
//   through a link, a network file system whose other clients' changes
//   inotify never hears of), a file changed within the last two seconds is
//   read again every time: a change in the same tick of the file system's
//   clock would leave its times as they were.
// A name on a file system whose changes go unreported is not kept at all.
// The writer of a file (the profile services) forgets it as soon as it has
// replaced it, so a write is seen by the next read in any case.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/ini_text.h"

namespace platform::dos {

// The host file of a settings file's name: a DOS path, a bare file name for
// the file of that name in the Windows directory, or a host path (it holds
// "/"). None when the name leads nowhere.
std::optional<std::string> settings_host_path(std::string_view name);

// The text of the settings file `name` (as settings_host_path takes it);
// null when there is no such file or it cannot be read.
std::shared_ptr<const IniText> settings_file(std::string_view name);

// Forgets every kept file: after a write of one, and when the services are
// set up afresh.
void forget_settings_files();

}  // namespace platform::dos
