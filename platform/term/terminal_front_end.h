// The front-end on a real terminal.
//
// It shows the window system's cell screen on the terminal and turns the
// terminal's bytes into key and mouse events. One object owns the terminal
// for the program's life: the modes (TerminalModes), the decoder of input
// (InputDecoder), the writer of cells (ScreenWriter) and the view that a
// terminal smaller than the screen shows (Viewport).
//
// It keeps a copy of the screen as last presented, so that it can redraw on
// its own when the view moves (Alt+Shift+arrow keys pan a small terminal),
// after the terminal was resized and after a program ran in the foreground.
//
// Everything runs on the program's one thread; the signal handlers of
// TerminalModes only write to a pipe that waitInput() watches.
#pragma once

#include "platform/term/input_decoder.h"
#include "platform/term/screen_writer.h"
#include "platform/term/terminal_modes.h"
#include "platform/term/viewport.h"
#include "platform/user/front_end.h"

#include <deque>
#include <memory>
#include <optional>

namespace platform::term {

class TerminalFrontEnd final : public FrontEnd {
public:
    // Opens the terminal of the program: standard input and output when both
    // are one, else /dev/tty. Nullptr when there is no terminal to open.
    static std::unique_ptr<TerminalFrontEnd> open();

    // A front-end on the given terminal descriptors (a pseudo-terminal in tests).
    TerminalFrontEnd(int inFd, int outFd, TerminalStrings strings, ColourDepth depth, int ownedFd = -1);
    ~TerminalFrontEnd() override;

    // Sets the modes and clears the screen; false when fd is no terminal.
    bool start();
    // Restores the terminal; the destructor does it too.
    void stop();

    CellSize size() const override;
    CellSize viewSize() const override { return m_terminal; }
    void present(CellScreen& screen) override;
    std::optional<InputEvent> waitInput(std::optional<Clock::time_point> deadline) override;
    Clock::time_point now() const override { return Clock::now(); }
    void beep() override;
    // A hundred frames a second is more than a person reads, and each one
    // costs a write to the terminal and the terminal's work to show it.
    Clock::duration frameInterval() const override { return std::chrono::milliseconds(10); }
    void suspend() override;
    void resume() override;
    // OSC 52: the terminal (or the tmux it runs in) takes the text as its
    // clipboard's, where it allows programs to set it.
    void setTerminalClipboard(const std::string& text) override;

    // Every byte written to the terminal since start, for measurements.
    std::uint64_t bytesWritten() const { return m_bytesWritten; }
    const Viewport& view() const { return m_view; }

private:
    void write(const std::string& bytes);
    void readTerminalSize();
    void terminalChanged();
    void redraw(ScreenWriter::Compare compare);
    void take(std::vector<DecodedInput> decoded);
    bool panKey(const KeyEvent& key);

    int m_inFd;
    int m_outFd;
    int m_ownedFd;
    TerminalStrings m_strings;
    TerminalModes m_modes;
    InputDecoder m_decoder;
    ScreenWriter m_writer;
    Viewport m_view;
    CellScreen m_shown{kMinimumDesktop};
    CellSize m_terminal = kMinimumDesktop;
    std::deque<InputEvent> m_queue;
    struct FocusHint {
        std::optional<CellRect> window;
        std::optional<CellRect> control;
        friend bool operator==(const FocusHint&, const FocusHint&) = default;
    };
    std::optional<FocusHint> m_lastHint;
    std::uint64_t m_bytesWritten = 0;
};

// A front-end for a program that runs with no terminal at all (started
// hidden): it shows nothing and reads nothing, and its clock still runs the
// program's timers.
class DetachedFrontEnd final : public FrontEnd {
public:
    CellSize size() const override { return kMinimumDesktop; }
    void present(CellScreen& screen) override { screen.clearChanged(); }
    std::optional<InputEvent> waitInput(std::optional<Clock::time_point> deadline) override;
    Clock::time_point now() const override { return Clock::now(); }
    void beep() override {}
};

}  // namespace platform::term
