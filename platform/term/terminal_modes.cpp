#include "platform/term/terminal_modes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/dos/temporaries.h"

namespace platform::term {

namespace {

// Everything a signal handler needs, in static storage.
struct Emergency {
    int fd = -1;
    int inFd = -1;
    termios saved{};
    termios raw{};
    char leave[512] = {};
    std::size_t leaveLength = 0;
    char enter[512] = {};
    std::size_t enterLength = 0;
    int pipe[2] = {-1, -1};
};
Emergency g_emergency;
volatile std::sig_atomic_t g_armed = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_redraw = 0;
bool g_handlersInstalled = false;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

void notify() {
    int saved = errno;
    char byte = 1;
    if (g_emergency.pipe[1] >= 0)
        (void)::write(g_emergency.pipe[1], &byte, 1);
    errno = saved;
}

void restoreNow() {
    if (!g_armed)
        return;
    g_armed = 0;
    writeAll(g_emergency.fd, g_emergency.leave, g_emergency.leaveLength);
    ::tcsetattr(g_emergency.inFd, TCSAFLUSH, &g_emergency.saved);
}

void onFatalSignal(int signal) {
    int saved = errno;
    restoreNow();
    // A copy or a settings file half-written under its temporary name goes
    // with the program; whatever stands under the final name stays whole.
    platform::dos::remove_held_temporaries();
    errno = saved;
    // The handler was installed with SA_RESETHAND: raising again ends the
    // program by this signal, with its usual exit status and core dump.
    ::raise(signal);
}

void onResize(int) {
    g_resized = 1;
    notify();
}

void onStop(int) {
    int saved = errno;
    bool wasArmed = g_armed;
    restoreNow();
    ::signal(SIGTSTP, SIG_DFL);
    // SIGTSTP is blocked while its handler runs: unblock it, or the stop
    // would only come after the handler had taken the terminal back.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(SIGTSTP);
    // Continued: take the terminal back.
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTSTP, &action, nullptr);
    if (wasArmed) {
        ::tcsetattr(g_emergency.inFd, TCSAFLUSH, &g_emergency.raw);
        writeAll(g_emergency.fd, g_emergency.enter, g_emergency.enterLength);
        g_armed = 1;
        g_redraw = 1;
        notify();
    }
    errno = saved;
}

void onContinue(int) {
    // Stopped by a signal that cannot be caught (SIGSTOP) and continued: the
    // shell may have changed the line settings meanwhile.
    if (!g_armed)
        return;
    int saved = errno;
    ::tcsetattr(g_emergency.inFd, TCSAFLUSH, &g_emergency.raw);
    writeAll(g_emergency.fd, g_emergency.enter, g_emergency.enterLength);
    g_redraw = 1;
    notify();
    errno = saved;
}

void restoreAtExit() { restoreNow(); }

// Installed each time the terminal is taken, so that they hold whatever
// became of the dispositions meanwhile.
void installFatalHandlers() {
    struct sigaction fatal {};
    fatal.sa_handler = onFatalSignal;
    fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&fatal.sa_mask);
    // Each handler goes in with the call that tells the disposition it
    // replaces, one call a signal; the signals wait meanwhile, so that one
    // the parent told us to ignore (nohup, a background job) and that is
    // put back at once is never taken by the handler.
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kFatalSignals)
        sigaddset(&held, signal);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &held, &before);
    for (int signal : kFatalSignals) {
        struct sigaction old {};
        ::sigaction(signal, &fatal, &old);
        if (old.sa_handler == SIG_IGN)
            ::sigaction(signal, &old, nullptr);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void installHandlers() {
    installFatalHandlers();
    if (g_handlersInstalled)
        return;
    g_handlersInstalled = true;
    if (::pipe2(g_emergency.pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_emergency.pipe[0] = g_emergency.pipe[1] = -1;

    struct sigaction other {};
    sigemptyset(&other.sa_mask);
    other.sa_flags = SA_RESTART;
    other.sa_handler = onResize;
    ::sigaction(SIGWINCH, &other, nullptr);
    other.sa_handler = onContinue;
    ::sigaction(SIGCONT, &other, nullptr);
    other.sa_flags = 0;
    other.sa_handler = onStop;
    ::sigaction(SIGTSTP, &other, nullptr);
    std::atexit(restoreAtExit);
}

void copyInto(char* target, std::size_t capacity, std::size_t& length, const std::string& text) {
    length = std::min(text.size(), capacity);
    std::memcpy(target, text.data(), length);
}

}  // namespace

std::string enterSequence(const TerminalStrings& strings) {
    std::string bytes = strings.enterAlternate;
    bytes += strings.cursorOff;
    bytes += "\x1b[?1000h\x1b[?1002h\x1b[?1006h";  // mouse: presses, drags, the SGR form
    bytes += "\x1b[>4;2m";                         // extended key reports
    bytes += "\x1b[?1004h";                        // focus reports
    bytes += "\x1b[0m\x1b[H\x1b[2J";
    return bytes;
}

std::string leaveSequence(const TerminalStrings& strings) {
    std::string bytes = "\x1b[?1004l";  // no focus reports
    bytes += "\x1b[>4m";                // key reports back to the terminal's default
    bytes += "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
    bytes += "\x1b[0m";
    bytes += strings.cursorOn;
    // Without an alternate screen the last frame would stay under the
    // shell's prompt: clear it instead.
    bytes += strings.leaveAlternate.empty() ? "\x1b[H\x1b[2J" : strings.leaveAlternate;
    return bytes;
}

TerminalModes::TerminalModes(int inFd, int outFd, TerminalStrings strings)
    : m_inFd(inFd), m_outFd(outFd), m_strings(std::move(strings)) {}

TerminalModes::~TerminalModes() { leave(); }

bool TerminalModes::enter() {
    if (m_active)
        return true;
    termios saved{};
    if (::tcgetattr(m_inFd, &saved) != 0)
        return false;
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    installHandlers();
    g_emergency.fd = m_outFd;
    g_emergency.inFd = m_inFd;
    g_emergency.saved = saved;
    g_emergency.raw = raw;
    copyInto(g_emergency.leave, sizeof g_emergency.leave, g_emergency.leaveLength, leaveSequence(m_strings));
    copyInto(g_emergency.enter, sizeof g_emergency.enter, g_emergency.enterLength, enterSequence(m_strings));

    if (::tcsetattr(m_inFd, TCSAFLUSH, &raw) != 0)
        return false;
    writeAll(m_outFd, g_emergency.enter, g_emergency.enterLength);
    g_armed = 1;
    m_active = true;
    return true;
}

void TerminalModes::leave() {
    if (!m_active)
        return;
    if (m_suspended)
        resume();
    restoreNow();
    m_active = false;
}

namespace {
struct sigaction g_savedInterrupt {};
struct sigaction g_savedQuit {};
}  // namespace

void TerminalModes::suspend() {
    if (!m_active || m_suspended)
        return;
    restoreNow();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &g_savedInterrupt);
    ::sigaction(SIGQUIT, &ignore, &g_savedQuit);
    m_suspended = true;
}

void TerminalModes::resume() {
    if (!m_active || !m_suspended)
        return;
    ::sigaction(SIGINT, &g_savedInterrupt, nullptr);
    ::sigaction(SIGQUIT, &g_savedQuit, nullptr);
    // The child may have left other line settings: take ours again.
    ::tcsetattr(m_inFd, TCSAFLUSH, &g_emergency.raw);
    writeAll(m_outFd, g_emergency.enter, g_emergency.enterLength);
    g_armed = 1;
    m_suspended = false;
}

int TerminalModes::notifyFd() const { return g_emergency.pipe[0]; }

TerminalModes::Notices TerminalModes::takeNotices() {
    char buffer[64];
    if (g_emergency.pipe[0] >= 0)
        while (::read(g_emergency.pipe[0], buffer, sizeof buffer) > 0) {
        }
    Notices notices;
    if (g_resized) {
        g_resized = 0;
        notices.resized = true;
    }
    if (g_redraw) {
        g_redraw = 0;
        notices.redraw = true;
    }
    return notices;
}

}  // namespace platform::term
