/*
 * Connects a program's cell screen and input queue to a real terminal. start() must succeed before
 * anything is written; present() then copies changes into m_shown, and redraw() sends the
 * differences through the writer. Because m_shown is a copy of its own, a resize, a pan or a
 * resume can repaint without the program's screen. waitInput() sleeps in poll() and handles
 * notices and terminal bytes, which take() turns into queued events.
 */
#include "platform/term/terminal_front_end.h"

#include "platform/term/virtual_keys.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace platform::term {

namespace {

// The pen is reset before the erase because many terminals fill erased cells with the current
// background.
const char kClear[] = "\x1b[0m\x1b[H\x1b[2J";

// Milliseconds from now until the time, rounded up, for poll().
int millisecondsUntil(Clock::time_point now, Clock::time_point when) {
    if (when <= now)
        return 0;
    // Rounding down would turn the last fraction of a millisecond into a timeout of 0 and keep the
    // caller's loop spinning; 0.4 ms becomes 1.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

}  // namespace

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::open() {
    int in = STDIN_FILENO, out = STDOUT_FILENO, owned = -1;
    // If either end is redirected, both directions use the controlling terminal. That descriptor
    // is handed on as owned, so the destructor closes it; the standard ones stay open.
    if (!::isatty(in) || !::isatty(out)) {
        owned = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (owned < 0)
            return nullptr;
        in = out = owned;
    }
    TerminalStrings strings = TerminalStrings::lookUp(out);
    ColourDepth depth = colourDepthFor(std::getenv("COLORTERM"), strings.colourCount);
    return std::make_unique<TerminalFrontEnd>(in, out, std::move(strings), depth, owned);
}

// Members are initialised in the order of their declaration, so m_strings must be declared before
// m_modes, which may empty `strings`.
TerminalFrontEnd::TerminalFrontEnd(int inFd, int outFd, TerminalStrings strings, ColourDepth depth, int ownedFd)
    : m_inFd(inFd), m_outFd(outFd), m_ownedFd(ownedFd), m_strings(strings), m_modes(inFd, outFd, std::move(strings)),
      m_writer(depth) {}

TerminalFrontEnd::~TerminalFrontEnd() {
    // The modes are left while the descriptor is still open.
    stop();
    if (m_ownedFd >= 0)
        ::close(m_ownedFd);
}

bool TerminalFrontEnd::start() {
    if (!m_modes.enter())
        return false;
    readTerminalSize();
    m_view.setSizes(desktopSizeFor(m_terminal), m_terminal);
    m_shown.resize(desktopSizeFor(m_terminal));
    m_writer.forget(m_terminal);
    return true;
}

void TerminalFrontEnd::stop() { m_modes.leave(); }

CellSize TerminalFrontEnd::size() const { return desktopSizeFor(m_terminal); }

void TerminalFrontEnd::readTerminalSize() {
    winsize ws{};
    // When the call fails or reports a zero size, the last known size stays.
    if (::ioctl(m_outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        m_terminal = {ws.ws_col, ws.ws_row};
}

// Bytes dropped here are still recorded as shown by the writer, so forget() has to follow before
// drawing goes on.
void TerminalFrontEnd::write(const std::string& bytes) {
    // The terminal is another program's until resume(), which redraws.
    if (!m_modes.active() || m_modes.suspended())
        return;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(m_outFd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // Waits for room and then tries the rest again; giving up here could leave the
            // terminal in the middle of a sequence.
            pollfd out{m_outFd, POLLOUT, 0};
            ::poll(&out, 1, 100);
            continue;
        }
        if (n <= 0)
            return;  // the terminal is gone; input will tell
        data += n;
        left -= static_cast<std::size_t>(n);
        m_bytesWritten += static_cast<std::uint64_t>(n);
    }
}

void TerminalFrontEnd::redraw(ScreenWriter::Compare compare) {
    std::string out;
    m_writer.render(m_shown, m_view, compare, out);
    m_shown.clearChanged();
    write(out);
}

void TerminalFrontEnd::present(CellScreen& screen) {
    bool everyCell = false;
    if (m_shown.size() != screen.size()) {
        m_shown.resize(screen.size());
        everyCell = true;
    }
    if (screen.anyChanged()) {
        // Taking over the changes also clears the caller's marks, so each present() sees just what
        // was set since the last one.
        screen.forEachChanged([&](int col, int row) { m_shown.set(col, row, screen.at(col, row)); });
        screen.clearChanged();
    }
    m_shown.setCaret(screen.caret());
    m_view.setSizes(m_shown.size(), m_terminal);

    // Follow the person's work when it moves; a view moved by hand stays
    // where it was put until then.
    FocusHint hint{screen.focusWindow(), screen.focusControl()};
    // Without a focused control the caret's own cell is followed: a caret at (7, 3) gives the
    // rectangle 7, 3, 8, 4.
    if (!hint.control)
        if (auto caret = screen.caret())
            hint.control = CellRect{caret->first, caret->second, caret->first + 1, caret->second + 1};
    if (hint != m_lastHint) {
        if (m_view.keepInView(hint.window, hint.control))
            everyCell = true;
        m_lastHint = hint;
    }
    redraw(everyCell ? ScreenWriter::Compare::EveryCell : ScreenWriter::Compare::ChangedCells);
}

void TerminalFrontEnd::terminalChanged() {
    CellSize oldTerminal = m_terminal;
    CellSize oldDesktop = desktopSizeFor(m_terminal);
    readTerminalSize();
    if (m_terminal == oldTerminal)
        return;
    m_view.setSizes(m_shown.size(), m_terminal);
    // With no last hint, the next present() brings the focus back into view even if it has not
    // moved.
    m_lastHint.reset();
    m_writer.forget(m_terminal);
    write(kClear);
    redraw(ScreenWriter::Compare::EveryCell);
    CellSize desktop = desktopSizeFor(m_terminal);
    // The terminal can change size while the desktop keeps its own; the program hears only of the
    // latter.
    if (desktop != oldDesktop)
        m_queue.push_back(ResizeEvent{desktop});
}

bool TerminalFrontEnd::panKey(const KeyEvent& key) {
    if (key.mods != (ModAlt | ModShift))
        return false;
    int cols = 0, rows = 0;
    switch (key.vk) {
    case VkLeft: cols = -1; break;
    case VkRight: cols = 1; break;
    case VkUp: rows = -1; break;
    case VkDown: rows = 1; break;
    default: return false;
    }
    if (m_view.pan(cols, rows))
        redraw(ScreenWriter::Compare::EveryCell);
    // The key is used up even when the view is already at the edge, so the program does not
    // receive some presses and miss others.
    return true;
}

void TerminalFrontEnd::take(std::vector<DecodedInput> decoded) {
    for (auto& input : decoded) {
        if (auto* key = std::get_if<KeyEvent>(&input)) {
            if (!panKey(*key))
                m_queue.push_back(*key);
        } else if (auto* mouse = std::get_if<MouseEvent>(&input)) {
            MouseEvent event = *mouse;
            // The terminal reports positions within itself, while the program expects screen
            // cells: column 5 with origin 30 becomes 35. The origin is applied now, before a later
            // pan can change it.
            event.col += m_view.originCol();
            event.row += m_view.originRow();
            m_queue.push_back(event);
        } else if (auto* focus = std::get_if<FocusEvent>(&input)) {
            m_queue.push_back(*focus);
        } else {
            beep();
        }
    }
}

std::optional<InputEvent> TerminalFrontEnd::waitInput(std::optional<Clock::time_point> deadline) {
    char buffer[4096];
    // A deadline already past still looks once at what has arrived.
    bool lookedOnce = false;
    for (;;) {
        if (!m_queue.empty()) {
            InputEvent event = m_queue.front();
            m_queue.pop_front();
            return event;
        }
        auto current = Clock::now();
        // This comes before the test of the caller's deadline, so events that expire() yields are
        // returned rather than a timeout.
        if (auto due = m_decoder.deadline(); due && current >= *due) {
            take(m_decoder.expire(current));
            continue;
        }
        if (deadline && current >= *deadline && lookedOnce)
            return std::nullopt;
        lookedOnce = true;

        // Sleeps until the earlier of the caller's deadline and the decoder's; with neither, -1
        // waits without limit.
        std::optional<Clock::time_point> wake = deadline;
        if (auto due = m_decoder.deadline())
            wake = wake ? std::min(*wake, *due) : *due;
        int timeout = wake ? millisecondsUntil(current, *wake) : -1;

        pollfd fds[2];
        nfds_t count = 0;
        if (m_inFd >= 0)
            fds[count++] = {m_inFd, POLLIN, 0};
        int notifyIndex = -1;
        if (m_modes.notifyFd() >= 0) {
            notifyIndex = static_cast<int>(count);
            fds[count++] = {m_modes.notifyFd(), POLLIN, 0};
        }
        int ready = ::poll(fds, count, timeout);
        if (ready < 0) {
            if (errno != EINTR)
                return std::nullopt;
            // A signal ended the wait early, so the time left is worked out afresh.
            continue;
        }
        if (notifyIndex >= 0 && (fds[notifyIndex].revents & POLLIN)) {
            auto notices = m_modes.takeNotices();
            if (notices.redraw) {
                m_writer.forget(m_terminal);
                redraw(ScreenWriter::Compare::EveryCell);
                // Continued after a stop: the person comes back from the
                // shell, as from another window.
                m_queue.push_back(FocusEvent{true});
            }
            // The size may also have changed while the program was stopped; terminalChanged()
            // returns at once if it did not.
            if (notices.resized || notices.redraw)
                terminalChanged();
        }
        // Once m_inFd is -1, the first slot may belong to the notices, so m_inFd is tested before
        // fds[0] is read. A hang-up or error is read as well, so that read() reports it.
        if (m_inFd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = ::read(m_inFd, buffer, sizeof buffer);
            if (n > 0) {
                take(m_decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)), Clock::now()));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The terminal hung up. End as a hang-up ends a program; where
                // SIGHUP is ignored, go on without input.
                ::raise(SIGHUP);
                m_inFd = -1;
            }
        }
    }
}

void TerminalFrontEnd::beep() { write(m_strings.bellSound); }

namespace {

// Three bytes become four digits of six bits, with '=' for missing bytes: "Hi" is the group
// 0x486900, which gives "SGk=".
std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

}  // namespace

// OSC 52 asks the terminal to set its clipboard. In base64 no control byte of the text can end the
// sequence early.
void TerminalFrontEnd::setTerminalClipboard(const std::string& text) { write("\x1b]52;c;" + base64(text) + "\x07"); }

void TerminalFrontEnd::suspend() { m_modes.suspend(); }

void TerminalFrontEnd::resume() {
    // The modes come back first because write() drops everything while suspended. The repaint uses
    // the old size, and terminalChanged() then deals with a resize made in the meantime.
    m_modes.resume();
    m_writer.forget(m_terminal);
    redraw(ScreenWriter::Compare::EveryCell);
    terminalChanged();
}

std::optional<InputEvent> DetachedFrontEnd::waitInput(std::optional<Clock::time_point> deadline) {
    if (!deadline) {
        // pause() returns after a handled signal, hence the loop: without a deadline this call
        // never returns.
        for (;;)
            ::pause();
    }
    std::this_thread::sleep_until(*deadline);
    return std::nullopt;
}

}  // namespace platform::term
