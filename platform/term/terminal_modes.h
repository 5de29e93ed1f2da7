// The terminal's modes while a program on the layer runs, and their restoration
// on every way out.
//
// Entering puts the terminal line in raw mode (no echo, no line editing, no
// signal keys: Ctrl+C and Ctrl+Z are keys for the programs), switches to the
// alternate screen, hides the cursor, and asks for the SGR mouse reports
// (?1000 presses, ?1002 drags, ?1006 the SGR form) and the extended key
// reports (modifyOtherKeys 2). Leaving undoes each of them in reverse order
// and gives back the line settings found at the start.
//
// The bytes and line settings that undo the modes are kept in static storage
// so that a signal handler can write them with nothing but write() and
// tcsetattr(), both safe in a handler: an interrupt, a termination, a hang-up
// or a crash (SIGSEGV, SIGABRT and the like) first restores the terminal and
// then ends the program by the same signal. Exit through exit() restores too.
#pragma once

#include <string>

namespace platform::term {

// The control strings of the terminal, from its terminfo entry where it has
// one, else the forms xterm and tmux understand.
struct TerminalStrings {
    std::string enterAlternate = "\x1b[?1049h";
    std::string leaveAlternate = "\x1b[?1049l";
    std::string cursorOn = "\x1b[?25h";
    std::string cursorOff = "\x1b[?25l";
    std::string bellSound = "\a";
    int colourCount = 8;
    // Reads the terminfo entry of $TERM (through ncurses) for the terminal on fd.
    static TerminalStrings lookUp(int fd);
};

// The bytes that set up the terminal for the layer and the bytes that undo it.
std::string enterSequence(const TerminalStrings& strings);
std::string leaveSequence(const TerminalStrings& strings);

class TerminalModes {
public:
    TerminalModes(int inFd, int outFd, TerminalStrings strings);
    ~TerminalModes();
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;

    // False when the input is not a terminal whose line settings can be set.
    bool enter();
    void leave();
    bool active() const { return m_active; }
    bool suspended() const { return m_suspended; }

    // Around a program that runs in the foreground on this terminal: leave
    // the modes and ignore the keyboard's SIGINT and SIGQUIT, which reach the
    // whole process group, until resume().
    void suspend();
    void resume();

    // The read end of a pipe that becomes readable when the terminal was
    // resized or must be redrawn (after the program was stopped and continued).
    int notifyFd() const;
    // Drains the pipe; says what happened since the last call.
    struct Notices {
        bool resized = false;
        bool redraw = false;
    };
    Notices takeNotices();

private:
    int m_inFd;
    int m_outFd;
    TerminalStrings m_strings;
    bool m_active = false;
    bool m_suspended = false;
};

}  // namespace platform::term
