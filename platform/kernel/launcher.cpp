#include "platform/kernel/launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/host_error.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/private_files.h"
#include "platform/kernel/program_lookup.h"
#include "platform/kernel/tasks.h"
#include "platform/kernel/visible_text.h"
#include "platform/kernel/window_system.h"

extern char** environ;

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

ForegroundPause g_pause;

// The session's log, opened for appending; the caller closes it.
Result<int> openSessionLog() {
    std::error_code ec;
    fs::create_directories(sessionLogPath().parent_path(), ec);
    int log = ::open(sessionLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (log < 0)
        return dos::host_error(errno);
    return log;
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return stamp;
}

// A wrapper for a tmux window: "sh -c WRAPPER sh FILE". tmux reads its
// own arguments for separators (a word ending in ";" ends the command, a
// final "\;" becomes ";") and some as formats, so no name of ours is one
// of them. The directory, the title, the program and its environment wait
// in FILE, a private file of "set --" words the wrapper reads and removes;
// FILE reaches it as printf %b escapes of every byte tmux could read as
// more than a letter of a path. The wrapper changes to the directory, runs
// the program with exactly its environment and the window's TMUX and
// TMUX_PANE, and, when it fails, keeps the window open until a key is
// pressed.
constexpr const char* kWindowWrapper =
    "file=$(printf '%b' \"$1\")\n"
    ". \"$file\"\n"
    "rm -f -- \"$file\"\n"
    "title=$2\n"
    "if cd -- \"$1\"; then\n"
    "  shift 2\n"
    "  env -i -- \"TMUX=$TMUX\" \"TMUX_PANE=$TMUX_PANE\" \"$@\"\n"
    "  status=$?\n"
    "else\n"
    "  status=127\n"
    "fi\n"
    "if [ \"$status\" -ne 0 ]; then\n"
    "  printf '\\n%s ended with exit status %d. Press a key to close this window.' \"$title\" \"$status\"\n"
    "  saved=$(stty -g 2>/dev/null)\n"
    "  stty -icanon -echo min 1 time 0 2>/dev/null\n"
    "  dd bs=1 count=1 >/dev/null 2>&1\n"
    "  [ -n \"$saved\" ] && stty \"$saved\" 2>/dev/null\n"
    "fi\n"
    "exit \"$status\"\n";

// argv and environment as the C arrays execve wants, made before fork so
// that the child only calls what is safe after it.
class ExecArrays {
public:
    ExecArrays(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
        : m_argv(argv), m_environment(environment) {
        for (auto& word : m_argv)
            m_argvPointers.push_back(word.data());
        m_argvPointers.push_back(nullptr);
        for (auto& entry : m_environment)
            m_environmentPointers.push_back(entry.data());
        m_environmentPointers.push_back(nullptr);
    }
    const char* file() const { return m_argv.empty() ? "" : m_argv[0].c_str(); }
    char* const* argv() { return m_argvPointers.data(); }
    char* const* environment() { return m_environmentPointers.data(); }

private:
    std::vector<std::string> m_argv;
    std::vector<std::string> m_environment;
    std::vector<char*> m_argvPointers;
    std::vector<char*> m_environmentPointers;
};

class Pipe {
public:
    Pipe() {
        if (::pipe2(m_fds, O_CLOEXEC) != 0) {
            m_errno = errno;
            m_fds[0] = m_fds[1] = -1;
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return m_fds[0] >= 0; }
    Error error() const { return dos::host_error(m_errno); }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeRead() {
        if (m_fds[0] >= 0)
            ::close(m_fds[0]);
        m_fds[0] = -1;
    }
    void closeWrite() {
        if (m_fds[1] >= 0)
            ::close(m_fds[1]);
        m_fds[1] = -1;
    }

private:
    int m_fds[2] = {-1, -1};
    int m_errno = 0;
};

struct ChildFiles {
    int input = -1;  // -1: keep the parent's
    int output = -1;
    int error = -1;
};

// The child's side between fork and exec: async-signal-safe calls only.
// An exec that fails reports its errno on `report` as a tagged pair.
[[noreturn]] void becomeProgram(ExecArrays& arrays, const char* directory, ChildFiles files, int report) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU})
        ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (files.input >= 0)
        ::dup2(files.input, 0);
    if (files.output >= 0)
        ::dup2(files.output, 1);
    if (files.error >= 0)
        ::dup2(files.error, 2);
    if (directory[0] && ::chdir(directory) != 0) {
        int message[2] = {1, errno};
        [[maybe_unused]] auto written = ::write(report, message, sizeof message);
        ::_exit(127);
    }
    ::execve(arrays.file(), arrays.argv(), arrays.environment());
    int message[2] = {1, errno};
    [[maybe_unused]] auto written = ::write(report, message, sizeof message);
    ::_exit(127);
}

}  // namespace

