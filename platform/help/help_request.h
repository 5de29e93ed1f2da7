// How WinHelp hands a request to a viewer that is already running.
//
// The request is a small file in the prefix, written whole (a sibling file,
// then a rename) so that a viewer never reads half of one. A running viewer
// looks for it a few times a second and claims it by renaming it to a name
// of its own, so that only one viewer acts on it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::help {

struct HelpRequest {
    enum class Kind { Index, Quit };
    Kind kind = Kind::Index;
    std::string file;  // the DOS path of the help file (Index)
};

// The request file of the current prefix.
std::filesystem::path requestPath();

bool writeRequest(const std::filesystem::path& path, const HelpRequest& request);
// Claims and reads the request at `path`, when there is one that is recent.
std::optional<HelpRequest> takeRequest(const std::filesystem::path& path);

}  // namespace platform::help
