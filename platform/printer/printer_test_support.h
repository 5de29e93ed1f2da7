// What the printer tests share: running the PDF tools on what was printed,
// and a fixed clock, so that a document printed twice is the same bytes.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/api.h"
#include "platform/dos/host_clock.h"
#include "platform/printer/pdf_driver.h"
#include "tests/support/test_prefix.h"
#include "tests/support/wait_for.h"

namespace platform::printer::testing {

using ::waitFor;

// What a host program printed on its standard output (its arguments are
// passed as they are, never through a shell); empty when it cannot run.
inline std::string runTool(const std::vector<std::string>& argv, int* status = nullptr) {
    // Everything the child needs is made before the fork: a test may run
    // a second thread, and the child must not allocate.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int waited = 0;
    ::waitpid(pid, &waited, 0);
    if (status)
        *status = waited;
    return out;
}

// The text of a PDF as `pdftotext -layout` reads it; pages end with a form
// feed.
inline std::string pdfText(const std::filesystem::path& pdf) {
    return runTool({"pdftotext", "-layout", pdf.string(), "-"});
}

// The words of a PDF with their boxes in points, as `pdftotext -bbox` gives
// them.
struct PdfWord {
    int page = 0;  // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};

inline std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf) {
    std::string html = runTool({"pdftotext", "-bbox", pdf.string(), "-"});
    std::vector<PdfWord> words;
    int page = 0;
    std::size_t at = 0;
    auto number = [&](const std::string& tag, std::size_t from, const char* name) {
        std::size_t p = tag.find(std::string(name) + "=\"", from);
        return p == std::string::npos ? 0.0 : std::stod(tag.substr(p + std::string(name).size() + 2));
    };
    while ((at = html.find('<', at)) != std::string::npos) {
        std::size_t end = html.find('>', at);
        if (end == std::string::npos)
            break;
        std::string tag = html.substr(at, end - at + 1);
        if (tag.rfind("<page", 0) == 0) {
            ++page;
        } else if (tag.rfind("<word", 0) == 0) {
            std::size_t close = html.find("</word>", end);
            PdfWord word{page,
                         number(tag, 0, "xMin"),
                         number(tag, 0, "yMin"),
                         number(tag, 0, "xMax"),
                         number(tag, 0, "yMax"),
                         html.substr(end + 1, close - end - 1)};
            words.push_back(word);
        }
        at = end + 1;
    }
    return words;
}

inline int pdfPages(const std::filesystem::path& pdf) {
    std::string info = runTool({"pdfinfo", pdf.string()});
    std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// A wall clock that stands still, for the document's date.
class StillClock final : public dos::HostClock {
public:
    timespec now() const override { return {1767268800, 0}; }  // 2026-01-01 12:00 UTC
    bool maySet() const override { return false; }
    int set(const timespec&) override { return EPERM; }
};

// A prefix of the test's own with the PDF driver installed, the clock
// standing still and SYSTEM.INI's [Printer] Paper set.
class PrinterTest : public ::testing::Test {
protected:
    PrinterTest(const char* prefixName, const char* paper) : m_prefix(prefixName), m_paper(paper) {}

    void SetUp() override {
        installPrinterDrivers();
        dos::set_host_clock(&m_clock);
        std::filesystem::create_directories(m_prefix.windows());
        WritePrivateProfileString("Printer", "Paper", m_paper, "SYSTEM.INI");
    }
    void TearDown() override { dos::set_host_clock(nullptr); }

    TestPrefix m_prefix;
    StillClock m_clock;

private:
    const char* m_paper;
};

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A port of 127.0.0.1 that nothing listens on just now.
inline int freeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A program started in the background, ended (SIGTERM) when it goes, or
// when the test's process ends without running its destructors.
class Background {
public:
    Background(const std::vector<std::string>& argv, const std::filesystem::path& output) {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_pid = ::fork();
        if (m_pid == 0) {
            // A test that dies (a guard's abort) takes its servers with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        if (out >= 0)
            ::close(out);
    }
    ~Background() { stop(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Whether it has ended on its own (and so is reaped).
    bool ended() {
        if (m_pid <= 0)
            return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return true;
        }
        return false;
    }
    void stop() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// A CUPS scheduler of the test's own: its configuration, spool and logs in
// `directory` (a folder of the test's own directory), listening on a loopback port only, with no browsing. Queues
// are raw, each sending its jobs to a socket:// address.
class PrivateCups {
public:
    explicit PrivateCups(const std::filesystem::path& directory) : m_dir(directory) {}

    // A queue the scheduler finds in its printers.conf when it starts,
    // sending to a port nothing listens on. lpadmin refuses what a broken
    // or hostile server may hold (a name longer than 127 bytes, say); the
    // file the scheduler reads back does not.
    void preloadQueue(const std::string& name, const std::vector<std::pair<std::string, std::string>>& options = {}) {
        m_printersConf << "<Printer " << name
                       << ">\nState Idle\nAccepting Yes\nDeviceURI socket://127.0.0.1:" << freeLoopbackPort() << "\n";
        for (const auto& [key, value] : options)
            m_printersConf << "Option " << key << " " << value << "\n";
        m_printersConf << "</Printer>\n";
    }

    // Empty when it runs; else why it cannot.
    std::string start() {
        namespace fs = std::filesystem;
        if (runTool({"sh", "-c", "command -v cupsd"}).empty())
            return "cupsd is not installed";
        for (const char* sub : {"spool", "cache", "state", "tmp", "logs"})
            fs::create_directories(m_dir / sub);
        if (!m_printersConf.str().empty())
            std::ofstream(m_dir / "printers.conf") << m_printersConf.str();
        // The scheduler runs its backends as another user, which must reach
        // the spool: this directory and the test's own, which holds it, may
        // be passed through.
        for (const fs::path& at : {m_dir, m_dir.parent_path()}) {
            std::error_code ec;
            fs::permissions(at, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add, ec);
        }
        m_port = freeLoopbackPort();
        std::ofstream(m_dir / "cupsd.conf") << "Listen 127.0.0.1:" << m_port << "\n"
                                            << "Browsing No\nBrowseLocalProtocols none\nDefaultAuthType None\n"
                                               "WebInterface No\nLogLevel warn\n"
                                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                               "  </Limit>\n</Policy>\n";
        std::ofstream files(m_dir / "cups-files.conf");
        files << "FileDevice Yes\nServerRoot " << m_dir.string() << "\n";
        for (auto [key, sub] :
             {std::pair{"RequestRoot", "spool"}, {"CacheDir", "cache"}, {"StateDir", "state"}, {"TempDir", "tmp"}})
            files << key << " " << (m_dir / sub).string() << "\n";
        for (const char* log : {"AccessLog", "ErrorLog", "PageLog"})
            files << log << " " << (m_dir / "logs" / log).string() << "\n";
        files.close();
        m_cupsd.emplace(std::vector<std::string>{"cupsd", "-f", "-c", (m_dir / "cupsd.conf").string(), "-s",
                                                 (m_dir / "cups-files.conf").string()},
                        m_dir / "cupsd.out");
        bool running = waitFor(
            [&] {
                return !m_cupsd->ended()
                       && runTool({"lpstat", "-h", server(), "-r"}).find("is running") != std::string::npos;
            },
            std::chrono::seconds(20));
        if (!running) {
            m_cupsd.reset();
            return "cupsd does not start here: " + readAll(m_dir / "cupsd.out") + readAll(m_dir / "logs" / "ErrorLog");
        }
        return {};
    }
    void stop() { m_cupsd.reset(); }

    std::string server() const { return "127.0.0.1:" + std::to_string(m_port); }
    // True when lpadmin made it.
    bool addRawQueue(const std::string& name, int socketPort) {
        int status = -1;
        runTool({"lpadmin", "-h", server(), "-p", name, "-E", "-v", "socket://127.0.0.1:" + std::to_string(socketPort)},
                &status);
        return status == 0;
    }
    bool run(const std::vector<std::string>& lpCommand) {
        std::vector<std::string> argv{lpCommand.front(), "-h", server()};
        argv.insert(argv.end(), lpCommand.begin() + 1, lpCommand.end());
        int status = -1;
        runTool(argv, &status);
        return status == 0;
    }
    // The jobs not yet done, as lpstat lists them.
    std::string jobs() const { return runTool({"lpstat", "-h", server(), "-o"}); }

private:
    std::filesystem::path m_dir;
    std::ostringstream m_printersConf;
    int m_port = 0;
    std::optional<Background> m_cupsd;
};

// A printer on a loopback port: socat takes one connection and writes what
// comes to a file, and ends when the sender closes.
class SocketPrinter {
public:
    SocketPrinter(const std::filesystem::path& file, const std::filesystem::path& log)
        : m_file(file), m_log(log), m_port(freeLoopbackPort()),
          m_socat({"socat", "-d", "-d", "-u", "TCP-LISTEN:" + std::to_string(m_port) + ",bind=127.0.0.1,reuseaddr",
                   "CREATE:" + file.string()},
                  log) {}

    int port() const { return m_port; }
    bool listening() {
        return waitFor([&] { return readAll(m_log).find("listening on") != std::string::npos; },
                       std::chrono::seconds(20));
    }
    // What the printer got, once the job's connection has closed; none when
    // nothing came before the deadline.
    std::optional<std::string> received(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        if (!waitFor([&] { return m_socat.ended(); }, limit))
            return std::nullopt;
        return readAll(m_file);
    }
    bool gotNothing() { return !std::filesystem::exists(m_file) || readAll(m_file).empty(); }

private:
    std::filesystem::path m_file;
    std::filesystem::path m_log;
    int m_port;
    Background m_socat;
};

}  // namespace platform::printer::testing
