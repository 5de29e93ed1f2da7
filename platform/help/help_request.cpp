#include "platform/help/help_request.h"

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <system_error>

#include "platform/dos/prefix.h"
#include "platform/kernel/private_files.h"

namespace platform::help {

namespace fs = std::filesystem;

fs::path requestPath() { return dos::prefix_directory() / "winhelp.request"; }

bool writeRequest(const fs::path& path, const HelpRequest& request) {
    fs::path temporary = path;
    temporary += ".new" + std::to_string(::getpid());
    std::string text =
        std::string(request.kind == HelpRequest::Kind::Quit ? "QUIT" : "INDEX") + '\n' + request.file + '\n';
    if (!kernel::writeNewFile(temporary, text))
        return false;
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

std::optional<HelpRequest> takeRequest(const fs::path& path) {
    fs::path claimed = path;
    claimed += ".taken" + std::to_string(::getpid());
    std::error_code error;
    fs::rename(path, claimed, error);
    if (error)
        return std::nullopt;
    // Only a request of this user counts, and one that no viewer took in
    // time was meant for one that has gone.
    auto own = kernel::readOwnFile(claimed);
    fs::remove(claimed, error);
    if (!own || own->age > std::chrono::seconds(10))
        return std::nullopt;
    std::istringstream in(own->text);
    std::string kind;
    std::string file;
    std::getline(in, kind);
    std::getline(in, file);
    HelpRequest request;
    if (kind == "QUIT")
        request.kind = HelpRequest::Kind::Quit;
    else if (kind == "INDEX")
        request.kind = HelpRequest::Kind::Index;
    else
        return std::nullopt;
    request.file = file;
    return request;
}

}  // namespace platform::help
