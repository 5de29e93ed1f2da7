#include "platform/user/host_clipboard.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_error.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/launcher.h"
#include "platform/kernel/private_files.h"
#include "platform/kernel/program_lookup.h"
#include "platform/user/clipboard_text.h"

namespace platform::user {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The session clipboard's file: a header line, one line per part ("NAME
// LENGTH"), an empty line, then the parts' bytes one after the other, so
// that any byte a format holds comes back unchanged.
constexpr std::string_view kHeader = "palvern clipboard 1\n";
constexpr std::string_view kHostPart = "host";
constexpr std::string_view kAnsiPart = "text";
constexpr std::string_view kOemPart = "oemtext";

fs::path sessionDirectory() { return kernel::prefixDirectory() / "clipboard"; }

std::string serialize(const SessionClipboard& clipboard) {
    const std::pair<std::string_view, const std::optional<std::string>*> parts[] = {
        {kHostPart, &clipboard.hostText}, {kAnsiPart, &clipboard.texts.ansi}, {kOemPart, &clipboard.texts.oem}};
    std::string head(kHeader), body;
    for (const auto& [name, part] : parts) {
        if (!*part)
            continue;
        head += std::string(name) + " " + std::to_string((*part)->size()) + "\n";
        body += **part;
    }
    return head + "\n" + body;
}

std::optional<SessionClipboard> parse(std::string_view text) {
    if (text.substr(0, kHeader.size()) != kHeader)
        return std::nullopt;
    std::size_t at = kHeader.size();
    std::vector<std::pair<std::string, std::size_t>> parts;
    for (;;) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            break;
        std::size_t blank = line.find(' ');
        std::size_t length = 0;
        if (blank == std::string_view::npos)
            return std::nullopt;
        auto [ptr, ec] = std::from_chars(line.data() + blank + 1, line.data() + line.size(), length);
        if (ec != std::errc() || ptr != line.data() + line.size())
            return std::nullopt;
        parts.emplace_back(std::string(line.substr(0, blank)), length);
    }
    SessionClipboard clipboard;
    for (const auto& [name, length] : parts) {
        if (length > text.size() - at)
            return std::nullopt;
        std::string bytes(text.substr(at, length));
        at += length;
        if (name == kHostPart)
            clipboard.hostText = std::move(bytes);
        else if (name == kAnsiPart)
            clipboard.texts.ansi = std::move(bytes);
        else if (name == kOemPart)
            clipboard.texts.oem = std::move(bytes);
    }
    if (at != text.size())
        return std::nullopt;
    return clipboard;
}

// A desktop clipboard and the programs that copy to it and paste from it.
struct DesktopTool {
    const char* variable;
    const char* copyProgram;
    std::vector<std::string> copyArguments;
    const char* pasteProgram;
    std::vector<std::string> pasteArguments;
};

const std::vector<DesktopTool>& desktopTools() {
    static const std::vector<DesktopTool> tools = {
        {"WAYLAND_DISPLAY",
         "wl-copy",
         {"--type", "text/plain;charset=utf-8"},
         "wl-paste",
         {"--no-newline", "--type", "text"}},
        {"DISPLAY", "xclip", {"-selection", "clipboard", "-in"}, "xclip", {"-selection", "clipboard", "-out"}},
        {"DISPLAY", "xsel", {"--clipboard", "--input"}, "xsel", {"--clipboard", "--output"}},
    };
    return tools;
}

