// The headless front-end and the harness that tests drive programs with.
//
// The model. A Harness owns a HeadlessFrontEnd (a screen in memory, a queue
// of input events and a test clock) and makes it the current front-end. A
// test either starts a program (its WinMain with a resource table and a
// command line) or creates windows itself on the test thread.
//
// A started program runs on a thread of its own, in lock-step with the test:
// only one of the two threads runs at any moment. The program runs until it
// is idle, that is until USER is about to block in the front-end's waitInput
// with no input queued and no timer due on the test clock; then the test
// thread runs again. While the program is parked there, the test may call
// any function of the layer (SendMessage, GetWindowText, FindWindow...) and
// read the screen: nothing runs concurrently. Every call that lets the
// program run (runUntilIdle and the input calls, which queue their events and
// then run until idle) has a guard: when the program does not become idle
// within the guard time of real time, the harness reports what it was doing
// and aborts the test instead of hanging.
//
// Without a started program (windows made by the test itself), runUntilIdle
// pumps the queue on the test thread until nothing is left to do. A loop
// that waits for input on the test thread (a modal dialog opened by the test
// directly) gets the queued input; when none is queued it calls USER's wait
// hook (the box script answers there), and a wait that nothing can end fails
// the test after the guard.
//
// The test clock starts at a fixed time and moves only through advance(), so
// timers fire exactly when a test says. The box script (box_script.h) hangs
// on USER's wait hook (platform::setWaitHook), which runs on the program's
// thread each time any loop is about to wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/dos/host_clock.h"
#include "platform/types.h"
#include "platform/user/front_end.h"
#include "platform/user/resources.h"
#include "platform/user/user.h"

namespace platform::headless {

class Harness;

class HeadlessFrontEnd final : public FrontEnd {
public:
    explicit HeadlessFrontEnd(CellSize size);

    CellSize size() const override { return m_size; }
    // A terminal smaller than the screen, as a test sets it; the whole screen
    // unless set.
    CellSize viewSize() const override { return m_view.value_or(m_size); }
    void present(CellScreen& screen) override;
    std::optional<InputEvent> waitInput(std::optional<Clock::time_point> deadline) override;
    Clock::time_point now() const override;
    void beep() override;
    void setTerminalClipboard(const std::string& text) override { m_terminalClipboard.push_back(text); }
    // Every frame is presented unless a test paces them as a terminal does.
    Clock::duration frameInterval() const override { return m_frameInterval; }
    void setFrameInterval(Clock::duration interval) { m_frameInterval = interval; }

    // The cells as last presented.
    const CellScreen& presented() const { return m_presented; }
    int beeps() const { return m_beeps; }
    // The texts the program set as the terminal's clipboard, oldest first.
    const std::vector<std::string>& terminalClipboard() const { return m_terminalClipboard; }

private:
    friend class Harness;

    CellSize m_size;
    std::optional<CellSize> m_view;
    CellScreen m_presented;
    Clock::duration m_frameInterval = Clock::duration::zero();
    int m_beeps = 0;
    std::vector<std::string> m_terminalClipboard;
    Harness* m_harness = nullptr;
};

// The wall clock of a test: the machine's time moved by whatever the program
// set, so that a program that sets the date changes this clock alone.
// Setting is allowed unless the test refuses it. Once a test pins it to a
// time of its own, it moves with the test clock alone (advance()), so that
// what happens at a time of day happens when the test says.
class TestHostClock final : public dos::HostClock {
public:
    explicit TestHostClock(const FrontEnd& testClock) : m_testClock(testClock) {}

    timespec now() const override;
    bool maySet() const override { return m_maySet; }
    int set(const timespec& when) override;

    void setMaySet(bool maySet) { m_maySet = maySet; }
    // The time the program set last, if it set one.
    std::optional<timespec> lastSet() const { return m_lastSet; }
    // From now on the clock reads `wall`, and then moves as the test clock does.
    void pin(const timespec& wall);

private:
    const FrontEnd& m_testClock;
    bool m_maySet = true;
    long long m_offsetNs = 0;
    std::optional<timespec> m_lastSet;
    std::optional<timespec> m_pinnedWall;
    Clock::time_point m_pinnedAt;
};

class Harness {
public:
    explicit Harness(CellSize size = {80, 30});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    HeadlessFrontEnd& frontEnd() { return m_frontEnd; }
    // The wall clock the DOS date and time calls read and set while the
    // harness lives; the machine's clock is never set by a test.
    TestHostClock& hostClock() { return m_hostClock; }
    void setGuard(std::chrono::milliseconds realTime) { m_guard = realTime; }

    // ---- Programs -------------------------------------------------------------
    // Starts WinMain on the program thread and runs it until idle.
    // previous is what WinMain gets as the previous instance (another copy
    // of the program running in the session).
    void start(WinMainFunction winMain, const ResourceTable& resources, std::string commandLine = {},
               int show = SW_SHOWNORMAL, std::string moduleName = "TEST", HINSTANCE previous = 0);
    bool programRunning() const;
    // WinMain's result once it has returned.
    std::optional<int> exitCode() const;
    // Asks the program to end (WM_QUIT in whatever loop it waits in) and
    // waits for WinMain to return.
    void stop();