UINT winExecError(Error error) {
    switch (error.host) {
    case 0:
        return error.code == DOS_ERROR_PATH_NOT_FOUND   ? ExecPathNotFound
               : error.code == DOS_ERROR_FILE_NOT_FOUND ? ExecFileNotFound
                                                        : ExecOutOfResources;
    case ENOENT: return ExecFileNotFound;
    case ENOTDIR: return ExecPathNotFound;
    case ENOMEM:
    case EAGAIN:
    case EMFILE:
    case ENFILE: return ExecOutOfResources;
    default: return ExecBadFormat;
    }
}

namespace {

pid_t waitForChild(pid_t pid, int* status) {
    for (;;) {
        pid_t done = ::waitpid(pid, status, 0);
        if (done >= 0 || errno != EINTR)
            return done;
    }
}

// Reads the tagged reports of a start: {0, pid} from the intermediate
// process, {1, errno} from an exec that failed, until every writer is gone.
void readReports(int fd, pid_t* pid, int* execError) {
    int message[2];
    for (;;) {
        ssize_t count = ::read(fd, message, sizeof message);
        if (count < 0 && errno == EINTR)
            continue;
        if (count != static_cast<ssize_t>(sizeof message))
            return;
        if (message[0] == 0 && pid)
            *pid = message[1];
        else if (message[0] == 1)
            *execError = message[1];
    }
}

std::string describe(const std::vector<std::string>& argv) {
    std::string text;
    for (const auto& word : argv) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return visibleText(text);
}

// The command a message names: the title the caller gave, else the
// program's file name; either made safe to show.
std::string titleOf(const LaunchRequest& request) {
    if (!request.title.empty())
        return visibleText(request.title);
    return visibleText(fs::path(request.argv[0]).filename().string());
}

// A task that cannot be entered still runs; the session log says why it
// is not counted.
void recordTask(pid_t pid, const LaunchRequest& request, std::string tmuxSocket = {}, std::string tmuxWindow = {}) {
    TaskEntry entry;
    entry.pid = pid;
    entry.parent = ::getpid();
    entry.kind = TaskKind::Started;
    entry.module = request.module;
    entry.tmuxSocket = std::move(tmuxSocket);
    entry.tmuxWindow = std::move(tmuxWindow);
    if (auto added = TaskRegistry::forSession().add(std::move(entry)); !added)
        logFailure("The task registry has no entry for " + titleOf(request), added.error());
}

// `program` has been made visible text.
void pauseAfterFailure(const std::string& program, int status) {
    if (g_pause.onlyOnTerminal && !::isatty(g_pause.input))
        return;
    std::string message = "\r\n" + program;
    if (WIFSIGNALED(status))
        message += " was ended by signal " + std::to_string(WTERMSIG(status));
    else
        message += " ended with exit status " + std::to_string(WEXITSTATUS(status));
    message += ". Press a key to return.";
    [[maybe_unused]] auto written = ::write(g_pause.output, message.data(), message.size());
    termios saved{};
    bool terminal = ::tcgetattr(g_pause.input, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(g_pause.input, TCSANOW, &raw);
    }
    char key = 0;
    while (::read(g_pause.input, &key, 1) < 0 && errno == EINTR) {
    }
    if (terminal)
        ::tcsetattr(g_pause.input, TCSANOW, &saved);
    [[maybe_unused]] auto newline = ::write(g_pause.output, "\r\n", 2);
}

bool failed(int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; }

// The started task's instance handle; an error whose host errno is the
// reason the program could not be started.
Result<HINSTANCE> runInForeground(const LaunchRequest& request) {
    ExecArrays arrays(request.argv, request.environment);
    std::string directory = request.directory.string();
    Pipe report;
    if (!report.ok())
        return report.error();

    WindowSystem* windows = windowSystem();
    if (windows)
        windows->giveTerminal();

    // While the program has the terminal, the keys that interrupt it are its
    // own, as with system().
    struct sigaction ignore {
    }, savedInt{}, savedQuit{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ignore, &savedInt);
    ::sigaction(SIGQUIT, &ignore, &savedQuit);

    Result<HINSTANCE> result = dos::host_error(ENOMEM);
    pid_t pid = ::fork();
    if (pid == 0)
        becomeProgram(arrays, directory.c_str(), {}, report.writeEnd());
    if (pid < 0)
        result = dos::host_error(errno);
    if (pid > 0) {
        report.closeWrite();
        recordTask(pid, request);
        int execError = 0;
        readReports(report.readEnd(), nullptr, &execError);
        int status = 0;
        waitForChild(pid, &status);
        TaskRegistry::forSession().remove(pid);
        if (execError) {
            result = dos::host_error(execError);
        } else {
            result = instanceHandleOf(pid);
            if (failed(status))
                pauseAfterFailure(titleOf(request), status);
        }
    }

    ::sigaction(SIGINT, &savedInt, nullptr);
    ::sigaction(SIGQUIT, &savedQuit, nullptr);
    if (windows)
        windows->takeTerminalBack();
    return result;
}

// Background and hidden programs: a process of their own session (no
// controlling terminal), started through an intermediate process that
// exits at once, so that nobody has to wait for them.
Result<HINSTANCE> runDetached(const LaunchRequest& request) {
    ExecArrays arrays(request.argv, request.environment);
    std::string directory = request.directory.string();
    Pipe report;
    if (!report.ok())
        return report.error();

    // Without a log the program's output goes nowhere; it still runs.
    auto opened = openSessionLog();
    int log = opened ? *opened : -1;
    int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) {
        Error error = dos::host_error(errno);
        if (log >= 0)
            ::close(log);
        return error;
    }
    if (log >= 0) {
        std::string header = "[" + timeStamp() + "] " + describe(request.argv) + "\n";
        [[maybe_unused]] auto written = ::write(log, header.data(), header.size());
    }
    ChildFiles files{nothing, log >= 0 ? log : nothing, log >= 0 ? log : nothing};

