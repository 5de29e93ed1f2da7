// A front-end for the tests of controls and dialogs: input comes from a
// script, time from a test clock. Each time USER would wait, the next step
// runs: an input event, a pause that moves the clock on (so timers fall
// due), or an action. A loop that would wait with nothing left to do fails
// the test and posts WM_QUIT, so every nested loop unwinds instead of hanging.
// A poll (a deadline already passed) takes nothing from the script.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <variant>

#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/front_end.h"
#include "platform/user/user.h"
#include "platform/user/window_support.h"

namespace platform::testing {

struct Pause {
    int ms;
};
using Action = std::function<void()>;
using Step = std::variant<InputEvent, Pause, Action>;

class ScriptedFrontEnd : public FrontEnd {
public:
    explicit ScriptedFrontEnd(CellSize size = {80, 30}) : m_size(size) {}

    void add(Step step) { m_steps.push_back(std::move(step)); }
    void key(unsigned vk, std::uint8_t ch = 0, std::uint8_t mods = ModNone) { add(InputEvent{KeyEvent{vk, ch, mods}}); }
    void typeText(const std::string& text) {
        for (char c : text)
            key(0, static_cast<std::uint8_t>(c));
    }
    void click(int col, int row, std::uint8_t mods = ModNone) {
        add(InputEvent{MouseEvent{MouseAction::Press, MouseButton::Left, col, row, mods}});
        add(InputEvent{MouseEvent{MouseAction::Release, MouseButton::Left, col, row, mods}});
    }
    void pause(int ms) { add(Pause{ms}); }
    void then(Action action) { add(std::move(action)); }
    bool done() const { return m_steps.empty(); }
    bool failed() const { return m_failed; }

    CellSize size() const override { return m_size; }
    void present(CellScreen& screen) override { screen.clearChanged(); }
    Clock::time_point now() const override { return m_now; }
    void beep() override { ++m_beeps; }
    int beeps() const { return m_beeps; }

    std::optional<InputEvent> waitInput(std::optional<Clock::time_point> deadline) override {
        // USER polls with a deadline that has already passed; the script
        // moves on only when the program really waits, so each step meets a
        // program that has done everything the step before caused.
        if (deadline && *deadline <= m_now)
            return std::nullopt;
        while (!m_steps.empty()) {
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            if (auto* event = std::get_if<InputEvent>(&step))
                return *event;
            if (auto* p = std::get_if<Pause>(&step)) {
                m_now += std::chrono::milliseconds(p->ms);
                return std::nullopt;
            }
            std::get<Action>(step)();
            return std::nullopt;
        }
        if (deadline && ++m_idleTicks < kMaxIdleTicks) {
            // Only timers left: let them run a while, then give up.
            m_now = std::max(m_now, *deadline);
            return std::nullopt;
        }
        if (!m_failed) {
            m_failed = true;
            ADD_FAILURE() << "the program waits for input the script does not have";
        }
        PostQuitMessage(99);
        return std::nullopt;
    }

private:
    static constexpr int kMaxIdleTicks = 50;
    CellSize m_size;
    std::deque<Step> m_steps;
    Clock::time_point m_now{std::chrono::hours(1)};
    int m_idleTicks = 0;
    int m_beeps = 0;
    bool m_failed = false;
};

// Installs the front-end and a fresh window system for one test.
class WindowSystemFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setCurrentFrontEnd(&frontEnd);
        resetWindowSystem();
    }
    void TearDown() override {
        resetWindowSystem();
        setCurrentFrontEnd(nullptr);
    }

    // Runs the script to its end from a plain loop, as a program's WinMain
    // would; returns the WM_QUIT code, or -1 when the script ran out first.
    int runScript() {
        frontEnd.then([] { PostQuitMessage(0); });
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return static_cast<int>(msg.wParam);
    }

    ScriptedFrontEnd frontEnd;
};

}  // namespace platform::testing
