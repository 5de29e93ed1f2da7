/*
 * Keeps the session's list of running tasks as small text files, one per process id, which several
 * processes read and write without a lock. A task is known by its pid together with its start
 * time, so add() records both and liveEntries() compares them with /proc, deleting what no longer
 * matches. Reading the list is thus also what cleans it. live() builds on liveEntries() and folds
 * a wrapper and the program under it into one task.
 */
#include "platform/kernel/tasks.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/dos/dos.h"
#include "platform/dos/host_error.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/launcher.h"
#include "platform/kernel/private_files.h"
#include "platform/text_case.h"

namespace platform::kernel {

namespace fs = std::filesystem;

// Gives nullopt for a pid of 0 or less, a process that is gone or a zombie, and a line that cannot
// be parsed. Callers take each of these as "not running".
std::optional<unsigned long long> processStartTime(pid_t pid) {
    if (pid <= 0)
        return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!in || !std::getline(in, stat))
        return std::nullopt;
    // The command name in parentheses may hold blanks and parentheses, so
    // the fields are counted from the last ')'.
    auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // For "7 (a) b) S 1 ..." this leaves " S 1 ...", so the first word read is the state, field 3.
    // When the loop ends, the variable holds field 22.
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // Field 3 (state) is the first after the name; the start time is field 22.
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field))
            return std::nullopt;
        if (index == 3 && field == "Z")
            return std::nullopt;  // a zombie has ended
    }
    unsigned long long start = 0;
    auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), start);
    if (ec != std::errc())
        return std::nullopt;
    return start;
}

// "/opt/build/palvern" becomes PALVERN.EXE, and "C:\BIN\TOOL.COM" becomes TOOL.COM. An empty name,
// or a path that ends in a separator, stays empty and gets no extension.
std::string moduleNameOf(std::string_view program) {
    auto cut = program.find_last_of("/\\:");
    std::string module = text::upperAscii(cut == std::string_view::npos ? program : program.substr(cut + 1));
    if (!module.empty() && module.find('.') == std::string::npos)
        module += ".EXE";
    return module;
}

HINSTANCE instanceHandleOf(pid_t pid) {
    // The remainder is at most 65502, so the result runs from 33 to 65535 and fits a 16-bit
    // handle. Pids that lie 65503 apart share a handle: it cannot be turned back into a pid.
    return static_cast<HINSTANCE>(33 + static_cast<unsigned>(pid) % (0x10000u - 33));
}

TaskRegistry TaskRegistry::forSession() { return TaskRegistry(prefixDirectory() / "tasks"); }

