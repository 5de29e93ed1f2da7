// How much of a long task runs between two rounds of messages in SAFE mode.
//
// A round of messages (a look at the terminal, the windows to paint, the
// frame, the timers) costs far more than a step of most tasks: one entry of
// a tree walk, a few kilobytes of a copy. Served after every step, the
// messages would take most of the task's time; served after a fixed number
// of steps, they would wait too long where a step is slow (a network
// drive). So the size of a step follows what steps take: it doubles while
// steps end within kQuickMs and halves when one takes longer than kSlowMs,
// and the messages are served every few milliseconds whatever one unit of
// work costs. A copy paces the bytes each kernel call copies; a walk paces
// the entries between two rounds.
#pragma once

#include <optional>

#include "platform/types.h"

class SharePace {
public:
    // A step of `first` units at the start, never fewer than `least` nor
    // more than `most`.
    SharePace(DWORD first, DWORD least, DWORD most) : m_step(first), m_least(least), m_most(most) {}

    DWORD step() const { return m_step; }
    // The step just ended took `milliseconds`.
    void took(DWORD milliseconds);

private:
    static constexpr DWORD kQuickMs = 1;
    static constexpr DWORD kSlowMs = 4;
    DWORD m_step;
    DWORD m_least;
    DWORD m_most;
};

// The pace of a walk: counts the entries done and says when the messages
// are due, the first time after the first entry, so that a key pressed
// before the walk began is served at once.
class WalkPace {
public:
    // One more entry is done; true when the messages are due now.
    bool entryDone();
    // The messages have been served: the next step's time counts from now,
    // whatever the messages did in between (a box the person answered).
    void served();

private:
    SharePace m_pace{1, 1, 1u << 16};
    DWORD m_entries = 0;
    std::optional<DWORD> m_servedAt;  // none before the first round
};
