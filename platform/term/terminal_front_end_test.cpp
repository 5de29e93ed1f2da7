// The front-end on a pseudo-terminal: the modes it sets and restores, input
// through the real descriptors, and the bytes a frame costs.
#include "platform/term/terminal_front_end.h"

#include "platform/term/virtual_keys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace platform::term {
namespace {

using namespace std::chrono_literals;

const std::string kModesOn = "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[>4;2m\x1b[?1004h";
const std::string kModesOff = "\x1b[?1004l\x1b[>4m\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?1049l";

bool sameLineSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag
           && std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// A pseudo-terminal whose far end is read by a thread into a transcript.
class Pty {
public:
    explicit Pty(CellSize size = {80, 30}) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(size.cols);
        ws.ws_row = static_cast<unsigned short>(size.rows);
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, &ws) != 0)
            throw std::runtime_error("openpty");
        m_reader = std::thread([this] {
            char buffer[4096];
            for (;;) {
                ssize_t n = ::read(m_master, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                std::lock_guard lock(m_mutex);
                m_transcript.append(buffer, static_cast<std::size_t>(n));
            }
        });
    }
    ~Pty() {
        ::close(m_slave);
        ::close(m_master);  // ends the reader
        m_reader.join();
    }

    int slave() const { return m_slave; }
    void type(std::string_view bytes) {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void resize(CellSize size) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(size.cols);
        ws.ws_row = static_cast<unsigned short>(size.rows);
        ::ioctl(m_master, TIOCSWINSZ, &ws);
    }
    std::string transcript() {
        std::lock_guard lock(m_mutex);
        return m_transcript;
    }
    // Waits, with a deadline, until the transcript holds the text.
    bool waitFor(const std::string& text, std::size_t from = 0, std::chrono::milliseconds limit = 5s) {
        auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (transcript().find(text, from) != std::string::npos)
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    termios lineSettings() const {
        termios t{};
        ::tcgetattr(m_slave, &t);
        return t;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::string m_transcript;
};

std::unique_ptr<TerminalFrontEnd> frontEndOn(Pty& pty) {
    return std::make_unique<TerminalFrontEnd>(pty.slave(), pty.slave(), TerminalStrings{}, ColourDepth::Direct);
}

TEST(TerminalFrontEnd, SetsTheModesAndRestoresThemAndTheLineSettings) {
    Pty pty;
    termios before = pty.lineSettings();
    {
        auto fe = frontEndOn(pty);
        ASSERT_TRUE(fe->start());
        EXPECT_TRUE(pty.waitFor(kModesOn));
        termios raw = pty.lineSettings();
        EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
        EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
        EXPECT_EQ(fe->size(), (CellSize{80, 30}));
    }
    EXPECT_TRUE(pty.waitFor(kModesOff));
    EXPECT_TRUE(sameLineSettings(pty.lineSettings(), before));
}

TEST(TerminalFrontEnd, ReadsKeysAndMouseAndRefusesWhatItCannotHold) {
    Pty pty;
    auto fe = frontEndOn(pty);
    ASSERT_TRUE(fe->start());
    auto next = [&] { return fe->waitInput(Clock::now() + 5s); };

    pty.type("\x1b[13;2u");
    EXPECT_EQ(next(), InputEvent(KeyEvent{VkReturn, '\r', ModShift}));

    pty.type("\x1b[<0;10;5M");
    EXPECT_EQ(next(), InputEvent(MouseEvent{MouseAction::Press, MouseButton::Left, 9, 4, ModNone}));

    // A lone Esc comes out once its short wait is over, without more input.
    pty.type("\x1b");
    EXPECT_EQ(next(), InputEvent(KeyEvent{VkEscape, 0x1b, ModNone}));

    // A character outside Windows-1252 rings the bell and yields nothing.
    pty.type("\xd0\xaf"
             "x");
    EXPECT_EQ(next(), InputEvent(KeyEvent{'X', 'x', ModNone}));
    EXPECT_TRUE(pty.waitFor("\a"));

    EXPECT_EQ(fe->waitInput(Clock::now() + 20ms), std::nullopt) << "nothing typed: the deadline ends the wait";

    // A deadline that has passed still takes what has arrived.
    pty.type("\x1b[5~");
    std::optional<InputEvent> polled;
    auto giveUp = Clock::now() + 5s;
    while (!polled && Clock::now() < giveUp)
        polled = fe->waitInput(Clock::now() - 1s);
    EXPECT_EQ(polled, InputEvent(KeyEvent{VkPrior, 0, ModNone}));
}

TEST(TerminalFrontEnd, IdleFramesWriteNothingAndOneCellCostsOneCell) {
    Pty pty;
    auto fe = frontEndOn(pty);
    ASSERT_TRUE(fe->start());
    CellScreen screen(fe->size());
    fe->present(screen);
    auto afterFirst = fe->bytesWritten();

    fe->present(screen);
    EXPECT_EQ(fe->bytesWritten(), afterFirst);

    screen.set(40, 12, Cell{'7'});
    fe->present(screen);
    EXPECT_EQ(fe->bytesWritten() - afterFirst, std::string("\x1b[13;41H7").size());
}

TEST(TerminalFrontEnd, SetsTheTerminalsClipboardWithOsc52) {
    Pty pty;
    auto fe = frontEndOn(pty);
    ASSERT_TRUE(fe->start());
    const std::size_t from = pty.transcript().size();
    // Lengths that need each padding, and bytes past ASCII.
    const std::pair<std::string, std::string> cases[] = {
        {"h\xC3\xA9llo\n", "aMOpbGxvCg=="},
        {"ab", "YWI="},
        {"", ""},
        {"\xE2\x94\x82;\x07", "4pSCOwc="},
    };
    for (const auto& [text, encoded] : cases) {
        SCOPED_TRACE(text);
        fe->setTerminalClipboard(text);
        EXPECT_TRUE(pty.waitFor("\x1b]52;c;" + encoded + "\x07", from));
    }
}

TEST(TerminalFrontEnd, ResizeReportsTheNewScreenAndSmallTerminalsPan) {
    Pty pty({100, 40});
    auto fe = frontEndOn(pty);
    ASSERT_TRUE(fe->start());
    EXPECT_EQ(fe->size(), (CellSize{100, 40}));
    CellScreen screen(fe->size());
    fe->present(screen);

    pty.resize({120, 45});
    ::raise(SIGWINCH);  // the pseudo-terminal is not this process's terminal
    EXPECT_EQ(fe->waitInput(Clock::now() + 5s), InputEvent(ResizeEvent{{120, 45}}));

    // Smaller than 80 x 30: the screen stays 80 x 30 and the terminal shows part.
    pty.resize({40, 20});
    ::raise(SIGWINCH);
    EXPECT_EQ(fe->waitInput(Clock::now() + 5s), InputEvent(ResizeEvent{{80, 30}}));
    screen.resize(fe->size());
    screen.setFocusArea(CellRect{50, 20, 78, 29}, CellRect{60, 25, 70, 26});
    fe->present(screen);
    EXPECT_EQ(fe->view().originCol(), 38);
    EXPECT_EQ(fe->view().originRow(), 9);

    // A click lands on the screen cell under it; Alt+Shift+Left pans by hand.
    pty.type("\x1b[<0;1;1M");
    EXPECT_EQ(fe->waitInput(Clock::now() + 5s),
              InputEvent(MouseEvent{MouseAction::Press, MouseButton::Left, 38, 9, 0}));
    pty.type("\x1b[1;4D"
             "z");
    EXPECT_EQ(fe->waitInput(Clock::now() + 5s), InputEvent(KeyEvent{'Z', 'z', ModNone}))
        << "the pan key is not passed on";
    EXPECT_EQ(fe->view().originCol(), 28);
}

TEST(TerminalFrontEnd, SuspendGivesTheTerminalBackAndResumeRedraws) {
    Pty pty;
    termios before = pty.lineSettings();
    auto fe = frontEndOn(pty);
    ASSERT_TRUE(fe->start());
    CellScreen screen(fe->size());
    screen.set(0, 0, Cell{'Q'});
    fe->present(screen);

    fe->suspend();
    EXPECT_TRUE(pty.waitFor(kModesOff));
    EXPECT_TRUE(sameLineSettings(pty.lineSettings(), before));

    // While the other program has the terminal, nothing is drawn on it.
    auto written = fe->bytesWritten();
    screen.set(1, 0, Cell{'R'});
    fe->present(screen);
    EXPECT_EQ(fe->bytesWritten(), written);

    auto mark = pty.transcript().size();
    fe->resume();
    EXPECT_TRUE(pty.waitFor(kModesOn, mark));
    EXPECT_TRUE(pty.waitFor("QR", mark)) << "the screen is drawn again, with what changed meanwhile";
}

TEST(TerminalFrontEnd, FatalSignalsRestoreTheTerminal) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT}) {
        Pty pty;
        termios before = pty.lineSettings();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As a program started from a shell has it, whatever this test
            // process inherited (a background job ignores SIGINT).
            ::signal(signal, SIG_DFL);
            TerminalFrontEnd fe(pty.slave(), pty.slave(), TerminalStrings{}, ColourDepth::Direct);
            if (!fe.start())
                ::_exit(3);
            ::raise(signal);
            ::_exit(4);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": status " << status;
        EXPECT_TRUE(pty.waitFor(kModesOn + std::string("\x1b[0m\x1b[H\x1b[2J") + kModesOff)) << strsignal(signal);
        EXPECT_TRUE(sameLineSettings(pty.lineSettings(), before)) << strsignal(signal);
    }
}

}  // namespace
}  // namespace platform::term