    // ---- Running ----------------------------------------------------------------
    void runUntilIdle();
    // Moves the test clock on and runs until idle. EachDue stops at every
    // timer that falls due on the way, so that each fires at its time; Jump
    // moves the clock at once, as a busy program would see it, so that the
    // ticks that fell due meanwhile come as one.
    enum class Ticks { EachDue, Jump };
    void advance(std::chrono::milliseconds by, Ticks ticks = Ticks::EachDue);
    // Runs f where the program runs (on its thread, inside its wait; on the
    // test thread without a program), then runs until idle.
    void call(std::function<void()> f);

    // ---- Input: each queues the events, then runs until idle ---------------------
    void key(unsigned vk, std::uint8_t mods = ModNone);
    void type(std::string_view text);
    void press(int col, int row, MouseButton button = MouseButton::Left, std::uint8_t mods = ModNone);
    void release(int col, int row, MouseButton button = MouseButton::Left, std::uint8_t mods = ModNone);
    void click(int col, int row, MouseButton button = MouseButton::Left, std::uint8_t mods = ModNone);
    void doubleClick(int col, int row, MouseButton button = MouseButton::Left, std::uint8_t mods = ModNone);
    void move(int col, int row, std::uint8_t mods = ModNone);
    void wheel(int col, int row, bool up);
    void resize(CellSize size);
    // The part of the screen a terminal would show; the program reads it when
    // it next asks (menus fit into it). The screen keeps its size.
    void setViewSize(CellSize size) { m_frontEnd.m_view = size; }
    // The terminal's focus report: the person leaves (false) or comes back.
    void terminalFocus(bool gained);
    // Queues without running.
    void queue(InputEvent event);

    // ---- The screen -------------------------------------------------------------
    CellSize screenSize() const { return m_frontEnd.m_presented.size(); }
    std::string row(int r) const;
    std::vector<std::string> rows() const;
    std::string text() const;  // the rows joined with "\n"
    bool contains(std::string_view text) const;
    // The first place (column, row) where the text shows.
    std::optional<std::pair<int, int>> find(std::string_view text) const;
    Cell cell(int col, int row) const;
    std::optional<std::pair<int, int>> caret() const;
    // Where the program says the person works: the window and the control (or
    // a menu's highlighted entry) that a small terminal's view keeps in sight.
    std::optional<CellRect> focusWindow() const { return m_frontEnd.presented().focusWindow(); }
    std::optional<CellRect> focusControl() const { return m_frontEnd.presented().focusControl(); }
    // The text of the control or menu entry focusControl() gives, blanks
    // trimmed; "(none)" without one, "(not drawn highlighted)" when its first
    // cell is not in the highlight's colour.
    std::string highlightedText() const;
    int beeps() const { return m_frontEnd.beeps(); }

    // ---- Windows --------------------------------------------------------------------
    std::vector<HWND> windows() const;  // top-level, topmost first
    // A top-level window by its exact caption (and class, when given).
    HWND findWindow(std::string_view caption, std::string_view className = {}) const;
    // A descendant of parent by control id; or by class and text.
    HWND findControl(HWND parent, int id) const;
    HWND findChild(HWND parent, std::string_view className, std::string_view text = {}) const;
    std::string windowText(HWND hwnd) const;
    std::string className(HWND hwnd) const;
    // The lines of a list box or of a combo box's list.
    std::vector<std::string> listItems(HWND hwnd) const;
    // The selected lines of a list box (every selected one for multiple
    // selection), or the current line of a combo box.
    std::vector<int> listSelection(HWND hwnd) const;
    HWND focus() const;
    HWND active() const;

private:
    friend class HeadlessFrontEnd;

    enum class Turn { Test, Program };

    std::optional<InputEvent> programWait(std::optional<Clock::time_point> deadline);
    void giveTurnAndWait(const char* what);
    void pumpOnTestThread();
    [[noreturn]] void hang(const char* what) const;
    KeyEvent keyEventFor(unsigned vk, std::uint8_t mods) const;

    HeadlessFrontEnd m_frontEnd;
    FrontEnd* m_previous = nullptr;
    TestHostClock m_hostClock;
    std::chrono::milliseconds m_guard{10000};

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<InputEvent> m_input;
    std::deque<std::function<void()>> m_calls;
    Clock::time_point m_clock;
    std::optional<Clock::time_point> m_waitDeadline;  // of the program's current wait
    Turn m_turn = Turn::Test;
    bool m_threaded = false;
    bool m_finished = false;
    bool m_quitRequested = false;
    std::optional<int> m_exitCode;
    // Since when a loop on the test thread has waited without input.
    std::optional<std::chrono::steady_clock::time_point> m_directWaitSince;
    std::thread m_thread;
};

}  // namespace platform::headless