// The process must still be running when the start time is left at 0, else the result is ESRCH and
// nothing is written. The directory is checked before any file is made in it.
Status TaskRegistry::add(TaskEntry entry) {
    if (entry.startTime == 0) {
        auto start = processStartTime(entry.pid);
        if (!start)
            return Error{DOS_ERROR_INVALID_HANDLE, ESRCH};
        entry.startTime = *start;
    }
    // Not this user's directory, or a link: no entry is written through it.
    if (auto made = makePrivateDirectory(m_directory); !made)
        return made;
    std::ostringstream text;
    // The keys must match those read() knows. The pid is written although the file name has it
    // too, because read() compares the two.
    text << "pid=" << entry.pid << "\n"
         << "start=" << entry.startTime << "\n"
         << "parent=" << entry.parent << "\n"
         << "kind=" << (entry.kind == TaskKind::Layer ? "layer" : "started") << "\n"
         << "module=" << entry.module << "\n";
    if (!entry.tmuxWindow.empty())
        text << "tmux-socket=" << entry.tmuxSocket << "\n"
             << "tmux-window=" << entry.tmuxWindow << "\n";
    // A sibling file and a rename, so that a reader never sees half an entry.
    static unsigned counter = 0;
    // The leading dot keeps liveEntries() from taking the file for an entry and deleting it as
    // stale. The pid separates processes and the counter separates calls within one, across all
    // registry objects.
    fs::path temporary = m_directory / (".new-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    if (auto written = writeNewFile(temporary, text.str()); !written)
        return written;
    std::error_code ec;
    fs::rename(temporary, m_directory / std::to_string(entry.pid), ec);
    if (ec) {
        // The code is saved first, since the remove below reuses ec and would overwrite it.
        const int error = ec.value();
        fs::remove(temporary, ec);
        return dos::host_error(error);
    }
    return ok_status();
}

void TaskRegistry::remove(pid_t pid) {
    std::error_code ec;
    fs::remove(m_directory / std::to_string(pid), ec);
}

// Unknown keys and lines without "=" are skipped, and a value may itself hold "=", since the line
// is split at the first one. A window id that is refused leaves tmuxWindow empty but the entry
// valid; endOtherTasks() then signals the process instead of closing a window.
std::optional<TaskEntry> TaskRegistry::read(const fs::path& file) const {
    auto own = readOwnFile(file);
    if (!own)
        return std::nullopt;
    std::istringstream in(own->text);
    TaskEntry entry;
    std::string line;
    while (std::getline(in, line)) {
        auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (key == "pid")
            entry.pid = static_cast<pid_t>(std::atol(value.c_str()));
        else if (key == "start")
            entry.startTime = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "parent")
            entry.parent = static_cast<pid_t>(std::atol(value.c_str()));
        else if (key == "kind")
            entry.kind = value == "layer" ? TaskKind::Layer : TaskKind::Started;
        else if (key == "module")
            entry.module = value;
        else if (key == "tmux-socket")
            entry.tmuxSocket = value;
        else if (key == "tmux-window" && isTmuxWindowId(value))
            entry.tmuxWindow = value;
    }
    // Text without a pid leaves it at 0 and is refused here, as is an entry stored under another
    // process's number.
    if (entry.pid <= 0 || file.filename() != std::to_string(entry.pid))
        return std::nullopt;
    return entry;
}

std::vector<TaskEntry> TaskRegistry::liveEntries() {
    std::vector<TaskEntry> entries;
    // A registry that is not this user's own directory is no registry of
    // this session.
    struct stat directory {};
    // lstat does not follow a link, so a link to a directory fails the S_ISDIR test.
    if (::lstat(m_directory.c_str(), &directory) != 0 || !S_ISDIR(directory.st_mode) || directory.st_uid != ::geteuid())
        return entries;
    std::error_code ec;
    for (fs::directory_iterator it(m_directory, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        std::string name = file.filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        // Another user's entry, or a link, is left alone and not counted.
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        auto entry = read(file);
        auto start = entry ? processStartTime(entry->pid) : std::nullopt;
        if (!entry || !start || *start != entry->startTime) {
            // A separate error code, so that a failed delete does not end the loop, which stops
            // once ec is set.
            std::error_code ignored;
            fs::remove(file, ignored);
            continue;
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

std::vector<TaskEntry> TaskRegistry::live() {
    std::vector<TaskEntry> entries = liveEntries();
    // A layer program below the wrapper WinExec started for it is one task.
    std::set<pid_t> layerParents;
    // With a wrapper 100 and a layer program 101 whose parent is 100, the set holds 100. The
    // started entry 100 is dropped and 101 stands for both.
    for (const auto& entry : entries)
        if (entry.kind == TaskKind::Layer)
            layerParents.insert(entry.parent);
    std::erase_if(entries, [&](const TaskEntry& entry) {
        return entry.kind == TaskKind::Started && layerParents.count(entry.pid) > 0;
    });
    return entries;
}

// Temporary files go too, which liveEntries() skips. Whoever needs the entries must read them
// first, as endOtherTasks() does.
void TaskRegistry::clear() {
    std::error_code ec;
    for (fs::directory_iterator it(m_directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

}  // namespace platform::kernel