namespace platform::term {
namespace {

TEST(TerminalFrontEnd, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
    Pty pty;
    termios before = pty.lineSettings();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own whose parent is in the same session: the kernel
        // discards a stop signal sent to an orphaned process group, which the
        // test's own group may be when no shell with job control runs it.
        ::setpgid(0, 0);
        TerminalFrontEnd fe(pty.slave(), pty.slave(), TerminalStrings{}, ColourDepth::Direct);
        if (!fe.start())
            ::_exit(3);
        CellScreen screen(fe.size());
        screen.set(0, 0, Cell{'W'});
        fe.present(screen);
        for (;;) {
            // A focus-in shows as an F beside the W.
            auto event = fe.waitInput(std::nullopt);
            if (event && std::holds_alternative<FocusEvent>(*event) && std::get<FocusEvent>(*event).gained) {
                screen.set(1, 0, Cell{'F'});
                fe.present(screen);
            }
        }
    }
    ::setpgid(child, child);
    ASSERT_TRUE(pty.waitFor("W"));
    auto mark = pty.transcript().size();
    ASSERT_EQ(::kill(child, SIGTSTP), 0);
    int status = 0;
    // Waits with a deadline, so that a child that never stops fails the test
    // instead of hanging it.
    pid_t waited = 0;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         waited == 0 && std::chrono::steady_clock::now() < deadline;) {
        waited = ::waitpid(child, &status, WUNTRACED | WNOHANG);
        if (waited == 0)
            ::usleep(1000);
    }
    if (waited != child)
        ::kill(child, SIGKILL);
    ASSERT_EQ(waited, child) << "the child did not stop";
    EXPECT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(pty.waitFor(kModesOff, mark));
    EXPECT_TRUE(sameLineSettings(pty.lineSettings(), before));

