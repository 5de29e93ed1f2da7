#include "platform/kernel/session.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "platform/kernel/command_line.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/exec.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/launcher.h"
#include "platform/kernel/tasks.h"
#include "platform/kernel/visible_text.h"
#include "platform/kernel/window_system.h"
#include "platform/text_case.h"

namespace platform {

namespace {

using kernel::TaskEntry;
using kernel::TaskKind;
using kernel::TaskRegistry;

pid_t g_registeredPid = 0;
std::filesystem::path g_registeredIn;

void leaveSession() {
    if (g_registeredPid == ::getpid())
        TaskRegistry(g_registeredIn).remove(g_registeredPid);
}

// The tmux window this process runs in, so that ending the session does not
// close it under the caller.
std::string ownTmuxWindow(const kernel::TmuxSession& tmux) {
    const char* pane = std::getenv("TMUX_PANE");
    // tmux names a pane "%" and a number; nothing else is handed on.
    if (tmux.socket.empty() || !pane || pane[0] != '%' || !pane[1]
        || std::string_view(pane + 1).find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    auto window = kernel::runTmux(tmux.socket, {"display-message", "-p", "-t", pane, "#{window_id}"});
    if (!window)
        return {};
    while (!window->empty() && (window->back() == '\n' || window->back() == '\r'))
        window->pop_back();
    return *window;
}

// Ends every task of the session but the caller (and the wrapper it runs
// under), then clears the registry.
void endOtherTasks() {
    TaskRegistry registry = TaskRegistry::forSession();
    pid_t self = ::getpid();
    pid_t parent = ::getppid();
    std::string ownWindow = ownTmuxWindow(kernel::currentTmuxSession());
    std::set<std::string> closedWindows;
    for (const TaskEntry& entry : registry.liveEntries()) {
        // The wrapper the caller runs under goes when the caller does; a
        // program of the layer that started the caller is a task like any
        // other.
        if (entry.pid == self || (entry.pid == parent && entry.kind == TaskKind::Started))
            continue;
        if (!entry.tmuxWindow.empty()) {
            if (entry.tmuxWindow == ownWindow)
                continue;
            if (closedWindows.insert(entry.tmuxSocket + entry.tmuxWindow).second) {
                // A window that has closed already needs no closing.
                if (auto closed = kernel::runTmux(entry.tmuxSocket, {"kill-window", "-t", entry.tmuxWindow}); !closed)
                    kernel::logFailure("tmux cannot close the window of " + entry.module, closed.error());
            }
            continue;
        }
        // A task that leads a process group of its own takes its group with
        // it; one that shares the caller's group goes alone.
        pid_t group = ::getpgid(entry.pid);
        if (group == entry.pid && group != ::getpgrp())
            ::kill(-group, SIGTERM);
        else
            ::kill(entry.pid, SIGTERM);
    }
    registry.clear();
}

// Gives the terminal back before the caller is replaced or ends.
void leaveTerminal() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (kernel::WindowSystem* windows = kernel::windowSystem())
        windows->giveTerminal();
}

[[noreturn]] void replaceCaller(const std::vector<std::string>& argv, const std::string& what) {
    std::vector<std::string> environment = kernel::dosEnvironment();
    std::vector<char*> argvPointers;
    std::vector<std::string> argvCopy = argv;
    for (auto& word : argvCopy)
        argvPointers.push_back(word.data());
    argvPointers.push_back(nullptr);
    std::vector<char*> environmentPointers;
    for (auto& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    // Ignored signals would stay ignored in the new program: it starts
    // with the standard handling, as a program started from a shell does.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU})
        ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    std::fprintf(stderr, "The session has ended, but %s could not be started.\n", what.c_str());
    std::exit(1);
}

[[noreturn]] void restartShell() {
    std::string shell = kernel::systemSetting("boot", "shell", "PALVERN.EXE");
    // The shell is looked for where the session's own programs are, never
    // in the directory the session happened to be in.
    kernel::CommandPlan plan = kernel::planCommand(CommandText(shell), kernel::ProgramSearch::Session);
    leaveTerminal();
    if (plan.error || plan.argv.empty()) {
        std::fprintf(stderr, "The session has ended, but its shell %s was not found.\n",
                     kernel::visibleText(shell).c_str());
        std::exit(1);
    }
    replaceCaller(plan.argv, kernel::visibleText(shell));
}

[[noreturn]] void reboot() {
    std::string command = kernel::systemSetting("Session", "Reboot", "");
    leaveTerminal();
    if (command.empty()) {
        std::string file = (kernel::windowsDirectoryHost() / "SYSTEM.INI").string();
        std::fprintf(stderr,
                     "The session has ended. No reboot command is set, so the computer was not rebooted.\n"
                     "To set one, add a line such as\n"
                     "    Reboot=systemctl reboot\n"
                     "to the [Session] section of %s\\SYSTEM.INI (%s).\n",
                     kernel::visibleText(kernel::windowsDirectoryDos()).c_str(), kernel::visibleText(file).c_str());
        std::exit(0);
    }
    // The reboot command is the user's own setting: the shell runs it as
    // written.
    replaceCaller({"/bin/sh", "-c", command}, "the reboot command");
}

}  // namespace

TaskRegistration registerCurrentTask(std::string_view moduleName) {
    TaskRegistry registry = TaskRegistry::forSession();
    pid_t self = ::getpid();
    std::string module = kernel::moduleNameOf(moduleName);
    TaskRegistration registration;
    registration.instance = kernel::instanceHandleOf(self);
    for (const TaskEntry& entry : registry.live()) {
        if (entry.pid != self && entry.kind == TaskKind::Layer && text::equalsNoCase(entry.module, module)) {
            registration.previousInstance = kernel::instanceHandleOf(entry.pid);
            break;
        }
    }
    TaskEntry entry;
    entry.pid = self;
    entry.parent = ::getppid();
    entry.kind = TaskKind::Layer;
    entry.module = module;
    if (auto added = registry.add(entry); added) {
        if (g_registeredPid == 0)
            std::atexit(leaveSession);
        g_registeredPid = self;
        g_registeredIn = registry.directory();
    } else {
        kernel::logFailure("The task registry has no entry for " + module, added.error());
    }
    return registration;
}

}  // namespace platform

UINT GetNumTasks() {
    auto tasks = platform::kernel::TaskRegistry::forSession().live();
    pid_t self = ::getpid();
    bool selfListed = false;
    for (const auto& task : tasks)
        selfListed = selfListed || task.pid == self;
    // The caller is a task even when it could not enter itself.
    return static_cast<UINT>(tasks.size() + (selfListed ? 0 : 1));
}

BOOL ExitWindows(DWORD returnCode, UINT /*reserved*/) {
    if (returnCode != 0 && returnCode != EW_RESTARTWINDOWS && returnCode != EW_REBOOTSYSTEM)
        return FALSE;
    platform::endOtherTasks();
    if (returnCode == EW_RESTARTWINDOWS)
        platform::restartShell();
    if (returnCode == EW_REBOOTSYSTEM)
        platform::reboot();
    platform::leaveTerminal();
    std::exit(0);
}