    pid_t intermediate = ::fork();
    const int forkError = errno;
    if (intermediate == 0) {
        ::setsid();
        pid_t pid = ::fork();
        if (pid == 0)
            becomeProgram(arrays, directory.c_str(), files, report.writeEnd());
        int message[2] = {0, static_cast<int>(pid)};
        [[maybe_unused]] auto written = ::write(report.writeEnd(), message, sizeof message);
        ::_exit(pid > 0 ? 0 : 1);
    }
    if (log >= 0)
        ::close(log);
    ::close(nothing);
    if (intermediate < 0)
        return dos::host_error(forkError);
    report.closeWrite();
    pid_t pid = -1;
    int execError = 0;
    readReports(report.readEnd(), &pid, &execError);
    int status = 0;
    waitForChild(intermediate, &status);
    if (pid <= 0)
        return dos::host_error(EAGAIN);
    if (execError)
        return dos::host_error(execError);
    recordTask(pid, request);
    return instanceHandleOf(pid);
}

bool startsMinimized(UINT show) { return show == 2 || show == 6 || show == 7; }
bool startsInactive(UINT show) { return startsMinimized(show) || show == 4 || show == 8; }

// A path as printf %b reads it back, in letters, digits, "/", "." and "_"
// and backslash escapes ("\0ooo") for every other byte.
std::string printfEscaped(std::string_view path) {
    std::string escaped;
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain || c == '/' || c == '.' || c == '_') {
            escaped += static_cast<char>(c);
            continue;
        }
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\0%03o", c);
        escaped += octal;
    }
    return escaped;
}