// The command of one side of a tool, when the tool is there.
std::optional<std::vector<std::string>> commandOf(const char* variable, const char* program,
                                                  const std::vector<std::string>& arguments) {
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return std::nullopt;
    auto found = kernel::findOnHostPath(program);
    if (!found)
        return std::nullopt;
    std::vector<std::string> argv{found->string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

constexpr auto kToolTimeout = 2000ms;
// A tool that ran past its timeout is passed over for a while, so that a
// desktop that stopped answering (a stuck forwarded display) costs one wait
// rather than one at every look at the clipboard.
constexpr auto kRestAfterTimeout = 30s;

Result<std::string> runTool(const kernel::HostHelper& helper) {
    static std::map<std::string, std::chrono::steady_clock::time_point> resting;
    const std::string& program = helper.argv.front();
    if (auto it = resting.find(program); it != resting.end()) {
        if (std::chrono::steady_clock::now() < it->second)
            return dos::host_error(EAGAIN);
        resting.erase(it);
    }
    auto result = kernel::runHostHelper(helper);
    if (!result && result.error().host == ETIMEDOUT)
        resting[program] = std::chrono::steady_clock::now() + kRestAfterTimeout;
    return result;
}

// A tool that hangs or floods is worth a line in the log; one that finds
// no text to give is not.
void logUnusual(const std::string& what, const Error& error) {
    if (error.host == ETIMEDOUT || error.host == E2BIG)
        kernel::logFailure(what, error);
}

}  // namespace

std::optional<std::string> hostTextOf(const ClipboardTexts& texts) {
    if (texts.ansi)
        return hostTextOfClipboard(*texts.ansi, CodePage::Ansi);
    if (texts.oem)
        return hostTextOfClipboard(*texts.oem, CodePage::Oem);
    return std::nullopt;
}

ClipboardTexts clipboardTextsOf(std::string_view hostText) {
    return {clipboardTextOfHost(hostText, CodePage::Ansi), clipboardTextOfHost(hostText, CodePage::Oem)};
}

std::optional<SessionClipboard> readSessionClipboard() {
    auto own = kernel::readOwnFile(sessionDirectory() / "current", 3 * kHostClipboardLimit + 4096);
    if (!own)
        return std::nullopt;
    return parse(own->text);
}

Status writeSessionClipboard(const SessionClipboard& clipboard) {
    const fs::path directory = sessionDirectory();
    if (auto made = kernel::makePrivateDirectory(directory); !made)
        return made;
    // A sibling file and a rename, so that no task reads half a clipboard.
    static unsigned counter = 0;
    fs::path temporary = directory / (".new-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    if (auto written = kernel::writeNewFile(temporary, serialize(clipboard)); !written)
        return written;
    std::error_code ec;
    fs::rename(temporary, directory / "current", ec);
    if (ec) {
        const int error = ec.value();
        fs::remove(temporary, ec);
        return dos::host_error(error);
    }
    return ok_status();
}

std::optional<std::string> readHostClipboard() {
    for (const DesktopTool& tool : desktopTools()) {
        auto argv = commandOf(tool.variable, tool.pasteProgram, tool.pasteArguments);
        if (!argv)
            continue;
        kernel::HostHelper paste{*argv, std::nullopt, kernel::HostHelper::Output::Collect, kToolTimeout,
                                 kHostClipboardLimit};
        auto text = runTool(paste);
        if (!text)
            logUnusual(std::string(tool.pasteProgram) + " gave no clipboard text", text.error());
        else if (!text->empty())
            return std::move(*text);
    }
    kernel::TmuxSession tmux = kernel::currentTmuxSession();
    if (!tmux.socket.empty()) {
        // The newest paste buffer; tmux fails when it has none.
        auto text = kernel::runTmux(tmux.socket, {"save-buffer", "-"});
        if (!text)
            logUnusual("tmux gave no paste buffer", text.error());
        else if (!text->empty())
            return std::move(*text);
    }
    return std::nullopt;
}

bool writeHostClipboard(const std::string& text) {
    bool taken = false;
    for (const DesktopTool& tool : desktopTools()) {
        auto argv = commandOf(tool.variable, tool.copyProgram, tool.copyArguments);
        if (!argv)
            continue;
        // The tool leaves a process behind that serves the text: its exit
        // is all there is to wait for.
        kernel::HostHelper copy{*argv, text, kernel::HostHelper::Output::Discard, kToolTimeout, 0};
        auto copied = runTool(copy);
        if (copied) {
            taken = true;
            break;
        }
        kernel::logFailure(std::string(tool.copyProgram) + " did not take the clipboard text", copied.error());
    }
    kernel::TmuxSession tmux = kernel::currentTmuxSession();
    if (!tmux.socket.empty()) {
        // -w hands the buffer on to the clipboard of the terminals tmux
        // runs in, where tmux is set to (set-clipboard); an older tmux
        // without -w still takes the buffer.
        auto loaded = kernel::runTmux(tmux.socket, {"load-buffer", "-w", "-"}, text);
        if (!loaded && loaded.error().code == DOS_ERROR_INVALID_FUNCTION)
            loaded = kernel::runTmux(tmux.socket, {"load-buffer", "-"}, text);
        if (!loaded)
            kernel::logFailure("tmux did not take the clipboard text", loaded.error());
        taken = taken || loaded.ok();
    }
    return taken;
}

}  // namespace platform::user