    mark = pty.transcript().size();
    ASSERT_EQ(::kill(child, SIGCONT), 0);
    EXPECT_TRUE(pty.waitFor(kModesOn, mark));
    EXPECT_TRUE(pty.waitFor("W", mark)) << "the screen is drawn again";
    EXPECT_TRUE(pty.waitFor("F", mark)) << "continuing counts as the person coming back";
    EXPECT_FALSE(pty.lineSettings().c_lflag & ICANON);

    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
}

}  // namespace
}  // namespace platform::term

namespace platform::term {
namespace {

TEST(TerminalModes, LeavingUndoesEveryModeAndClearsWithoutAnAlternateScreen) {
    TerminalStrings xterm;
    EXPECT_EQ(enterSequence(xterm), kModesOn + "\x1b[0m\x1b[H\x1b[2J");
    EXPECT_EQ(leaveSequence(xterm), kModesOff);

    // A terminal without an alternate screen (the Linux console's entry).
    TerminalStrings plain;
    plain.enterAlternate.clear();
    plain.leaveAlternate.clear();
    EXPECT_EQ(enterSequence(plain).rfind("\x1b[?25l", 0), 0u);
    EXPECT_EQ(leaveSequence(plain),
              "\x1b[?1004l\x1b[>4m\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[H\x1b[2J");
}

}  // namespace
}  // namespace platform::term