// The variables a window's program gets: its own environment, but for the
// window's tmux ones, which the wrapper adds. env takes a word beginning
// "-" for an option and one without a name for an error.
bool passesToWindow(const std::string& entry) {
    if (entry.rfind("TMUX=", 0) == 0 || entry.rfind("TMUX_PANE=", 0) == 0)
        return false;
    return entry.find('=') != std::string::npos && entry.front() != '=';
}

// What the window's wrapper reads: its arguments, DIRECTORY TITLE and the
// words of env that run the program. A program whose path holds "=" would
// be taken by env for one more variable: sh starts it instead.
std::string windowFileText(const LaunchRequest& request) {
    std::string text = "set --";
    auto add = [&](std::string_view word) {
        text += ' ';
        text += shellQuote(word);
    };
    add(request.directory.string());
    add(titleOf(request));
    for (const auto& entry : request.environment)
        if (passesToWindow(entry))
            add(entry);
    for (const char* word : {"/bin/sh", "-c", "exec \"$@\"", "sh"})
        add(word);
    for (const auto& word : request.argv)
        add(word);
    return text + "\n";
}

// The window's file, in a directory of the session that only this user
// may write; the wrapper, which starts in "/", removes it once read.
Result<fs::path> writeWindowFile(const LaunchRequest& request) {
    std::error_code ec;
    const fs::path directory = fs::absolute(prefixDirectory() / "windows", ec);
    if (ec)
        return dos::host_error(ec.value());
    if (auto made = makePrivateDirectory(directory); !made)
        return made.error();
    static unsigned counter = 0;
    fs::path file = directory / ("window-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    if (auto written = writeNewFile(file, windowFileText(request)); !written)
        return written.error();
    return file;
}

Result<HINSTANCE> runInTmuxWindow(const LaunchRequest& request, const TmuxSession& tmux) {
    auto file = writeWindowFile(request);
    if (!file)
        return file.error();
    // Every word but the escaped file is ours and fixed.
    std::vector<std::string> arguments = {"new-window", "-P", "-F", "#{pane_pid} #{window_id}"};
    if (startsInactive(request.show))
        arguments.push_back("-d");
    if (!tmux.sessionId.empty()) {
        arguments.push_back("-t");
        arguments.push_back("$" + tmux.sessionId + ":");
    }
    // The wrapper changes to the program's directory itself.
    for (const char* word : {"-c", "/", "--", "/bin/sh", "-c", kWindowWrapper, "sh"})
        arguments.push_back(word);
    arguments.push_back(printfEscaped(file->string()));

    auto printed = runTmux(tmux.socket, arguments);
    if (!printed) {
        std::error_code ec;
        fs::remove(*file, ec);
        return printed.error();
    }
    pid_t pid = static_cast<pid_t>(std::atol(printed->c_str()));
    auto blank = printed->find(' ');
    std::string window = blank == std::string::npos ? std::string() : printed->substr(blank + 1);
    while (!window.empty() && (window.back() == '\n' || window.back() == '\r'))
        window.pop_back();
    if (pid <= 0 || !isTmuxWindowId(window))
        return Error{DOS_ERROR_INVALID_DATA, 0};
    if (request.show == 3) {
        // A window that cannot be zoomed still runs its program.
        auto panes = runTmux(tmux.socket, {"display-message", "-p", "-t", window, "#{window_panes}"});
        if (!panes)
            logFailure("tmux cannot count the panes of " + titleOf(request), panes.error());
        else if (std::atoi(panes->c_str()) > 1) {
            if (auto zoomed = runTmux(tmux.socket, {"resize-pane", "-Z", "-t", window}); !zoomed)
                logFailure("tmux cannot zoom the window of " + titleOf(request), zoomed.error());
        }
    }
    recordTask(pid, request, tmux.socket, window);
    return instanceHandleOf(pid);
}

Result<HINSTANCE> startProgram(const LaunchRequest& request) {
    if (request.show == 0)
        return runDetached(request);
    TmuxSession tmux = currentTmuxSession();
    if (!tmux.socket.empty()) {
        auto started = runInTmuxWindow(request, tmux);
        if (started)
            return started;
        // A tmux that cannot be reached leaves the program to this terminal.
        logFailure("tmux cannot open a window for " + titleOf(request), started.error());
    }
    if (startsMinimized(request.show))
        return runDetached(request);
    return runInForeground(request);
}

}  // namespace

