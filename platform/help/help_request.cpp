#include "platform/help/help_request.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <system_error>

#include "platform/dos/prefix.h"

namespace platform::help {

namespace fs = std::filesystem;

fs::path requestPath()
{
    return dos::prefix_directory() / "winhelp.request";
}

bool writeRequest(const fs::path& path, const HelpRequest& request)
{
    fs::path temporary = path;
    temporary += ".new" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << (request.kind == HelpRequest::Kind::Quit ? "QUIT" : "INDEX") << '\n' << request.file << '\n';
        if (!out.flush())
            return false;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

std::optional<HelpRequest> takeRequest(const fs::path& path)
{
    fs::path claimed = path;
    claimed += ".taken" + std::to_string(::getpid());
    std::error_code error;
    fs::rename(path, claimed, error);
    if (error)
        return std::nullopt;
    // A request that no viewer took in time was meant for one that has gone.
    auto written = fs::last_write_time(claimed, error);
    bool stale = !error && fs::file_time_type::clock::now() - written > std::chrono::seconds(10);
    std::ifstream in(claimed, std::ios::binary);
    std::string kind;
    std::string file;
    std::getline(in, kind);
    std::getline(in, file);
    in.close();
    fs::remove(claimed, error);
    if (stale)
        return std::nullopt;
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
