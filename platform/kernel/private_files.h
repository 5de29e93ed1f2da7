// Files of the session that only this user may write or be read from: the
// task registry, the help viewer's requests and the session clipboard.
//
// The prefix may sit where other local users can write (a shared home, a
// world-writable /tmp in tests), so none of these calls follows a symbolic
// link or trusts a file another user owns: a link planted where a temporary
// file will be written is refused instead of being written through, and an
// entry that is not this user's regular file reads as absent.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform::kernel {

// Makes `directory` (and its parents) with mode 0700, or tightens an
// existing one of this user to 0700. Fails when it is a link, no directory,
// or another user's (DOS_ERROR_ACCESS_DENIED).
Status makePrivateDirectory(const std::filesystem::path& directory);

// Writes a new file at `path` with mode 0600 and the text: an old file of
// that name is unlinked first, never opened, and the new one is created
// with O_EXCL and O_NOFOLLOW.
Status writeNewFile(const std::filesystem::path& path, std::string_view text);

// What the file at `path` holds, when it is a regular file of this user
// (not followed through a link, not blocking on a pipe) of at most `limit`
// bytes; else nullopt.
struct OwnFile {
    std::string text;
    std::filesystem::file_time_type::duration age{};
};
std::optional<OwnFile> readOwnFile(const std::filesystem::path& path, std::size_t limit = 65536);

}  // namespace platform::kernel