fs::path sessionLogPath() { return prefixDirectory() / "session.log"; }

void logToSession(std::string_view text) {
    auto log = openSessionLog();
    if (!log)
        return;
    std::string line = "[" + timeStamp() + "] " + visibleText(std::string(text)) + "\n";
    [[maybe_unused]] auto written = ::write(*log, line.data(), line.size());
    ::close(*log);
}

void logFailure(std::string_view what, Error error) {
    std::string line(what);
    line += ": ";
    line += error.host ? std::strerror(error.host) : "DOS error " + std::to_string(error.code);
    logToSession(line);
}

void setForegroundPause(ForegroundPause pause) { g_pause = pause; }

TmuxSession currentTmuxSession() {
    TmuxSession session;
    const char* tmux = std::getenv("TMUX");
    if (!tmux || !*tmux)
        return session;
    std::string value = tmux;
    auto first = value.find(',');
    session.socket = value.substr(0, first);
    if (first != std::string::npos) {
        auto second = value.find(',', first + 1);
        if (second != std::string::npos)
            session.sessionId = value.substr(second + 1);
        // The id becomes part of a tmux target: only the number tmux gave.
        if (session.sessionId.find_first_not_of("0123456789") != std::string::npos)
            session.sessionId.clear();
    }
    return session;
}

