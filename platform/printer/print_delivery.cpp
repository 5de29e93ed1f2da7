#include "platform/printer/print_delivery.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gdi/gdi.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/printer/print_libraries.h"

namespace platform::printer {

namespace {

// The pieces a delivery is sent in, with a question between each two.
constexpr std::size_t kPiece = 32 * 1024;
// How long a CUPS server may take to answer a connection.
constexpr int kConnectMs = 5000;

int diskError(int error) { return error == ENOSPC || error == EDQUOT ? SP_OUTOFDISK : SP_ERROR; }

// One connection to the server libcups names now. The server is looked up
// afresh each time, so that a changed CUPS_SERVER is seen.
class CupsConnection {
public:
    CupsConnection() {
        libraries().cupsSetServer(nullptr);
        m_http = libraries().httpConnect2(libraries().cupsServer(), libraries().ippPort(), nullptr, AF_UNSPEC,
                                          libraries().cupsEncryption(), 1, kConnectMs, nullptr);
    }
    ~CupsConnection() {
        if (m_http)
            libraries().httpClose(m_http);
    }
    CupsConnection(const CupsConnection&) = delete;
    CupsConnection& operator=(const CupsConnection&) = delete;

    http_t* http() const { return m_http; }

private:
    http_t* m_http = nullptr;
};

// The destination, null when there is none (or no server to ask).
cups_dest_t* findDest(http_t* http, std::string_view queue) {
    if (!http)
        return nullptr;
    std::string name(queue);
    return libraries().cupsGetNamedDest(http, name.empty() ? nullptr : name.c_str(), nullptr);
}

std::string textOf(const char* text) { return text ? text : ""; }

// libcups's answer in strings of their own, whatever their length.
std::vector<CupsDestination> plainDestinations(const cups_dest_t* dests, int count) {
    std::vector<CupsDestination> plain;
    for (int i = 0; dests && i < count; ++i) {
        CupsDestination destination{textOf(dests[i].name), textOf(dests[i].instance), dests[i].is_default != 0, {}};
        for (int o = 0; dests[i].options && o < dests[i].num_options; ++o)
            destination.options.emplace_back(textOf(dests[i].options[o].name), textOf(dests[i].options[o].value));
        plain.push_back(std::move(destination));
    }
    return plain;
}

}  // namespace

int checkFile(std::string_view dosPath) {
    std::optional<std::filesystem::path> host = kernel::hostPathOfDos(dosPath);
    std::error_code ec;
    if (!host || host->filename().empty() || std::filesystem::is_directory(*host, ec)
        || !std::filesystem::is_directory(host->parent_path(), ec))
        return SP_ERROR;
    return 1;
}

int deliverToFile(const std::string& document, std::string_view dosPath, const KeepGoing& keepGoing) {
    if (checkFile(dosPath) < 0)
        return SP_ERROR;
    std::filesystem::path target = *kernel::hostPathOfDos(dosPath);
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return diskError(errno);
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    int result = 1;
    for (std::size_t at = 0; at < document.size() && result > 0;) {
        if (at > 0 && !keepGoing()) {
            result = SP_APPABORT;
            break;
        }
        ssize_t written = write(fd, document.data() + at, std::min(kPiece, document.size() - at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            result = diskError(written < 0 ? errno : ENOSPC);
        else
            at += static_cast<std::size_t>(written);
    }
    if (result > 0 && fsync(fd) != 0)
        result = diskError(errno);
    if (close(fd) != 0 && result > 0)
        result = diskError(errno);
    if (result > 0 && std::rename(temporary.c_str(), target.c_str()) != 0)
        result = SP_ERROR;
    if (result < 0)
        unlink(temporary.c_str());
    return result;
}

int checkQueue(std::string_view queue) {
    if (!printLibrariesOpen())
        return SP_ERROR;
    CupsConnection connection;
    cups_dest_t* dest = findDest(connection.http(), queue);
    if (!dest)
        return SP_ERROR;
    // A queue that refuses jobs would only refuse this one at the end.
    const char* accepting = libraries().cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    bool refuses = accepting && std::string_view(accepting) == "false";
    libraries().cupsFreeDests(1, dest);
    return refuses ? SP_ERROR : 1;
}

int deliverToQueue(const std::string& document, std::string_view queue, std::string_view title, Paper paper,
                   const KeepGoing& keepGoing) {
    if (!printLibrariesOpen())
        return SP_ERROR;
    CupsConnection connection;
    http_t* http = connection.http();
    cups_dest_t* dest = findDest(http, queue);
    if (!dest)
        return SP_ERROR;
    cups_dinfo_t* info = libraries().cupsCopyDestInfo(http, dest);
    cups_option_t* options = nullptr;
    int optionCount =
        libraries().cupsAddOption("media", paper == Paper::A4 ? "iso_a4_210x297mm" : "na_letter_8.5x11in", 0, &options);
    std::string name(title.empty() ? "Document" : title);
    int jobId = 0;
    int result = SP_ERROR;
    if (info
        && libraries().cupsCreateDestJob(http, dest, info, &jobId, name.c_str(), optionCount, options) == IPP_STATUS_OK
        && jobId > 0) {
        bool sent =
            libraries().cupsStartDestDocument(http, dest, info, jobId, name.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1)
            == HTTP_STATUS_CONTINUE;
        bool stopped = false;
        for (std::size_t at = 0; sent && at < document.size(); at += kPiece) {
            if (at > 0 && !keepGoing()) {
                stopped = true;
                break;
            }
            sent = libraries().cupsWriteRequestData(http, document.data() + at, std::min(kPiece, document.size() - at))
                   == HTTP_STATUS_CONTINUE;
        }
        if (sent && !stopped && libraries().cupsFinishDestDocument(http, dest, info) == IPP_STATUS_OK) {
            result = 1;
        } else {
            // What the server has of the job is no document: it goes, on a
            // connection of its own, since this one is in the middle of a
            // request.
            CupsConnection again;
            if (again.http())
                libraries().cupsCancelDestJob(again.http(), dest, jobId);
            result = stopped ? SP_APPABORT : SP_ERROR;
        }
    }
    libraries().cupsFreeOptions(optionCount, options);
    if (info)
        libraries().cupsFreeDestInfo(info);
    libraries().cupsFreeDests(1, dest);
    return result;
}

QueueList listQueues() {
    if (!printLibrariesOpen())
        return {};
    CupsConnection connection;
    if (!connection.http())
        return {};
    cups_dest_t* dests = nullptr;
    int count = libraries().cupsGetDests2(connection.http(), &dests);
    QueueList list = queueListOf(plainDestinations(dests, count));
    libraries().cupsFreeDests(count, dests);
    return list;
}

}  // namespace platform::printer
