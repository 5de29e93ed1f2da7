// The session's task registry: one small file per live task in the prefix's
// tasks/ folder, named by the task's process id.
//
// A program of the layer enters itself when it starts (a "layer" task);
// WinExec enters every process it starts (a "started" task). An entry holds
// the process's start time, so that a pid the system has given to another
// process since is not taken for the task: an entry whose process has gone,
// or is another process now, is dropped when the registry is next read.
// When a started process is itself a program of the layer that runs below
// a wrapper (a tmux window's shell), the two entries are one task.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/types.h"

namespace platform::kernel {

enum class TaskKind { Layer, Started };

struct TaskEntry {
    pid_t pid = 0;
    unsigned long long startTime = 0;  // field 22 of /proc/PID/stat
    pid_t parent = 0;
    TaskKind kind = TaskKind::Started;
    std::string module;      // "PALVERN.EXE"
    std::string tmuxSocket;  // set when the task runs in a tmux window
    std::string tmuxWindow;  // "@3"
};

// The start time of a live process, nullopt when there is no such process.
std::optional<unsigned long long> processStartTime(pid_t pid);

// The module name of a program name or path: its file name in upper case,
// with ".EXE" added when it has no extension.
std::string moduleNameOf(std::string_view program);

// The instance handle WinMain and WinExec give for a task: never below 33.
HINSTANCE instanceHandleOf(pid_t pid);

class TaskRegistry {
public:
    explicit TaskRegistry(std::filesystem::path directory) : m_directory(std::move(directory)) {}
    // The registry of the session of the current prefix.
    static TaskRegistry forSession();

    const std::filesystem::path& directory() const { return m_directory; }

    // Writes the entry (replacing one of the same pid), or says why the
    // registry cannot be written. The start time is filled in when it is 0.
    Status add(TaskEntry entry);
    void remove(pid_t pid);
    // The live entries, each task once; stale entries are deleted.
    std::vector<TaskEntry> live();
    // Every live entry, a wrapper and the program below it both.
    std::vector<TaskEntry> liveEntries();
    // Deletes every entry.
    void clear();

private:
    std::optional<TaskEntry> read(const std::filesystem::path& file) const;

    std::filesystem::path m_directory;
};

}  // namespace platform::kernel