bool isTmuxWindowId(std::string_view text) {
    return text.size() > 1 && text[0] == '@' && text.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// A tmux server socket of this user. A registry entry or $TMUX naming
// another user's socket must not let that user's server take our commands.
bool ownSocket(const std::string& socket) {
    struct stat info {};
    return ::lstat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
}

namespace {

// Writes what it can of `text` to a pipe whose reader may be gone, without
// the SIGPIPE of a closed reader ending this process: the signal is held for
// the write and a pending one it caused is taken back. -1 with errno when the
// write failed.
ssize_t writeWithoutSigpipe(int fd, std::string_view text) {
    sigset_t pipeSignal, saved, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    ssize_t count = ::write(fd, text.data(), text.size());
    const int error = errno;
    if (count < 0 && error == EPIPE && !wasPending) {
        timespec none{};
        while (::sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    errno = error;
    return count;
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

Result<std::string> runHostHelper(const HostHelper& helper) {
    if (helper.argv.empty())
        return Error{DOS_ERROR_FILE_NOT_FOUND, ENOENT};
    const bool collect = helper.output == HostHelper::Output::Collect;
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        environment.emplace_back(*entry);
    ExecArrays arrays(helper.argv, environment);
    Pipe input, output, report;
    if (!input.ok())
        return input.error();
    if (!output.ok())
        return output.error();
    if (!report.ok())
        return report.error();
    int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0)
        return dos::host_error(errno);
    ChildFiles files{helper.input ? input.readEnd() : nothing, collect ? output.writeEnd() : nothing, nothing};
    pid_t pid = ::fork();
    const int forkError = errno;
    if (pid == 0)
        becomeProgram(arrays, "", files, report.writeEnd());
    ::close(nothing);
    input.closeRead();
    output.closeWrite();
    report.closeWrite();
    if (pid < 0)
        return dos::host_error(forkError);
    if (!helper.input || helper.input->empty())
        input.closeWrite();
    else
        setNonBlocking(input.writeEnd());
    if (!collect)
        output.closeRead();
    else
        setNonBlocking(output.readEnd());

    // A descriptor that becomes readable when the child ends, where the
    // kernel offers one; else the wait looks again every few milliseconds.
    int exitWatch = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + helper.timeout;
    std::string printed;
    std::size_t sent = 0;
    bool exited = false, timedOut = false, tooLarge = false;
    int status = 0;
    for (;;) {
        if (!exited && ::waitpid(pid, &status, WNOHANG) == pid)
            exited = true;
        if (exited && input.writeEnd() >= 0)
            input.closeWrite();  // nobody reads the rest
        if (exited && output.readEnd() < 0)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd watched[3];
        nfds_t count = 0;
        if (input.writeEnd() >= 0)
            watched[count++] = {input.writeEnd(), POLLOUT, 0};
        if (output.readEnd() >= 0)
            watched[count++] = {output.readEnd(), POLLIN, 0};
        if (!exited && exitWatch >= 0)
            watched[count++] = {exitWatch, POLLIN, 0};
        long wait = left.count();
        if (!exited && exitWatch < 0)
            wait = std::min(wait, 10L);
        if (::poll(watched, count, static_cast<int>(wait)) < 0 && errno != EINTR)
            break;
        if (input.writeEnd() >= 0 && (watched[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t written = writeWithoutSigpipe(input.writeEnd(), std::string_view(*helper.input).substr(sent));
            if (written > 0)
                sent += static_cast<std::size_t>(written);
            if ((written < 0 && errno != EAGAIN && errno != EINTR) || sent == helper.input->size())
                input.closeWrite();
        }
        if (output.readEnd() >= 0) {
            char buffer[8192];
            ssize_t got = ::read(output.readEnd(), buffer, sizeof buffer);
            if (got > 0) {
                printed.append(buffer, static_cast<std::size_t>(got));
                if (printed.size() > helper.outputLimit) {
                    tooLarge = true;
                    break;
                }
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                output.closeRead();
            }
        }
    }
    if (exitWatch >= 0)
        ::close(exitWatch);
    if (!exited) {
        ::kill(pid, SIGKILL);
        waitForChild(pid, &status);
    }
    int execError = 0;
    readReports(report.readEnd(), nullptr, &execError);
    if (execError)
        return dos::host_error(execError);
    if (timedOut)
        return dos::host_error(ETIMEDOUT);
    if (tooLarge)
        return dos::host_error(E2BIG);
    if (failed(status))
        return Error{DOS_ERROR_INVALID_FUNCTION, 0};
    return printed;
}

Result<std::string> runTmux(const std::string& socket, const std::vector<std::string>& arguments,
                            std::optional<std::string> input) {
    auto tmux = findOnHostPath("tmux");
    if (!tmux)
        return Error{DOS_ERROR_FILE_NOT_FOUND, ENOENT};
    if (socket.empty() || !ownSocket(socket))
        return Error{DOS_ERROR_ACCESS_DENIED, EPERM};
    HostHelper helper;
    helper.argv = {tmux->string(), "-S", socket};
    helper.argv.insert(helper.argv.end(), arguments.begin(), arguments.end());
    helper.input = std::move(input);
    // tmux refuses a command (no such server, window or option) with a
    // failing exit status: DOS_ERROR_INVALID_FUNCTION.
    return runHostHelper(helper);
}

Result<HINSTANCE> launchProgram(const LaunchRequest& request) {
    if (request.argv.empty())
        return Error{DOS_ERROR_FILE_NOT_FOUND, ENOENT};
    return startProgram(request);
}

namespace {
WindowSystem* g_windowSystem = nullptr;
}  // namespace

WindowSystem* setWindowSystem(WindowSystem* system) { return std::exchange(g_windowSystem, system); }
WindowSystem* windowSystem() { return g_windowSystem; }

}  // namespace platform::kernel
