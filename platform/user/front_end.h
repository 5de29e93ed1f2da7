// The one seam between the window system and the device that shows it.
//
// USER draws everything (frames, captions, menus, controls, boxes) into a
// CellScreen: a grid of cells, each a character of the ANSI code page with its
// colours and attributes. A FrontEnd shows that grid and hands back input: the terminal
// front-end (platform/term) on a real terminal, the headless one
// (platform/headless) in memory for tests. The front-end also owns the clock,
// so that tests can run timers on a test clock.
//
// The CellScreen (platform/gdi/cell_screen.h) remembers which cells changed
// since the front-end last presented it, so a front-end writes only those.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/gdi/cell_screen.h"

namespace platform {

enum Modifier : std::uint8_t {
    ModNone = 0,
    ModShift = 1,
    ModCtrl = 2,
    ModAlt = 4,
};

// A key press. `vk` is the virtual-key code (0 when the key has none, as for
// a typed character such as an accented letter); `ch` is the character the
// key types in the ANSI code page, or 0 when it types none: a Windows-1252
// byte, or in UTF-8 the Unicode code point.
struct KeyEvent {
    unsigned vk = 0;
    char32_t ch = 0;
    std::uint8_t mods = ModNone;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

enum class MouseButton : std::uint8_t { None, Left, Middle, Right };
enum class MouseAction : std::uint8_t { Press, Release, DoubleClick, Move, WheelUp, WheelDown };

// A mouse event at a cell (0-based column and row of the screen).
struct MouseEvent {
    MouseAction action = MouseAction::Press;
    MouseButton button = MouseButton::Left;
    int col = 0;
    int row = 0;
    std::uint8_t mods = ModNone;
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

struct ResizeEvent {
    CellSize size;
    friend bool operator==(const ResizeEvent&, const ResizeEvent&) = default;
};

// The terminal gained or lost the person's focus (another tmux window, another
// desktop window), or a program run in the foreground gave the terminal back.
struct FocusEvent {
    bool gained = true;
    friend bool operator==(const FocusEvent&, const FocusEvent&) = default;
};

using InputEvent = std::variant<KeyEvent, MouseEvent, ResizeEvent, FocusEvent>;

using Clock = std::chrono::steady_clock;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    virtual CellSize size() const = 0;
    // How much of the screen a person sees at once: a terminal smaller than
    // the screen shows a part of it, which it moves to follow the work.
    virtual CellSize viewSize() const { return size(); }
    // Shows the cells that changed since the last call, then clears the marks.
    virtual void present(CellScreen& screen) = 0;
    // Waits until input arrives or the deadline passes; nullopt on timeout.
    // A deadline of nullopt waits for input alone.
    virtual std::optional<InputEvent> waitInput(std::optional<Clock::time_point> deadline) = 0;
    virtual Clock::time_point now() const = 0;
    virtual void beep() = 0;
    // The shortest time between two frames shown while a program works
    // rather than waits: what it draws meanwhile shows with the next frame.
    // Zero shows every frame.
    virtual Clock::duration frameInterval() const { return Clock::duration::zero(); }

    // Around a program run in the foreground on the same terminal: leave the
    // screen and give the terminal away, then take it back and redraw.
    virtual void suspend() {}
    virtual void resume() {}

    // Sets the clipboard of the terminal itself (UTF-8 text), for where no
    // host clipboard can be reached otherwise. A front-end without a
    // terminal has none.
    virtual void setTerminalClipboard(const std::string& /*text*/) {}
};

// The front-end the window system draws on; set by main() or by a test.
FrontEnd* currentFrontEnd();
void setCurrentFrontEnd(FrontEnd* frontEnd);

// A program run in the foreground has ended and the terminal is the window
// system's again: the person comes back as from another window, so USER takes
// it as a focus-in report of the terminal, after the input that came before.
void foregroundProgramEnded();

}  // namespace platform
