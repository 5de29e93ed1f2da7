// What the printer tests share: running the PDF tools on what was printed,
// and a fixed clock, so that a document printed twice is the same bytes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/host_clock.h"

namespace platform::printer::testing {

// What a host program printed on its standard output (its arguments are
// passed as they are, never through a shell); empty when it cannot run.
inline std::string runTool(const std::vector<std::string>& argv, int* status = nullptr) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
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
            PdfWord word{page, number(tag, 0, "xMin"), number(tag, 0, "yMin"), number(tag, 0, "xMax"),
                         number(tag, 0, "yMax"), html.substr(end + 1, close - end - 1)};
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

}  // namespace platform::printer::testing
