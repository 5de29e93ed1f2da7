/*
 * Turns a WinHelp call into a request for a running viewer, or into a new viewer process when
 * there is none to take it. The session's task registry tells which case applies, and a running
 * viewer gets its order through what is written to requestPath(). An index request has its file
 * name resolved to a path before either way is taken.
 */
#include "platform/help/help.h"

#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/help/help_request.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/launcher.h"
#include "platform/kernel/tasks.h"
#include "platform/text_case.h"
#include "platform/user/user.h"

namespace {

bool sameNameIgnoringCase(const std::string& a, const char* b) { return platform::text::equalsNoCase(a, b); }

// A help viewer of this session other than the caller.
std::optional<platform::kernel::TaskEntry> runningViewer() {
    for (const platform::kernel::TaskEntry& task : platform::kernel::TaskRegistry::forSession().live()) {
        // The caller's own pid is skipped, so a viewer that calls WinHelp itself does not become
        // the receiver of its request.
        if (task.pid != ::getpid() && sameNameIgnoringCase(task.module, "WINHELP.EXE"))
            return task;
    }
    return std::nullopt;
}

std::string fullPath(const char* path) {
    char buffer[128] = {};
    if (dos_fullpath(buffer, path, sizeof buffer))
        return buffer;
    return path;
}

// A bare name is the file of the current directory, else of the Windows directory.
std::string helpFilePath(const char* file) {
    // A name with a forward slash is kept as given; one with only backslashes or a colon is made a
    // full path.
    if (std::strpbrk(file, "\\:/"))
        return std::strchr(file, '/') ? std::string(file) : fullPath(file);
    unsigned attrib = 0;
    if (dos_getfileattr(file, &attrib) == 0 && (attrib & DOS_A_SUBDIR) == 0)
        return fullPath(file);
    char windows[80] = {};
    UINT length = GetWindowsDirectory(windows, sizeof windows);
    if (length == 0 || length >= sizeof windows)
        return file;
    std::string path = windows;
    if (path.back() != '\\')
        path += '\\';
    return path + file;
}

// Inside tmux the viewer runs below the shell of its window, whose entry
// knows the window: the viewer's own entry or the one of its parent.
void bringToFront(const platform::kernel::TaskEntry& viewer) {
    for (const platform::kernel::TaskEntry& entry : platform::kernel::TaskRegistry::forSession().liveEntries()) {
        bool ours = entry.pid == viewer.pid || entry.pid == viewer.parent;
        // Entries without a tmux socket and window are passed over; the first match ends the
        // search, even if tmux then fails.
        if (ours && !entry.tmuxSocket.empty() && !entry.tmuxWindow.empty()) {
            auto selected = platform::kernel::runTmux(entry.tmuxSocket, {"select-window", "-t", entry.tmuxWindow});
            if (!selected)
                platform::kernel::logFailure("tmux cannot bring the help viewer to the front", selected.error());
            return;
        }
    }
}

}  // namespace

BOOL WinHelp(HWND owner, LPCSTR file, UINT command, DWORD data) {
    (void)owner;
    (void)data;
    using platform::help::HelpRequest;
    std::optional<platform::kernel::TaskEntry> viewer = runningViewer();

    if (command == HELP_QUIT) {
        if (!viewer)
            return FALSE;
        return platform::help::writeRequest(platform::help::requestPath(), HelpRequest{HelpRequest::Kind::Quit, {}})
                   ? TRUE
                   : FALSE;
    }
    // HELP_CONTENTS has the same value as HELP_INDEX, 3, and so passes here too.
    if (command != HELP_INDEX || !file || !*file)
        return FALSE;

    std::string path = helpFilePath(file);
    // When the request cannot be written, control falls through and a new viewer is started
    // instead.
    if (viewer
        && platform::help::writeRequest(platform::help::requestPath(), HelpRequest{HelpRequest::Kind::Index, path})) {
        bringToFront(*viewer);
        return TRUE;
    }
    std::string commandLine = "WINHELP.EXE " + path;
    // WinExec reports errors as values below 32, so TRUE means the viewer was started, not that it
    // could read the file.
    return WinExec(commandLine.c_str(), SW_SHOWNORMAL) >= 32 ? TRUE : FALSE;
}
